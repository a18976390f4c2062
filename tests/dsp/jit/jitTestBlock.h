#pragma once

// Builds one block the way the block builder frames it (r8 load, body, write-back, entry pushes,
// restore, ret), runs it through the calling-convention checker, and reports what the callee-saved
// registers held afterwards.

#include "../logCapture.h"
#include "dsp/core/registers.h"
#include "dsp/jit/jitDspValue.h"
#include "dsp/jit/jitEmitContext.h"
#include "jitCallChecker.h"

#include <asmjit/x86.h>
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace dsp56k::test
{
	// Set by the probe: rsp at its entry, and a count of calls.
	struct ProbeRecord
	{
		uint64_t rspAtEntry[8];
		uint64_t calls;
	};

	class JitTestBlock
	{
	public:
		using Entry = void(__attribute__((ms_abi)) *)();

		JitTestBlock() { m_regs = DspRegs{}; }
		~JitTestBlock()
		{
			for (void* f : m_funcs)
				m_rt.release(f);
		}

		DspRegs& regs() { return m_regs; }
		const std::string& text() const { return m_text; }
		const ProbeRecord& probe() const { return m_probe; }

		// Emits a block with _body and runs it; the registers of the harness are checked by the caller
		// through calleeSavedSurvived().
		void run(const std::function<void(JitEmitContext&)>& _body)
		{
			asmjit::CodeHolder code;
			code.init(m_rt.environment());
			asmjit::StringLogger logger;
			code.setLogger(&logger);
			asmjit::x86::Builder b(&code);
			{
				JitEmitContext ctx(b, m_regs);
				ctx.reset();
				ctx.cache().memOperand(&m_regs.x, 8);
				auto* entryPoint = b.cursor();
				_body(ctx);
				ctx.endBlock(entryPoint);
				b.ret();
			}
			ASSERT_EQ(asmjit::kErrorOk, b.finalize());
			Entry block = nullptr;
			ASSERT_EQ(asmjit::kErrorOk, m_rt.add(&block, &code));
			m_funcs.push_back(reinterpret_cast<void*>(block));
			m_text = logger.data();
			callThroughHarness(reinterpret_cast<void*>(block));
		}

		bool calleeSavedSurvived() const { return m_after == CalleeSaved::pattern(); }

		// A function that records rsp, writes garbage into its shadow space and into every volatile
		// register, as any C++ callee may.
		using Probe = void(DSP56K_JIT_ABI*)();
		Probe probeFunction()
		{
			if (m_probeFn)
				return reinterpret_cast<Probe>(m_probeFn);
			using namespace asmjit::x86;
			asmjit::CodeHolder code;
			code.init(m_rt.environment());
			Assembler a(&code);
			a.mov(rax, asmjit::imm(&m_probe));
			a.mov(rcx, qword_ptr(rax, offsetof(ProbeRecord, calls)));
			a.mov(qword_ptr(rax, rcx, 3), rsp);
			a.inc(qword_ptr(rax, offsetof(ProbeRecord, calls)));
			a.mov(rax, asmjit::imm(0xdeadbeefdeadbeefull));
			for (int i = 1; i <= 4; ++i)
				a.mov(qword_ptr(rsp, i * 8), rax);
			for (const auto& r : {rcx, rdx, r8, r9, r10, r11})
				a.mov(r, rax);
			a.movq(xmm0, rax);
			a.punpcklqdq(xmm0, xmm0);
			for (uint32_t i = 1; i < 6; ++i)
				a.movdqa(xmm(i), xmm0);
			a.ret();
			void* fn = nullptr;
			EXPECT_EQ(asmjit::kErrorOk, m_rt.add(&fn, &code));
			m_funcs.push_back(fn);
			m_probeFn = fn;
			return reinterpret_cast<Probe>(fn);
		}

		size_t count(const std::string& _needle) const
		{
			size_t n = 0;
			for (size_t pos = m_text.find(_needle); pos != std::string::npos; pos = m_text.find(_needle, pos + 1))
				++n;
			return n;
		}

	private:
		void callThroughHarness(void* _block)
		{
			const auto rec = JitCallChecker::call(_block, nullptr, 0);
			m_after = rec.after;
			EXPECT_EQ(rec.rspBefore, rec.rspAfter) << "the block left rsp moved";
		}

		asmjit::JitRuntime m_rt;
		DspRegs m_regs;
		std::string m_text;
		CalleeSaved m_after{};
		ProbeRecord m_probe{};
		const void* m_probeFn = nullptr;
		std::vector<void*> m_funcs;
	};
} // namespace dsp56k::test
