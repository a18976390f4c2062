#include "skinUi/textButtonStyle.h"

#include "dsp/core/logging.h"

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
		// A skin is outside input: its links may open web pages, nothing else (no files, no
		// programs behind other schemes).
		const auto url = juce::String::fromUTF8(m_url.c_str()).trim();
		if (url.startsWithIgnoreCase("http://") || url.startsWithIgnoreCase("https://"))
			_target.setURL(juce::URL(url));
		else
		{
			if (url.isNotEmpty())
				LOG("Link address " << m_url << " refused, only http and https addresses are opened");
			_target.setURL(juce::URL());
		}
		TextButtonStyle::apply(static_cast<juce::Button&>(_target));
	}
} // namespace genericUI
