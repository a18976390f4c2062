/*
 * Puts a label style's colours, text and justification onto a JUCE label, without notifying the
 * label's listeners of the text.
 */
#include "skinUi/labelStyle.h"

namespace genericUI
{
	void LabelStyle::apply(juce::Label& _target) const
	{
		if (m_backgroundColor.getARGB() != 0)
			_target.setColour(juce::Label::backgroundColourId, m_backgroundColor);
		_target.setColour(juce::Label::textColourId, m_color);
		_target.setText(juce::String::fromUTF8(m_text.c_str()), juce::dontSendNotification);
		_target.setJustificationType(m_justification);
	}
} // namespace genericUI
