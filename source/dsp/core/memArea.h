#pragma once

// The memory space of an access.

#include <cstdint>

namespace dsp56k
{
	enum EMemArea : uint32_t
	{
		MemArea_P = 0,
		MemArea_X = 1,
		MemArea_Y = 2,
		MemArea_COUNT = 3,
		MemArea_None = 3
	};

	// 'P', 'X', 'Y' for the three spaces, '?' otherwise.
	constexpr char memAreaName(EMemArea _area)
	{
		return _area == MemArea_P ? 'P' : _area == MemArea_X ? 'X' : _area == MemArea_Y ? 'Y' : '?';
	}
} // namespace dsp56k
