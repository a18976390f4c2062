#include "dsp/jitops/jitOpEmitter.h"

#include "dsp/core/registers.h"
#include "dsp/jit/jitDspRegs.h"
#include "dsp/jit/jitEmitHelpers.h"

// Division: the DIV step of the non-restoring division. The accumulator shifts left by one with C
// coming in at bit 0, and the divisor (in the middle word) is subtracted when the signs of the
// accumulator and the divisor agree, else added; C becomes the quotient bit (bit 55 of the result
// inverted) and V tells that the shift changed the sign. The sign decision is a cmov.

namespace dsp56k
{
	namespace x86 = asmjit::x86;

	void JitOpEmitter::op_Div(TWord _op)
	{
		auto& b = emitter();
		markCcrRead(CcrC);
		updateDirtyCcr(CcrC);

		JitAccumulatorRef d(m_builder, field<Div, Field_d>(_op), JitAccess::ReadWrite);
		{
			// V: bits 55 and 54 differ (odd parity of the two). L follows.
			JitGpTemp p(m_builder);
			emitRor(b, p.get(), d.get(), 54);
			b.and_(p.r32(), asmjit::imm(3));
			ccrBitFromFlags(SRB_V, static_cast<uint32_t>(x86::CondCode::kPO));
		}
		ccrUpdateL();

		// The divisor (JJ: 0 X0, 1 Y0, 2 X1, 3 Y1) in bits 24-47, its sign in bits 48-63.
		const TWord jj = field<Div, Field_JJ>(_op);
		DspValue s(m_builder);
		if (jj < 2)
			getXY0(s, jj, false);
		else
			getXY1(s, jj - 2, false);
		const auto sr = s.get().r64();
		b.shl(sr, asmjit::imm(40));
		b.sar(sr, asmjit::imm(16));
		{
			JitGpTemp q(m_builder);
			b.mov(q.get(), sr);
			b.xor_(q.get(), d.get());
			JitScratchLock rax(m_builder);
			b.mov(x86::rax, sr);
			b.neg(x86::rax);
			// Signs equal: subtract.
			b.bt(q.get(), asmjit::imm(55));
			b.cmovnc(sr, x86::rax);
		}
		b.add(d.get(), d.get());
		b.bt(regs().getSR(JitAccess::Read).r32(), asmjit::imm(SRB_C));
		// Bit 0 is 0 after the shift: the carry never leaves the low byte.
		b.adc(d.get().r8(), asmjit::imm(0));
		b.add(d.get(), sr);
		s.release();
		b.bt(d.get(), asmjit::imm(55));
		ccrBitFromFlags(SRB_C, static_cast<uint32_t>(x86::CondCode::kAE));
		regs().mask56(d.get());
	}
} // namespace dsp56k
