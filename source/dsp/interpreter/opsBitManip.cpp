/*
 * A single template, bitOp, serves all of these instructions: it finds the operand, reads it,
 * copies the selected bit to C and, except for BTST, stores the modified word. The handlers only
 * choose the instruction, the operand form and the action at compile time, so each instantiation
 * holds just the path it needs.
 */
#include "dsp/interpreter/bitOperand.h"

// BCHG, BCLR, BSET and BTST: the old value of the bit goes to C (no other flag changes), then
// the first three write the changed word back to where it came from. With D = SR the write
// replaces the C just set, so C ends as bit 0 of the written SR.

namespace dsp56k
{
	namespace
	{
		using bitOperand::Form;

		enum class Action
		{
			Change,
			Clear,
			Set,
			Test
		};

		template <Instruction Inst, Form F, Action A> void bitOp(DSP& _dsp, TWord _op)
		{
			const TWord bit = bitOperand::bitNumber<Inst>(_op);

			TWord value;
			bitOperand::Location loc{};
			// BTST on an effective address is the one combination that accepts an immediate: it
			// never writes, so the operand needs no location and loc can stay empty. The changing
			// actions need a place to write back to.
			if constexpr (A == Action::Test && F == Form::Ea)
			{
				if (bitOperand::isImmediate<Inst>(_op))
					value = _dsp.fetchOpWordB();
				else
				{
					loc = bitOperand::locate<Inst, F>(_dsp, _op);
					value = bitOperand::read<Inst>(_dsp, loc);
				}
			}
			else
			{
				loc = bitOperand::locate<Inst, F>(_dsp, _op);
				value = bitOperand::read<Inst>(_dsp, loc);
			}

			// Bit 5 gives 0x20. Shifting a 32-bit value by 32 or more is undefined, so such a bit
			// number gets an empty mask: C becomes 0 and the word is written back unchanged.
			const TWord mask = bit < 32 ? (1u << bit) : 0;
			// This has to come before the write. Clearing bit 0 of SR while C is 1 first sets C to
			// 1, then the written word leaves it 0.
			_dsp.sr_toggle(SR_C, (value & mask) != 0);

			// The write reuses loc, so the address is not evaluated a second time. For 0xF0 and
			// bit 4, Change and Clear both store 0xE0, while Set stores 0xF0 again.
			if constexpr (A == Action::Change)
				bitOperand::write(_dsp, loc, value ^ mask);
			else if constexpr (A == Action::Clear)
				bitOperand::write(_dsp, loc, value & ~mask);
			else if constexpr (A == Action::Set)
				bitOperand::write(_dsp, loc, value | mask);
		}
	} // namespace

	// clang-format off
	void DSP::op_Bchg_ea(DSP& _dsp, TWord _op) { bitOp<Bchg_ea, Form::Ea, Action::Change>(_dsp, _op); }
	void DSP::op_Bchg_aa(DSP& _dsp, TWord _op) { bitOp<Bchg_aa, Form::Aa, Action::Change>(_dsp, _op); }
	void DSP::op_Bchg_pp(DSP& _dsp, TWord _op) { bitOp<Bchg_pp, Form::Pp, Action::Change>(_dsp, _op); }
	void DSP::op_Bchg_qq(DSP& _dsp, TWord _op) { bitOp<Bchg_qq, Form::Qq, Action::Change>(_dsp, _op); }
	// The _D handlers pair with Form::Reg; the instruction and the form must match, since locate
	// is instantiated with both.
	void DSP::op_Bchg_D(DSP& _dsp, TWord _op) { bitOp<Bchg_D, Form::Reg, Action::Change>(_dsp, _op); }

	void DSP::op_Bclr_ea(DSP& _dsp, TWord _op) { bitOp<Bclr_ea, Form::Ea, Action::Clear>(_dsp, _op); }
	void DSP::op_Bclr_aa(DSP& _dsp, TWord _op) { bitOp<Bclr_aa, Form::Aa, Action::Clear>(_dsp, _op); }
	void DSP::op_Bclr_pp(DSP& _dsp, TWord _op) { bitOp<Bclr_pp, Form::Pp, Action::Clear>(_dsp, _op); }
	void DSP::op_Bclr_qq(DSP& _dsp, TWord _op) { bitOp<Bclr_qq, Form::Qq, Action::Clear>(_dsp, _op); }
	void DSP::op_Bclr_D(DSP& _dsp, TWord _op) { bitOp<Bclr_D, Form::Reg, Action::Clear>(_dsp, _op); }

	void DSP::op_Bset_ea(DSP& _dsp, TWord _op) { bitOp<Bset_ea, Form::Ea, Action::Set>(_dsp, _op); }
	void DSP::op_Bset_aa(DSP& _dsp, TWord _op) { bitOp<Bset_aa, Form::Aa, Action::Set>(_dsp, _op); }
	void DSP::op_Bset_pp(DSP& _dsp, TWord _op) { bitOp<Bset_pp, Form::Pp, Action::Set>(_dsp, _op); }
	void DSP::op_Bset_qq(DSP& _dsp, TWord _op) { bitOp<Bset_qq, Form::Qq, Action::Set>(_dsp, _op); }
	void DSP::op_Bset_D(DSP& _dsp, TWord _op) { bitOp<Bset_D, Form::Reg, Action::Set>(_dsp, _op); }

	void DSP::op_Btst_ea(DSP& _dsp, TWord _op) { bitOp<Btst_ea, Form::Ea, Action::Test>(_dsp, _op); }
	void DSP::op_Btst_aa(DSP& _dsp, TWord _op) { bitOp<Btst_aa, Form::Aa, Action::Test>(_dsp, _op); }
	void DSP::op_Btst_pp(DSP& _dsp, TWord _op) { bitOp<Btst_pp, Form::Pp, Action::Test>(_dsp, _op); }
	void DSP::op_Btst_qq(DSP& _dsp, TWord _op) { bitOp<Btst_qq, Form::Qq, Action::Test>(_dsp, _op); }
	void DSP::op_Btst_D(DSP& _dsp, TWord _op) { bitOp<Btst_D, Form::Reg, Action::Test>(_dsp, _op); }
	// clang-format on
} // namespace dsp56k
