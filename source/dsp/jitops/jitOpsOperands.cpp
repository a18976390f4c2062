/*
 * Emits the x86-64 code that moves operands between 24-bit bus words and the packed 64-bit
 * registers that hold X, Y, A and B. X and Y keep part 0 in bits 0-23 and part 1 in bits 24-47; A
 * and B add the eight extension bits at 48-55. A six-bit register code goes through getRegByField
 * or setRegByField to a part accessor, the register file or the stack routines, and reads of a
 * whole A or B pass through scaling and limiting. The C++ branches run while a block is built and
 * choose what is emitted; only the emitted instructions see register contents. Readers deliver a
 * word in a temporary, while writers merge it into the packed register and must leave the
 * neighbouring parts intact.
 */
#include "dsp/jitops/jitOpEmitter.h"

#include "dsp/core/dsp.h"
#include "dsp/core/registerCodes.h"
#include "dsp/jit/jitDspRegs.h"
#include "dsp/jit/jitEmitHelpers.h"
#include "dsp/jit/jitRuntimeData.h"

// Operand decoding shared by every family: the registers of the six-bit register codes, the parts
// of X, Y, A and B, effective addresses of MMMRRR fields, sign extension, calls of emulator
// functions, and the accumulators as 24-bit words on the data bus.

namespace dsp56k
{
	namespace x86 = asmjit::x86;
	using Origin = DspValue::Origin;

	namespace
	{
		constexpr int32_t ClearLowWord = -0x1000000; // 0xffffffffff000000 as a sign-extended imm32

		void giveTemp(DspValue& _v)
		{
			// The readers overwrite this register, so it is reused only if it is already a 24-bit
			// temporary; anything else is replaced by a fresh one.
			if (!_v.hasRegister() || _v.getBitWidth() != 24 || !_v.isTemp())
				_v.temp(Origin::Temp24);
		}
	} // namespace

	// --- Register codes

	void JitOpEmitter::getRegByField(DspValue& _value, TWord _code)
	{
		// A read can have effects on DSP state: SSH pops the stack, and a whole A or B may set L
		// when its value is limited. Emit each operand read once and in program order.
		auto& r = regs();
		const DspReg reg = registerOfCode(_code & 0x3f);
		switch (reg)
		{
		case DspX0:
			return getXY0(_value, 0, false);
		case DspX1:
			return getXY1(_value, 0, false);
		case DspY0:
			return getXY0(_value, 1, false);
		case DspY1:
			return getXY1(_value, 1, false);
		case DspA0:
		case DspB0:
			return getALU0(_value, reg == DspB0);
		case DspA2:
		// The eight extension bits arrive sign-extended to a 24-bit word, unlike the plain parts 0
		// and 1.
		case DspB2:
			return getALU2signed(_value, reg == DspB2);
		case DspA1:
		case DspB1:
			return getALU1(_value, reg == DspB1);
		case DspA:
		case DspB:
			return readAccumulatorLimited(_value, reg == DspB);
		case DspEP:
			return r.getEP(_value);
		case DspVBA:
			return r.getVBA(_value);
		case DspSC:
			return r.getSC(_value);
		case DspSZ:
			return r.getSZ(_value);
		case DspSR:
			readsWholeSr();
			return r.getSR(_value);
		case DspOMR:
			return r.getOMR(_value);
		case DspSP:
			// SP counts without bound; as a register it is a 24-bit word.
			r.getSP(_value);
			emitter().and_(_value.get().r32(), asmjit::imm(0xffffff));
			return;
		case DspSSH:
			return readSSH(_value);
		case DspSSL:
			return readSSL(_value);
		case DspLA:
			return r.getLA(_value);
		case DspLC:
			return r.getLC(_value);
		default:
			break;
		}
		if (const auto i = indexAmong(reg, DspR0); i >= 0)
			return r.getR(_value, i);
		if (const auto i = indexAmong(reg, DspN0); i >= 0)
			return r.getN(_value, i);
		if (const auto i = indexAmong(reg, DspM0); i >= 0)
			return r.getM(_value, i);
		// No register: nothing is read.
	}

