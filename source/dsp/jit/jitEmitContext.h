#pragma once

// What the code generators of one block share: the asmjit builder that receives the block's
// instructions, the DSP register block that generated code addresses through r8, the host-register
// save stack, the DSP register cache, the pools of temporary host registers and the register-file
// accessors.
//
// The block builder is one and hands itself to every scoped holder and every code generator. It
// must:
// - call reset() before the first instruction of every block;
// - request the register-block operand first (memOperand, which loads r8) and remember the builder
//   cursor right after that load as the insertion point of the entry pushes;
// - at the block's end call endBlock() and then emit its child call and the return.
// The register roles and the rules every holder keeps are in README.md beside this file.
//
// Only the compiling (DSP) thread uses a context; nothing here blocks.

#include "dsp/jit/jitDspRegCache.h"
#include "dsp/jit/jitDspRegs.h"
#include "dsp/jit/jitRegSaveStack.h"
#include "dsp/jit/jitTempRegs.h"

#include <asmjit/x86.h>

#include <functional>

namespace dsp56k
{
	struct DspRegs;

	class JitEmitContext
	{
	public:
		JitEmitContext(asmjit::x86::Builder& _builder, DspRegs& _regs);
		~JitEmitContext();

		JitEmitContext(const JitEmitContext&) = delete;
		JitEmitContext& operator=(const JitEmitContext&) = delete;

		asmjit::x86::Builder& builder() const { return *m_builder; }
		// A pooled context gets a new asmjit builder for each block.
		void rebind(asmjit::x86::Builder& _builder) { m_builder = &_builder; }
		DspRegs& dspRegs() const { return m_regs; }
		JitRegSaveStack& stack() { return m_stack; }
		JitDspRegCache& cache() { return m_cache; }
		JitTempRegPool& gpPool() { return m_gpPool; }
		JitTempRegPool& xmmPool() { return m_xmmPool; }
		JitDspRegs& jitRegs() { return m_jitRegs; }

		// rax taken by a JitScratchLock.
		bool isScratchTaken() const { return m_scratchTaken; }
		void setScratchTaken(bool _taken) { m_scratchTaken = _taken; }

		// Start of a block: the pools refilled, the cache emptied (spill nodes, parallel flag and the
		// loaded r8 forgotten), the save stack cleared.
		void reset();

		// End of a block's body: every unlocked slot written back, the cache reset, the entry pushes
		// inserted at _entryInsertionPoint, _beforeRestore run (code that still sees the block's
		// registers, such as a loop's back-edge), everything restored, and the save stack cleared.
		// Emits nothing else: the caller adds its child call and the return.
		void endBlock(asmjit::BaseNode* _entryInsertionPoint, const std::function<void()>& _beforeRestore = {});

		// The block-end checks (ORVEK_ASSERT): no temporary, rax, temporary slot, lock or scoped
		// push is still held, and the cache is consistent.
		void checkNothingHeld() const;

	private:
		asmjit::x86::Builder* m_builder;
		DspRegs& m_regs;
		JitRegSaveStack m_stack;
		JitDspRegCache m_cache;
		JitTempRegPool m_gpPool;
		JitTempRegPool m_xmmPool;
		JitDspRegs m_jitRegs;
		bool m_scratchTaken = false;
	};
} // namespace dsp56k
