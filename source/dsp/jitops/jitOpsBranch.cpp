#include "dsp/jitops/jitOpEmitter.h"

#include "dsp/jit/jitDspRegs.h"

// Branches, jumps and subroutine calls: the PC-relative BRA, BSR, Bcc, BScc and the absolute JMP,
// JSR, Jcc, JScc in their operand forms. The code leaves the next program counter in PC's slot; a
// branch always ends its block, and the block builder links what runs after it.

namespace dsp56k
{
	namespace x86 = asmjit::x86;

	namespace
	{
		// A displacement from the instruction's own address.
		int32_t shortDisplacement(TWord _bits)
		{
			return static_cast<int32_t>(_bits << 23) >> 23;
		}
	} // namespace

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

	void JitOpEmitter::op_Bra_xxx(TWord _op)
	{
		jumpTo(m_pc + shortDisplacement(field<Bra_xxx, Field_aaaa, Field_aaaaa>(_op)));
	}

	void JitOpEmitter::op_Bra_xxxx(TWord _op)
	{
		jumpTo(m_pc + signextend24(consumeOpWordB()));
		(void)_op;
	}

	void JitOpEmitter::op_Bra_Rn(TWord _op)
	{
		DspValue target(m_builder, jitSlot(JitSlot_R0, field<Bra_Rn, Field_RRR>(_op)), JitAccess::Read);
		target.toTemp();
		auto& b = emitter();
		b.shl(target.get().r32(), asmjit::imm(8));
		b.sar(target.get().r32(), asmjit::imm(8));
		b.add(target.get().r32(), asmjit::imm(m_pc));
		regs().setPC(target);
	}
} // namespace dsp56k
