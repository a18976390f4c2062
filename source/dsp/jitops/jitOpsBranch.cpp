#include "dsp/jitops/jitOpEmitter.h"

#include "dsp/jit/jitDspRegCache.h"
#include "dsp/jit/jitDspRegs.h"

// Branches, jumps and subroutine calls: the PC-relative BRA, BSR, Bcc, BScc and the absolute JMP,
// JSR, Jcc, JScc in their operand forms. The code leaves the next program counter in PC's slot; a
// branch always ends its block, and the block builder links what runs after it.
//
// Bcc and Jcc select the next PC with one cmov: the builder has put the fall-through address into
// PC's slot, so a failing condition leaves it there. BScc and JScc push on the taken path only,
// inside a conditional block. Relative targets are sums of the instruction's address and the
// displacement, wrapped to the 24-bit program space as PC is, formed while translating wherever
// the displacement is known (the block scan links to the same wrapped address); an effective
// address (with its register update) is computed before any condition is evaluated.

namespace dsp56k
{
	namespace x86 = asmjit::x86;

	namespace
	{
		// The nine-bit displacement aaaa:aaaaa, sign-extended.
		int32_t shortDisplacement(TWord _bits)
		{
			return static_cast<int32_t>(_bits << 23) >> 23;
		}

		DspValue immediate(JitBlockBuilder& _b, uint32_t _value)
		{
			return DspValue(_b, _value, DspValue::Origin::Immediate24);
		}
	} // namespace

	void JitOpEmitter::displacementFromRn(DspValue& _dst, TWord _rrr)
	{
		// A copy: Rn itself never changes.
		_dst = DspValue(m_builder, jitSlot(JitSlot_R0, _rrr & 7), JitAccess::Read);
		_dst.toTemp();
		auto& b = emitter();
		b.shl(_dst.get().r32(), asmjit::imm(8));
		b.sar(_dst.get().r32(), asmjit::imm(8));
	}

	void JitOpEmitter::addPcWrapped(DspValue& _displacement)
	{
		emitter().add(_displacement.get().r32(), asmjit::imm(m_pc));
		emitter().and_(_displacement.get().r32(), asmjit::imm(WordMask));
	}

	void JitOpEmitter::jumpOrBranch(DspValue& _displacement, bool _subroutine)
	{
		if (_displacement.isConstant())
		{
			const TWord target = (m_pc + static_cast<TWord>(_displacement.getImmediate())) & WordMask;
			if (_subroutine)
				jumpToSubroutine(target);
			else
				jumpTo(target);
			return;
		}
		addPcWrapped(_displacement);
		if (_subroutine)
			jumpToSubroutine(_displacement);
		else
			m_builder.cache().write(JitSlot_PC, _displacement);
	}

	void JitOpEmitter::conditionalJumpOrBranch(TWord _cc, DspValue& _target)
	{
		const JitDspRegLock pc(m_builder, JitSlot_PC, JitAccess::ReadWrite);
		JitGpTemp constant(m_builder, false);
		x86::Gp t;
		if (_target.isConstant())
		{
			constant.acquire();
			t = constant.get();
			emitter().mov(t.r32(), asmjit::imm(static_cast<uint32_t>(_target.getImmediate())));
		}
		else
		{
			t = _target.get();
		}
		// After the target: an add there would change the flags.
		const auto cc = checkCondition(_cc);
		emitter().emit(x86::Inst::cmovccFromCond(cc), pc.get().r32(), t.r32());
	}

	void JitOpEmitter::conditionalSubroutine(TWord _cc, DspValue& _target, bool _relative)
	{
		// PC in its host register before the conditional code begins, so both paths agree on it.
		const JitDspRegLock pc(m_builder, JitSlot_PC, JitAccess::ReadWrite);
		emitConditionalBlock(
			_cc,
			[&]()
			{
				if (_relative)
					jumpOrBranch(_target, true);
				else
					jumpToSubroutine(_target);
			},
			{}, true);
	}

	// --- Unconditional

	void JitOpEmitter::op_Jmp_xxx(TWord _op)
	{
		jumpTo(field<Jmp_xxx, Field_aaaaaaaaaaaa>(_op));
	}

	void JitOpEmitter::op_Jmp_ea(TWord _op)
	{
		DspValue target(m_builder);
		calcEffectiveAddress(target, field<Jmp_ea, Field_MMM>(_op), field<Jmp_ea, Field_RRR>(_op));
		regs().setPC(target);
	}

	void JitOpEmitter::op_Jsr_xxx(TWord _op)
	{
		jumpToSubroutine(field<Jsr_xxx, Field_aaaaaaaaaaaa>(_op));
	}

	void JitOpEmitter::op_Jsr_ea(TWord _op)
	{
		// An absolute address is consumed here, before the return address is taken.
		DspValue target(m_builder);
		calcEffectiveAddress(target, field<Jsr_ea, Field_MMM>(_op), field<Jsr_ea, Field_RRR>(_op));
		jumpToSubroutine(target);
	}

