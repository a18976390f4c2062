#pragma once

// What generated code reports back to the JIT: the P word written by the last MOVE(M) or MOVEP
// into program memory. Generated code stores into it directly; the entry wrapper of the writing
// block reads it after the block and drops the code that covered the word. DSP thread only.

#include <cstdint>

namespace dsp56k
{
	struct JitRuntimeData
	{
		int32_t pendingProgramWrite = -1; // P address, -1 = none
		uint32_t pendingProgramWriteValue = 0;
	};

	// The instruction's writes that a block builder collects over its block (any of them keeps the
	// block from falling through into a linked successor).
	enum JitSpecialWrite : uint32_t
	{
		JitSpecialWrite_P = 1,	// program memory (MOVE(M), MOVEP)
		JitSpecialWrite_LC = 2, // LC by a register move or a loop termination
		JitSpecialWrite_LA = 4, // LA likewise
	};
} // namespace dsp56k
