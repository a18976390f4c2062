#include "dsp/jitops/jitOpEmitter.h"

#include "dsp/core/dsp.h"
#include "dsp/jit/jitMemAccess.h"
#include "dsp/jit/jitRuntimeData.h"

// Moves of control registers (MOVEC), of program memory (MOVE(M)) and of peripheral registers
// (MOVEP). A store into program memory that changes the word is reported to the JIT through
// JitRuntimeData; the block ends there and its entry wrapper drops the code covering the word.

namespace dsp56k
{
	namespace x86 = asmjit::x86;
	using Origin = DspValue::Origin;

	template <Instruction I> void JitOpEmitter::writeProgramWord(TWord _op, DspValue& _value)
	{
		auto& b = emitter();
		auto& rd = m_builder.runtimeData();
		const TWord mmm = field<I, Field_MMM>(_op);
		const TWord rrr = field<I, Field_RRR>(_op);
		const TWord pSize = m_builder.dsp().getPSize();

		// The word stored is Rn's value from before its update.
		if (_value.isSlot(jitSlot(JitSlot_R0, rrr)))
			_value.toTemp();

		DspValue ea(m_builder);
		calcEffectiveAddress(ea, mmm, rrr);
		addSpecialWrites(JitSpecialWrite_P);

		const auto skip = b.newLabel();
		const auto compare = [&](DspValue& _old)
		{
			if (_value.isConstant())
				b.cmp(_old.get().r32(), asmjit::imm(static_cast<uint32_t>(_value.getImmediate())));
			else
				b.cmp(_old.get().r32(), _value.get().r32());
			b.jz(skip);
		};

		if (ea.isConstant())
		{
			const TWord address = static_cast<TWord>(ea.getImmediate());
			if (address >= pSize)
			{
				// External memory, or nothing: no translated code lives there.
				mem().writeDspMemAbs(MemArea_P, address, _value);
				return;
			}
			{
				DspValue old(m_builder, DspValue::TempKind::CacheSlot);
				mem().readDspMemAbs(old, MemArea_P, address);
				compare(old);
			}
			mem().writeDspMemAbs(MemArea_P, address, _value);
			mem().storeImmediate(&rd.pendingProgramWrite, address);
			mem().storeToHost(&rd.pendingProgramWriteValue, _value);
			b.bind(skip);
			return;
		}

		// A register address at or above the P size stores nothing and reports nothing. Every
		// register the paths use is taken before the first jump, so that both see the same ones.
		if (!ea.isTemp())
			ea.toTemp();
		if (!_value.isConstant())
			_value.get();
		DspValue old(m_builder, DspValue::TempKind::CacheSlot);
		old.temp(Origin::Temp24);
		JitDspTempSlot pBase(m_builder);
		pBase.acquire();
		mem().loadHostAddress(pBase.get(), m_builder.dsp().memory().p());
		b.cmp(ea.get().r32(), asmjit::imm(pSize));
		b.jae(skip);
		mem().readDspMem(old, MemArea_P, ea, pBase);
		compare(old);
		mem().writeDspMem(MemArea_P, ea, _value, pBase);
		mem().storeToHost(&rd.pendingProgramWrite, ea.get(), 4);
		mem().storeToHost(&rd.pendingProgramWriteValue, _value);
		b.bind(skip);
	}

	void JitOpEmitter::op_Movem_ea(TWord _op)
	{
		const TWord code = field<Movem_ea, Field_dddddd>(_op);

		if (!field<Movem_ea, Field_W>(_op))
		{
			DspValue v(m_builder, DspValue::TempKind::CacheSlot);
			getRegByField(v, code);
			writeProgramWord<Movem_ea>(_op, v);
			return;
		}
		moveToRegister(
			code, DspValue::TempKind::CacheSlot, [&](DspValue& _v) { readEaOperand<Movem_ea>(_v, _op, MemArea_P); },
			readsRegisterOfCode(code));
	}

	// --- MOVEC

	namespace
	{
		// MOVEC's five-bit codes are the six-bit codes 32-63; 8-15 name nothing but EP (10).
		bool isControlRegister(TWord _code)
		{
			const TWord code = _code & 0x1f;
			return code < 8 || code == 10 || code >= 16;
		}
	} // namespace

	void JitOpEmitter::readControlRegister(DspValue& _dst, TWord _code)
	{
		if (isControlRegister(_code))
			getRegByField(_dst, 32 + (_code & 0x1f));
	}

	void JitOpEmitter::writeControlRegister(TWord _code, DspValue& _value)
	{
		if (isControlRegister(_code))
			setRegByField(32 + (_code & 0x1f), _value);
	}

	void JitOpEmitter::op_Movec_ea(TWord _op)
	{
		const TWord code = field<Movec_ea, Field_DDDDD>(_op);
		const EMemArea area = field<Movec_ea, Field_S>(_op) ? MemArea_Y : MemArea_X;
		DspValue v(m_builder, DspValue::TempKind::CacheSlot);
		if (field<Movec_ea, Field_W>(_op))
		{
			readEaOperand<Movec_ea>(v, _op, area);
			writeControlRegister(code, v);
			return;
		}
		readControlRegister(v, code);
		writeEaOperand<Movec_ea>(_op, area, v);
	}