	void JitOpEmitter::op_Bra_xxx(TWord _op)
	{
		auto d = immediate(m_builder, static_cast<TWord>(shortDisplacement(field<Bra_xxx, Field_aaaa, Field_aaaaa>(_op))));
		jumpOrBranch(d, false);
	}

	void JitOpEmitter::op_Bra_xxxx(TWord)
	{
		auto d = immediate(m_builder, static_cast<TWord>(signextend24(consumeOpWordB())));
		jumpOrBranch(d, false);
	}

	void JitOpEmitter::op_Bra_Rn(TWord _op)
	{
		DspValue d(m_builder);
		displacementFromRn(d, field<Bra_Rn, Field_RRR>(_op));
		jumpOrBranch(d, false);
	}

	void JitOpEmitter::op_Bsr_xxx(TWord _op)
	{
		auto d = immediate(m_builder, static_cast<TWord>(shortDisplacement(field<Bsr_xxx, Field_aaaa, Field_aaaaa>(_op))));
		jumpOrBranch(d, true);
	}

	void JitOpEmitter::op_Bsr_xxxx(TWord)
	{
		auto d = immediate(m_builder, static_cast<TWord>(signextend24(consumeOpWordB())));
		jumpOrBranch(d, true);
	}

	void JitOpEmitter::op_Bsr_Rn(TWord _op)
	{
		DspValue d(m_builder);
		displacementFromRn(d, field<Bsr_Rn, Field_RRR>(_op));
		jumpOrBranch(d, true);
	}

	// --- Selection: Bcc, Jcc

	void JitOpEmitter::op_Bcc_xxx(TWord _op)
	{
		auto t =
			immediate(m_builder, (m_pc + static_cast<TWord>(shortDisplacement(field<Bcc_xxx, Field_aaaa, Field_aaaaa>(_op)))) & WordMask);
		conditionalJumpOrBranch(field<Bcc_xxx, Field_CCCC>(_op), t);
	}

	void JitOpEmitter::op_Bcc_xxxx(TWord _op)
	{
		auto t = immediate(m_builder, (m_pc + static_cast<TWord>(signextend24(consumeOpWordB()))) & WordMask);
		conditionalJumpOrBranch(field<Bcc_xxxx, Field_CCCC>(_op), t);
	}

	void JitOpEmitter::op_Bcc_Rn(TWord _op)
	{
		DspValue t(m_builder);
		displacementFromRn(t, field<Bcc_Rn, Field_RRR>(_op));
		addPcWrapped(t);
		conditionalJumpOrBranch(field<Bcc_Rn, Field_CCCC>(_op), t);
	}

	void JitOpEmitter::op_Jcc_xxx(TWord _op)
	{
		auto t = immediate(m_builder, field<Jcc_xxx, Field_aaaaaaaaaaaa>(_op));
		conditionalJumpOrBranch(field<Jcc_xxx, Field_CCCC>(_op), t);
	}

	void JitOpEmitter::op_Jcc_ea(TWord _op)
	{
		DspValue t(m_builder);
		calcEffectiveAddress(t, field<Jcc_ea, Field_MMM>(_op), field<Jcc_ea, Field_RRR>(_op));
		conditionalJumpOrBranch(field<Jcc_ea, Field_CCCC>(_op), t);
	}

	// --- Conditional blocks: BScc, JScc

	void JitOpEmitter::op_Bscc_xxx(TWord _op)
	{
		auto d = immediate(m_builder, static_cast<TWord>(shortDisplacement(field<Bscc_xxx, Field_aaaa, Field_aaaaa>(_op))));
		conditionalSubroutine(field<Bscc_xxx, Field_CCCC>(_op), d, true);
	}

	void JitOpEmitter::op_Bscc_xxxx(TWord _op)
	{
		auto d = immediate(m_builder, static_cast<TWord>(signextend24(consumeOpWordB())));
		conditionalSubroutine(field<Bscc_xxxx, Field_CCCC>(_op), d, true);
	}

	void JitOpEmitter::op_Bscc_Rn(TWord _op)
	{
		DspValue d(m_builder);
		displacementFromRn(d, field<Bscc_Rn, Field_RRR>(_op));
		conditionalSubroutine(field<Bscc_Rn, Field_CCCC>(_op), d, true);
	}

	void JitOpEmitter::op_Jscc_xxx(TWord _op)
	{
		auto t = immediate(m_builder, field<Jscc_xxx, Field_aaaaaaaaaaaa>(_op));
		conditionalSubroutine(field<Jscc_xxx, Field_CCCC>(_op), t, false);
	}

	void JitOpEmitter::op_Jscc_ea(TWord _op)
	{
		// The address register's update happens here, whether the call is taken or not.
		DspValue t(m_builder);
		calcEffectiveAddress(t, field<Jscc_ea, Field_MMM>(_op), field<Jscc_ea, Field_RRR>(_op));
		conditionalSubroutine(field<Jscc_ea, Field_CCCC>(_op), t, false);
	}
} // namespace dsp56k
