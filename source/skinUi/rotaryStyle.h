#pragma once

// Knobs drawn from a film strip (frames of tileSizeY pixels stacked top to bottom) and linear
// sliders drawn as a thumb image. Every knob that names a texture shares its one drawable and
// shifts it right before drawing.

#include "skinUi/uiObjectStyle.h"

namespace genericUI
{
	class RotaryStyle : public UiObjectStyle
	{
	public:
		enum class Style
		{
			Rotary = 0,
			LinearVertical = 1,
			LinearHorizontal = 2,
		};

		using UiObjectStyle::UiObjectStyle;

		// Also reads "style"; an unknown text raises "Unknown slider style type " + the text.
		void apply(Editor& _editor, const UiObject& _object) override;

		void drawLinearSlider(juce::Graphics& _g, int _x, int _y, int _width, int _height, float _sliderPos, float _minSliderPos,
							  float _maxSliderPos, juce::Slider::SliderStyle _style, juce::Slider& _slider) override;
		int getSliderThumbRadius(juce::Slider& _slider) override;
		// The value read out over a knob, sized with the knob: skins draw at their own scale.
		juce::Font getSliderPopupFont(juce::Slider& _slider) override;
		void drawRotarySlider(juce::Graphics& _g, int _x, int _y, int _width, int _height, float _sliderPosProportional,
							  float _rotaryStartAngle, float _rotaryEndAngle, juce::Slider& _slider) override;

		Style getStyle() const { return m_style; }

	private:
		Style m_style = Style::Rotary;
	};
} // namespace genericUI
