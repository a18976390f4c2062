#include "dsp/core/dsp.h"

// Jumps, subroutine calls and returns. Targets come from the opcode or the effective address;
// relative forms compute from pcCurrentInstruction, never from PC.

namespace dsp56k
{
	namespace
	{
		TWord eaTarget(DSP& _dsp, Instruction _inst, TWord _op)
		{
			const TWord mmm = Opcodes::getFieldValue(_inst, Field_MMM, _op);
			const TWord rrr = Opcodes::getFieldValue(_inst, Field_RRR, _op);
			return _dsp.decode_MMMRRR_read(mmm, rrr);
		}
	} // namespace

	void DSP::op_Jmp_ea(DSP& _dsp, TWord _op)
	{
		_dsp.reg.pc = eaTarget(_dsp, Jmp_ea, _op);
	}

	void DSP::op_Jmp_xxx(DSP& _dsp, TWord _op)
	{
		_dsp.reg.pc = _op & 0xfff;
	}

	void DSP::op_Jsr_ea(DSP& _dsp, TWord _op)
	{
		const TWord target = eaTarget(_dsp, Jsr_ea, _op);
		_dsp.jsr(target);
	}

	void DSP::op_Jsr_xxx(DSP& _dsp, TWord _op)
	{
		_dsp.jsr(_op & 0xfff);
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
