#pragma once

// What the block builder needs of the instruction emitters (subsystem 5, the jitops library): the
// code of one DSP instruction, the computation of pending condition codes, and the termination of
// a hardware loop. The JIT is built with one instruction set (jitops' createJit), so this library
// does not depend on the emitters. Compiling (DSP) thread only.

#include "dsp/core/types.h"

#include <asmjit/x86.h>

#include <cstdint>

namespace dsp56k
{
	class JitBlockBuilder;
	struct JitBlockInfo;

	// What one instruction's code left for its block.
	struct JitInstructionResult
	{
		uint32_t words = 1;			// P words the instruction took (an extension word counts)
		uint32_t ccrRead = 0;		// CCR bits (SR bits 0-7) its code read
		uint32_t ccrWritten = 0;	// CCR bits its code wrote
		uint32_t specialWrites = 0; // JitSpecialWrite bits
	};

	class JitInstructionSet
	{
	public:
		virtual ~JitInstructionSet() = default;

		// Emits the instruction whose first word _op sits at _pc, _next being the word after it.
		virtual JitInstructionResult emitInstruction(JitBlockBuilder& _builder, JitBlockInfo& _block, TWord _pc, TWord _op,
													 TWord _next) const = 0;
		// Computes the pending condition-code bits of _mask into SR (block end); the pending bits
		// outside _mask, left for successors that overwrite them, still settle what they owe the
		// sticky L (a pending V's overflow).
		virtual void emitCcrUpdate(JitBlockBuilder& _builder, JitBlockInfo& _block, uint32_t _mask) const = 0;
		// The code that ends a DO loop whose count ran out, at the loop's end; _scratch is a GP
		// temporary.
		virtual void emitLoopTermination(JitBlockBuilder& _builder, JitBlockInfo& _block, const asmjit::x86::Gp& _scratch) const = 0;
	};
} // namespace dsp56k
