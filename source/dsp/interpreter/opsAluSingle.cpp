/*
 * These handlers work on whole 56-bit accumulators: some pass straight to a DSP method or a shared
 * helper, while CLR, TFR and the two maximum instructions do their work in place. MAX and MAXM
 * compare A with B, write only B, and use C to tell whether B was kept.
 */
#include "dsp/interpreter/aluCommon.h"

// Single-operand arithmetic, rounding and the transfers between accumulators and registers.

namespace dsp56k
{
	using namespace alu;

	void DSP::op_Abs(DSP& _dsp, TWord _op)
	{
		_dsp.aluAbs(field<Abs, Field_d>(_op));
	}

	void DSP::op_Neg(DSP& _dsp, TWord _op)
	{
		_dsp.aluNeg(field<Neg, Field_d>(_op));
	}

	namespace
	{
		void incDec(DSP& _dsp, TWord _ab, bool _inc)
		{
			auto& d = accu(_dsp, _ab);
			// d refers to the accumulator itself, so the old value is saved for the C test below.
			const TReg56 before = d;
			d = mask56(_inc ? before + 1 : before - 1);
			// The carry out of bit 55 (INC of all ones) or the borrow into it (DEC of 0).
			_dsp.sr_toggle(SR_C, _inc ? before == AccuMask : before == 0);
			zDeferred(_dsp, _ab, d);
			vBySM(_dsp, d);
		}
	} // namespace

	void DSP::op_Inc(DSP& _dsp, TWord _op)
	{
		incDec(_dsp, field<Inc, Field_d>(_op), true);
	}

	void DSP::op_Dec(DSP& _dsp, TWord _op)
	{
		incDec(_dsp, field<Dec, Field_d>(_op), false);
	}

	void DSP::op_Clr(DSP& _dsp, TWord _op)
	{
		accu(_dsp, field<Clr, Field_d>(_op)) = 0;
		// Flags still pending from an earlier result are dropped, since those of a zero are
		// written directly here. C is left alone.
		_dsp.ccrDirty = 0;
		_dsp.sr_set(SR_Z | SR_U);
		_dsp.sr_clear(SR_N | SR_E | SR_V);
	}

	void DSP::op_Tfr(DSP& _dsp, TWord _op)
	{
		const TWord ab = field<Tfr, Field_d>(_op);
		accu(_dsp, ab) = _dsp.decode_JJJ_read_56(field<Tfr, Field_JJJ>(_op), ab != 0);
	}

	void DSP::op_Rnd(DSP& _dsp, TWord _op)
	{
		alu::round(_dsp, field<Rnd, Field_d>(_op));
	}

	void DSP::op_Max(DSP& _dsp, TWord)
	{
		// Ties copy A and clear C. Sign extension makes A = -1 lose against B = 1.
		if (signextend56(_dsp.reg.a) < signextend56(_dsp.reg.b))
		{
			_dsp.sr_set(SR_C);
		}
		else
		{
			_dsp.reg.b = _dsp.reg.a;
			_dsp.sr_clear(SR_C);
		}
	}

	void DSP::op_Maxm(DSP& _dsp, TWord)
	{
		auto magnitude = [](TReg56 _v)
		{
			const int64_t s = signextend56(_v);
			// Only the comparison uses magnitudes: A = -5 beats B = 3, and B then receives -5,
			// sign included.
			return s < 0 ? 0 - static_cast<uint64_t>(s) : static_cast<uint64_t>(s);
		};
		if (magnitude(_dsp.reg.a) < magnitude(_dsp.reg.b))
		{
			_dsp.sr_set(SR_C);
		}
		else
		{
			_dsp.reg.b = _dsp.reg.a;
			_dsp.sr_clear(SR_C);
		}
	}
} // namespace dsp56k
