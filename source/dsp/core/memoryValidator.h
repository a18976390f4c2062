#pragma once

// An optional check of memory accesses. The memory's word reads and writes never consult it; it
// is carried for users that want to.

#include "dsp/core/memArea.h"
#include "dsp/core/types.h"

namespace dsp56k
{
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
