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

	// Overflow without saturation: V cleared; with SM set V is set when bits 47, 48 and 51 of
	// the result agree and otherwise kept. L then follows V.
	inline void vBySM(DSP& _dsp, TReg56 _result)
	{
		if (_dsp.reg.sr & SR_SM)
		{
			const auto b47 = (_result >> 47) & 1;
			const auto b48 = (_result >> 48) & 1;
			const auto b51 = (_result >> 51) & 1;
			if (b47 == b48 && b48 == b51)
				_dsp.sr_set(SR_V);
		}
		else
		{
			_dsp.sr_clear(SR_V);
		}
		_dsp.ccr_l_update_by_v();
	}

	// Z from the result and N, U, E left to the deferred evaluation of the result in accumulator _ab.
	inline void zDeferred(DSP& _dsp, TWord _ab, TReg56 _result, uint32_t _mask = SR_N | SR_U | SR_E)
	{
		_dsp.ccr_z_update(_result);
		_dsp.setCcrDirty(static_cast<uint8_t>(_ab), _result, _mask);
	}

	// Stores a result of the multiply and round family: Z, V by SM, L, deferred N U E.
	inline void storeArith(DSP& _dsp, TWord _ab, TReg56 _result)
	{
		_result = mask56(_result);
		accu(_dsp, _ab) = _result;
		zDeferred(_dsp, _ab, _result);
		vBySM(_dsp, _result);
	}

	// Convergent (RM clear) or two's-complement rounding of accumulator _ab at the scaling's bit.
	inline void round(DSP& _dsp, TWord _ab)
	{
		const TWord sr = _dsp.reg.sr;
		const uint64_t c = (sr & SR_S1) ? 0x400000 : (sr & SR_S0) ? 0x1000000 : 0x800000;
		uint64_t d = accu(_dsp, _ab) + c;
		const uint64_t below = (c << 1) - 1;
		if (!(sr & SR_RM) && (d & below) == 0)
			d &= ~(c << 1);
		d &= ~below;
		storeArith(_dsp, _ab, d);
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
