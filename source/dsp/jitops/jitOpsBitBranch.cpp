#include "dsp/jitops/jitOpEmitter.h"

#include "dsp/core/dsp.h"

#include "dsp/jit/jitDspRegCache.h"
#include "dsp/jit/jitEmitHelpers.h"
#include "dsp/jit/jitHostCall.h"
#include "dsp/jit/jitMemAccess.h"
#include "dsp/jit/jitRuntimeHelpers.h"

// Bit-test branches: BRCLR, BRSET, BSCLR, BSSET (relative) and JCLR, JSET, JSCLR, JSSET (absolute)
// in their five operand forms, all through one body. The operand is read and its bit tested inside
// a conditional construct whose skip jump is taken when control is not transferred; for the forms
// that call, an address register updated by the read is written back before that jump, so the
// update reaches both paths. PC stays locked in its host register throughout; the skip path
// leaves the fall-through address the builder put there.
//
// BRCLR and BRSET on bit 13 of the ESAI status register, branching to themselves, are the wait for
// the next ESAI frame: a fast-forward of ICTR goes in front of them, to just before the tick that
// can change the frame-sync bit, making the quiet ticks on the way as the loop's passes would
// (JitRuntimeHelpers::skipEsaiWait), so the loop runs a few passes per frame instead of one per
// instruction.

namespace dsp56k
{
	namespace x86 = asmjit::x86;
	using Origin = DspValue::Origin;

	namespace
	{
		enum class Form
		{
			Ea,
			Aa,
			Pp,
			Qq,
			Reg,
		};

		template <Instruction I> constexpr Form formOf()
		{
			if constexpr (JitOpEmitter::hasField<I, Field_MMM>())
				return Form::Ea;
			else if constexpr (JitOpEmitter::hasField<I, Field_aaaaaa>())
				return Form::Aa;
			else if constexpr (JitOpEmitter::hasField<I, Field_pppppp>())
				return Form::Pp;
			else if constexpr (JitOpEmitter::hasField<I, Field_qqqqqq>())
				return Form::Qq;
			else
				return Form::Reg;
		}

		constexpr TWord EsaiStatus = 0xffffb3; // M_SAISR
		constexpr TWord EsaiWaitBit = 13;
	} // namespace

	template <Instruction I, bool WhenSet, bool Relative, bool Subroutine> void JitOpEmitter::bitTestBranch(TWord _op)
	{
		constexpr Form form = formOf<I>();
		const TWord bit = field<I, Field_bbbbb>(_op);
		const TWord ext = consumeOpWordB();
		DspValue target(m_builder, Relative ? static_cast<TWord>(signextend24(ext)) : ext, Origin::Immediate24);

		// Read before the construct into a value of its own, which lives until the construct is
		// over: a register slot it locks stays locked (and cached) on both paths alike. A code that
		// names no register reads 0.
		DspValue reg(m_builder, 0, Origin::Immediate24);
		if constexpr (form == Form::Reg)
			getRegByField(reg, field<I, Field_DDDDDD>(_op));

		const JitDspRegLock pc(m_builder, JitSlot_PC, JitAccess::ReadWrite);

		emitIfElse(
			[&](const asmjit::Label& _skip)
			{
				DspValue operand(m_builder);
				DspValue& v = form == Form::Reg ? reg : operand;
				if constexpr (form != Form::Reg)
				{
					const EMemArea area = field<I, Field_S>(_op) ? MemArea_Y : MemArea_X;
					if constexpr (form == Form::Ea)
						readEaOperand<I>(operand, _op, area);
					else if constexpr (form == Form::Aa)
						mem().readDspMemAbs(operand, area, field<I, Field_aaaaaa>(_op));
					else if constexpr (form == Form::Pp)
						mem().readPeriph(operand, area, 0xffffc0 + field<I, Field_pppppp>(_op), I);
					else
						mem().readPeriph(operand, area, 0xffff80 + field<I, Field_qqqqqq>(_op), I);
				}
				const auto r = v.get();
				// A call's stack pushes are made on one path only: the cache holds nothing but the
				// locked slots there, and an (Rn)+ update of the read is stored now, for the skip
				// path to see too. A jump only writes the locked PC: both paths keep the cache.
				if (Subroutine)
					releaseUnlockedSlots();
				emitBitTest(emitter(), r, bit);
				if (WhenSet)
					emitter().jz(_skip);
				else
					emitter().jnz(_skip);
			},
			[&]()
			{
				if (Relative)
					jumpOrBranch(target, Subroutine);
				else if (Subroutine)
					jumpToSubroutine(target);
				else
					m_builder.cache().write(JitSlot_PC, target);
			},
			{}, false, Subroutine, Subroutine);
	}

