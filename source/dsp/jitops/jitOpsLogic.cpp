#include "dsp/jitops/jitOpEmitter.h"

#include "dsp/core/registers.h"
#include "dsp/jit/jitDspRegs.h"
#include "dsp/jit/jitEmitHelpers.h"

// Logic, shifts and bit fields: AND, OR, EOR, NOT, AND(I)/OR(I), ASL, ASR, LSL, LSR, ROL, INSERT,
// EXTRACTU. The logical operations and the logical shifts act on A1/B1 (bits 24-47 of the
// accumulator register), keeping A0 and A2; the arithmetic shifts and the bit fields act on the
// whole 56-bit accumulator, worked on 8 bits up so the x86 flags of bit 63 serve for bit 55.

namespace dsp56k
{
	namespace x86 = asmjit::x86;

	namespace
	{
		constexpr uint32_t cc(x86::CondCode _c)
		{
			return static_cast<uint32_t>(_c);
		}

		constexpr uint32_t LazyZNUE = JitOpEmitter::CcrZ | JitOpEmitter::CcrN | JitOpEmitter::CcrU | JitOpEmitter::CcrE;
		constexpr uint64_t AccuMask56 = 0x00ffffffffffffffull;

		// JJ: 0 X0, 1 Y0, 2 X1, 3 Y1 (unsigned).
		DspValue readJJ(JitOpEmitter& _e, TWord _jj)
		{
			DspValue v(_e.builder());
			if (_jj < 2)
				_e.getXY0(v, _jj, false);
			else
				_e.getXY1(v, _jj - 2, false);
			return v;
		}

		// sss: 2 A1, 3 B1, 4 X0, 5 Y0, 6 X1, 7 Y1 (unsigned); qqq the same with A0, B0 for 2, 3.
		DspValue readSss(JitOpEmitter& _e, TWord _sss, bool _lowAccumulatorWord = false)
		{
			DspValue v(_e.builder());
			if (_sss == 2 || _sss == 3)
			{
				if (_lowAccumulatorWord)
					_e.getALU0(v, _sss - 2);
				else
					_e.getALU1(v, _sss - 2);
			}
			else if (_sss == 4 || _sss == 5)
			{
				_e.getXY0(v, _sss - 4, false);
			}
			else if (_sss >= 6)
			{
				_e.getXY1(v, _sss - 6, false);
			}
			else
			{
				// No register: the decoder never produces it.
				v.setImmediate(0, DspValue::Origin::Immediate24);
			}
			if (!v.isTemp())
				v.toTemp();
			return v;
		}

		DspValue immediate(JitOpEmitter& _e, TWord _value)
		{
			DspValue v(_e.builder());
			v.setImmediate(_value & 0xffffff, DspValue::Origin::Immediate24);
			v.toTemp();
			return v;
		}

		// N from bit 47 of the accumulator (bit 23 of D1).
		void nFromBit47(JitOpEmitter& _e, const x86::Gp& _d)
		{
			_e.ccrBitFromBit(_d, 47, SRB_N);
		}

		// --- AND, OR, EOR on D1: Z and N of D1, V cleared, C, U and E kept.

		void aluAnd(JitOpEmitter& _e, TWord _d, DspValue& _s)
		{
			auto& b = _e.emitter();
			_e.clearSrBits(JitOpEmitter::CcrV);
			const auto s = _s.get().r64();
			b.shl(s, asmjit::imm(24));
			JitAccumulatorRef d(_e.builder(), _d, JitAccess::ReadWrite);
			b.test(d.get(), s);
			_e.ccrBitFromFlags(SRB_Z, cc(x86::CondCode::kE));
			{
				// A0 and A2 pass the and unchanged.
				JitScratchLock rax(_e.builder());
				b.mov(x86::rax, asmjit::imm(0x00ff000000ffffffull));
				b.or_(s, x86::rax);
			}
			b.and_(d.get(), s);
			_s.release();
			nFromBit47(_e, d.get());
		}

		enum class OrEor
		{
			Or,
			Eor
		};

