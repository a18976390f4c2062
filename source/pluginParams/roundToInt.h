#pragma once

#include <juce_core/juce_core.h>

#include <cmath>

namespace pluginLib
{
	// The nearest integer to the number a value object holds; halves go to the even neighbour,
	// so ranges with an even count of steps centre the same way in every caller.
	inline int roundToInt(const juce::var& _value)
	{
		return static_cast<int>(std::nearbyint(static_cast<double>(_value)));
	}
} // namespace pluginLib
