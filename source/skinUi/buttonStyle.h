#pragma once

// Image buttons cut from one texture of equal tiles, side by side or stacked. Each button state
// names a tile index; a tile is copied once per distinct index, and an unscaled tile 0 is the
// shared texture itself.

#include "skinUi/uiObjectStyle.h"

#include <memory>
#include <vector>

namespace genericUI
{
	// A skin's image button. A right-click belongs to the editor's menu: it neither presses nor
	// toggles the button (a plain button reacts to every mouse button, so a toggle bound to a
	// parameter flipped it whenever the menu was opened over it); the editor still sees the event.
	class SkinButton : public juce::DrawableButton
	{
	public:
		using juce::DrawableButton::DrawableButton;

		void mouseDown(const juce::MouseEvent& _e) override;
		void mouseDrag(const juce::MouseEvent& _e) override;
		void mouseUp(const juce::MouseEvent& _e) override;
	};

	class ButtonStyle : public UiObjectStyle
	{
	public:
		using UiObjectStyle::UiObjectStyle;

		void apply(Editor& _editor, const UiObject& _object) override;

		// Transparent background, toggle and radio behaviour, and the eight state images.
		void apply(juce::DrawableButton& _target) const;

		bool isToggle() const { return m_isToggle; }
		int getRadioGroupId() const { return m_radioGroupId; }

	private:
		bool m_isToggle = false;
		int m_radioGroupId = 0;
		juce::Drawable* m_normalImage = nullptr;
		juce::Drawable* m_overImage = nullptr;
		juce::Drawable* m_downImage = nullptr;
		juce::Drawable* m_disabledImage = nullptr;
		juce::Drawable* m_normalImageOn = nullptr;
		juce::Drawable* m_overImageOn = nullptr;
		juce::Drawable* m_downImageOn = nullptr;
		juce::Drawable* m_disabledImageOn = nullptr;
		std::vector<std::unique_ptr<juce::Drawable>> m_tiles;
	};
} // namespace genericUI
