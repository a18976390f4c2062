#include "dsp/jitops/jitOpEmitter.h"

#include "dsp/core/registers.h"
#include "dsp/jit/jitDspRegs.h"
#include "dsp/jit/jitEmitHelpers.h"

// Data-ALU arithmetic, compare and transfer: ABS, ADD, ADDL, ADDR, SUB, SUBL, CMP, CMPM, NEG, INC,
// DEC, CLR, TST, TFR, Tcc, MAX, MAXM, RND. The destination accumulator is reached through
// JitAccumulatorRef, which inside a parallel instruction writes the accumulator's copy so the move
// half still reads the old value. Accumulators are 56-bit values with bits 56-63 zero, so the
// carry out of bit 55 is bit 56 of a 64-bit sum; work done 8 bits up makes it the x86 carry.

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

		bool hasBmi2()
		{
			return hasCpuFeature(asmjit::CpuFeatures::X86::kBMI2);
		}

		// #xxxx: the word sign-extended into A2 with A1 = the word and A0 = 0.
		uint64_t immWord56(TWord _w)
		{
			return static_cast<uint64_t>(static_cast<int64_t>(static_cast<uint64_t>(_w) << 40) >> 8) >> 8;
		}

		// C from bit 56 of the 64-bit result of an addition or subtraction of two 56-bit values;
		// V is cleared with it.
		void carryFromBit56(JitOpEmitter& _e, const x86::Gp& _d)
		{
			auto& b = _e.emitter();
			JitCcrClearScope scope(_e, JitOpEmitter::CcrC | JitOpEmitter::CcrV);
			JitScratchLock rax(_e.builder());
			if (hasBmi2())
			{
				b.rorx(x86::rax, _d, asmjit::imm(56));
				b.and_(x86::eax, asmjit::imm(1));
			}
			else
			{
				b.bt(_d, asmjit::imm(56));
				b.setc(x86::al);
			}
			_e.ccrBitFromReg(x86::rax, SRB_C, false);
		}

		enum class AddSub
		{
			Add,
			Sub
		};

		void addSub(JitOpEmitter& _e, AddSub _op, TWord _d, DspValue& _src)
		{
			auto& b = _e.emitter();
			JitAccumulatorRef d(_e.builder(), _d, JitAccess::ReadWrite);
			if (_src.isConstant())
			{
				// #xx: xx << 24 fits the sign-extended imm32.
				const auto imm = asmjit::imm(static_cast<int32_t>(_src.getImmediate()));
				if (_op == AddSub::Add)
					b.add(d.get(), imm);
				else
					b.sub(d.get(), imm);
			}
			else if (_op == AddSub::Add)
			{
				b.add(d.get(), _src.get().r64());
			}
			else
			{
				b.sub(d.get(), _src.get().r64());
			}
			_src.release();
			// Under IFcc the flags stay as they were: no CCR code at all.
			if (!_e.conditionalAlu())
				carryFromBit56(_e, d.get());
			_e.regs().mask56(d.get());
			if (!_e.conditionalAlu())
				_e.ccrDirty(d.get(), LazyZNUE);
		}

		// #xx of ADD and SUB, folded into the instruction.
		DspValue immediate6(JitOpEmitter& _e, TWord _xx)
		{
			return DspValue(_e.builder(), static_cast<uint64_t>(_xx) << 24, DspValue::Origin::Immediate56);
		}

		DspValue immediate56(JitOpEmitter& _e, uint64_t _value)
		{
			DspValue v(_e.builder());
			v.temp(DspValue::Origin::Temp56);
			_e.emitter().mov(v.get().r64(), asmjit::imm(_value));
			return v;
		}

		// CMP and CMPM: S2 - S1 8 bits up, so the x86 borrow is the borrow out of bit 55. Neither
		// operand changes.
		void compare(JitOpEmitter& _e, TWord _s2, DspValue& _s1, bool _magnitude)
		{
			auto& b = _e.emitter();
			// Before the operands take their temporaries: the clear of V below would need one.
			_e.settlePendingV();
			JitAccumulatorCopy t(_e.builder(), _s2, JitAccess::Read);
			if (_magnitude || !_s1.isTemp())
				_s1.toTemp();
			const auto s = _s1.get().r64();
			b.sal(t.get(), asmjit::imm(8));
			b.sal(s, asmjit::imm(8));
			if (_magnitude)
			{
				_e.aluAbs(t.get());
				_e.aluAbs(s);
			}
			{
				// Opened before the sub: its and would change the flags.
				JitCcrClearScope scope(_e, JitOpEmitter::CcrC | JitOpEmitter::CcrV);
				b.sub(t.get(), s);
				_e.ccrBitFromFlags(SRB_C, cc(x86::CondCode::kB));
			}
			b.shr(t.get(), asmjit::imm(8));
			_s1.release();
			_e.ccrDirty(t.get(), LazyZNUE);
		}
	} // namespace

	// --- Shared helpers

	void JitOpEmitter::readAluSource(const Gp& _dst, TWord _jjj, uint32_t _other)
	{
		auto& b = emitter();
		auto& cache = m_builder.cache();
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

	DspValue JitOpEmitter::getAluSource(TWord _jjj, uint32_t _other)
	{
		if (_jjj < 2)
			return DspValue(m_builder, jitSlot(JitSlot_A, _other), JitAccess::Read);
		DspValue v(m_builder);
		v.temp(Origin::Temp56);
		readAluSource(v.get(), _jjj, _other);
		return v;
	}

	void JitOpEmitter::aluAbs(const Gp& _r)
	{
		auto& b = emitter();
		JitScratchLock rax(m_builder);
		b.mov(x86::rax, _r.r64());
		b.neg(_r.r64());
		b.cmovl(_r.r64(), x86::rax);
	}

	void JitOpEmitter::aluRound(const Gp& _r, bool _signExtendFirst)
	{
		auto& b = emitter();
		const auto r = _r.r64();
		if (_signExtendFirst)
			signExtend56(r, r);

		uint32_t sr = 0;
		if (m_builder.getFixedSrModes(sr))
		{
			// The rounding bit: scaled down one higher, scaled up one lower.
			const uint32_t mode = (sr & (SR_S0 | SR_S1)) >> SRB_S0;
			const int64_t k = mode == 1 ? 0x1000000 : mode == 2 ? 0x400000 : 0x800000;
			b.add(r, asmjit::imm(k));
			if (!(sr & SR_RM))
			{
				// Convergent: exactly half-way rounds to even.
				JitScratchLock rax(m_builder);
				b.mov(x86::rax, r);
				b.and_(x86::rax, asmjit::imm(~(2 * k)));
				b.test(r, asmjit::imm(2 * k - 1));
				b.cmovz(r, x86::rax);
			}
			b.and_(r, asmjit::imm(-(2 * k)));
		}
		else
		{
			JitGpTemp k(m_builder);
			JitGpTemp m(m_builder);
			{
				JitRcxGuard rcx(m_builder);
				b.mov(k.r32(), asmjit::imm(0x800000));
				b.test(regs().getSR(JitAccess::Read).r32(), asmjit::imm(SR_S1));
				b.setnz(x86::cl);
				b.shr(k.r32(), x86::cl);
				getSrBitRaw(x86::rcx, SRB_S0);
				b.shl(k.r32(), x86::cl);
			}
			b.add(r, k.get());
			b.shl(k.get(), asmjit::imm(1));
			b.mov(m.get(), k.get());
			b.dec(m.get());
			const auto skip = b.newLabel();
			b.test(regs().getSR(JitAccess::Read).r32(), asmjit::imm(SR_RM));
			b.jnz(skip);
			b.not_(k.get());
			{
				JitScratchLock rax(m_builder);
				b.mov(x86::rax, r);
				b.and_(x86::rax, k.get());
				b.test(r, m.get());
				b.cmovz(r, x86::rax);
			}
			b.bind(skip);
			b.not_(m.get());
			b.and_(r, m.get());
		}
		ccrDirty(r, CcrV | LazyZNUE);
		regs().mask56(r);
	}

	// --- ADD, SUB and their immediate forms

	void JitOpEmitter::op_Add_SD(TWord _op)
	{
		const TWord d = field<Add_SD, Field_d>(_op);
		auto src = getAluSource(field<Add_SD, Field_JJJ>(_op), d ^ 1);
		addSub(*this, AddSub::Add, d, src);
	}

	void JitOpEmitter::op_Add_xx(TWord _op)
	{
		auto src = immediate6(*this, field<Add_xx, Field_iiiiii>(_op));
		addSub(*this, AddSub::Add, field<Add_xx, Field_d>(_op), src);
	}

	void JitOpEmitter::op_Add_xxxx(TWord _op)
	{
		auto src = immediate56(*this, immWord56(consumeOpWordB()));
		addSub(*this, AddSub::Add, field<Add_xxxx, Field_d>(_op), src);
	}

	void JitOpEmitter::op_Sub_SD(TWord _op)
	{
		const TWord d = field<Sub_SD, Field_d>(_op);
		auto src = getAluSource(field<Sub_SD, Field_JJJ>(_op), d ^ 1);
		addSub(*this, AddSub::Sub, d, src);
	}

	void JitOpEmitter::op_Sub_xx(TWord _op)
	{
		auto src = immediate6(*this, field<Sub_xx, Field_iiiiii>(_op));
		addSub(*this, AddSub::Sub, field<Sub_xx, Field_d>(_op), src);
	}

	void JitOpEmitter::op_Sub_xxxx(TWord _op)
	{
		auto src = immediate56(*this, immWord56(consumeOpWordB()));
		addSub(*this, AddSub::Sub, field<Sub_xxxx, Field_d>(_op), src);
	}

	// --- ADDL, ADDR, SUBL

	void JitOpEmitter::op_Addl(TWord _op)
	{
		auto& b = emitter();
		const TWord d = field<Addl, Field_d>(_op);
		JitAccumulatorCopy t(m_builder, d, JitAccess::ReadWrite);
		// 2·D cut to 56 bits plus S, 8 bits up: the x86 carry is the carry out of bit 55, as for ADD.
		b.shl(t.get(), asmjit::imm(9));
		{
			JitAccumulatorCopy s(m_builder, d ^ 1, JitAccess::Read);
			b.shl(s.get(), asmjit::imm(8));
			b.add(t.get(), s.get());
		}
		ccrBitFromFlags(SRB_C, cc(x86::CondCode::kB));
		b.shr(t.get(), asmjit::imm(8));
		clearSrBits(CcrV);
		ccrDirty(t.get(), LazyZNUE);
	}

	void JitOpEmitter::op_Addr(TWord _op)
	{
		auto& b = emitter();
		const TWord d = field<Addr, Field_d>(_op);
		JitAccumulatorCopy t(m_builder, d, JitAccess::ReadWrite);
		b.sal(t.get(), asmjit::imm(8));
		b.sar(t.get(), asmjit::imm(1));
		b.shr(t.get(), asmjit::imm(8));
		{
			const JitDspRegLock s(m_builder, jitSlot(JitSlot_A, d ^ 1), JitAccess::Read);
			b.add(t.get(), s.get());
		}
		{
			JitScratchLock rax(m_builder);
			b.mov(x86::rax, asmjit::imm(0x00ffffffffffffffull));
			b.cmp(t.get(), x86::rax);
		}
		ccrBitFromFlags(SRB_C, cc(x86::CondCode::kG));
		regs().mask56(t.get());
		ccrDirtyBySaturation(t.get());
	}

	void JitOpEmitter::op_Subl(TWord _op)
	{
		auto& b = emitter();
		const TWord d = field<Subl, Field_d>(_op);
		JitAccumulatorRef dst(m_builder, d, JitAccess::ReadWrite);
		const auto r = dst.get();
		JitGpTemp m(m_builder);
		{
			// C: the borrow of 2·D cut to 56 bits minus S, 8 bits up, as for SUB.
			JitGpTemp q(m_builder);
			const JitDspRegLock s(m_builder, jitSlot(JitSlot_A, d ^ 1), JitAccess::Read);
			b.mov(m.get(), r);
			b.shl(m.get(), asmjit::imm(9));
			b.mov(q.get(), s.get());
			b.shl(q.get(), asmjit::imm(8));
			b.cmp(m.get(), q.get());
			ccrBitFromFlags(SRB_C, cc(x86::CondCode::kB));
		}
		// Bit 55 before the operation.
		emitBitField(b, m.get(), 0, r, 55);
		signExtend56(r, r);
		b.shl(r, asmjit::imm(1));
		{
			JitGpTemp q(m_builder);
			const JitDspRegLock s(m_builder, jitSlot(JitSlot_A, d ^ 1), JitAccess::Read);
			signExtend56(q.get(), s.get());
			b.sub(r, q.get());
		}
		ccrDirty(r, CcrN | CcrU | CcrE);
		{
			JitGpTemp p(m_builder);
			emitBitField(b, p.get(), 0, r, 55);
			b.xor_(m.get().r8(), p.get().r8());
		}
		ccrBitFromFlags(SRB_V, cc(x86::CondCode::kNE));
		regs().mask56(r);
		// The flags of the shr that ends the cut: Z of the 56-bit result.
		ccrBitFromFlags(SRB_Z, cc(x86::CondCode::kE));
	}

	// --- CMP, CMPM

	void JitOpEmitter::op_Cmp_S1S2(TWord _op)
	{
		const TWord d = field<Cmp_S1S2, Field_d>(_op);
		auto s = getAluSource(field<Cmp_S1S2, Field_JJJ>(_op), d ^ 1);
		compare(*this, d, s, false);
	}

	void JitOpEmitter::op_Cmp_xx(TWord _op)
	{
		auto s = immediate56(*this, static_cast<uint64_t>(field<Cmp_xx, Field_iiiiii>(_op)) << 24);
		compare(*this, field<Cmp_xx, Field_d>(_op), s, false);
	}

	void JitOpEmitter::op_Cmp_xxxx(TWord _op)
	{
		auto s = immediate56(*this, immWord56(consumeOpWordB()));
		compare(*this, field<Cmp_xxxx, Field_d>(_op), s, false);
	}

	void JitOpEmitter::op_Cmpm(TWord _op)
	{
		const TWord d = field<Cmpm, Field_d>(_op);
		auto s = getAluSource(field<Cmpm, Field_JJJ>(_op), d ^ 1);
		compare(*this, d, s, true);
	}

	// --- Single-operand arithmetic

	void JitOpEmitter::op_Abs(TWord _op)
	{
		auto& b = emitter();
		JitAccumulatorRef d(m_builder, field<Abs, Field_d>(_op), JitAccess::ReadWrite);
		b.shl(d.get(), asmjit::imm(8));
		aluAbs(d.get());
		b.shr(d.get(), asmjit::imm(8));
		ccrDirty(d.get(), LazyZNUE);
	}

	void JitOpEmitter::op_Neg(TWord _op)
	{
		JitAccumulatorRef d(m_builder, field<Neg, Field_d>(_op), JitAccess::ReadWrite);
		emitter().neg(d.get());
		regs().mask56(d.get());
		// V stays as it was; L follows it.
		ccrUpdateL();
		ccrDirty(d.get(), LazyZNUE);
	}

	namespace
	{
		void incDec(JitOpEmitter& _e, TWord _d, bool _inc)
		{
			auto& b = _e.emitter();
			JitAccumulatorRef d(_e.builder(), _d, JitAccess::ReadWrite);
			b.shl(d.get(), asmjit::imm(8));
			if (_inc)
				b.add(d.get(), asmjit::imm(0x100));
			else
				b.sub(d.get(), asmjit::imm(0x100));
			_e.ccrBitFromFlags(SRB_C, cc(x86::CondCode::kB));
			b.shr(d.get(), asmjit::imm(8));
			_e.ccrDirtyBySaturation(d.get());
		}
	} // namespace

	void JitOpEmitter::op_Inc(TWord _op)
	{
		incDec(*this, field<Inc, Field_d>(_op), true);
	}

	void JitOpEmitter::op_Dec(TWord _op)
	{
		incDec(*this, field<Dec, Field_d>(_op), false);
	}

	void JitOpEmitter::op_Rnd(TWord _op)
	{
		JitAccumulatorRef d(m_builder, field<Rnd, Field_d>(_op), JitAccess::ReadWrite);
		aluRound(d.get(), true);
	}

	void JitOpEmitter::op_Clr(TWord _op)
	{
		regs().clrAccumulator(field<Clr, Field_d>(_op));
		clearSrBits(CcrV | CcrN | CcrE);
		setSrBits(CcrZ | CcrU);
	}

	void JitOpEmitter::op_Tst(TWord _op)
	{
		const JitDspRegLock s(m_builder, jitSlot(JitSlot_A, field<Tst, Field_d>(_op)), JitAccess::Read);
		ccrDirty(s.get(), LazyZNUE);
		clearSrBits(CcrV);
	}

	// --- Transfers

	void JitOpEmitter::op_Tfr(TWord _op)
	{
		const TWord d = field<Tfr, Field_d>(_op);
		JitAccumulatorRef dst(m_builder, d, JitAccess::Write);
		readAluSource(dst.get(), field<Tfr, Field_JJJ>(_op), d ^ 1);
	}

	// Tcc: every operand is in a register before the condition sets the flags; the transfers are
	// cmovs, so nothing between the test and them changes the flags.
	namespace
	{
		template <Instruction I, bool Accumulator, bool Address> void transferIf(JitOpEmitter& _e, TWord _op)
		{
			auto& b = _e.emitter();
			auto& ctx = _e.builder();
			TWord d = 0;
			if constexpr (Accumulator)
				d = field<I, Field_d>(_op);
			JitAccumulatorRef dst(ctx, d, JitAccess::ReadWrite);
			DspValue src(ctx);
			if constexpr (Accumulator)
			{
				dst.get();
				src.temp(DspValue::Origin::Temp56);
				_e.readAluSource(src.get(), field<I, Field_JJJ>(_op), d ^ 1);
			}
			bool moveR = false;
			JitDspRegLock rSrc(ctx), rDst(ctx);
			if constexpr (Address)
			{
				const TWord from = field<I, Field_ttt>(_op);
				const TWord to = field<I, Field_TTT>(_op);
				moveR = from != to;
				if (moveR)
				{
					rSrc.acquire(jitSlot(JitSlot_R0, from), JitAccess::Read);
					rDst.acquire(jitSlot(JitSlot_R0, to), JitAccess::ReadWrite);
				}
			}
			if (!Accumulator && !moveR)
				return;
			const auto c = _e.checkCondition(field<I, Field_CCCC>(_op));
			if constexpr (Accumulator)
				b.emit(x86::Inst::cmovccFromCond(c), dst.get(), src.get().r64());
			if (moveR)
				b.emit(x86::Inst::cmovccFromCond(c), rDst.get().r32(), rSrc.get().r32());
		}
	} // namespace

	void JitOpEmitter::op_Tcc_S1D1(TWord _op)
	{
		transferIf<Tcc_S1D1, true, false>(*this, _op);
	}

	void JitOpEmitter::op_Tcc_S1D1S2D2(TWord _op)
	{
		transferIf<Tcc_S1D1S2D2, true, true>(*this, _op);
	}

	void JitOpEmitter::op_Tcc_S2D2(TWord _op)
	{
		transferIf<Tcc_S2D2, false, true>(*this, _op);
	}

	void JitOpEmitter::op_Max(TWord)
	{
		auto& b = emitter();
		JitAccumulatorCopy a(m_builder, 0, JitAccess::Read);
		JitAccumulatorCopy t(m_builder, 1, JitAccess::ReadWrite);
		signExtend56(a.get(), a.get());
		signExtend56(t.get(), t.get());
		b.cmp(a.get(), t.get());
		b.cmovge(t.get(), a.get());
		// C when A < B: nothing was transferred.
		ccrBitFromFlags(SRB_C, cc(x86::CondCode::kL));
		regs().mask56(t.get());
	}

	void JitOpEmitter::op_Maxm(TWord)
	{
		auto& b = emitter();
		JitAccumulatorCopy a(m_builder, 0, JitAccess::Read);
		JitAccumulatorCopy m(m_builder, 1, JitAccess::Read);
		{
			// Magnitudes as unsigned 56-bit values: |-1.0| = $0080000000000000 is the largest.
			JitGpTemp x(m_builder);
			for (const auto& v : {a.get(), m.get()})
			{
				signExtend56(v, v);
				b.mov(x.get(), v);
				b.neg(x.get());
				b.cmovge(v, x.get());
				regs().mask56(v);
			}
		}
		const JitDspRegLock srcA(m_builder, JitSlot_A, JitAccess::Read);
		JitAccumulatorRef dstB(m_builder, 1, JitAccess::ReadWrite);
		const auto bReg = dstB.get();
		b.cmp(a.get(), m.get());
		b.cmovae(bReg, srcA.get());
		ccrBitFromFlags(SRB_C, cc(x86::CondCode::kB));
	}
} // namespace dsp56k
