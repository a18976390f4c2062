#pragma once

// Turns one scanned range of DSP instructions into one x86-64 function: runs the scan, emits each
// instruction through the instruction set, adds the block's instruction count to ICTR, emits the
// hardware-loop end of blocks that end where a DO loop ends, flushes lazily kept condition codes,
// writes the register cache back, inserts the saves of the callee-saved registers the block used,
// links the block to finished successors and jumps into them. Lives in a pooled compile context and
// is reused for block after block.
//
// The block contract, kept by every block it builds (see README.md beside this file):
// - a Win64 function called with (Jit, pc), both ignored; it loads r8 with the register block
//   itself and addresses every DSP register relative to r8;
// - it saves and restores the callee-saved host registers it uses and keeps the stack aligned for
//   its calls;
// - each pass adds its instruction count to ICTR once (a native loop once per iteration);
// - when it returns or calls a child, every DSP register it changed is stored, the CCR bits it
//   kept pending are stored except those every linked child writes before reading, and PC holds
//   the address to run next; a block serving an interrupt leaves PC alone unless an instruction
//   writes it;
// - no peripheral tick, interrupt or chain switch happens inside it; it enters at most one of two
//   finished child blocks, after its epilogue, with a jump (the child returns to its caller).
//
// Compiling (DSP) thread only. A failure of the building blocks throws JitCompileError, which the
// block chain catches.

#include "dsp/jit/jitBlockInfo.h"
#include "dsp/jit/jitEmitContext.h"
#include "dsp/jit/jitMemAccess.h"

#include <asmjit/x86.h>

#include <string>

namespace dsp56k
{
	class DSP;
	class JitBlockChain;
	class JitInstructionSet;
	struct JitOptions;
	struct JitRuntimeData;

	// While a REP loop or the repeated passes of a DO body run, the overflows of their passes
	// collect in one scratch word instead of each setting SR's L: the witness of a value is
	// (value >> 55) + 1, which is 0 or 1 exactly when the value fits 56 bits (with the saturation
	// mode a second one is ored in, 0 or at least 2: 0 exactly when the value fits 48 bits), so the
	// or of all witnesses is above 1 when any pass overflowed.
	// The word is in the register block: a register held across the loop would be one fewer for
	// the code inside it.
	struct JitStickyOverflow
	{
		asmjit::x86::Mem word;
		bool used = false; // some pass ored a witness in
		// The passes being emitted cannot overflow (a run-time test before their loop says so):
		// nothing is collected.
		bool impossible = false;
	};

	class JitBlockBuilder : public JitEmitContext
	{
	public:
		JitBlockBuilder(asmjit::x86::Builder& _emitter, DSP& _dsp, JitRuntimeData* _runtimeData, const JitOptions* _options,
						const JitInstructionSet& _instructions);

		// Prepares a pooled builder for the next block.
		void reset();

		// Translates the block at _pc into _block; true when it has at least one instruction.
		// _chain (may be null for a block built outside a chain) receives the links;
		// _servesInterrupt: the block runs the two words of an interrupt vector; _overlapped: the
		// block _pc lies inside of, whose remaining words the new block may cover too.
		bool emit(JitBlockInfo& _block, JitBlockChain* _chain, TWord _pc, bool _servesInterrupt, const JitCacheEntries& _entries,
				  const JitBlockInfo::VolatileAddresses& _volatile, const JitBlockInfo::Loops& _loops,
				  const JitBlockInfo::LoopEnds& _loopEnds, bool _profiling, const JitBlockInfo* _overlapped = nullptr);

		// add dword [r8 + ICTR], _count.
		void addInstructionCount(uint32_t _count);
		void addInstructionCount(const asmjit::x86::Gp& _count);

		// Without a profiler an invalid label. With one: a region record named _name whose begin
		// is bound here; the caller binds the returned end label where the region ends.
		asmjit::Label newProfilingLabel(const std::string& _name);

		// The addressing mode of Mi fixed by the chain's mode key (0 linear, 1 modulo, 2 multiple
		// wrap-around, 3 bit reverse), -1 without a chain.
		int getAddressingMode(uint32_t _i) const;
		// SR's S0, S1, SM and RM as the chain's key fixes them, at their SR positions; false
		// without a chain.
		bool getFixedSrModes(uint32_t& _srBits) const;

