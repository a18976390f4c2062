#pragma once

// Buttons that show only their text (no background), and links that open an address.

#include "skinUi/uiObjectStyle.h"

namespace genericUI
{
	class TextButtonStyle : public UiObjectStyle
	{
	public:
		using UiObjectStyle::UiObjectStyle;

		void drawButtonBackground(juce::Graphics& _g, juce::Button& _button, const juce::Colour& _backgroundColour,
								  bool _shouldDrawButtonAsHighlighted, bool _shouldDrawButtonAsDown) override;

		// Text colours (off and on) and the text.
		void apply(juce::Button& _target) const;
	};

	class HyperlinkButtonStyle : public TextButtonStyle
	{
	public:
		using TextButtonStyle::TextButtonStyle;

		// Link colour and address, then the text button's set-up.
		void apply(juce::HyperlinkButton& _target) const;
		using TextButtonStyle::apply;
	};
} // namespace genericUI
