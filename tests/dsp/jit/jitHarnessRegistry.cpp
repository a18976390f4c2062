#include "jitHarness.h"

#include "dsp/jitops/jitOpsState.h"

#include <algorithm>

// The reviewed differences between the translator and the interpreter-backed engine: where the
// two are specified to behave differently, or where the harness's own stream would leave the
// program's defined behaviour. Each row says what and why, and either keeps the generator (or the
// state randomizer) away from exactly that case or masks exactly that in the comparison. Add a row
// only after reviewing the difference; everything else the harness reports is a fault.

namespace dsp56k::test
{
	namespace
	{
		constexpr uint64_t bit(DspReg _r)
		{
			return 1ull << _r;
		}
		constexpr uint64_t AccumulatorBits[2] = {bit(DspA0) | bit(DspA1) | bit(DspA2), bit(DspB0) | bit(DspB1) | bit(DspB2)};
		constexpr uint64_t MBits = 0xffull << DspM0;

		uint64_t written(Instruction _i, TWord _op)
		{
			if (_i == InvalidInstruction)
				return 0;
			uint64_t w = 0, r = 0;
			Opcodes::getInstructionRegisters(_i, _op, w, r);
			return w;
		}

		bool isEmptyOnPurpose(Instruction _i)
		{
			return _i != InvalidInstruction && jitOpState(_i) == JitOpState::Empty && _i != Nop && _i != Move_Nop;
		}

		// The CCR bits among E and L that the condition (CCCC) of an instruction reads.
		uint32_t conditionReadsEorL(Instruction _i, TWord _op)
		{
			if (_i == InvalidInstruction || !Opcodes::hasField(_i, Field_CCCC))
				return 0;
			switch (Opcodes::getFieldValue(_i, Field_CCCC, _op) & 7)
			{
			case 4: // NN, NR
			case 5: // EC, ES
				return SR_E;
			case 6: // LC, LS
				return SR_L;
			default:
				return 0;
			}
		}

		// The interpreter's limiter also limits a value just below the positive bound (A1 =
		// $7FFFFF with A0 not zero) and sets L there; the translator's limits from $800000 up.
		bool inLimiterGap(TReg56 _v, TWord _sr)
		{
			int64_t v = signextend56(_v);
			if (_sr & SR_S1)
				v = static_cast<int64_t>(static_cast<uint64_t>(v) << 1);
			else if (_sr & SR_S0)
				v >>= 1;
			return v > 0x7fffff000000ll && v <= 0x7fffffffffffll;
		}
		// Every instruction the stream may run: its own and those it reaches outside (subroutines,
		// interrupt code).
		template <typename F> bool anyInstruction(const Stream& _stream, F _f)
		{
			return std::any_of(_stream.instructions.begin(), _stream.instructions.end(), _f) ||
				   std::any_of(_stream.extra.begin(), _stream.extra.end(), _f);
		}

		bool containsAny(const Stream& _stream, bool (*_pred)(Instruction))
		{
			return anyInstruction(
				_stream, [&](const StreamInstruction& _i)
				{ return (_i.first != InvalidInstruction && _pred(_i.first)) || (_i.second != InvalidInstruction && _pred(_i.second)); });
		}

		bool isDataAluResult(Instruction _i)
		{
			const auto f = jitOpFamily(_i);
			return f == JitOpFamily::Alu || f == JitOpFamily::Mul || f == JitOpFamily::Logic;
		}

		bool anyTraceSr(const Snapshot& _interp, TWord _bits)
		{
			return std::any_of(_interp.trace.begin(), _interp.trace.end(), [&](const DspRegs& _r) { return (_r.sr & _bits) != 0; });
		}

		// V by the saturation mode in the interpreter (bits 47, 48 and 51 of the result agree),
		// cleared without it.
		bool hasVBySaturation(Instruction _i)
		{
			return _i == Addr || _i == Inc || _i == Dec || _i == Rnd || jitOpFamily(_i) == JitOpFamily::Mul;
		}