	template <Instruction I> void JitOpEmitter::skipEsaiWait(TWord _op)
	{
		if (opWordB() != 0 || 0xffff80 + field<I, Field_qqqqqq>(_op) != EsaiStatus || field<I, Field_bbbbb>(_op) != EsaiWaitBit)
			return;
		// The instructions that can be skipped before a tick that can change the frame-sync bit (0:
		// none). BRCLR waits for the bit to be set, BRSET for it to be clear. When the tick is due
		// at this very instruction the query answers 0, and what else it does (SAISR counts as
		// read) the status read of the instruction itself does again: it is left out, which saves
		// a call on the pass that brings ICTR up to a tick.
		auto& dsp = m_builder.dsp();
		emitIfElse(
			[&](const asmjit::Label& _tickDue)
			{
				const JitScratchLock s(m_builder);
				emitter().mov(x86::eax, m_builder.cache().memOperand(&dsp.nextPeripheralTick, 4));
				emitter().cmp(x86::eax, m_builder.cache().memOperand(&dsp.reg.ictr, 4));
				emitter().je(_tickDue);
			},
			[&]()
			{
				const TWord query = I == Brclr_qq ? 0xffffad : 0xffffac;
#if defined(_WIN32)
				jitCall(m_builder, &JitRuntimeHelpers::skipEsaiWait, &dsp, query, static_cast<uint32_t>(I));
#else
				jitCallHost(m_builder, &JitRuntimeHelpers::skipEsaiWaitHost, &dsp, query, static_cast<uint32_t>(I));
#endif
				DspValue skip(m_builder);
				skip.temp(Origin::Temp24);
				const auto r = skip.get();
				emitter().mov(r.r32(), x86::eax);
				const auto none = emitter().newLabel();
				emitter().test(r.r32(), r.r32());
				emitter().jz(none);
				m_builder.addInstructionCount(r);
				emitter().bind(none);
			},
			false);
	}

	// clang-format off
#define DSP56K_JIT_BIT_BRANCH(name, whenSet, relative, subroutine) \
	void JitOpEmitter::op_##name##_ea(TWord _op) { bitTestBranch<name##_ea, whenSet, relative, subroutine>(_op); } \
	void JitOpEmitter::op_##name##_aa(TWord _op) { bitTestBranch<name##_aa, whenSet, relative, subroutine>(_op); } \
	void JitOpEmitter::op_##name##_pp(TWord _op) { bitTestBranch<name##_pp, whenSet, relative, subroutine>(_op); } \
	void JitOpEmitter::op_##name##_S(TWord _op) { bitTestBranch<name##_S, whenSet, relative, subroutine>(_op); }

	DSP56K_JIT_BIT_BRANCH(Brclr, false, true, false)
	DSP56K_JIT_BIT_BRANCH(Brset, true, true, false)
	DSP56K_JIT_BIT_BRANCH(Bsclr, false, true, true)
	DSP56K_JIT_BIT_BRANCH(Bsset, true, true, true)
	DSP56K_JIT_BIT_BRANCH(Jclr, false, false, false)
	DSP56K_JIT_BIT_BRANCH(Jset, true, false, false)
	DSP56K_JIT_BIT_BRANCH(Jsclr, false, false, true)
	DSP56K_JIT_BIT_BRANCH(Jsset, true, false, true)
#undef DSP56K_JIT_BIT_BRANCH

	void JitOpEmitter::op_Brclr_qq(TWord _op) { skipEsaiWait<Brclr_qq>(_op); bitTestBranch<Brclr_qq, false, true, false>(_op); }
	void JitOpEmitter::op_Brset_qq(TWord _op) { skipEsaiWait<Brset_qq>(_op); bitTestBranch<Brset_qq, true, true, false>(_op); }
	void JitOpEmitter::op_Bsclr_qq(TWord _op) { bitTestBranch<Bsclr_qq, false, true, true>(_op); }
	void JitOpEmitter::op_Bsset_qq(TWord _op) { bitTestBranch<Bsset_qq, true, true, true>(_op); }
	void JitOpEmitter::op_Jclr_qq(TWord _op) { bitTestBranch<Jclr_qq, false, false, false>(_op); }
	void JitOpEmitter::op_Jset_qq(TWord _op) { bitTestBranch<Jset_qq, true, false, false>(_op); }
	void JitOpEmitter::op_Jsclr_qq(TWord _op) { bitTestBranch<Jsclr_qq, false, false, true>(_op); }
	void JitOpEmitter::op_Jsset_qq(TWord _op) { bitTestBranch<Jsset_qq, true, false, true>(_op); }
	// clang-format on
} // namespace dsp56k