		void aluOrEor(JitOpEmitter& _e, OrEor _op, TWord _d, DspValue& _s)
		{
			auto& b = _e.emitter();
			_e.clearSrBits(JitOpEmitter::CcrV);
			const auto s = _s.get().r64();
			b.shl(s, asmjit::imm(24));
			JitAccumulatorRef d(_e.builder(), _d, JitAccess::ReadWrite);
			if (_op == OrEor::Or)
				b.or_(d.get(), s);
			else
				b.xor_(d.get(), s);
			// s is free now: D1 of the result into it.
			emitRor(b, s, d.get(), 24);
			b.test(s.r32(), asmjit::imm(0xffffff));
			_e.ccrBitFromFlags(SRB_Z, cc(x86::CondCode::kE));
			_s.release();
			nFromBit47(_e, d.get());
		}

		// --- Logical shifts of D1

		enum class Direction
		{
			Left,
			Right
		};

		// _count: an immediate (when _countReg is null) or the register value; counts are taken
		// modulo 32, and a count of 24 to 31 leaves 0 with C clear.
		void aluLogicalShift(JitOpEmitter& _e, Direction _dir, TWord _d, TWord _count, DspValue* _countReg)
		{
			auto& b = _e.emitter();
			JitCcrClearScope scope(_e, JitOpEmitter::CcrC | JitOpEmitter::CcrV | JitOpEmitter::CcrZ | JitOpEmitter::CcrN);
			JitRcxGuard rcx(_e.builder());
			if (_countReg)
			{
				b.mov(x86::ecx, _countReg->get().r32());
				b.and_(x86::ecx, asmjit::imm(31));
				_countReg->release();
			}
			const TWord n = _count & 31;
			DspValue t(_e.builder());
			// Ends with an and: the carry is clear for a count of 0.
			_e.getALU1(t, _d);
			const auto r = t.get().r64();
			if (_dir == Direction::Left)
			{
				// D1 in bits 40-63: the carry is the last bit out of bit 47 for every count.
				b.shl(r, asmjit::imm(40));
				if (_countReg)
					b.shl(r, x86::cl);
				else if (n)
					b.shl(r, asmjit::imm(n));
				_e.ccrBitFromFlags(SRB_C, cc(x86::CondCode::kB));
				b.shr(r, asmjit::imm(40));
				_e.ccrBitFromFlags(SRB_Z, cc(x86::CondCode::kE));
			}
			else
			{
				if (_countReg)
					b.shr(r, x86::cl);
				else if (n)
					b.shr(r, asmjit::imm(n));
				_e.ccrBitFromFlags(SRB_C, cc(x86::CondCode::kB));
				b.test(r, r);
				_e.ccrBitFromFlags(SRB_Z, cc(x86::CondCode::kE));
			}
			_e.ccrBitFromBit(r, 23, SRB_N);
			_e.setALU1(_d, t);
		}

		// --- Arithmetic shifts of the whole accumulator

		// _src into _dst's register unless they are the same accumulator.
		void loadShiftSource(JitOpEmitter& _e, const x86::Gp& _dst, TWord _src, TWord _dstAcc)
		{
			if (_src == _dstAcc)
				return;
			const JitDspRegLock s(_e.builder(), jitSlot(JitSlot_A, _src), JitAccess::Read);
			_e.emitter().mov(_dst, s.get());
		}

