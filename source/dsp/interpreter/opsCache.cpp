#include "dsp/core/dsp.h"

// The instruction-cache instructions act on the cache model's locks; execution never reads
// through the cache, so nothing else changes.

namespace dsp56k
{
	void DSP::op_Pflush(DSP& _dsp, TWord)
	{
		_dsp.errNotImplemented("PFLUSH");
	}

	void DSP::op_Pflushun(DSP&, TWord) {}

	void DSP::op_Pfree(DSP& _dsp, TWord)
	{
		_dsp.getInstructionCache().unlockAll();
	}

	void DSP::op_Plock(DSP& _dsp, TWord _op)
	{
		const TWord ea = _dsp.decode_MMMRRR_read(field<Plock, Field_MMM>(_op), field<Plock, Field_RRR>(_op));
		_dsp.getInstructionCache().lock(ea);
	}

	void DSP::op_Plockr(DSP& _dsp, TWord)
	{
		_dsp.errNotImplemented("PLOCKR");
	}

	void DSP::op_Punlock(DSP& _dsp, TWord)
	{
		_dsp.errNotImplemented("PUNLOCK");
	}

	void DSP::op_Punlockr(DSP& _dsp, TWord)
	{
		_dsp.errNotImplemented("PUNLOCKR");
	}
} // namespace dsp56k