		DSP& dsp() const { return m_dsp; }
		// Whether the block being emitted may run again from its start without leaving its code: a
		// hardware-loop body that is the whole loop, or a block that branches to itself and goes
		// round natively. Known once the block is scanned.
		bool loopsOnItself() const { return m_loopsOnItself; }
		JitRuntimeData& runtimeData() const { return *m_runtimeData; }
		const JitOptions& options() const { return *m_options; }
		JitMemAccess& mem() { return m_mem; }
		const JitInstructionSet& instructions() const { return m_instructions; }
		// CCR bits computed lazily and not yet stored in SR.
		uint32_t& dirtyCcr() { return m_dirtyCcr; }
		JitBlockInfo* block() const { return m_block; }
		// The witness the repeated pass of a loop body collects its overflows in (null elsewhere):
		// every instruction of that pass reports to it.
		JitStickyOverflow* loopOverflow() const { return m_loopOverflow; }
		// In a DO body: X0 (_xy 0) or Y0 (1), sign-extended in a locked temporary slot from pass
		// to pass, where X's or Y's low word is stale until the body is left (every read and write
		// of X0 or Y0 goes to the shadow); null elsewhere.
		DspValue* loopShadow(uint32_t _xy) const { return m_loopShadows[_xy]; }
		// In a DO body with shadows whose MACs alone use an accumulator: that one (0 A, 1 B), kept
		// sign-extended from 56 bits in its cache slot until the body is left; -1 elsewhere.
		int loopAccumulator() const { return m_loopAccumulator; }

	private:
		// The steps of emit, in order; what they share is one Emission.
		struct Emission;
		// Marks the block as being emitted, loads r8 and places the points the entry pushes, the
		// instruction count and the native loops go to.
		void beginBlock(Emission& _e, bool _profiling);
		// Runs the scan and decides how the block ends: a DO body going round, a self loop, whether
		// it may dispatch to the next PC.
		void scanBlock(Emission& _e, const JitCacheEntries& _entries, const JitBlockInfo::VolatileAddresses& _volatile,
					   const JitBlockInfo::Loops& _loops, const JitBlockInfo::LoopEnds& _loopEnds, const JitBlockInfo* _overlapped);
		// PC = the address after the block, where it does not end with a return or an
		// unconditional branch.
		void writeFallThroughPc(Emission& _e);
		// The code of every scanned instruction; the CCR bits they read and write.
		void emitInstructions(Emission& _e);
		// After the first pass of a block that goes round inside itself, where the register cache
		// as that pass left it has room (fitsRepeatedPass): the test for another pass, then the
		// pass the loop repeats (the fall-through PC and the instructions once more, the record's
		// counts kept as the first pass left them) with its back-edge, which puts the register
		// cache back to where the first pass left it, so that the registers stay loaded from pass
		// to pass. Both passes leave to the code after them with the cache alike and with the
		// condition codes that the next pass would write before reading still pending.
		// JitCompileError where the passes leave different bits pending.
		void emitRepeatedPass(Emission& _e);
		// The MACs per pass of a DO body whose repeated passes may run a copy that collects no
		// overflow (every instruction a MAC into the loop accumulator or an X:Y move, its sum
		// pending, the saturation mode off); 0 where not. _pending: the bits left to the next pass;
		// _collects: the passes collect their overflows in a witness.
		uint32_t overflowFreeMacs(const Emission& _e, uint32_t _pending, bool _collects) const;
		// Jumps to _free where the passes still to come cannot overflow, _macs MACs each: the
		// copy there neither collects overflows nor extends the accumulator, which stays inside 56
		// bits. Changes nothing in the cache.
		void emitOverflowFreeTest(const asmjit::Label& _free, uint32_t _macs);
		// At the start of a DO body: the shadows of X0 and Y0 (loopShadow) where the body reads
		// them and uses nothing else of X or Y, loaded from X and Y. Where the body is left (after
		// its loop end, in every pass): what it wrote put back into X and Y, the shadows released.
		void beginLoopShadows(Emission& _e);
		void endLoopShadows(Emission& _e);
		// The finished successors the block enters (the branch target, the fall-through).
		void linkChildren(Emission& _e);
		// The successor a loop end links to (-1: none): the address after it.
		int32_t loopLinkTarget(const Emission& _e);
		// Where a loop end that is not the whole body goes round to, when one registered loop ends
		// there (-1: none).
		int32_t loopRoundTarget(const Emission& _e);
		// add [ICTR], count at the start of the block.
		void insertInstructionCount(Emission& _e);
		// The pending CCR bits a successor may read.
		void flushPendingCcr(Emission& _e);
		// The cache written back, the entry pushes inserted, the back-edges of a native loop, the
		// registers restored.
		void writeBackAndRestore(Emission& _e);
		// The jumps into the children, or to the next PC's entry.
		void enterChildren(Emission& _e);