		// Counts of 56 and more leave nothing of the value. V is then set unless the source was all
		// zeros or all ones, and from 57 on C is the source's bit 55 (the interpreter's rule).
		void aluAsl(JitOpEmitter& _e, TWord _src, TWord _dst, TWord _count, DspValue* _countReg)
		{
			auto& b = _e.emitter();
			JitCcrClearScope scope(_e, JitOpEmitter::CcrC | JitOpEmitter::CcrV);
			JitRcxGuard rcx(_e.builder());
			if (_countReg)
			{
				b.mov(x86::ecx, _countReg->get().r32());
				b.and_(x86::ecx, asmjit::imm(63));
				_countReg->release();
			}
			const TWord n = _count & 63;
			JitAccumulatorRef d(_e.builder(), _dst, _src == _dst ? JitAccess::ReadWrite : JitAccess::Write);
			loadShiftSource(_e, d.get(), _src, _dst);
			b.sal(d.get(), asmjit::imm(8));
			JitGpTemp q(_e.builder());
			b.mov(q.get(), d.get());
			// A count of 0 keeps the flags of the sal by 8: C clear.
			if (_countReg)
				b.sal(d.get(), x86::cl);
			else if (n)
				b.sal(d.get(), asmjit::imm(n));
			if (!_countReg && n >= 57)
				_e.ccrBitFromBit(q.get(), 63, SRB_C);
			else
				_e.ccrBitFromFlags(SRB_C, cc(x86::CondCode::kB));

			// The source's sign in every bit but the low byte: what q must be for no overflow once
			// every bit is shifted out.
			const auto signOnly = [&]()
			{
				b.mov(x86::rax, q.get());
				b.sar(x86::rax, asmjit::imm(63));
				b.shl(x86::rax, asmjit::imm(8));
				b.cmp(q.get(), x86::rax);
				b.setne(x86::al);
			};
			{
				JitScratchLock rax(_e.builder());
				if (!_countReg)
				{
					if (n >= 56)
					{
						signOnly();
					}
					else
					{
						// V when shifting back does not restore the value: a bit that differs from
						// the sign was lost.
						b.mov(x86::rax, d.get());
						if (n)
							b.sar(x86::rax, asmjit::imm(n));
						b.cmp(q.get(), x86::rax);
						b.setne(x86::al);
					}
				}
				else
				{
					// Only registers already held are used between the labels.
					const auto sr8 = _e.regs().getSR(JitAccess::ReadWrite).r8();
					const auto beyond = b.newLabel();
					const auto join = b.newLabel();
					b.cmp(x86::cl, asmjit::imm(56));
					b.jae(beyond);
					b.mov(x86::rax, d.get());
					b.sar(x86::rax, x86::cl);
					b.cmp(q.get(), x86::rax);
					b.setne(x86::al);
					b.jmp(join);
					b.bind(beyond);
					signOnly();
					b.cmp(x86::cl, asmjit::imm(57));
					b.jb(join);
					b.and_(sr8, asmjit::imm(~JitOpEmitter::CcrC & 0xff));
					b.bt(q.get(), asmjit::imm(63));
					b.setc(x86::cl);
					b.or_(sr8, x86::cl);
					b.bind(join);
				}
				_e.ccrBitFromReg(x86::rax, SRB_V, false);
			}
			// L is the sticky record of V.
			_e.ccrUpdateL();
			b.shr(d.get(), asmjit::imm(8));
			_e.ccrDirty(d.get(), LazyZNUE);
		}

		void aluAsr(JitOpEmitter& _e, TWord _src, TWord _dst, TWord _count, DspValue* _countReg)
		{
			auto& b = _e.emitter();
			JitCcrClearScope scope(_e, JitOpEmitter::CcrC | JitOpEmitter::CcrV);
			JitRcxGuard rcx(_e.builder());
			if (_countReg)
			{
				b.mov(x86::ecx, _countReg->get().r32());
				b.and_(x86::ecx, asmjit::imm(63));
				_countReg->release();
			}
			const TWord n = _count & 63;
			JitAccumulatorRef d(_e.builder(), _dst, _src == _dst ? JitAccess::ReadWrite : JitAccess::Write);
			loadShiftSource(_e, d.get(), _src, _dst);
			b.sal(d.get(), asmjit::imm(8));
			if (_countReg)
				b.sar(d.get(), x86::cl);
			else if (n)
				b.sar(d.get(), asmjit::imm(n));
			// The bits shifted out land in bits 0-7: the carry of the shr is the last of them.
			b.shr(d.get(), asmjit::imm(8));
			_e.ccrBitFromFlags(SRB_C, cc(x86::CondCode::kB));
			_e.ccrDirty(d.get(), LazyZNUE);
		}
	} // namespace

	// --- AND, OR, EOR, NOT

	void JitOpEmitter::op_And_SD(TWord _op)
	{
		auto s = readJJ(*this, field<And_SD, Field_JJ>(_op));
		s.toTemp();
		aluAnd(*this, field<And_SD, Field_d>(_op), s);
	}

	void JitOpEmitter::op_And_xx(TWord _op)
	{
		auto s = immediate(*this, field<And_xx, Field_iiiiii>(_op));
		aluAnd(*this, field<And_xx, Field_d>(_op), s);
	}

	void JitOpEmitter::op_And_xxxx(TWord _op)
	{
		auto s = immediate(*this, consumeOpWordB());
		aluAnd(*this, field<And_xxxx, Field_d>(_op), s);
	}

	void JitOpEmitter::op_Or_SD(TWord _op)
	{
		auto s = readJJ(*this, field<Or_SD, Field_JJ>(_op));
		s.toTemp();
		aluOrEor(*this, OrEor::Or, field<Or_SD, Field_d>(_op), s);
	}