	void JitOpEmitter::setRegByField(TWord _code, DspValue& _value, bool _shortImmediate)
	{
		auto& r = regs();
		const DspReg reg = registerOfCode(_code & 0x3f);

		// #xx into a data ALU register lands in bits 16-23 of the word; anywhere else it is the
		// low byte of a word.
		const bool dataAluRegister = reg == DspX0 || reg == DspX1 || reg == DspY0 || reg == DspY1 || reg == DspA || reg == DspB;
		// With #$80, X0 receives 0x800000, while R0 or A1 receives 0x000080. A and B take the
		// shifted word too, so writeAccumulator then sign-extends it as a negative number.
		if (_shortImmediate && _value.getBitWidth() == 8 && dataAluRegister)
		{
			if (_value.isConstant())
			{
				_value.setImmediate((_value.getImmediate() & 0xff) << 16, Origin::Immediate24);
			}
			else
			{
				// The shift works in place, so the value must be a temporary first; otherwise a
				// register it shares with something else would be shifted as well. The mask for SC
				// below needs the same step.
				_value.toTemp();
				emitter().shl(_value.get().r32(), asmjit::imm(16));
			}
		}

		switch (reg)
		{
		case DspX0:
			return setXY0(0, _value);
		case DspX1:
			return setXY1(0, _value);
		case DspY0:
			return setXY0(1, _value);
		case DspY1:
			return setXY1(1, _value);
		case DspA0:
		case DspB0:
			return setALU0(reg == DspB0, _value);
		case DspA2:
		case DspB2:
			return setALU2(reg == DspB2, _value);
		case DspA1:
		case DspB1:
			return setALU1(reg == DspB1, _value);
		case DspA:
		case DspB:
			return writeAccumulator(reg == DspB, _value);
		case DspEP:
			return r.setEP(_value);
		case DspVBA:
			return r.setVBA(_value);
		case DspSC:
		{
			// SC holds five bits.
			if (_value.isConstant())
			{
				_value.setImmediate(_value.getImmediate() & 0x1f, Origin::Immediate8);
			}
			else
			{
				_value.toTemp();
				emitter().and_(_value.get().r32(), asmjit::imm(0x1f));
			}
			return r.setSC(_value);
		}
		case DspSZ:
			return r.setSZ(_value);
		case DspSR:
			writesWholeSr();
			return r.setSR(_value);
		case DspOMR:
			return r.setOMR(_value);
		case DspSP:
			return r.setSP(_value);
		case DspSSH:
			return writeSSH(_value);
		case DspSSL:
			return writeSSL(_value);
		case DspLA:
			addSpecialWrites(JitSpecialWrite_LA);
			return r.setLA(_value);
		case DspLC:
			addSpecialWrites(JitSpecialWrite_LC);
			return r.setLC(_value);
		default:
			break;
		}
		if (const auto i = indexAmong(reg, DspR0); i >= 0)
			return r.setR(i, _value);
		if (const auto i = indexAmong(reg, DspN0); i >= 0)
			return r.setN(i, _value);
		if (const auto i = indexAmong(reg, DspM0); i >= 0)
			return r.setM(i, _value);
		// No register: nothing is written.
	}

	// --- Parts of X, Y, A and B

