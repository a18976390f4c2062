#pragma once

// The record of one translated block: what the scan decided it contains and why it ends, what the
// builder emitted, which blocks it calls and which call it, and its code.
//
// The scan walks P memory from a start address and stops at the first reason to end the block; it
// also collects which DSP registers the block reads and writes, in the bit layout of the decoder's
// register masks (Opcodes::getRegisterMask; SR as EMR/MR/CCR = bits 44-46, M0-M7 = bits 26-33,
// LA 35, LC 36, SSL 38). The block builder, the chain and the entry functions act on the result.
//
// Records live in the JIT's pool and are reused: reset() sets every field back to its initial
// value. DSP thread only; the scan reads P memory and the decoder tables and allocates nothing.

#include "dsp/core/jitInterface.h"
#include "dsp/core/types.h"
#include "dsp/jit/jitCacheEntry.h"
#include "dsp/jit/jitProfilingRecord.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace dsp56k
{
	class DSP;
	struct JitOptions;

	// A compiled block's code has the shape of an entry function; it ignores both arguments.
	using JitBlockCode = IJit::Entry;

	struct JitBlockInfo
	{
		// Why a block ends: the first reason met while scanning, checked in this table's order
		// within one instruction (except 1 to 3, which are checked before it).
		enum EndReason : int32_t
		{
			EndReasonNone = 0,				// not scanned yet
			EndReasonExistingBlock = 1,		// the next address is covered by a block of this chain
			EndReasonScanLimit = 2,			// P memory ends, or an interrupt block's two words are used up
			EndReasonVolatile = 3,			// the next instruction touches a volatile address
			EndReasonWritesLoopReg = 4,		// the instruction writes LA or LC
			EndReasonBranch = 5,			// branch, jump or call
			EndReasonReturn = 6,			// RTS, RTI
			EndReasonLoop = 7,				// other instructions with the loop flag
			EndReasonProgramWrite = 8,		// MOVE(M) or MOVEP into P memory
			EndReasonLoopEnd = 9,			// the next address ends a known hardware loop
			EndReasonInstructionLimit = 10, // maxInstructionsPerBlock reached
			EndReasonModeChange = 11,		// MR/EMR (or SSL serving an interrupt) written, or an M register read after its write
			EndReasonBeforeRepeat = 12,		// the next instruction is a REP whose instruction cannot join this block
		};

		enum Flags : uint32_t
		{
			FlagSrWrittenBeforeRead = 0x1, // SR bits were written before the block read any of them
			FlagModeChange = 0x2,		   // the block may change the mode key
			FlagLoopBody = 0x4,			   // the block starts right after a two-word DO/DOR
		};

		// The register-mask bits the scan looks at.
		static constexpr uint64_t MaskM = 0xffull << 26; // M0-M7
		static constexpr uint64_t MaskLA = 1ull << 35;
		static constexpr uint64_t MaskLC = 1ull << 36;
		static constexpr uint64_t MaskSSL = 1ull << 38;
		static constexpr uint64_t MaskEMR = 1ull << 44;
		static constexpr uint64_t MaskMR = 1ull << 45;
		static constexpr uint64_t MaskCCR = 1ull << 46;
		static constexpr uint64_t MaskSR = MaskEMR | MaskMR | MaskCCR;

		// Hardware loops known to the translator: loop start (the DO/DOR address) -> loop end (the
		// first address after the body), and the set of those ends.
		using Loops = std::map<TWord, TWord>;
		using LoopEnds = std::set<TWord>;
		using VolatileAddresses = std::set<TWord>;

		// What the scan finds out (endReason .. loopEnd) and what the builder accumulates from
		// the instruction emitters (the CCR bits, DSP CCR bit positions 0-7).
		struct Info
		{
			int32_t endReason = EndReasonNone;
			uint32_t flags = 0;
			TWord scanPc = 0;
			uint32_t scanWords = 0; // P words accepted
			uint32_t scanCount = 0; // instructions accepted; a parallel instruction counts once
			uint64_t readRegs = 0;
			uint64_t writtenRegs = 0;
			int32_t branchTarget = -1; // end reason 5: the target, 0xff000000 when held in a register
			bool branchIsConditional = false;
			int32_t loopStart = -1; // the block's DO/DOR, always its last instruction
			int32_t loopEnd = -1;	// first address after that loop's body
			uint32_t ccrRead = 0;
			uint32_t ccrWritten = 0;
			uint32_t ccrWrittenBeforeRead = 0;

			// Fills endReason .. loopEnd for a block starting at _pc. _servesInterrupt: the block
			// runs the two words of an interrupt vector (at most two words, a subroutine call may
			// turn the interrupt long); any other block follows the same rules wherever it starts.
			// _entries is the per-address table the block goes into; _volatile, _loops and
			// _loopEnds are the JIT's. A start at or beyond the P memory size, or on a covered
			// address, yields no instruction; the words of _overlapped (a block entered in its
			// middle, which keeps its code) do not count as covered.
			//
			// A REP and the instruction it repeats always stay in one block: the block ends in
			// front of a REP whose instruction could not join it (EndReasonBeforeRepeat).
			void scan(const DSP& _dsp, TWord _pc, bool _servesInterrupt, const JitOptions& _options, const JitCacheEntries& _entries,
					  const VolatileAddresses& _volatile, const Loops& _loops, const LoopEnds& _loopEnds,
					  const JitBlockInfo* _overlapped = nullptr);

			void reset() { *this = Info{}; }
		};

		JitBlockCode code = nullptr;
		TWord pc = 0;
		uint32_t words = 0; // translated so far; equals info.scanWords when emission completes
		uint32_t lastInstructionWords = 0;
		TWord lastOpcode = 0;
		TWord lastNextWord = 0;
		uint32_t instructionCount = 0;
		std::string name;
		int32_t firstChild = -1;  // P address of the first directly called block; 0xff000000 for a register target
		int32_t secondChild = -1; // the fall-through of a conditional branch
		uint64_t codeBytes = 0;
		Info info;
		// The blocks whose code jumps into this one's, each once, and the (at most two) blocks
		// this one's code jumps into. A link is a jump to an absolute code address: a block is
		// released only after every parent is.
		std::vector<JitBlockInfo*> parents;
		JitBlockInfo* children[2] = {nullptr, nullptr};
		bool beingEmitted = false;
		std::vector<JitProfilingRecord> profilingRecords;
		// Compiled to serve an interrupt: it lives in its chain's vector table.
		bool servesInterrupt = false;
		// The longest run of directly called blocks that starts here (1: it calls none).
		uint32_t callDepth = 1;
		// Where its chain keeps it besides the table: displaced (a newer block took some of its
		// entries while its code stays valid) or waiting in its address's opcode cache.
		bool displaced = false;
		bool cached = false;

		// _child's code is entered by a jump at the end of this block's.
		void linkChild(JitBlockInfo* _child);
		// Forgets both directions of every link to a child.
		void unlinkChildren();

		// Back to the initial values, for a record taken from the pool again.
		void reset();
	};
} // namespace dsp56k
