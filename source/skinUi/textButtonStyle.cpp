#include "skinUi/textButtonStyle.h"

namespace genericUI
{
	void TextButtonStyle::drawButtonBackground(juce::Graphics&, juce::Button&, const juce::Colour&, bool, bool) {}

	void TextButtonStyle::apply(juce::Button& _target) const
	{
		_target.setColour(juce::TextButton::textColourOffId, m_color);
		_target.setColour(juce::TextButton::textColourOnId, m_color);
		_target.setButtonText(juce::String::fromUTF8(m_text.c_str()));
	}

	void HyperlinkButtonStyle::apply(juce::HyperlinkButton& _target) const
	{
		_target.setColour(juce::HyperlinkButton::textColourId, m_color);
		_target.setURL(juce::URL(juce::String::fromUTF8(m_url.c_str())));
		TextButtonStyle::apply(static_cast<juce::Button&>(_target));
	}
} // namespace genericUI
