/*
 * Draws sliders from one image: a rotary slider shows a single frame of a strip, a linear one
 * shows the image as its thumb. apply() has to run first, as it reads which kind the node wants.
 * The drawing calls then take the position JUCE hands them and paint nothing when there is no
 * image.
 */
#include "skinUi/rotaryStyle.h"

#include "skinUi/uiObject.h"

#include <algorithm>
#include <stdexcept>

namespace genericUI
{
	void RotaryStyle::apply(Editor& _editor, const UiObject& _object)
	{
		UiObjectStyle::apply(_editor, _object);

		// A missing "style" means Rotary, but one that is present and empty is rejected like any
		// unknown text.
		const auto style = _object.getProperty("style", "Rotary");
		if (style == "LinearHorizontal")
			m_style = Style::LinearHorizontal;
		else if (style == "LinearVertical")
			m_style = Style::LinearVertical;
		else if (style == "Rotary")
			m_style = Style::Rotary;
		else
			throw std::runtime_error("Unknown slider style type " + style);
	}

	void RotaryStyle::drawRotarySlider(juce::Graphics& _g, const int _x, const int _y, const int _width, const int _height,
									   const float _sliderPosProportional, float, float, juce::Slider&)
	{
		if (!m_image || m_tileSizeX == 0 || m_tileSizeY == 0)
			return;

		// With tiles 64 high, a strip of 6464 pixels has 101 frames; position 0.5 picks frame 50
		// and moves the strip up by 3200 pixels. The whole strip is drawn and the component's clip
		// region hides the other frames.
		const int frames = m_image->getHeight() / m_tileSizeY;
		const int frame = juce::roundToInt(static_cast<float>(frames - 1) * _sliderPosProportional);

		m_image->setOriginWithOriginalSize({0.0f, static_cast<float>(-frame * m_tileSizeY)});

		auto t = juce::AffineTransform::translation(static_cast<float>(_x), static_cast<float>(_y));
		if (_width != m_tileSizeX || _height != m_tileSizeY)
			t = t.scaled(static_cast<float>(_width) / static_cast<float>(m_tileSizeX),
						 static_cast<float>(_height) / static_cast<float>(m_tileSizeY));

		m_image->draw(_g, 1.0f, t);
	}

	void RotaryStyle::drawLinearSlider(juce::Graphics& _g, const int _x, const int _y, int, int, const float _sliderPos, float, float,
									   const juce::Slider::SliderStyle _style, juce::Slider& _slider)
	{
		// isEnabled() is false as well when any parent is disabled.
		if (!m_image || !_slider.isEnabled())
			return;

		// _sliderPos is the thumb's centre: an image 20 wide at position 50 starts at 40.
		if (_style == juce::Slider::LinearHorizontal)
			m_image->drawAt(_g, _sliderPos - static_cast<float>(m_image->getWidth()) * 0.5f, static_cast<float>(_y), 1.0f);
		else if (_style == juce::Slider::LinearVertical)
			m_image->drawAt(_g, static_cast<float>(_x), _sliderPos - static_cast<float>(m_image->getHeight()) * 0.5f, 1.0f);
	}

	int RotaryStyle::getSliderThumbRadius(juce::Slider& _slider)
	{
		// JUCE shortens the track by this radius at both ends, so half the image keeps the thumb
		// inside the slider.
		if (m_image)
		{
			const auto style = _slider.getSliderStyle();
			if (style == juce::Slider::LinearHorizontal)
				return m_image->getWidth() / 2;
			if (style == juce::Slider::LinearVertical)
				return m_image->getHeight() / 2;
		}
		return juce::jmin(12, (_slider.isHorizontal() ? _slider.getHeight() : _slider.getWidth()) / 2);
	}

	juce::Font RotaryStyle::getSliderPopupFont(juce::Slider& _slider)
	{
		// A knob 100 pixels wide and high gets a 22 pixel font; at 50 the result would be 11, so
		// the minimum of 15 applies.
		return juce::Font(std::max(15.0f, static_cast<float>(std::min(_slider.getWidth(), _slider.getHeight())) * 0.22f), juce::Font::bold);
	}
} // namespace genericUI
