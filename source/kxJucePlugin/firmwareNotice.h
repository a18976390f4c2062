#pragma once

// Shown over the editor, whatever the skin, while the instrument is not running: what keeps it
// silent (no firmware, or one that was refused) and where the firmware belongs, in the user's
// words. Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

namespace kxJucePlugin
{
	class FirmwareNotice : public juce::Component
	{
	public:
		// _problem: kxLib::Device::getProblem. Sizes and places itself in the middle of _editor,
		// in the editor's own units.
		FirmwareNotice(const juce::Component& _editor, const std::string& _problem);

		const juce::String& getTitle() const { return m_title; }
		const juce::String& getText() const { return m_text; }

		void paint(juce::Graphics& _g) override;

	private:
		juce::TextLayout layout(float _width) const;

		juce::String m_title;
		juce::String m_text;
		float m_fontHeight;
	};
} // namespace kxJucePlugin
