/*
 * Reduces a combo box to its text by drawing nothing else and placing the label by the style's
 * offsets.
 */
#include "skinUi/comboboxStyle.h"

namespace genericUI
{
	void ComboboxStyle::drawComboBox(juce::Graphics&, int, int, bool, int, int, int, int, juce::ComboBox&) {}

	void ComboboxStyle::positionComboBoxText(juce::ComboBox& _box, juce::Label& _label)
	{
		// offsetR changes the width, not the right edge: a 100 wide box with offsets 4 and -4 gets
		// a label from 4 to 100.
		_label.setBounds(m_offsetL, m_offsetT, _box.getWidth() + m_offsetR, _box.getHeight() + m_offsetB);
		_label.setFont(getComboBoxFont(_box));
	}

	void ComboboxStyle::apply(juce::ComboBox& _target) const
	{
		_target.setColour(juce::ComboBox::textColourId, m_color);
	}
} // namespace genericUI
