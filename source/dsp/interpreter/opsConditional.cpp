#include "dsp/core/dsp.h"

// Conditional execution (IFcc, IFcc.U) and conditional transfer (Tcc). IFcc runs the ALU half
// of its word, which the decode cache keeps in opAlu; neither form moves data otherwise.

namespace dsp56k
{
	namespace
	{
		template <Instruction Inst> bool holds(DSP& _dsp, TWord _op)
		{
			return _dsp.decode_cccc(field<Inst, Field_CCCC>(_op)) != 0;
		}

		template <Instruction Inst> void transferAccumulator(DSP& _dsp, TWord _op)
		{
			const bool toB = field<Inst, Field_d>(_op) != 0;
			TReg56& dst = toB ? _dsp.reg.b : _dsp.reg.a;
			_dsp.decode_JJJ_read_48(dst, field<Inst, Field_JJJ>(_op), toB);
		}

		template <Instruction Inst> void transferAddress(DSP& _dsp, TWord _op)
		{
			_dsp.reg.r[field<Inst, Field_TTT>(_op)] = _dsp.reg.r[field<Inst, Field_ttt>(_op)];
		}
	} // namespace

	void DSP::op_Ifcc(DSP& _dsp, TWord _op)
	{
		if (!holds<Ifcc>(_dsp, _op))
			return;
		// The ALU result stays, its flags do not.
		const TWord ccr = _dsp.getCCR();
		_dsp.getOpCacheEntry(_dsp.pcCurrentInstruction).opAlu(_dsp, _op);
		_dsp.setCCR(ccr);
	}

	void DSP::op_Ifcc_U(DSP& _dsp, TWord _op)
	{
		if (holds<Ifcc_U>(_dsp, _op))
			_dsp.getOpCacheEntry(_dsp.pcCurrentInstruction).opAlu(_dsp, _op);
	}

	void DSP::op_Tcc_S1D1(DSP& _dsp, TWord _op)
	{
		if (holds<Tcc_S1D1>(_dsp, _op))
			transferAccumulator<Tcc_S1D1>(_dsp, _op);
	}

	void DSP::op_Tcc_S1D1S2D2(DSP& _dsp, TWord _op)
	{
		if (!holds<Tcc_S1D1S2D2>(_dsp, _op))
			return;
		transferAccumulator<Tcc_S1D1S2D2>(_dsp, _op);
		transferAddress<Tcc_S1D1S2D2>(_dsp, _op);
	}

	void DSP::op_Tcc_S2D2(DSP& _dsp, TWord _op)
	{
		if (holds<Tcc_S2D2>(_dsp, _op))
			transferAddress<Tcc_S2D2>(_dsp, _op);
	}
} // namespace dsp56k
