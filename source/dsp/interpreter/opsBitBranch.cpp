/*
 * One template, bitBranch, carries out all of these instructions, and a macro stamps out a handler
 * for each pairing of action and operand form. Control runs from the target computation through
 * the operand read to the bit test, which either returns, leaving PC on the next instruction, or
 * changes PC directly or through jsr. No flags are written here.
 */
#include "dsp/interpreter/bitOperand.h"

// The bit-test branches and jumps (BRCLR ... JSSET). The extension word is consumed first (the
// displacement of a branch, the target of a jump), then the operand is read and its bit tested.
// The ea forms' immediate encoding tests the extension word itself.

namespace dsp56k
{
	namespace
	{
		using bitOperand::Form;

		// How the extension word becomes a target: added to the instruction's own address, or
		// taken as it is.
		enum class Target
		{
			Relative,
			Absolute
		};

		template <Instruction Inst, Form F, bool TakenWhenSet, bool Subroutine, Target T> void bitBranch(DSP& _dsp, TWord _op)
		{
			// Fetched even if the branch is not taken, because PC must move past this word;
			// otherwise it would be executed as the next instruction.
			const TWord ext = _dsp.fetchOpWordB();
			// At address 0x000100 an extension word of 0xFFFFFE means -2 and gives 0x0000FE. The
			// mask wraps a sum that leaves the 24-bit range: the same word at address 0 gives
			// 0xFFFFFE.
			const TWord target = T == Target::Relative ? (_dsp.pcCurrentInstruction + signextend24(ext)) & WordMask : ext;

			TWord value;
			bool immediate = false;
			// The other forms have no immediate encoding, and if constexpr keeps isImmediate from
			// being instantiated for them.
			if constexpr (F == Form::Ea)
				immediate = bitOperand::isImmediate<Inst>(_op);
			if (immediate)
			{
				_dsp.fetchOpWordB();
				value = _dsp.opWordB;
			}
			else
			{
				// The operand is located and read before the decision, so any side effect of
				// addressing or reading happens whether or not the branch is taken.
				const auto loc = bitOperand::locate<Inst, F>(_dsp, _op);
				value = bitOperand::read<Inst>(_dsp, loc);
			}

			// With TakenWhenSet false, a bit that reads 1 makes the two sides differ and execution
			// falls through; a 0 goes on to the target.
			if (bitOperand::testBit(value, bitOperand::bitNumber<Inst>(_op)) != TakenWhenSet)
				return;
			// jsr saves the return address, which is already past the extension word because of
			// the fetch at the top.
			if (Subroutine)
				_dsp.jsr(target);
			else
				_dsp.reg.pc = target;
		}
	} // namespace

	// The 40 handlers: action x form. clear/set tested, subroutine or not, relative or absolute.
#define DSP56K_BIT_BRANCH(action, set, sub, target)                                                                                        \
	void DSP::op_##action##_ea(DSP& _dsp, TWord _op)                                                                                       \
	{                                                                                                                                      \
		bitBranch<action##_ea, Form::Ea, set, sub, Target::target>(_dsp, _op);                                                             \
	}                                                                                                                                      \
	void DSP::op_##action##_aa(DSP& _dsp, TWord _op)                                                                                       \
	{                                                                                                                                      \
		bitBranch<action##_aa, Form::Aa, set, sub, Target::target>(_dsp, _op);                                                             \
	}                                                                                                                                      \
	void DSP::op_##action##_pp(DSP& _dsp, TWord _op)                                                                                       \
	{                                                                                                                                      \
		bitBranch<action##_pp, Form::Pp, set, sub, Target::target>(_dsp, _op);                                                             \
	}                                                                                                                                      \
	void DSP::op_##action##_qq(DSP& _dsp, TWord _op)                                                                                       \
	{                                                                                                                                      \
		bitBranch<action##_qq, Form::Qq, set, sub, Target::target>(_dsp, _op);                                                             \
	}                                                                                                                                      \
	void DSP::op_##action##_S(DSP& _dsp, TWord _op)                                                                                        \
	{                                                                                                                                      \
		bitBranch<action##_S, Form::Reg, set, sub, Target::target>(_dsp, _op);                                                             \
	}

	// The arguments are the bit value that takes the branch, whether it is a call, and the target
	// kind. Jsclr, for example, calls an absolute address when the bit is 0.
	DSP56K_BIT_BRANCH(Brclr, false, false, Relative)
	DSP56K_BIT_BRANCH(Brset, true, false, Relative)
	DSP56K_BIT_BRANCH(Bsclr, false, true, Relative)
	DSP56K_BIT_BRANCH(Bsset, true, true, Relative)
	DSP56K_BIT_BRANCH(Jclr, false, false, Absolute)
	DSP56K_BIT_BRANCH(Jset, true, false, Absolute)
	DSP56K_BIT_BRANCH(Jsclr, false, true, Absolute)
	DSP56K_BIT_BRANCH(Jsset, true, true, Absolute)
#undef DSP56K_BIT_BRANCH
} // namespace dsp56k