	void JitOpEmitter::getXY0(DspValue& _dst, uint32_t _xy, bool _signed)
	{
		// Part 0 may live in a sign-extended copy outside its slot. An unsigned read then has to
		// strip the sign bits: a copy of 0xffffffffff800000 is returned as 0x800000.
		if (m_shadows[_xy] && m_shadowLoaded[_xy])
		{
			// The word the copy before loaded, sign-extended (setRepeatShadow).
			giveTemp(_dst);
			const auto d = _dst.get();
			emitter().mov(d.r64(), m_shadows[_xy]->get().r64());
			if (!_signed)
				emitter().and_(d.r32(), asmjit::imm(0xffffff));
			return;
		}
		// While a loop shadow exists, setXY0 writes there and leaves the slot alone, so the low
		// word in the slot can be out of date and must not be read.
		if (DspValue* shadow = m_builder.loopShadow(_xy))
		{
			giveTemp(_dst);
			const auto d = _dst.get();
			if (_signed)
			{
				emitter().mov(d.r64(), shadow->get().r64());
			}
			else
			{
				emitter().mov(d.r32(), shadow->get().r32());
				emitter().and_(d.r32(), asmjit::imm(0xffffff));
			}
			return;
		}
		const JitDspRegLock xy(m_builder, jitSlot(JitSlot_X, _xy), JitAccess::Read);
		giveTemp(_dst);
		const auto d = _dst.get();
		if (_signed)
		{
			signExtend24(d.r64(), xy.get());
			return;
		}
		emitter().mov(d.r32(), xy.get().r32());
		emitter().and_(d.r32(), asmjit::imm(0xffffff));
	}

	void JitOpEmitter::getXY1(DspValue& _dst, uint32_t _xy, bool _signed)
	{
		auto& b = emitter();
		const JitDspRegLock xy(m_builder, jitSlot(JitSlot_X, _xy), JitAccess::Read);
		giveTemp(_dst);
		const auto d = _dst.get().r64();
		if (!_signed)
		{
			// A plain shift is enough because bits 48-63 of the slot are zero, a state that setXY1
			// restores with every write. Stray bits there would show up above the returned word.
			b.mov(d, xy.get());
			b.shr(d, asmjit::imm(24));
			return;
		}
		// Both forms bring bit 47 to bit 63, so the arithmetic shift by 40 drops the other bits
		// and extends the sign: 0x800000 in part 1 becomes 0xffffffffff800000. The rotate does
		// copy and move in one instruction.
		if (hasCpuFeature(asmjit::CpuFeatures::X86::kBMI2))
		{
			b.rorx(d, xy.get(), asmjit::imm(48));
		}
		else
		{
			b.mov(d, xy.get());
			b.shl(d, asmjit::imm(16));
		}
		b.sar(d, asmjit::imm(40));
	}

	void JitOpEmitter::getALU0(DspValue& _dst, uint32_t _ab)
	{
		const JitDspRegLock a(m_builder, jitSlot(JitSlot_A, _ab), JitAccess::Read);
		giveTemp(_dst);
		emitter().mov(_dst.get().r32(), a.get().r32());
		emitter().and_(_dst.get().r32(), asmjit::imm(0xffffff));
	}

	void JitOpEmitter::getALU1(DspValue& _dst, uint32_t _ab)
	{
		const JitDspRegLock a(m_builder, jitSlot(JitSlot_A, _ab), JitAccess::Read);
		giveTemp(_dst);
		// The rotate puts A1 in bits 0-23 with A2 directly above it and A0 at the top; the 32-bit
		// mask then clears everything but A1.
		emitRor(emitter(), _dst.get().r64(), a.get(), 24);
		emitter().and_(_dst.get().r32(), asmjit::imm(0xffffff));
	}

	void JitOpEmitter::getALU2signed(DspValue& _dst, uint32_t _ab)
	{
		const JitDspRegLock a(m_builder, jitSlot(JitSlot_A, _ab), JitAccess::Read);
		giveTemp(_dst);
		const auto d = _dst.get().r64();
		// Rotating by 56 moves bits 48-55 to 56-63, where the arithmetic shift can extend their
		// sign. A2 = 0x80 gives 0xffff80, and A2 = 0x7f gives 0x00007f.
		emitRor(emitter(), d, a.get(), 56);
		emitter().sar(d, asmjit::imm(56));
		emitter().and_(d.r32(), asmjit::imm(0xffffff));
	}

