/*
 * Draws a message box centred on the editor. The constructor derives the font from the editor's
 * size, lays out the text to learn its height and fixes the bounds; paint repeats the layout at
 * the inner width of those bounds.
 */
#include "kxJucePlugin/firmwareNotice.h"

#include <algorithm>

namespace kxJucePlugin
{
	namespace
	{
		constexpr float Margin = 1.5f; // in font heights
	}

	FirmwareNotice::FirmwareNotice(const juce::Component& _editor, const std::string& _problem)
		: m_title("The instrument is not running"), m_text(juce::String::fromUTF8(_problem.c_str())),
		  m_fontHeight(std::max(12.0f, static_cast<float>(std::min(_editor.getWidth(), _editor.getHeight() * 2)) / 60.0f))
	{
		setName("firmwareNotice");
		// Clicks pass through to the skin underneath, which stays usable.
		setInterceptsMouseClicks(false, false);

		const float width = static_cast<float>(_editor.getWidth()) * 0.7f;
		// The margin is taken off both sides before the text is wrapped and added back to the
		// height. An editor of 1200 by 500 gives a font height of 1000 / 60, about 16.7, a margin
		// of 25, and text 840 - 50 = 790 wide.
		const float height = layout(width - 2.0f * Margin * m_fontHeight).getHeight() + 2.0f * Margin * m_fontHeight;
		setBounds(juce::Rectangle<float>(width, height).withCentre(_editor.getLocalBounds().toFloat().getCentre()).toNearestInt());
	}

	juce::TextLayout FirmwareNotice::layout(const float _width) const
	{
		juce::AttributedString s;
		s.append(m_title + "\n\n", juce::Font(m_fontHeight * 1.4f, juce::Font::bold), juce::Colours::white);
		s.append(m_text, juce::Font(m_fontHeight), juce::Colour(0xffd8dde2));
		juce::TextLayout l;
		l.createLayout(s, _width);
		return l;
	}

	void FirmwareNotice::paint(juce::Graphics& _g)
	{
		const auto r = getLocalBounds().toFloat();
		_g.setColour(juce::Colour(0xe61b1f23));
		_g.fillRoundedRectangle(r, m_fontHeight * 0.6f);
		_g.setColour(juce::Colour(0xffe0453a));
		_g.drawRoundedRectangle(r.reduced(1.0f), m_fontHeight * 0.6f, std::max(2.0f, m_fontHeight * 0.15f));
		const auto inner = r.reduced(Margin * m_fontHeight);
		layout(inner.getWidth()).draw(_g, inner);
	}
} // namespace kxJucePlugin
