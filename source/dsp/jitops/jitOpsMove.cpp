#include "dsp/jitops/jitOpEmitter.h"

#include "dsp/jit/jitMemAccess.h"

// Data moves: immediate, register, the register-update form, X:/Y: by ea, aa and displacement, the
// register-and-memory parallel forms, L:, X:Y and LRA. In a parallel instruction the move runs
// after the ALU half and still sees A and B as they were before it.

namespace dsp56k
{
	using Origin = DspValue::Origin;

	namespace
	{
		constexpr TWord PeripheralBase = 0xffff80;
		constexpr TWord ImmediateMode = 0x34; // MMMRRR of immediate data

		bool isPeripheral(EMemArea _area, TWord _address)
		{
			return _area != MemArea_P && _address >= PeripheralBase;
		}
	} // namespace

	// --- Memory operands

	void JitOpEmitter::readMemoryAt(DspValue& _dst, EMemArea _area, DspValue& _address, Instruction _id)
	{
		if (_address.isConstant())
		{
			const TWord address = static_cast<TWord>(_address.getImmediate());
			if (isPeripheral(_area, address))
				return mem().readPeriph(_dst, _area, address, _id);
			return mem().readDspMemAbs(_dst, _area, address);
		}
		mem().readDspMemEa(_dst, _area, _address);
	}

	void JitOpEmitter::writeMemoryAt(EMemArea _area, DspValue& _address, DspValue& _value)
	{
		if (_address.isConstant())
		{
			const TWord address = static_cast<TWord>(_address.getImmediate());
			if (isPeripheral(_area, address))
				return mem().writePeriph(_area, address, _value);
			return mem().writeDspMemAbs(_area, address, _value);
		}
		mem().writeDspMemEa(_area, _address, _value);
	}

	void JitOpEmitter::readEaOperand(DspValue& _dst, TWord _mmm, TWord _rrr, EMemArea _area, Instruction _id)
	{
		if (((_mmm << 3) | _rrr) == ImmediateMode)
		{
			_dst.setImmediate(consumeOpWordB(), Origin::Immediate24);
			return;
		}
		DspValue ea(m_builder);
		calcEffectiveAddress(ea, _mmm, _rrr);
		readMemoryAt(_dst, _area, ea, _id);
	}

	void JitOpEmitter::op_Move_xx(TWord _op)
	{
		DspValue v(m_builder, field<Move_xx, Field_iiiiiiii>(_op), Origin::Immediate8);
		setRegByField(field<Move_xx, Field_ddddd>(_op), v, true);
	}

	void JitOpEmitter::op_Move_SD(TWord _op)
	{
		DspValue v(m_builder);
		getRegByField(v, field<Move_SD, Field_eeeee>(_op));
		setRegByField(field<Move_SD, Field_ddddd>(_op), v);
	}

	void JitOpEmitter::op_Move_ea(TWord _op)
	{
		// Only the address register moves: MM 0 (Rn)-Nn, 1 (Rn)+Nn, 2 (Rn)-, 3 (Rn)+.
		DspValue ea(m_builder);
		calcEffectiveAddress(ea, field<Move_ea, Field_MM>(_op), field<Move_ea, Field_RRR>(_op));
	}
} // namespace dsp56k