	void JitOpEmitter::setXY0(uint32_t _xy, DspValue& _value)
	{
		auto& b = emitter();
		// The shadow takes the place of the slot's low word and must be stored sign-extended,
		// because signed readers copy it unchanged. The shift pair does this for a register value
		// and also discards whatever lies above bit 23.
		if (DspValue* shadow = m_builder.loopShadow(_xy))
		{
			const auto r = shadow->get().r64();
			if (_value.isConstant())
			{
				b.mov(r, asmjit::imm(signextend24(static_cast<TWord>(_value.getImmediate()) & 0xffffff)));
				return;
			}
			b.mov(r.r32(), _value.get().r32());
			b.shl(r, asmjit::imm(40));
			b.sar(r, asmjit::imm(40));
			return;
		}
		const JitDspRegLock xy(m_builder, jitSlot(JitSlot_X, _xy), JitAccess::ReadWrite);
		b.and_(xy.get(), asmjit::imm(ClearLowWord));
		if (_value.isConstant())
		{
			// For zero, the preceding mask has already left the right result, so no or is needed.
			if (_value.getImmediate() & 0xffffff)
				b.or_(xy.get(), asmjit::imm(_value.getImmediate() & 0xffffff));
			return;
		}
		// The whole 64-bit register is merged without a mask, so the value must be zero above bit
		// 23; a stray bit would change part 1.
		b.or_(xy.get(), _value.get().r64());
	}

	void JitOpEmitter::setXY1(uint32_t _xy, DspValue& _value)
	{
		auto& b = emitter();
		// The word is shifted in a temporary so that the register of _value keeps its contents for
		// the caller.
		JitGpTemp t(m_builder);
		if (_value.isConstant())
		{
			b.mov(t.get(), asmjit::imm((_value.getImmediate() & 0xffffff) << 24));
		}
		else
		{
			b.mov(t.r32(), _value.get().r32());
			b.shl(t.get(), asmjit::imm(24));
		}
		const JitDspRegLock xy(m_builder, jitSlot(JitSlot_X, _xy), JitAccess::ReadWrite);
		// The 32-bit and clears bits 24-63.
		b.and_(xy.get().r32(), asmjit::imm(0xffffff));
		b.or_(xy.get(), t.get());
	}

	namespace
	{
		// t = _value & _mask as a 64-bit register with the bits above zero.
		void maskedCopy(asmjit::x86::Builder& _b, const x86::Gp& _t, DspValue& _value, uint32_t _mask)
		{
			if (_value.isConstant())
			{
				_b.mov(_t.r32(), asmjit::imm(static_cast<uint32_t>(_value.getImmediate()) & _mask));
				return;
			}
			_b.mov(_t.r32(), _value.get().r32());
			_b.and_(_t.r32(), asmjit::imm(_mask));
		}
	} // namespace

	void JitOpEmitter::setALU0(uint32_t _ab, DspValue& _value)
	{
		auto& b = emitter();
		JitGpTemp t(m_builder);
		// The word is copied before the accumulator is cleared, so a value sharing that register
		// is still read intact. The mask keeps higher bits of the source out of A1 and A2.
		maskedCopy(b, t.get(), _value, 0xffffff);
		JitAccumulatorRef a(m_builder, _ab, JitAccess::ReadWrite);
		b.and_(a.get(), asmjit::imm(ClearLowWord));
		b.or_(a.get(), t.get());
	}

	void JitOpEmitter::setALU1(uint32_t _ab, DspValue& _value)
	{
		auto& b = emitter();
		JitGpTemp t(m_builder);
		maskedCopy(b, t.get(), _value, 0xffffff);
		JitAccumulatorRef a(m_builder, _ab, JitAccess::ReadWrite);
		// An and takes only a sign-extended 32-bit immediate, which cannot clear bits 24-47 alone.
		// Rotating A1 down to bits 0-23 makes the mask encodable, and the rotate back returns A2
		// and A0 to their places.
		b.ror(a.get(), asmjit::imm(24));
		b.and_(a.get(), asmjit::imm(ClearLowWord));
		b.or_(a.get(), t.get());
		b.rol(a.get(), asmjit::imm(24));
	}

