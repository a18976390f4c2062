#pragma once

// The interpreter-backed execution engine: every P address's entry function interprets one
// instruction through the decode cache (two words at most at an interrupt vector). It has no
// translated blocks and one chain for every mode key, since the interpreter reads the addressing
// and scaling modes at run time.
//
// It is the reference engine the translator is tested against, and an engine of its own for
// any owner that chooses it: pass InterpreterJit::create as the DSP's engine factory.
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

	private:
		static void entryStep(IJit* _jit, TWord _pc);
		static void entryVector(IJit* _jit, TWord _pc);

		void step(TWord _pc);
		void runVector(TWord _vector);

		std::vector<Entry> m_entries;
	};
} // namespace dsp56k
