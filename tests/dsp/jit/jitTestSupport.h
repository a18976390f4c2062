#pragma once

// Pieces the translator's tests share: an instruction set that changes one thing about the real
// emitters, and a hand-made block built by a JitBlockBuilder outside any chain, entered through
// the calling-convention checker.

#include "dsp/core/dsp.h"
#include "dsp/jit/jitBlockBuilder.h"
#include "dsp/jit/jitInstructionSet.h"
#include "dsp/jit/jitOptions.h"
#include "dsp/jit/jitRuntimeData.h"
#include "dsp/jitops/jitOps.h"
#include "jitCallChecker.h"

#include <gtest/gtest.h>

#include <functional>

namespace dsp56k::test
{
	// The real emitters; a test overrides emitInstruction to break or refuse one instruction.
	class JitForwardingInstructionSet : public JitInstructionSet
	{
	public:
		JitInstructionResult emitInstruction(JitBlockBuilder& _b, JitBlockInfo& _block, TWord _pc, TWord _op, TWord _next) const override
		{
			return jitOpsInstructionSet().emitInstruction(_b, _block, _pc, _op, _next);
		}
		void emitCcrUpdate(JitBlockBuilder& _b, JitBlockInfo& _block, uint32_t _mask) const override
		{
			jitOpsInstructionSet().emitCcrUpdate(_b, _block, _mask);
		}
		void emitLoopTermination(JitBlockBuilder& _b, JitBlockInfo& _block, const asmjit::x86::Gp& _scratch) const override
		{
			jitOpsInstructionSet().emitLoopTermination(_b, _block, _scratch);
		}
	};

	// One block around _body on _dsp's register block and memory, compiled once and run as often as
	// a test needs (each run through the calling-convention checker); _chain (may be null) fixes
	// the modes the code is compiled for.
	class BuiltBlock
	{
	public:
		BuiltBlock(DSP& _dsp, JitRuntimeData& _runtimeData, const JitOptions& _options, JitBlockChain* _chain,
				   const std::function<void(JitBlockBuilder&)>& _body)
		{
			asmjit::CodeHolder code;
			code.init(m_rt.environment());
			asmjit::x86::Builder b(&code);
			{
				JitBlockBuilder builder(b, _dsp, &_runtimeData, &_options, jitOpsInstructionSet());
				builder.reset();
				builder.mem().setChain(_chain);
				builder.cache().memOperand(&_dsp.reg.ictr, 4);
				auto* entry = b.cursor();
				_body(builder);
				builder.endBlock(entry);
				b.ret();
			}
			EXPECT_EQ(asmjit::kErrorOk, b.finalize());
			EXPECT_EQ(asmjit::kErrorOk, m_rt.add(&m_fn, &code));
		}
		~BuiltBlock()
		{
			if (m_fn)
				m_rt.release(m_fn);
		}
		BuiltBlock(const BuiltBlock&) = delete;
		BuiltBlock& operator=(const BuiltBlock&) = delete;

		void run() const
		{
			ASSERT_NE(nullptr, m_fn);
			JitCallChecker::checkedCall(m_fn, nullptr, 0);
		}

	private:
		asmjit::JitRuntime m_rt;
		void* m_fn = nullptr;
	};
	// The block of BuiltBlock run once.
	inline void runBuilderBlock(DSP& _dsp, JitRuntimeData& _runtimeData, const JitOptions& _options, JitBlockChain* _chain,
								const std::function<void(JitBlockBuilder&)>& _body)
	{
		BuiltBlock(_dsp, _runtimeData, _options, _chain, _body).run();
	}
} // namespace dsp56k::test
