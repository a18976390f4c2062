#pragma once

// The translator's settings. The JIT object holds one record, set to these defaults when it is
// constructed (its owner may set another, which drops all code); the block scan, the block
// builder, the chains and the memory-access emission read it while compiling, on the DSP thread.

#include <cstdint>

namespace dsp56k
{
	struct JitOptions
	{
		// Emit the reverse-carry address-register updates.
		bool bitReverseAddressing = false;
		// Kept for configuration compatibility: every chain fixes its addressing modes, so the
		// multiple-wrap-around updates are always emitted.
		bool multipleWrapAddressing = true;
		// A destroyed block of one instruction (at most two words) waits in its address's opcode
		// cache instead of being released.
		bool cacheSingleOpBlocks = true;
		// A block may enter the code of a finished successor block directly.
		bool linkBlocks = true;
		// One x86 nop before and one after the code of each DSP instruction.
		bool nopBetweenInstructions = false;
		// Accesses to run-time addresses test for the peripheral range ($ffff80 and up).
		bool dynamicPeripheralAccess = false;
		// A block that would return to the DSP's step goes on to the entry of the next PC itself
		// while the step would do nothing else in between: the exec hook is the plain peripheral
		// hook, no peripheral tick is due (or only a quiet one, DSP::isQuietTick), PC lies in P memory and its code is compiled (compiling
		// is left to the step). So one step may run many
		// blocks, each exactly as the step would have started it. Off: one top-level block per
		// step, which tests that step single blocks rely on.
		bool dispatchWhileIdle = false;
		// A block at P address $100 or above ends after this many instructions; 0 = no limit.
		uint32_t maxInstructionsPerBlock = 0;
		// X, Y and P word writes go through the runtime write helper instead of an inline store.
		bool memWritesViaHelper = false;
		// asmjit validates intermediate and assembled instructions.
		bool asmjitValidation = false;
		// How many mode chains are kept (at least 2): making a further one current drops the
		// least recently used with all its code.
		uint32_t maxChains = 32;
		// Bytes of translated code kept in all chains together. Beyond it, the next compile that
		// is not nested in another first drops the least recently used other chains, then, if
		// that is not enough, all code of the current chain; nested compiles wait until then.
		uint64_t codeMemoryLimit = uint64_t{64} << 20;
	};
} // namespace dsp56k
