#pragma once

// The interpreter-backed execution engine: every P address's entry function interprets one
// instruction through the decode cache, every vector entry the two words of an interrupt vector.
// It has no translated blocks and one chain for every mode key, since the interpreter reads the
// addressing and scaling modes at run time.
//
// It is the reference engine the translator is tested against, and an engine of its own for
// any owner that chooses it: pass InterpreterJit::create as the DSP's engine factory. The two
// steps are also what the translator falls back to where it could not translate.
// DSP thread only.

#include "dsp/core/jitInterface.h"

#include <vector>

namespace dsp56k
{
	class InterpreterJit final : public IJit
	{
	public:
		explicit InterpreterJit(DSP& _dsp);

		static std::unique_ptr<IJit> create(DSP& _dsp);

		void selectChain() override;
		void notifyProgramMemWrite(TWord) override {}
		void visitBlocks(const BlockVisitor&) const override {}
		void resolveOpCache(TWord _opcode) override;

		// One instruction at _pc (inside P memory), as the DSP step runs it.
		static void interpretStep(DSP& _dsp, TWord _pc);
		// The words from _vector to the end of its pair (vectors are even: both words) in
		// processing mode 2. PC keeps the interrupted program's address while they run: only a
		// jump moves it, and a subroutine jump turns the interrupt long.
		static void interpretVector(DSP& _dsp, TWord _vector);

	private:
		static void DSP56K_JIT_ABI entryStep(IJit* _jit, TWord _pc);
		static void DSP56K_JIT_ABI entryVector(IJit* _jit, TWord _pc);

		std::vector<Entry> m_entries;
		std::vector<Entry> m_vectorEntries;
	};
} // namespace dsp56k