	void JitOpEmitter::setALU2(uint32_t _ab, DspValue& _value)
	{
		auto& b = emitter();
		JitGpTemp t(m_builder);
		// Only the low byte is stored: writing 0x123480 sets A2 to 0x80. A1 and A0 come back
		// unchanged after the two rotates.
		maskedCopy(b, t.get(), _value, 0xff);
		JitAccumulatorRef a(m_builder, _ab, JitAccess::ReadWrite);
		b.ror(a.get(), asmjit::imm(48));
		b.and_(a.get(), asmjit::imm(-0x100));
		b.or_(a.get(), t.get());
		b.rol(a.get(), asmjit::imm(48));
	}

	// --- Effective addresses

	void JitOpEmitter::calcEffectiveAddress(DspValue& _result, TWord _mmm, TWord _rrr, bool _writeBack, bool _returnUpdated)
	{
		// _writeBack stores the updated address in Rn, and _returnUpdated selects the address
		// after the update instead of before it. Both matter only for the post-update modes: mode
		// 7 always returns the decremented address and heeds only _writeBack, while modes 4, 5 and
		// 6 ignore both and leave Rn as it is.
		auto& b = emitter();
		const uint32_t n = _rrr & 7;
		const auto rSlot = jitSlot(JitSlot_R0, n);
		const auto nSlot = jitSlot(JitSlot_N0, n);

		// Nn is copied first: the modulo update works on its offset operand.
		const auto copyOfN = [&](DspValue& _copy)
		{
			_copy.temp(Origin::Temp24);
			m_builder.cache().read(_copy.get().r64(), nSlot);
		};

		switch (_mmm & 7)
		{
		case 6:
			// The address comes from the instruction's second word and RRR plays no part. The
			// result is a constant, so callers must be ready for a value without a register.
			_result.setImmediate(consumeOpWordB(), Origin::Immediate24);
			return;
		case 4:
			// The result is bound to Rn itself for reading, not to a copy, so a caller that wants
			// to alter the address needs its own temporary.
			_result = DspValue(m_builder, rSlot, JitAccess::Read);
			return;
		case 7:
			if (_writeBack)
			{
				// The result is Rn itself, so the decrement updates the DSP register and the
				// returned address at once. Without write-back, the path below decrements a copy
				// instead.
				_result = DspValue(m_builder, rSlot, JitAccess::ReadWrite);
				updateAddressRegister(_result.get(), n, false);
				return;
			}
			_result = DspValue(m_builder);
			_result.temp(Origin::Temp24);
			m_builder.cache().read(_result.get().r64(), rSlot);
			updateAddressRegister(_result.get(), n, false);
			return;
		case 5:
		{
			DspValue nCopy(m_builder);
			copyOfN(nCopy);
			_result = DspValue(m_builder);
			_result.temp(Origin::Temp24);
			m_builder.cache().read(_result.get().r64(), rSlot);
			updateAddressRegister(_result.get(), nCopy.get(), n, true);
			return;
		}
		default:
			break;
		}

		// MMM 000-011: post-updates by Nn (down, up) or by 1 (down, up).
		const TWord mode = _mmm & 3;
		const bool byN = mode < 2;
		const bool add = (mode & 1) != 0;
		const auto update = [&](const Gp& _r)
		{
			if (byN)
			{
				DspValue nCopy(m_builder);
				copyOfN(nCopy);
				updateAddressRegister(_r, nCopy.get(), n, add);
			}
			else
			{
				updateAddressRegister(_r, n, add);
			}
		};

		// Neither the new address nor a changed Rn is wanted, so no update is emitted.
		if (!_writeBack && !_returnUpdated)
		{
			_result = DspValue(m_builder, rSlot, JitAccess::Read);
			return;
		}
		if (_writeBack && !_returnUpdated)
		{
			_result = DspValue(m_builder);
			_result.temp(Origin::Temp24);
			{
				const JitDspRegLock r(m_builder, rSlot, JitAccess::ReadWrite);
				// The old address has to be saved before the update. With linear addressing, R0 =
				// 0x100 and MMM 3, the result is 0x100 and R0 becomes 0x101.
				b.mov(_result.get().r32(), r.get().r32());
				update(r.get());
			}
			return;
		}
		// The update runs on a copy, as op_Lua_ea needs: with linear addressing, R0 = 0x100, N0 =
		// 8 and MMM 1, the result is 0x108 and R0 stays 0x100.
		if (!_writeBack)
		{
			_result = DspValue(m_builder);
			_result.temp(Origin::Temp24);
			m_builder.cache().read(_result.get().r64(), rSlot);
			update(_result.get());
			return;
		}
		_result = DspValue(m_builder, rSlot, JitAccess::ReadWrite);
		update(_result.get());
	}

