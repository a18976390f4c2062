#include "dsp/core/dsp.h"

// Jumps, subroutine calls and returns. Targets come from the opcode or the effective address;
// relative forms compute from pcCurrentInstruction, never from PC.

namespace dsp56k
{
	namespace
	{
		template <Instruction I> TWord eaTarget(DSP& _dsp, TWord _op)
		{
			return _dsp.decode_MMMRRR_read(field<I, Field_MMM>(_op), field<I, Field_RRR>(_op));
		}
	} // namespace

	void DSP::op_Jmp_ea(DSP& _dsp, TWord _op)
	{
		_dsp.reg.pc = eaTarget<Jmp_ea>(_dsp, _op);
	}

	void DSP::op_Jmp_xxx(DSP& _dsp, TWord _op)
	{
		_dsp.reg.pc = field<Jmp_xxx, Field_aaaaaaaaaaaa>(_op);
	}

	void DSP::op_Jsr_ea(DSP& _dsp, TWord _op)
	{
		const TWord target = eaTarget<Jsr_ea>(_dsp, _op);
		_dsp.jsr(target);
	}

	void DSP::op_Jsr_xxx(DSP& _dsp, TWord _op)
	{
		_dsp.jsr(field<Jsr_xxx, Field_aaaaaaaaaaaa>(_op));
	}

	void DSP::op_Rts(DSP& _dsp, TWord)
	{
		_dsp.popPC();
	}

	void DSP::op_Rti(DSP& _dsp, TWord)
	{
		_dsp.popPCSR();
		_dsp.leaveInterrupt();
	}
} // namespace dsp56k
