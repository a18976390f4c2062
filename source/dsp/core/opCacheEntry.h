#pragma once

// The interpreter's handler type and the per-P-word entry of the decode cache.

#include "dsp/core/types.h"

namespace dsp56k
{
	class DSP;

	// One instruction's reference semantics: the DSP and the instruction's first word.
	using TInstructionFunc = void (*)(DSP& _dsp, TWord _op);

	// What executes one P word. op is the step handler; for a parallel instruction opMove and
	// opAlu are its two halves (opAlu also holds the ALU operation of IFcc/IFcc.U). The halves
	// keep stale values while op is DSP::op_ResolveCache and are rewritten before use.
	struct OpCacheEntry
	{
		TInstructionFunc op = nullptr;
		TInstructionFunc opMove = nullptr;
		TInstructionFunc opAlu = nullptr;
	};
} // namespace dsp56k