		// Whether the register cache as the first pass of a loop body left it has room for a
		// repeated pass.
		bool fitsRepeatedPass();
		// A loop pass's end: the loop end (of a DO body) and every pending CCR bit but those the
		// next pass writes before reading, which it returns.
		uint32_t endLoopPass(JitBlockInfo& _block, bool _repeatedPass);
		// Jumps to _leave unless PC is _pc and the step would start the block again at once; the
		// register cache stays as it is.
		// _betweenPasses: the idle test passed before the previous pass (emitPassIdleTest).
		void emitBackEdgeTest(TWord _pc, const asmjit::Label& _leave, bool _betweenPasses = false);
		// The DO loop's end; _repeatedPass: in the pass a peeled loop block repeats.
		void emitLoopEnd(JitBlockInfo& _block, bool _repeatedPass);
		// Whether the repeated pass of a DO body may end with emitCountedBackEdge: the loop's start
		// is known and LC and PC can be changed without moving anything in the cache as it is now.
		bool fitsCountedBackEdge(const JitBlockInfo& _block);
		// The repeated pass's loop end and back-edge in one, with the cache as the entry to the
		// repeated pass had it: another pass goes to _repeat with PC left at the loop's start, which
		// the pass does not write, and the address after the body is written only where the loop
		// ends; the loop's termination is emitted out of the line, and reaches _exit with the cache
		// alike.
		void emitCountedBackEdge(JitBlockInfo& _block, TWord _pc, const asmjit::Label& _repeat, const asmjit::Label& _exit,
								 const JitDspRegCache::Placement& _entry);
		// The pending CCR bits but _keep. In a loop block those the next pass writes before reading
		// are skipped while PC is the block's start; returns those (0 for any other block).
		uint32_t emitCcrFlush(JitBlockInfo& _block, uint32_t _keep, bool _isLoopBlock);
		asmjit::x86::Gp pcForChildSelection();
		// After the epilogue, in place of a return to the DSP's step: the entry of the next PC,
		// entered with a jump when the step would run nothing else before it.
		void emitDispatchWhileIdle();
		// Jumps to _busy unless the DSP's step would do nothing before its next entry call.
		void emitIdleTest(const asmjit::Label& _busy);
		// emitIdleTest between two passes of a native loop, after the full test passed before the
		// earlier one; with _again valid, jumps there when idle.
		void emitPassIdleTest(const asmjit::Label& _busy, const asmjit::Label& _again);
		// Jumps to _busy unless the exec hook is the plain peripheral hook. Uses no register.
		void emitHookTest(const asmjit::Label& _busy);
		// Where the test found the tick due: the step's quiet tick (DSP::isQuietTick) made here,
		// then on to _idle; to _busy where the step must tick.
		void emitQuietTick(const asmjit::Label& _busy, const asmjit::Label& _idle);
		// A field of the DSP relative to r8.
		asmjit::x86::Mem dspField(const void* _field, uint32_t _size);

		DSP& m_dsp;
		JitRuntimeData* m_runtimeData;
		const JitOptions* m_options;
		const JitInstructionSet& m_instructions;
		JitMemAccess m_mem;
		uint32_t m_dirtyCcr = 0;
		JitBlockInfo* m_block = nullptr;
		bool m_profiling = false;
		bool m_loopsOnItself = false;
		JitStickyOverflow* m_loopOverflow = nullptr;
		DspValue* m_loopShadows[2] = {nullptr, nullptr};
		int m_loopAccumulator = -1;
	};
} // namespace dsp56k