		bool roundsOrMultiplies(Instruction _i)
		{
			return _i == Rnd || jitOpFamily(_i) == JitOpFamily::Mul;
		}

		bool hasCarryDifference(Instruction _i)
		{
			return _i == Addl || _i == Subl || _i == Inc || _i == Dec;
		}

		// An instruction that carries CCR bits of _bits out of SR: a condition, ROL and DIV (C into
		// the result), a read of SR or CCR as a register.
		bool readsCcr(Instruction _i, TWord _op, uint32_t _bits)
		{
			if (_i == InvalidInstruction)
				return false;
			if (_i == Rol || _i == Div)
				return (_bits & SR_C) != 0;
			if (Opcodes::hasField(_i, Field_CCCC))
				return true;
			uint64_t w = 0, r = 0;
			Opcodes::getInstructionRegisters(_i, _op, w, r);
			return (r & (bit(DspCCR) | bit(DspMR) | bit(DspSRupper))) != 0;
		}

		// An instruction for which _pred holds and one that reads the CCR bits _bits in the same
		// stream (in any order: subroutines and interrupt code run in between): a masked bit
		// would leave SR.
		bool thenReadsCcr(const Stream& _stream, bool (*_pred)(Instruction), uint32_t _bits)
		{
			return containsAny(_stream, _pred) &&
				   anyInstruction(_stream, [&](const StreamInstruction& _i)
								  { return readsCcr(_i.first, _i.op, _bits) || readsCcr(_i.second, _i.op, _bits); });
		}

		bool isNeg(Instruction _i)
		{
			return _i == Neg;
		}
	} // namespace

	bool harnessNeverDraws(Instruction _id)
	{
		// The interpreter reports MPYR S,#n as not implemented.
		return _id == Mpyr_Sn;
	}