	// --- Sign extension and calls

	void JitOpEmitter::signExtend56(const Gp& _dst, const Gp& _src)
	{
		auto& b = emitter();
		const auto d = _dst.r64();
		if (_dst.id() != _src.id())
		{
			if (hasCpuFeature(asmjit::CpuFeatures::X86::kBMI2))
			{
				// The rotate brings bit 55 to bit 63 and replaces the move and the left shift.
				// Source bits 56-63 end up in the low byte and are shifted out, so their contents
				// do not matter.
				b.rorx(d, _src.r64(), asmjit::imm(56));
				b.sar(d, asmjit::imm(8));
				return;
			}
			b.mov(d, _src.r64());
		}
		b.sal(d, asmjit::imm(8));
		b.sar(d, asmjit::imm(8));
	}

	void JitOpEmitter::signExtend24(const Gp& _dst, const Gp& _src)
	{
		auto& b = emitter();
		const auto d = _dst.r64();
		if (_dst.id() != _src.id())
		{
			if (hasCpuFeature(asmjit::CpuFeatures::X86::kBMI2))
			{
				b.rorx(d, _src.r64(), asmjit::imm(24));
				b.sar(d, asmjit::imm(40));
				return;
			}
			// A 32-bit move is enough, since only bits 0-23 survive the shifts that follow.
			b.mov(d.r32(), _src.r32());
		}
		b.sal(d, asmjit::imm(40));
		b.sar(d, asmjit::imm(40));
	}

	// --- Accumulators as words

	void JitOpEmitter::readAccumulatorLimited(DspValue& _dst, uint32_t _ab)
	{
		// Scaling and limiting work on the temporary; the accumulator keeps its full 56 bits.
		const JitDspRegLock a(m_builder, jitSlot(JitSlot_A, _ab), JitAccess::Read);
		giveTemp(_dst);
		scaleAndLimit24(_dst.get().r64(), a.get());
	}

	namespace
	{
		// _d (sign-extended from bit 55) shifted left by SR's S1 and right by its S0, read at run
		// time when the chain does not fix them.
		void scaleBySrAtRunTime(JitOpEmitter& _e, JitBlockBuilder& _builder, const x86::Gp& _d)
		{
			auto& b = _e.emitter();
			// A variable shift takes its count from cl, so rcx is reserved around both shifts.
			// Each count is 0 or 1, and a clear mode bit makes its shift do nothing. The left
			// shift loses no bits because the value is sign-extended from bit 55.
			JitRcxGuard rcx(_builder);
			b.test(_e.regs().getSR(JitAccess::Read).r32(), asmjit::imm(SR_S1));
			b.setnz(x86::cl);
			b.shl(_d, x86::cl);
			{
				JitScratchLock rax(_builder);
				emitBitField(b, x86::rax, 0, _e.regs().getSR(JitAccess::Read), SRB_S0);
				b.mov(x86::cl, x86::al);
			}
			b.sar(_d, x86::cl);
		}

		// _d limited to [_lo, _hi]; the flags then say whether it was (NE: limited).
		void limitTo(JitOpEmitter& _e, JitBlockBuilder& _builder, const x86::Gp& _d, int64_t _lo, int64_t _hi)
		{
			auto& b = _e.emitter();
			JitGpTemp unlimited(_builder);
			// The comparison at the end needs the value from before limiting, as the conditional
			// moves overwrite _d. Nothing that changes the flags may be emitted between that
			// comparison and the caller's ccrBitFromFlags.
			b.mov(unlimited.get(), _d);
			{
				JitScratchLock rax(_builder);
				// The bounds go through rax because a conditional move takes no immediate and the
				// 48-bit bounds do not fit a 32-bit one.
				b.mov(x86::rax, asmjit::imm(_lo));
				b.cmp(_d, x86::rax);
				b.cmovl(_d, x86::rax);
				b.mov(x86::rax, asmjit::imm(_hi));
				b.cmp(_d, x86::rax);
				b.cmovg(_d, x86::rax);
			}
			b.cmp(unlimited.get(), _d);
		}
	} // namespace