	void JitOpEmitter::op_Movec_aa(TWord _op)
	{
		const TWord code = field<Movec_aa, Field_DDDDD>(_op);
		const EMemArea area = field<Movec_aa, Field_S>(_op) ? MemArea_Y : MemArea_X;
		const TWord aa = field<Movec_aa, Field_aaaaaa>(_op);
		DspValue v(m_builder);
		if (field<Movec_aa, Field_W>(_op))
		{
			mem().readDspMemAbs(v, area, aa);
			writeControlRegister(code, v);
			return;
		}
		readControlRegister(v, code);
		mem().writeDspMemAbs(area, aa, v);
	}

	void JitOpEmitter::op_Movec_S1D2(TWord _op)
	{
		const TWord code = field<Movec_S1D2, Field_DDDDD>(_op);
		const TWord other = field<Movec_S1D2, Field_eeeeee>(_op);
		DspValue v(m_builder);
		if (field<Movec_S1D2, Field_W>(_op))
		{
			getRegByField(v, other);
			writeControlRegister(code, v);
			return;
		}
		readControlRegister(v, code);
		setRegByField(other, v);
	}

	void JitOpEmitter::op_Movec_xx(TWord _op)
	{
		DspValue v(m_builder, field<Movec_xx, Field_iiiiiiii>(_op), Origin::Immediate24);
		writeControlRegister(field<Movec_xx, Field_DDDDD>(_op), v);
	}

	// --- MOVEP

	namespace
	{
		constexpr TWord PeripheralPP = 0xffffc0;
		constexpr TWord PeripheralQQ = 0xffff80;

		// A peripheral register and an ea in X or Y: W set moves the ea's word (or the immediate)
		// to the peripheral.
		template <Instruction I> void movepEa(JitOpEmitter& _e, TWord _op, EMemArea _periphArea, TWord _periph)
		{
			const EMemArea eaArea = field<I, Field_S>(_op) ? MemArea_Y : MemArea_X;
			DspValue v(_e.builder());
			if (field<I, Field_W>(_op))
			{
				_e.readEaOperand<I>(v, _op, eaArea);
				_e.mem().writePeriph(_periphArea, _periph, v);
				return;
			}
			_e.mem().readPeriph(v, _periphArea, _periph, I);
			_e.writeEaOperand<I>(_op, eaArea, v);
		}

		// A peripheral register and a register by six-bit code.
		template <Instruction I> void movepRegister(JitOpEmitter& _e, TWord _op, EMemArea _periphArea, TWord _periph)
		{
			const TWord code = field<I, Field_dddddd>(_op);
			if (field<I, Field_W>(_op))
			{
				DspValue v(_e.builder());
				_e.getRegByField(v, code);
				_e.mem().writePeriph(_periphArea, _periph, v);
				return;
			}
			_e.moveToRegister(
				code, DspValue::TempKind::Pool, [&](DspValue& _v) { _e.mem().readPeriph(_v, _periphArea, _periph, I); }, false);
		}
	} // namespace

	void JitOpEmitter::op_Movep_ppea(TWord _op)
	{
		const EMemArea area = field<Movep_ppea, Field_s>(_op) ? MemArea_Y : MemArea_X;
		movepEa<Movep_ppea>(*this, _op, area, PeripheralPP + field<Movep_ppea, Field_pppppp>(_op));
	}

	void JitOpEmitter::op_Movep_Xqqea(TWord _op)
	{
		movepEa<Movep_Xqqea>(*this, _op, MemArea_X, PeripheralQQ + field<Movep_Xqqea, Field_qqqqqq>(_op));
	}

	void JitOpEmitter::op_Movep_Yqqea(TWord _op)
	{
		movepEa<Movep_Yqqea>(*this, _op, MemArea_Y, PeripheralQQ + field<Movep_Yqqea, Field_qqqqqq>(_op));
	}

	void JitOpEmitter::op_Movep_Peapp(TWord _op)
	{
		const EMemArea area = field<Movep_Peapp, Field_s>(_op) ? MemArea_Y : MemArea_X;
		const TWord pp = PeripheralPP + field<Movep_Peapp, Field_pppppp>(_op);
		DspValue v(m_builder, DspValue::TempKind::CacheSlot);
		if (field<Movep_Peapp, Field_W>(_op))
		{
			readEaOperand<Movep_Peapp>(v, _op, MemArea_P);
			mem().writePeriph(area, pp, v);
			return;
		}
		mem().readPeriph(v, area, pp, Movep_Peapp);
		writeProgramWord<Movep_Peapp>(_op, v);
	}

	void JitOpEmitter::op_Movep_Spp(TWord _op)
	{
		const EMemArea area = field<Movep_Spp, Field_s>(_op) ? MemArea_Y : MemArea_X;
		movepRegister<Movep_Spp>(*this, _op, area, PeripheralPP + field<Movep_Spp, Field_pppppp>(_op));
	}

	void JitOpEmitter::op_Movep_SXqq(TWord _op)
	{
		movepRegister<Movep_SXqq>(*this, _op, MemArea_X, PeripheralQQ + field<Movep_SXqq, Field_q, Field_qqqqq>(_op));
	}

	void JitOpEmitter::op_Movep_SYqq(TWord _op)
	{
		movepRegister<Movep_SYqq>(*this, _op, MemArea_Y, PeripheralQQ + field<Movep_SYqq, Field_q, Field_qqqqq>(_op));
	}
} // namespace dsp56k
