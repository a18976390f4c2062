#pragma once

// Combo boxes that show only their text: no box, outline or arrow.

#include "skinUi/uiObjectStyle.h"

namespace genericUI
{
	class ComboboxStyle : public UiObjectStyle
	{
	public:
		using UiObjectStyle::UiObjectStyle;

		void drawComboBox(juce::Graphics& _g, int _width, int _height, bool _isButtonDown, int _buttonX, int _buttonY, int _buttonW,
						  int _buttonH, juce::ComboBox& _box) override;
		// The text at (offsetL, offsetT), offsetR and offsetB added to the box's width and height.
		void positionComboBoxText(juce::ComboBox& _box, juce::Label& _label) override;

		// The text colour.
		void apply(juce::ComboBox& _target) const;
		using UiObjectStyle::apply;
	};
} // namespace genericUI