	const std::vector<HarnessRow>& harnessRegistry()
	{
		static const std::vector<HarnessRow> rows = {
			{
				"instructions whose emitter is empty by design",
				"the translator generates no code for them (the list of empty emitters); the interpreter executes or reports them, and "
				"leaves the extension word of the reported two-word ones unconsumed. NOP and MOVE without a data move do nothing on "
				"both and stay in the draw.",
				[](Instruction _first, Instruction _second, TWord, TWord, const DspRegs&)
				{ return isEmptyOnPurpose(_first) || isEmptyOnPurpose(_second); },
				{},
				{},
			},
			{
				"a parallel move that writes the accumulator its ALU half writes",
				"the interpreter keeps the ALU's result when it changed the accumulator, the translator the move's; the instruction "
				"set leaves such a word undefined.",
				[](Instruction _first, Instruction _second, TWord _op, TWord, const DspRegs&)
				{
					if (_second == InvalidInstruction)
						return false;
					const uint64_t alu = written(_first, _op), move = written(_second, _op);
					return ((alu & AccumulatorBits[0]) && (move & AccumulatorBits[0])) ||
						   ((alu & AccumulatorBits[1]) && (move & AccumulatorBits[1]));
				},
				{},
				{},
			},
			{
				"MOVE(M) through an address register",
				"the address registers point into the X/Y windows, which as P addresses are the streams' own code or lie outside P "
				"memory, where the translator wraps a register-addressed P read into internal P and skips the write while the "
				"interpreter reads and writes the shared external memory (or reads 0); the directed tests cover the register forms "
				"inside P.",
				[](Instruction _first, Instruction, TWord _op, TWord, const DspRegs&)
				{ return _first == Movem_ea && Opcodes::getFieldValue(Movem_ea, Field_MMM, _op) != 6; },
				{},
				{},
			},
			{
				"writes of M registers from memory",
				"a value from memory gives M any mode, bit reverse included, which the translator updates only with the option "
				"bitReverseAddressing on (off by default) and the interpreter always; the randomizer draws the other modes itself.",
				[](Instruction _first, Instruction _second, TWord _op, TWord, const DspRegs&)
				{ return _first == Movem_ea && ((written(_first, _op) | written(_second, _op)) & MBits); },
				{},
				{},
			},
			{
				"writes of an address register that addresses a modulo buffer",
				"the translator's updates by 1 of a modulo register are the short sequences that assume Rn inside its buffer; the "
				"interpreter corrects any Rn by one modulus. A register the randomizer put in its buffer stays there; a written one "
				"may land outside, where the instruction set leaves the result undefined.",
				[](Instruction _first, Instruction _second, TWord _op, TWord, const DspRegs& _regs)
				{
					const uint64_t w = written(_first, _op) | written(_second, _op);
					for (uint32_t n = 0; n < 8; ++n)
					{
						const TWord m = _regs.m[n];
						const bool modulo = m != WordMask && (m & 0xffff) != 0 && (m & 0xffff) < 0x8000;
						if (modulo && (w & bit(static_cast<DspReg>(DspR0 + n))))
							return true;
					}
					return false;
				},
				{},
				{},
			},
			{
				"E under scale-up",
				"the translator's E tests bits 55 to 46 in scale-up mode, the interpreter's bits 54 to 46, each as its description says. "
				"Masked after any data-ALU result that leaves E pending, in SR and in the SR copies the stream pushes; conditions "
				"reading E are not drawn under scale-up, since a masked E would send the two engines different ways.",
				[](Instruction _first, Instruction _second, TWord _op, TWord, const DspRegs& _regs) {
					return (_regs.sr & (SR_S0 | SR_S1)) == SR_S1 &&
						   ((conditionReadsEorL(_first, _op) | conditionReadsEorL(_second, _op)) & SR_E);
				},
				{},
				[](const Stream& _stream, const Snapshot&, const Snapshot&, const Snapshot& _interp) -> uint32_t
				{
					if (!containsAny(_stream, isDataAluResult))
						return 0;
					for (const auto& r : _interp.trace)
					{
						if ((r.sr & (SR_S0 | SR_S1)) == SR_S1)
							return SR_E;
					}
					return 0;
				},
				[](const Stream& _stream) { return thenReadsCcr(_stream, isDataAluResult, SR_E); },
			},
			{
				"L from a limited read just below the positive bound",
				"the interpreter limits a scaled value above $7FFFFF000000 (A1 = $7FFFFF with A0 not zero, which needs no limiting) "
				"and sets L; the translator limits from $800000000000 on. Masked when an accumulator holds such a value before any "
				"instruction of the stream (in SR and in the SR copies the stream pushes). Conditions reading L (LC, LS) are not "
				"drawn: an accumulator computed into the gap during the stream would send the engines different ways; the "
				"condition truth table covers them.",
				[](Instruction _first, Instruction _second, TWord _op, TWord, const DspRegs&)
				{ return ((conditionReadsEorL(_first, _op) | conditionReadsEorL(_second, _op)) & SR_L) != 0; },
				{},
				[](const Stream&, const Snapshot&, const Snapshot&, const Snapshot& _interp) -> uint32_t
				{
					for (const auto& r : _interp.trace)
					{
						if (inLimiterGap(r.a, r.sr) || inLimiterGap(r.b, r.sr))
							return SR_L;
					}
					return 0;
				},
			},
			// --- Alu, Mul: arithmetic and multiply
			{
				"V and L under the saturation mode",
				"the interpreter sets V (and L from it) after ADDR, INC, DEC, RND and the multiplies when SM is set and bits 47, 48 "
				"and 51 of the result agree; the translator does not model SM: ADDR, INC and DEC clear V, the others compute it "
				"from the 56-bit overflow. Masked when such an instruction runs with SM set.",
				{},
				{},
				[](const Stream& _stream, const Snapshot&, const Snapshot&, const Snapshot& _interp) -> uint32_t
				{ return containsAny(_stream, hasVBySaturation) && anyTraceSr(_interp, SR_SM) ? SR_V | SR_L : 0; },
				[](const Stream& _stream) { return thenReadsCcr(_stream, hasVBySaturation, SR_V | SR_L); },
			},
			{
				"V and L of RND and the multiplies",
				"the translator's V of a rounding or multiply is the 56-bit overflow of the result (and sets L), the interpreter "
				"clears V without SM.",
				{},
				{},
				[](const Stream& _stream, const Snapshot&, const Snapshot&, const Snapshot&) -> uint32_t
				{ return containsAny(_stream, roundsOrMultiplies) ? SR_V | SR_L : 0; },
				[](const Stream& _stream) { return thenReadsCcr(_stream, roundsOrMultiplies, SR_V | SR_L); },
			},
			{
				"V and L of NEG",
				"the translator's NEG clears V, the interpreter's keeps it and sets L from it.",
				{},
				{},
				[](const Stream& _stream, const Snapshot&, const Snapshot&, const Snapshot&) -> uint32_t
				{ return _stream.contains(Neg) ? SR_V | SR_L : 0; },
				[](const Stream& _stream) { return thenReadsCcr(_stream, isNeg, SR_V | SR_L); },
			},
			{
				"C of ADDL, SUBL, INC and DEC",
				"the translator's C of ADDL is the carry of the sign-extended 64-bit sum, SUBL leaves C, INC and DEC take the carry "
				"out of bit 55; the interpreter sets C of ADDL and SUBL when bit 55 changed and of INC and DEC when bit 47 changed.",
				{},
				{},
				[](const Stream& _stream, const Snapshot&, const Snapshot&, const Snapshot&) -> uint32_t
				{ return _stream.contains(Addl) || _stream.contains(Subl) || _stream.contains(Inc) || _stream.contains(Dec) ? SR_C : 0; },
				[](const Stream& _stream) { return thenReadsCcr(_stream, hasCarryDifference, SR_C); },
			},
			{
				"MPYR S,#n and MPY S,#0",
				"the interpreter reports MPYR S,#n as not implemented, and reads the constant of MPY S,#0 ($800000) signed, as "
				"-1.0; the translator multiplies by +2^-n in every #n form (MAC S,#0 agrees on both). The directed tests cover "
				"them.",
				[](Instruction _first, Instruction, TWord _op, TWord, const DspRegs&)
				{ return harnessNeverDraws(_first) || (_first == Mpy_Sn && Opcodes::getFieldValue(Mpy_Sn, Field_sssss, _op) == 0); },
				{},
				{},
			},
			// --- Logic: shifts and bit fields
			{
				"register codes 0 and 1 of an sss or qqq field",
				"they name no register: the interpreter reads its marker word for an unknown code, the translator reads 0; no "
				"program has such a word.",
				[](Instruction _first, Instruction, TWord _op, TWord, const DspRegs&)
				{
					const auto noRegister = [&](Field _f) { return Opcodes::getFieldValue(_first, _f, _op) < 2; };
					switch (_first)
					{
					case Asl_S1S2D:
					case Asr_S1S2D:
					case Lsl_SD:
					case Lsr_SD:
						return noRegister(Field_sss);
					case Insert_S1S2:
						return noRegister(Field_SSS) || noRegister(Field_qqq);
					case Insert_CO:
						return noRegister(Field_qqq);
					case Extractu_S1S2:
						return noRegister(Field_SSS);
					default:
						return false;
					}
				},
				{},
				{},
			},
			{
				"OR(I) setting a scaling bit of MR",
				"S1 and S0 both set is the reserved scaling mode, which the translator treats as no scaling and the interpreter as "
				"scale-up; an OR(I) that sets S0 or S1 can reach it (also through another such OR(I) in the stream), so it is not "
				"drawn. AND(I) on MR and the other bits of MR stay in the draw.",
				[](Instruction _first, Instruction, TWord _op, TWord, const DspRegs&)
				{
					return _first == Ori && Opcodes::getFieldValue(Ori, Field_EE, _op) == 0 &&
						   (Opcodes::getFieldValue(Ori, Field_iiiiiiii, _op) & 0x0c) != 0;
				},
				{},
				{},
			},
		};
		return rows;
	}
} // namespace dsp56k::test
