#pragma once

#include "skinUi/uiObjectStyle.h"

namespace genericUI
{
	class LabelStyle : public UiObjectStyle
	{
	public:
		using UiObjectStyle::UiObjectStyle;

		// Background (unless transparent black), text colour, text and justification.
		void apply(juce::Label& _target) const;
		using UiObjectStyle::apply;
	};
} // namespace genericUI