	void JitOpEmitter::op_Or_xx(TWord _op)
	{
		auto s = immediate(*this, field<Or_xx, Field_iiiiii>(_op));
		aluOrEor(*this, OrEor::Or, field<Or_xx, Field_d>(_op), s);
	}

	void JitOpEmitter::op_Or_xxxx(TWord _op)
	{
		auto s = immediate(*this, consumeOpWordB());
		aluOrEor(*this, OrEor::Or, field<Or_xxxx, Field_d>(_op), s);
	}

	void JitOpEmitter::op_Eor_SD(TWord _op)
	{
		auto s = readJJ(*this, field<Eor_SD, Field_JJ>(_op));
		s.toTemp();
		aluOrEor(*this, OrEor::Eor, field<Eor_SD, Field_d>(_op), s);
	}

	void JitOpEmitter::op_Not(TWord _op)
	{
		auto& b = emitter();
		const TWord d = field<Not, Field_d>(_op);
		clearSrBits(CcrV);
		DspValue t(m_builder);
		getALU1(t, d);
		b.not_(t.get().r32());
		b.and_(t.get().r32(), asmjit::imm(0xffffff));
		ccrBitFromBit(t.get(), 23, SRB_N);
		b.test(t.get().r32(), t.get().r32());
		ccrBitFromFlags(SRB_Z, cc(x86::CondCode::kE));
		setALU1(d, t);
	}

	// --- AND(I), OR(I): EE 0 MR, 1 CCR, 2 COM, 3 EOM

	namespace
	{
		enum class ControlOp
		{
			And,
			Or
		};

		void controlByteOp(JitOpEmitter& _e, ControlOp _op, TWord _ee, TWord _imm)
		{
			auto& b = _e.emitter();
			const TWord imm = _imm & 0xff;
			if (_ee == 1)
			{
				// Bits that stay keep their pending state; the others are written now.
				if (_op == ControlOp::And)
				{
					if (const TWord cleared = ~imm & 0xff)
						_e.clearSrBits(cleared);
				}
				else if (imm)
				{
					_e.setSrBits(imm);
				}
				return;
			}
			if (_ee == 0)
			{
				// MR (SR bits 8-15): the CCR and its pending bits are not touched.
				const auto sr = _e.regs().getSR(JitAccess::ReadWrite).r32();
				if (_op == ControlOp::And)
					b.and_(sr, asmjit::imm(~((~imm & 0xff) << 8)));
				else
					b.or_(sr, asmjit::imm(imm << 8));
				return;
			}
			// COM (OMR bits 0-7) or EOM (bits 8-15); OMR is not cached.
			const uint32_t shift = _ee == 3 ? 8 : 0;
			DspValue omr(_e.builder());
			_e.regs().getOMR(omr);
			omr.toTemp();
			if (_op == ControlOp::And)
				b.and_(omr.get().r32(), asmjit::imm(~((~imm & 0xff) << shift)));
			else
				b.or_(omr.get().r32(), asmjit::imm(imm << shift));
			_e.regs().setOMR(omr);
		}
	} // namespace

	void JitOpEmitter::op_Andi(TWord _op)
	{
		controlByteOp(*this, ControlOp::And, field<Andi, Field_EE>(_op), field<Andi, Field_iiiiiiii>(_op));
	}

	void JitOpEmitter::op_Ori(TWord _op)
	{
		controlByteOp(*this, ControlOp::Or, field<Ori, Field_EE>(_op), field<Ori, Field_iiiiiiii>(_op));
	}

	// --- ASL, ASR

	void JitOpEmitter::op_Asl_D(TWord _op)
	{
		const TWord d = field<Asl_D, Field_d>(_op);
		aluAsl(*this, d, d, 1, nullptr);
	}

	void JitOpEmitter::op_Asl_ii(TWord _op)
	{
		aluAsl(*this, field<Asl_ii, Field_S>(_op), field<Asl_ii, Field_D>(_op), field<Asl_ii, Field_iiiiii>(_op), nullptr);
	}

	void JitOpEmitter::op_Asl_S1S2D(TWord _op)
	{
		auto k = readSss(*this, field<Asl_S1S2D, Field_sss>(_op));
		aluAsl(*this, field<Asl_S1S2D, Field_S>(_op), field<Asl_S1S2D, Field_D>(_op), 0, &k);
	}

