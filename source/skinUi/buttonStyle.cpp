/*
 * Turns the tile indices of a skin object into drawables and hands them to a JUCE button. The
 * apply that takes the editor runs first: it reads the properties and fills the state pointers,
 * which the apply that takes a button then passes on. Those pointers own nothing: they lead to the
 * shared texture or to copies held in m_tiles.
 */
#include "skinUi/buttonStyle.h"

#include "skinUi/uiObject.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <utility>

namespace genericUI
{
	// All three handlers make the same test, so the base class gets no drag or release for a press
	// it was never told about.
	void SkinButton::mouseDown(const juce::MouseEvent& _e)
	{
		if (!_e.mods.isPopupMenu())
			juce::DrawableButton::mouseDown(_e);
	}

	void SkinButton::mouseDrag(const juce::MouseEvent& _e)
	{
		if (!_e.mods.isPopupMenu())
			juce::DrawableButton::mouseDrag(_e);
	}

	void SkinButton::mouseUp(const juce::MouseEvent& _e)
	{
		if (!_e.mods.isPopupMenu())
			juce::DrawableButton::mouseUp(_e);
	}

	void ButtonStyle::apply(Editor& _editor, const UiObject& _object)
	{
		UiObjectStyle::apply(_editor, _object);

		m_isToggle = _object.getPropertyInt("isToggle") != 0;
		m_radioGroupId = _object.getPropertyInt("radioGroupId");

		// Toggle and radio settings are read before this exit, so they also hold for a button
		// without a texture.
		if (!m_image)
			return;

		// Half the texture's height tells the layout: 128x32 with 32 high tiles gives 16 < 32,
		// side by side; 32x64 gives 32 < 32, which is false, so stacked.
		const bool sideBySide = m_image->getHeight() / 2 < m_tileSizeY;

		const int w = _object.getPropertyInt("width");
		const int h = _object.getPropertyInt("height");
		// Tile sizes of 0 give no sensible scale; such tiles are used unscaled.
		const bool scale = w != 0 && h != 0 && (w != m_tileSizeX || h != m_tileSizeY) && m_tileSizeX > 0 && m_tileSizeY > 0;

		const std::pair<const char*, juce::Drawable**> states[] = {
			{"normalImage", &m_normalImage},	 {"overImage", &m_overImage},
			{"downImage", &m_downImage},		 {"disabledImage", &m_disabledImage},
			{"normalImageOn", &m_normalImageOn}, {"overImageOn", &m_overImageOn},
			{"downImageOn", &m_downImageOn},	 {"disabledImageOn", &m_disabledImageOn},
		};

		std::map<int, juce::Drawable*> imagesByTile;

		for (const auto& [key, target] : states)
		{
			const int t = _object.getPropertyInt(key, -1);
			if (t < 0)
			{
				*target = nullptr;
				continue;
			}

			if (const auto it = imagesByTile.find(t); it != imagesByTile.end())
			{
				*target = it->second;
				continue;
			}

			juce::Drawable* image;
			if (t == 0 && !scale)
			{
				image = m_image;
			}
			else
			{
				auto copy = m_image->createCopy();
				// The texture is shifted so that the wanted tile lands at the origin: tile 3 of 32
				// wide tiles moves it by -96. Scaling comes after the shift and scales it too, so
				// a width of 40 gives -96 * 1.25 = -120.
				auto transform = sideBySide ? juce::AffineTransform::translation(static_cast<float>(-t * m_tileSizeX), 0.0f)
											: juce::AffineTransform::translation(0.0f, static_cast<float>(-t * m_tileSizeY));
				if (scale)
					transform = transform.scaled(static_cast<float>(w) / static_cast<float>(m_tileSizeX),
												 static_cast<float>(h) / static_cast<float>(m_tileSizeY));
				copy->setTransform(transform);
				image = copy.get();
				// The list may grow while the states point into it: the drawables themselves stay
				// where they are.
				m_tiles.push_back(std::move(copy));
			}
			imagesByTile.emplace(t, image);
			*target = image;
		}
	}

	void ButtonStyle::apply(juce::DrawableButton& _target) const
	{
		_target.setColour(juce::DrawableButton::backgroundColourId, juce::Colour(0x00000000u));
		_target.setColour(juce::DrawableButton::backgroundOnColourId, juce::Colour(0x00000000u));
		_target.setClickingTogglesState(m_isToggle);
		if (m_radioGroupId != 0)
			_target.setRadioGroupId(m_radioGroupId);
		// A button without any image keeps none; JUCE's setImages insists on a normal image.
		const juce::Drawable* all[] = {m_normalImage,	m_overImage,   m_downImage,	  m_disabledImage,
									   m_normalImageOn, m_overImageOn, m_downImageOn, m_disabledImageOn};
		if (std::all_of(std::begin(all), std::end(all), [](const juce::Drawable* _d) { return _d == nullptr; }))
			return;
		_target.setImages(m_normalImage, m_overImage, m_downImage, m_disabledImage, m_normalImageOn, m_overImageOn, m_downImageOn,
						  m_disabledImageOn);
	}
} // namespace genericUI
