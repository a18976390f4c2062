#include "dsp/jitops/jitOpEmitter.h"

#include "dsp/core/registers.h"
#include "dsp/jit/jitDspRegCache.h"
#include "dsp/jit/jitDspRegs.h"

// Condition evaluation and conditional emission (no instruction ids of its own): the sixteen DSP
// conditions and the code that runs only when one holds, for the branch, loop and IFcc families.
//
// A condition leaves its answer in the host flags as one of E, NE, PE, PO, so that callers may
// jcc, setcc or cmovcc on it or on its complement. Conditional code keeps the register cache
// alike on every path: at each join only locked slots are cached, and with the flush on no CCR
// bit is pending, so the code after the construct finds one state whichever way it came.

namespace dsp56k
{
	namespace x86 = asmjit::x86;

	namespace
	{
		// The CCR bits each condition reads, by CCCC (cc and cc + 8 read the same bits). L follows
		// V, which may still be pending: LC and LS bring V up to date too, or an overflow whose V
		// is pending would not have set L yet.
		constexpr uint32_t g_conditionBits[8] = {
			SR_C,				// CC / CS
			SR_N | SR_V,		// GE / LT
			SR_Z,				// NE / EQ
			SR_N,				// PL / MI
			SR_Z | SR_U | SR_E, // NN / NR
			SR_E,				// EC / ES
			SR_L | SR_V,		// LC / LS
			SR_Z | SR_N | SR_V, // GT / LE
		};
	} // namespace

	uint32_t JitOpEmitter::conditionCcrBits(TWord _cc)
	{
		return _cc > 15 ? 0 : g_conditionBits[_cc & 7];
	}

	x86::CondCode JitOpEmitter::checkCondition(TWord _cc)
	{
		if (_cc > 15)
			return x86::CondCode::kG;

		const uint32_t bits = conditionCcrBits(_cc);
		markCcrRead(bits);
		updateDirtyCcr(bits);

		auto& b = emitter();
		const bool complement = (_cc & 8) != 0;
		const auto holds = complement ? x86::CondCode::kNE : x86::CondCode::kE;

		switch (_cc & 7)
		{
		case 0: // C
		case 2: // Z
		case 3: // N
		case 5: // E
			// cc holds when its bit is clear, cc + 8 when it is set.
			b.test(regs().getSR(JitAccess::Read).r32(), asmjit::imm(bits));
			return holds;
		case 6: // L (V was only brought up to date)
			b.test(regs().getSR(JitAccess::Read).r32(), asmjit::imm(SR_L));
			return holds;
		case 1:
			// The low byte holds only N and V: even parity exactly when N = V.
			b.test(regs().getSR(JitAccess::Read).r32(), asmjit::imm(bits));
			return complement ? x86::CondCode::kPO : x86::CondCode::kPE;
		case 4:
		case 7:
		{
			// NR = Z + (not U and not E), LE = Z + (N xor V): the second term is formed in Z's
			// place of a temporary and or-ed with SR, so one test of bit 2 answers both; NN and GT
			// are their complements.
			JitGpTemp t(m_builder);
			const auto sr = regs().getSR(JitAccess::Read);
			const auto t8 = t.get().r8();
			if ((_cc & 7) == 4)
			{
				b.test(sr.r32(), asmjit::imm(SR_U | SR_E));
				b.setz(t8);
			}
			else
			{
				b.test(sr.r32(), asmjit::imm(SR_N | SR_V));
				b.setpo(t8);
			}
			b.shl(t8, asmjit::imm(SRB_Z));
			b.or_(t8, sr.r8());
			b.test(t8, asmjit::imm(SR_Z));
			// Bit 2 set: NR / LE hold.
			return complement ? x86::CondCode::kNE : x86::CondCode::kE;
		}
		default:
			return x86::CondCode::kG;
		}
	}

	void JitOpEmitter::releaseUnlockedSlots()
	{
		auto& cache = m_builder.cache();
		for (int s = 0; s < JitSlotCount; ++s)
			cache.release(static_cast<JitDspRegSlot>(s));
	}

	void JitOpEmitter::emitIfElse(const JitConditionGenerator& _condition, const JitCodeGenerator& _then, const JitCodeGenerator& _else,
								  bool _withElse, bool _release, bool _flush)
	{
		auto& b = emitter();
		const auto elseLabel = b.newLabel();
		const auto endLabel = b.newLabel();

		const auto join = [&]()
		{
			if (_flush && *m_dirtyCcr)
				updateDirtyCcr();
			if (_release)
				releaseUnlockedSlots();
		};

		join();
		_condition(elseLabel);
		_then();
		join();
		if (_withElse)
			b.jmp(endLabel);
		b.bind(elseLabel);
		if (_withElse)
		{
			if (_else)
				_else();
			join();
		}
		b.bind(endLabel);
	}

	void JitOpEmitter::emitIfElse(const JitConditionGenerator& _condition, const JitCodeGenerator& _then, bool _flush)
	{
		emitIfElse(_condition, _then, {}, false, true, _flush);
	}

	void JitOpEmitter::emitConditionalBlock(TWord _cc, const JitCodeGenerator& _then, const JitCodeGenerator& _alternative, bool _flush)
	{
		// The construct has no else part: the alternative is accepted and never emitted.
		(void)_alternative;

		// SR stays in its host register on both paths and is not written back in the middle.
		const JitDspRegLock sr(m_builder, JitSlot_SR, JitAccess::Read);

		emitIfElse(
			[&](const asmjit::Label& _skip)
			{
				const auto cc = checkCondition(_cc);
				// Stores only: the flags of the condition survive until the jump.
				releaseUnlockedSlots();
				emitter().j(x86::negateCond(cc), _skip);
			},
			_then, {}, false, true, _flush);
	}

	JitLabelScope::JitLabelScope(JitOpEmitter& _emitter) : m_emitter(_emitter), m_label(_emitter.emitter().newLabel()) {}

	JitLabelScope::~JitLabelScope()
	{
		m_emitter.emitter().bind(m_label);
	}
} // namespace dsp56k
