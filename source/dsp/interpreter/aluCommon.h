#pragma once

// Building blocks the data-ALU handlers share: operand bits, accumulator access and the
// condition-code rules. Internal to the interpreter; the specialised variants use the same
// functions with their fields as constants, so both give identical results. Called on the
// thread that steps the DSP; nothing blocks or allocates.

#include "dsp/core/dsp.h"

namespace dsp56k::alu
{
	constexpr uint64_t Carry56 = 0xffffffffffffff; // a 64-bit sum above this carried out of bit 55

	inline TReg56& accu(DSP& _dsp, TWord _ab)
	{
		return _ab ? _dsp.reg.b : _dsp.reg.a;
	}

	constexpr uint64_t bit55(uint64_t _v)
	{
		return (_v >> 55) & 1;
	}

	// Whether an exact result (formed from sign-extended operands, not yet cut) overflowed 56 bits.
	constexpr bool overflows56(uint64_t _exact)
	{
		return static_cast<uint64_t>(signextend56(_exact)) != _exact;
	}

	// V of the instructions whose overflow the saturation mode extends: _overflow56 is the 56-bit
	// overflow the instruction reports of its own (ADDR, INC and DEC report none); with SM set V
	// is also set when the 56-bit result leaves the 48 bits the saturation works in. Otherwise V is
	// cleared. L follows V. (Saturation itself, the limiting of the result, is not modelled.)
	inline void vBySM(DSP& _dsp, TReg56 _result, bool _overflow56 = false)
	{
		const bool sm = (_dsp.reg.sr & SR_SM) != 0;
		_dsp.sr_toggle(SR_V, _overflow56 || (sm && DspRegisterState::saturates48(mask56(_result))));
		_dsp.ccr_l_update_by_v();
	}

	// Z from the result and N, U, E left to the deferred evaluation of the result in accumulator _ab.
	inline void zDeferred(DSP& _dsp, TWord _ab, TReg56 _result, uint32_t _mask = SR_N | SR_U | SR_E)
	{
		_dsp.ccr_z_update(_result);
		_dsp.setCcrDirty(static_cast<uint8_t>(_ab), _result, _mask);
	}

	// Stores an exact result of the multiply and round family: cut to 56 bits; Z, V (its 56-bit
	// overflow, and saturation with SM), L, deferred N U E.
	inline void storeArith(DSP& _dsp, TWord _ab, uint64_t _exact)
	{
		const TReg56 result = mask56(_exact);
		accu(_dsp, _ab) = result;
		zDeferred(_dsp, _ab, result);
		vBySM(_dsp, result, overflows56(_exact));
	}

	// Convergent (RM clear) or two's-complement rounding at the scaling's bit of an exact value
	// (an accumulator sign-extended, or a multiply-accumulate not yet cut); the result is stored
	// in accumulator _ab, so a rounding that carries out of 56 bits reports V.
	inline void roundExact(DSP& _dsp, TWord _ab, uint64_t _exact)
	{
		const TWord sr = _dsp.reg.sr;
		const uint64_t c = (sr & SR_S1) ? 0x400000 : (sr & SR_S0) ? 0x1000000 : 0x800000;
		uint64_t d = _exact + c;
		const uint64_t below = (c << 1) - 1;
		if (!(sr & SR_RM) && (d & below) == 0)
			d &= ~(c << 1);
		d &= ~below;
		storeArith(_dsp, _ab, d);
	}

	// RND: the accumulator _ab rounded.
	inline void round(DSP& _dsp, TWord _ab)
	{
		roundExact(_dsp, _ab, static_cast<uint64_t>(signextend56(accu(_dsp, _ab))));
	}

	// The fractional product S1 x S2 x 2, signed 64-bit, negated when _negate.
	constexpr int64_t product(int64_t _s1, int64_t _s2, bool _negate)
	{
		const int64_t p = _s1 * _s2 * 2;
		return _negate ? -p : p;
	}

	// Logic on D1 (the DSP's rule): N from bit 47, Z from D1, V cleared, C kept; U and E stay
	// those of the earlier result, which is settled first.
	inline void setD1Logic(DSP& _dsp, TWord _ab, TWord _d1)
	{
		_dsp.aluLogicResult(_ab, _d1);
	}

	inline void andSD(DSP& _dsp, TWord _ab, TWord _s)
	{
		setD1Logic(_dsp, _ab, hiWord(accu(_dsp, _ab)) & _s);
	}
} // namespace dsp56k::alu
