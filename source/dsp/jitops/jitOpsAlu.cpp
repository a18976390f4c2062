#include "dsp/jitops/jitOpEmitter.h"

#include "dsp/core/registers.h"
#include "dsp/jit/jitDspRegs.h"

// Data-ALU arithmetic, compare and transfer: ABS, ADD, ADDL, ADDR, SUB, SUBL, CMP, CMPM, NEG, INC,
// DEC, CLR, TST, TFR, Tcc, MAX, MAXM, RND. The destination accumulator is reached through
// JitAccumulatorRef, which inside a parallel instruction writes the accumulator's copy so the move
// half still reads the old value.

namespace dsp56k
{
	namespace x86 = asmjit::x86;

	namespace
	{
		// The JJJ source in the accumulator layout (A2 in bits 48-55, A1 in 24-47, A0 in 0-23) into
		// _dst: 0 and 1 the other accumulator, 2/3 X/Y, 4/5 X0/Y0, 6/7 X1/Y1.
		void readAluSource(JitOpEmitter& _e, const x86::Gp& _dst, TWord _jjj, uint32_t _other)
		{
			auto& b = _e.emitter();
			auto& cache = _e.builder().cache();
			const auto d = _dst.r64();
			switch (_jjj)
			{
			case 0:
			case 1:
				cache.read(d, jitSlot(JitSlot_A, _other));
				return;
			case 2:
			case 3:
				cache.read(d, jitSlot(JitSlot_X, _jjj - 2));
				b.shl(d, asmjit::imm(16));
				break;
			case 4:
			case 5:
				cache.read(d, jitSlot(JitSlot_X, _jjj - 4));
				b.shl(d, asmjit::imm(40));
				break;
			default:
				cache.read(d, jitSlot(JitSlot_X, _jjj - 6));
				b.shr(d, asmjit::imm(24));
				b.shl(d, asmjit::imm(40));
				break;
			}
			b.sar(d, asmjit::imm(8));
			b.shr(d, asmjit::imm(8));
		}
	} // namespace

	void JitOpEmitter::op_Clr(TWord _op)
	{
		regs().clrAccumulator(field<Clr, Field_d>(_op));
		clearSrBits(CcrV | CcrN | CcrE);
		setSrBits(CcrZ | CcrU);
	}

	void JitOpEmitter::op_Tst(TWord _op)
	{
		const JitDspRegLock s(m_builder, jitSlot(JitSlot_A, field<Tst, Field_d>(_op)), JitAccess::Read);
		ccrDirty(s.get(), CcrZ | CcrN | CcrU | CcrE);
		clearSrBits(CcrV);
	}

	void JitOpEmitter::op_Tfr(TWord _op)
	{
		const TWord d = field<Tfr, Field_d>(_op);
		JitAccumulatorRef dst(m_builder, d, JitAccess::Write);
		readAluSource(*this, dst.get(), field<Tfr, Field_JJJ>(_op), d ^ 1);
	}
} // namespace dsp56k
