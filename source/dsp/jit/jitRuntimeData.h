#pragma once

// What generated code shares with the JIT at run time: the P word written by the last MOVE(M) or
// MOVEP into program memory (generated code stores into it directly; the entry wrapper of the
// writing block reads it after the block and drops the code that covered the word), and the
// table by which generated code reads peripheral registers at run-time addresses without a call.
// DSP thread only.

#include "dsp/core/types.h"

#include <array>
#include <cstdint>

namespace dsp56k
{
	// The peripheral registers of one data space as generated code reads them at run-time
	// addresses, by address - $FFFF80: the register's word (null: read by a call) and the byte set
	// to 1 by every read (a spare byte where a read has no other effect). What the map's
	// getDirectRead answers, taken when the first block that reads a peripheral at a run-time
	// address is compiled (the answers stay the same while the DSP lives).
	struct JitPeripheralReads
	{
		static constexpr uint32_t Count = 128;
		std::array<const TWord*, Count> values{};
		std::array<bool*, Count> readFlags{};
		bool spareReadFlag = false;
		bool taken = false;
		bool any = false;
	};

	struct JitRuntimeData
	{
		int32_t pendingProgramWrite = -1; // P address, -1 = none
		uint32_t pendingProgramWriteValue = 0;
		// X, then Y.
		std::array<JitPeripheralReads, 2> peripheralReads{};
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
