#include "dsp/core/dsp.h"

// Relative branches and the conditional forms of jumps and subroutine calls. A relative target
// is computed from pcCurrentInstruction (the branch's own address), never from PC, and wraps in
// the 24-bit program space as PC does; an effective
// address is evaluated before the condition, so its register update happens either way.

namespace dsp56k
{
	namespace
	{
		// The short displacement "aaaa0aaaaa": bits 9-6 above bits 4-0, nine bits signed.
		template <Instruction Inst> int32_t shortDisplacement(TWord _op)
		{
			const TWord d = field<Inst, Field_aaaa, Field_aaaaa>(_op);
			return (static_cast<int32_t>(d) << 23) >> 23;
		}

		template <Instruction Inst> TWord condition(TWord _op)
		{
			return field<Inst, Field_CCCC>(_op);
		}

		TWord relativeExtension(DSP& _dsp)
		{
			return (_dsp.pcCurrentInstruction + signextend24(_dsp.fetchOpWordB())) & WordMask;
		}

		template <Instruction Inst> TWord relativeShort(DSP& _dsp, TWord _op)
		{
			return (_dsp.pcCurrentInstruction + shortDisplacement<Inst>(_op)) & WordMask;
		}

		template <Instruction Inst> TWord relativeRegister(DSP& _dsp, TWord _op)
		{
			return (_dsp.pcCurrentInstruction + signextend24(_dsp.reg.r[field<Inst, Field_RRR>(_op)])) & WordMask;
		}

		template <Instruction Inst> TWord effectiveAddress(DSP& _dsp, TWord _op)
		{
			return _dsp.decode_MMMRRR_read(field<Inst, Field_MMM>(_op), field<Inst, Field_RRR>(_op));
		}

		void jumpIf(DSP& _dsp, TWord _cccc, TWord _target)
		{
			if (_dsp.decode_cccc(_cccc))
				_dsp.reg.pc = _target;
		}

		void callIf(DSP& _dsp, TWord _cccc, TWord _target)
		{
			if (_dsp.decode_cccc(_cccc))
				_dsp.jsr(_target);
		}
	} // namespace

	// --- Bcc, BRA

	void DSP::op_Bcc_xxxx(DSP& _dsp, TWord _op)
	{
		const TWord target = relativeExtension(_dsp);
		jumpIf(_dsp, condition<Bcc_xxxx>(_op), target);
	}

	void DSP::op_Bcc_xxx(DSP& _dsp, TWord _op)
	{
		jumpIf(_dsp, condition<Bcc_xxx>(_op), relativeShort<Bcc_xxx>(_dsp, _op));
	}

	void DSP::op_Bcc_Rn(DSP& _dsp, TWord _op)
	{
		jumpIf(_dsp, condition<Bcc_Rn>(_op), relativeRegister<Bcc_Rn>(_dsp, _op));
	}

	void DSP::op_Bra_xxxx(DSP& _dsp, TWord)
	{
		_dsp.reg.pc = relativeExtension(_dsp);
	}

	void DSP::op_Bra_xxx(DSP& _dsp, TWord _op)
	{
		_dsp.reg.pc = relativeShort<Bra_xxx>(_dsp, _op);
	}

	void DSP::op_Bra_Rn(DSP& _dsp, TWord _op)
	{
		_dsp.reg.pc = relativeRegister<Bra_Rn>(_dsp, _op);
	}

	// --- BScc, BSR: the extension word is consumed first, so the pushed PC is past it.

	void DSP::op_Bscc_xxxx(DSP& _dsp, TWord _op)
	{
		const TWord target = relativeExtension(_dsp);
		callIf(_dsp, condition<Bscc_xxxx>(_op), target);
	}

	void DSP::op_Bscc_xxx(DSP& _dsp, TWord _op)
	{
		callIf(_dsp, condition<Bscc_xxx>(_op), relativeShort<Bscc_xxx>(_dsp, _op));
	}

	void DSP::op_Bscc_Rn(DSP& _dsp, TWord _op)
	{
		callIf(_dsp, condition<Bscc_Rn>(_op), relativeRegister<Bscc_Rn>(_dsp, _op));
	}

	void DSP::op_Bsr_xxxx(DSP& _dsp, TWord)
	{
		const TWord target = relativeExtension(_dsp);
		_dsp.jsr(target);
	}

	void DSP::op_Bsr_xxx(DSP& _dsp, TWord _op)
	{
		_dsp.jsr(relativeShort<Bsr_xxx>(_dsp, _op));
	}

	void DSP::op_Bsr_Rn(DSP& _dsp, TWord _op)
	{
		_dsp.jsr(relativeRegister<Bsr_Rn>(_dsp, _op));
	}

	// --- Jcc, JScc

	void DSP::op_Jcc_xxx(DSP& _dsp, TWord _op)
	{
		jumpIf(_dsp, condition<Jcc_xxx>(_op), field<Jcc_xxx, Field_aaaaaaaaaaaa>(_op));
	}

	void DSP::op_Jcc_ea(DSP& _dsp, TWord _op)
	{
		const TWord target = effectiveAddress<Jcc_ea>(_dsp, _op);
		jumpIf(_dsp, condition<Jcc_ea>(_op), target);
	}

	void DSP::op_Jscc_xxx(DSP& _dsp, TWord _op)
	{
		callIf(_dsp, condition<Jscc_xxx>(_op), field<Jscc_xxx, Field_aaaaaaaaaaaa>(_op));
	}

	void DSP::op_Jscc_ea(DSP& _dsp, TWord _op)
	{
		const TWord target = effectiveAddress<Jscc_ea>(_dsp, _op);
		callIf(_dsp, condition<Jscc_ea>(_op), target);
	}
} // namespace dsp56k