	void JitOpEmitter::scaleAndLimit24(const Gp& _dst, const Gp& _src)
	{
		auto& b = emitter();
		const auto d = _dst.r64();
		signExtend56(d, _src);

		uint32_t sr = 0;
		if (m_builder.getFixedSrModes(sr))
		{
			const uint32_t s0 = (sr & SR_S0) ? 1 : 0;
			const uint32_t s1 = (sr & SR_S1) ? 1 : 0;
			// Scaling is folded into the shift that brings A1 down: 25 with S0 alone, 23 with S1
			// alone. With S1 and A1 = 0x400000 the result is 0x800000, which is then limited to
			// 0x7fffff.
			b.sar(d, asmjit::imm(24 + s0 - s1));
		}
		else
		{
			scaleBySrAtRunTime(*this, m_builder, d);
			// Scaling comes before A0 is shifted out, so that scaling up can still bring the top
			// bit of A0 into the word.
			b.sar(d, asmjit::imm(24));
		}

		// Limiting must precede the 24-bit mask. A = 00:800000:000000 is positive and becomes
		// 0x7fffff with L set; masked alone, it would read as the most negative word. A =
		// ff:800000:000000 is exactly the lower bound and passes unchanged.
		limitTo(*this, m_builder, d, -0x800000, 0x7fffff);
		// L is sticky: only ever set here.
		ccrBitFromFlags(SRB_L, static_cast<uint32_t>(x86::CondCode::kNE));
		// This mask changes the flags, so it has to follow the recording of L.
		b.and_(d.r32(), asmjit::imm(0xffffff));
	}

	void JitOpEmitter::scaleAndLimit48(const Gp& _dst, const Gp& _src)
	{
		auto& b = emitter();
		const auto d = _dst.r64();
		signExtend56(d, _src);

		uint32_t sr = 0;
		if (m_builder.getFixedSrModes(sr))
		{
			if (sr & SR_S1)
				b.add(d, d);
			else if (sr & SR_S0)
				b.sar(d, asmjit::imm(1));
		}
		else
		{
			scaleBySrAtRunTime(*this, m_builder, d);
		}

		limitTo(*this, m_builder, d, -0x800000000000ll, 0x7fffffffffffll);
		ccrBitFromFlags(SRB_L, static_cast<uint32_t>(x86::CondCode::kNE));
		// The shift pair clears bits 48-63, leaving a 48-bit value with no sign bits above it; a
		// mask of that width would not fit an immediate.
		b.shl(d, asmjit::imm(16));
		b.shr(d, asmjit::imm(16));
	}

	void JitOpEmitter::writeAccumulator(uint32_t _ab, DspValue& _value)
	{
		// A 56-bit value already has all three parts, so it is stored without sign extension and
		// without clearing A0.
		if (_value.getBitWidth() == 56)
		{
			regs().setAccumulator(_ab, _value);
			return;
		}
		if (_value.isConstant())
		{
			// A constant is widened while the block is built, so no conversion code is emitted.
			const TReg56 v = wordToAccu(static_cast<TWord>(_value.getImmediate()));
			const DspValue wide(m_builder, v, Origin::Immediate56);
			regs().setAccumulator(_ab, wide);
			return;
		}
		// A2:A1 = the word sign-extended, A0 = 0.
		DspValue wide(m_builder);
		wide.temp(Origin::Temp56);
		// For example, 0x800000 gives A2 = 0xff, A1 = 0x800000 and A0 = 0. The result goes to a
		// separate 56-bit temporary.
		_value.convertTo56(wide.get(), _value.get());
		regs().setAccumulator(_ab, wide);
	}
} // namespace dsp56k
