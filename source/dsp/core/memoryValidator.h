#pragma once

// An optional check of memory accesses. The memory's word reads and writes never consult it; it
// is carried for users that want to.

#include "dsp/core/types.h"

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

	class IMemoryValidator
	{
	public:
		virtual ~IMemoryValidator() = default;
		// Any thread; must not block.
		virtual bool memValidateAccess(EMemArea _area, TWord _addr, bool _write) const = 0;
	};

	class DefaultMemoryValidator final : public IMemoryValidator
	{
	public:
		bool memValidateAccess(EMemArea, TWord, bool) const override { return true; }
	};
} // namespace dsp56k
