#pragma once

// What an attached profiler learns about one translated instruction, or about one named region of
// a block's code ("loop", "ccrUpdate", "release"). Made by the block builder only while a profiler
// is attached; the offsets are filled once the block's code is placed. DSP thread only.

#include <asmjit/core.h>

#include <cstdint>
#include <string>

namespace dsp56k
{
	struct JitProfilingRecord
	{
		int32_t address = -1; // P address of the instruction, -1 for a named region
		uint32_t opcode = 0;
		uint32_t nextWord = 0;
		uint32_t words = 0;		   // words the instruction's emitter consumed
		uint32_t instructions = 0; // 1, or 2 for a REP with the instruction it repeats
		asmjit::Label beginLabel;
		asmjit::Label endLabel;
		uint64_t beginOffset = 0; // code offsets of the two labels, in bytes
		uint64_t endOffset = 0;
		std::string name; // empty for an instruction
	};
} // namespace dsp56k