	void JitOpEmitter::op_Asr_D(TWord _op)
	{
		const TWord d = field<Asr_D, Field_d>(_op);
		aluAsr(*this, d, d, 1, nullptr);
	}

	void JitOpEmitter::op_Asr_ii(TWord _op)
	{
		aluAsr(*this, field<Asr_ii, Field_S>(_op), field<Asr_ii, Field_D>(_op), field<Asr_ii, Field_iiiiii>(_op), nullptr);
	}

	void JitOpEmitter::op_Asr_S1S2D(TWord _op)
	{
		auto k = readSss(*this, field<Asr_S1S2D, Field_sss>(_op));
		aluAsr(*this, field<Asr_S1S2D, Field_S>(_op), field<Asr_S1S2D, Field_D>(_op), 0, &k);
	}

	// --- LSL, LSR, ROL

	void JitOpEmitter::op_Lsl_D(TWord _op)
	{
		aluLogicalShift(*this, Direction::Left, field<Lsl_D, Field_D>(_op), 1, nullptr);
	}

	void JitOpEmitter::op_Lsl_ii(TWord _op)
	{
		aluLogicalShift(*this, Direction::Left, field<Lsl_ii, Field_D>(_op), field<Lsl_ii, Field_iiiii>(_op), nullptr);
	}

	void JitOpEmitter::op_Lsl_SD(TWord _op)
	{
		auto k = readSss(*this, field<Lsl_SD, Field_sss>(_op));
		aluLogicalShift(*this, Direction::Left, field<Lsl_SD, Field_D>(_op), 0, &k);
	}

	void JitOpEmitter::op_Lsr_D(TWord _op)
	{
		aluLogicalShift(*this, Direction::Right, field<Lsr_D, Field_D>(_op), 1, nullptr);
	}

	void JitOpEmitter::op_Lsr_ii(TWord _op)
	{
		aluLogicalShift(*this, Direction::Right, field<Lsr_ii, Field_D>(_op), field<Lsr_ii, Field_iiiii>(_op), nullptr);
	}

	void JitOpEmitter::op_Lsr_SD(TWord _op)
	{
		auto k = readSss(*this, field<Lsr_SD, Field_sss>(_op));
		aluLogicalShift(*this, Direction::Right, field<Lsr_SD, Field_D>(_op), 0, &k);
	}

	void JitOpEmitter::op_Rol(TWord _op)
	{
		auto& b = emitter();
		const TWord d = field<Rol, Field_d>(_op);
		clearSrBits(CcrV);
		DspValue t(m_builder);
		getALU1(t, d);
		const auto r = t.get().r64();
		JitGpTemp p(m_builder);
		getSrBit(p.get(), SRB_C);
		ccrBitFromBit(r, 23, SRB_C);
		b.shl(r.r32(), asmjit::imm(1));
		ccrBitFromBit(r, 23, SRB_N);
		b.or_(r.r32(), p.r32());
		b.and_(r.r32(), asmjit::imm(0xffffff));
		ccrBitFromFlags(SRB_Z, cc(x86::CondCode::kE));
		setALU1(d, t);
	}

	// --- INSERT, EXTRACTU: control word w = bits 12-17, o = bits 0-5

	namespace
	{
		void clearCarryAndOverflow(JitOpEmitter& _e)
		{
			_e.clearSrBits(JitOpEmitter::CcrC | JitOpEmitter::CcrV);
		}
	} // namespace

	void JitOpEmitter::op_Insert_S1S2(TWord _op)
	{
		auto& b = emitter();
		clearCarryAndOverflow(*this);
		auto c = readSss(*this, field<Insert_S1S2, Field_SSS>(_op));
		auto s = readSss(*this, field<Insert_S1S2, Field_qqq>(_op), true);
		JitAccumulatorRef d(m_builder, field<Insert_S1S2, Field_D>(_op), JitAccess::ReadWrite);
		{
			JitRcxGuard rcx(m_builder);
			JitScratchLock m(m_builder);
			b.mov(x86::ecx, c.get().r32());
			b.shr(x86::ecx, asmjit::imm(12));
			// The width counts modulo 32, as a 32-bit shift does.
			b.mov(x86::eax, asmjit::imm(1));
			b.shl(x86::eax, x86::cl);
			b.dec(x86::eax);
			b.mov(x86::ecx, c.get().r32());
			b.and_(x86::ecx, asmjit::imm(63));
			b.and_(s.get().r32(), x86::eax);
			b.shl(x86::rax, x86::cl);
			b.shl(s.get().r64(), x86::cl);
			b.not_(x86::rax);
			b.and_(d.get(), x86::rax);
			b.or_(d.get(), s.get().r64());
		}
		regs().mask56(d.get());
		ccrDirty(d.get(), LazyZNUE);
	}

	void JitOpEmitter::op_Insert_CO(TWord _op)
	{
		auto& b = emitter();
		clearCarryAndOverflow(*this);
		const TWord control = consumeOpWordB();
		const TWord w = (control >> 12) & 0x3f;
		const TWord o = control & 0x3f;
		const uint64_t m = static_cast<uint32_t>((1u << (w & 31)) - 1);
		auto s = readSss(*this, field<Insert_CO, Field_qqq>(_op), true);
		JitAccumulatorRef d(m_builder, field<Insert_CO, Field_D>(_op), JitAccess::ReadWrite);
		b.and_(s.get().r32(), asmjit::imm(static_cast<uint32_t>(m)));
		if (o)
			b.shl(s.get().r64(), asmjit::imm(o));
		{
			JitScratchLock rax(m_builder);
			b.mov(x86::rax, asmjit::imm(~(m << o)));
			b.and_(d.get(), x86::rax);
		}
		b.or_(d.get(), s.get().r64());
		regs().mask56(d.get());
		ccrDirty(d.get(), LazyZNUE);
	}

	void JitOpEmitter::op_Extractu_S1S2(TWord _op)
	{
		auto& b = emitter();
		clearCarryAndOverflow(*this);
		const TWord src = field<Extractu_S1S2, Field_s>(_op);
		const TWord dst = field<Extractu_S1S2, Field_D>(_op);
		auto c = readSss(*this, field<Extractu_S1S2, Field_SSS>(_op));
		JitAccumulatorRef d(m_builder, dst, JitAccess::ReadWrite);
		{
			JitRcxGuard rcx(m_builder);
			JitScratchLock m(m_builder);
			b.mov(x86::ecx, c.get().r32());
			b.shr(x86::ecx, asmjit::imm(12));
			b.and_(x86::ecx, asmjit::imm(63));
			b.and_(c.get().r32(), asmjit::imm(63));
			// 2^w - 1 for w up to 56: the 56-bit mask shifted right by (56 - w) mod 64.
			b.neg(x86::ecx);
			b.add(x86::ecx, asmjit::imm(56));
			b.mov(x86::rax, asmjit::imm(AccuMask56));
			b.shr(x86::rax, x86::cl);
			if (src != dst)
				loadShiftSource(*this, d.get(), src, dst);
			if (hasCpuFeature(asmjit::CpuFeatures::X86::kBMI2))
			{
				b.shrx(d.get(), d.get(), c.get().r64());
			}
			else
			{
				b.mov(x86::ecx, c.get().r32());
				b.shr(d.get(), x86::cl);
			}
			b.and_(d.get(), x86::rax);
		}
		ccrDirty(d.get(), LazyZNUE);
	}

	void JitOpEmitter::op_Extractu_CO(TWord _op)
	{
		auto& b = emitter();
		clearCarryAndOverflow(*this);
		const TWord control = consumeOpWordB();
		const TWord o = control & 0x3f;
		const uint64_t mask = AccuMask56 >> ((56 - ((control >> 12) & 0x3f)) & 63);
		const TWord src = field<Extractu_CO, Field_s>(_op);
		const TWord dst = field<Extractu_CO, Field_D>(_op);
		JitAccumulatorRef d(m_builder, dst, JitAccess::ReadWrite);
		loadShiftSource(*this, d.get(), src, dst);
		if (o)
			b.shr(d.get(), asmjit::imm(o));
		if (mask <= 0x7fffffff)
		{
			b.and_(d.get(), asmjit::imm(static_cast<int32_t>(mask)));
		}
		else
		{
			// A mask beyond a sign-extended imm32 goes through a register.
			JitScratchLock rax(m_builder);
			b.mov(x86::rax, asmjit::imm(mask));
			b.and_(d.get(), x86::rax);
		}
		ccrDirty(d.get(), LazyZNUE);
	}
} // namespace dsp56k
