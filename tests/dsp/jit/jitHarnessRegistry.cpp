/*
 * Turns opcode words and register states into yes-or-no answers: true from a row's predicate means
 * that the word or the state must not be used. The small helpers in front decode one half of a
 * word at a time and report what it writes, with special care for address and mode registers,
 * whose contents decide where later memory accesses land. The rows combine those helpers with
 * checks of single opcode fields, and each row judges by itself, so one true answer is enough to
 * reject a word. Nothing here changes after the table is built: predicates see only their
 * arguments, and the register state they get is the one before the stream.
 */
#include "jitHarness.h"

#include "dsp/jitops/jitOpsState.h"

#include <algorithm>

// The reviewed differences between the translator and the interpreter-backed engine: where the
// two are specified to behave differently, or where the harness's own stream would leave the
// program's defined behaviour. Each row says what and why, and keeps the generator (or the state
// randomizer) away from exactly that case. Nothing is masked in the comparison: a masked bit gets
// out through the passes of a REP, an SR copy in memory or LC, a condition taken on it. Add a row
// only after reviewing the difference; everything else the harness reports is a fault.

namespace dsp56k::test
{
	namespace
	{
		constexpr uint64_t bit(DspReg _r)
		{
			// The register's enum value is the bit position, matching the masks the decoder fills
			// in. The constant has to be 64 bits wide, and a register numbered 64 or above would
			// have no bit here.
			return 1ull << _r;
		}
		// Index 0 is A and index 1 is B. Each mask joins the three parts of its accumulator, so a
		// write to any one part counts as a write to the whole.
		constexpr uint64_t AccumulatorBits[2] = {bit(DspA0) | bit(DspA1) | bit(DspA2), bit(DspB0) | bit(DspB1) | bit(DspB2)};
		// Eight neighbouring bits starting at M0, which holds as long as M0 to M7 stay consecutive
		// in the register enum. The R and N masks below depend on the same layout.
		constexpr uint64_t MBits = 0xffull << DspM0;

		uint64_t written(Instruction _i, TWord _op)
		{
			// A word without a move half passes InvalidInstruction as its second id. Answering
			// with an empty mask lets callers OR both halves together without a check of their
			// own.
			if (_i == InvalidInstruction)
				return 0;
			// The decoder reports writes and reads together; only the write mask is of use here.
			uint64_t w = 0, r = 0;
			Opcodes::getInstructionRegisters(_i, _op, w, r);
			return w;
		}

		// Whether the word loads an M register through a register field (MOVEC, MOVEP, the moves
		// by displacement), which the decoder's register masks do not all name.
		bool loadsM(Instruction _i, TWord _op)
		{
			if (_i == InvalidInstruction)
				return false;
			const auto value = [&](Field _f) { return Opcodes::getFieldValue(_i, _f, _op); };
			const bool hasW = Opcodes::hasField(_i, Field_W);
			switch (_i)
			{
			// The five-bit register field counts M0 to M7 as 0 to 7, while the six-bit fields
			// further down count them as 32 to 39. This form always loads its register, so there
			// is no direction to test.
			case Movec_xx:
				return value(Field_DDDDD) < 8;
			case Movec_ea:
			case Movec_aa:
				// With W clear the M register is the source and goes to memory, which leaves the
				// mode as it was.
				return value(Field_W) && value(Field_DDDDD) < 8;
			case Movec_S1D2:
				// A register-to-register move has an M candidate at either end, and W says which
				// end is written: set, the DDDDD register; clear, the eeeeee one. With W clear,
				// eeeeee = 33 is therefore a load of M1.
				return value(Field_W) ? value(Field_DDDDD) < 8 : (value(Field_eeeeee) >= 32 && value(Field_eeeeee) < 40);
			default:
				break;
			}
			for (const Field f : {Field_dddddd, Field_DDDDDD})
			{
				if (!Opcodes::hasField(_i, f) || value(f) < 32 || value(f) >= 40)
					continue;
				// MOVEP's W set moves the register out; the other moves' W set moves memory in.
				const bool movep = _i == Movep_Spp || _i == Movep_SXqq || _i == Movep_SYqq;
				// The comparison is true for a load in both conventions: W = 0 on MOVEP gives
				// false != true, W = 1 on another move gives true != false. A form without a W
				// field has no direction to read and counts as a load.
				if (!hasW || (value(Field_W) != 0) != movep)
					return true;
			}
			return false;
		}

		// MOVEC #xx or #xxxx into an M register: the words whose value the harness chooses.
		bool isModeImmediate(Instruction _i, TWord _op)
		{
			const auto value = [&](Field _f) { return Opcodes::getFieldValue(_i, _f, _op); };
			if (_i == Movec_xx)
				return value(Field_DDDDD) < 8;
			// MMM = 6 with RRR = 4 is the encoding of immediate data; MMM = 6 with another RRR
			// would fetch the mode from memory. W must be set as well, or M is the source. The id
			// is compared first, so the fields are never looked up for an instruction that lacks
			// them.
			return _i == Movec_ea && value(Field_DDDDD) < 8 && value(Field_W) && value(Field_MMM) == 6 && value(Field_RRR) == 4;
		}

		// The address registers the word gives a new value other than through the update of its own
		// effective address (even #xx: a displacement below it reaches $FFFFxx).
		uint64_t loadedR(Instruction _i, TWord _op)
		{
			if (_i == InvalidInstruction)
				return 0;
			// Starts from every R the decoder says is written, whether by data or by an address
			// update; the steps below separate the two.
			uint64_t w = written(_i, _op) & (0xffull << DspR0);
			// Removes the R register that a three-bit field names, since its change is only the
			// address update. The sum is taken modulo 8 so that the bit stays within R0 to R7.
			const auto drop = [&](Field _f, TWord _add)
			{
				if (Opcodes::hasField(_i, _f))
					w &= ~(1ull << (DspR0 + ((Opcodes::getFieldValue(_i, _f, _op) + _add) & 7)));
			};
			if (_i == Move_XY)
			{
				const TWord rrr = Opcodes::getFieldValue(_i, Field_RRR, _op);
				drop(Field_RRR, 0);
				// This move has two effective addresses, and the second register comes from the
				// other bank of four than the first. With RRR = 1 and rr = 2 the pair is R1 and
				// R6; with RRR = 5 and rr = 2 it is R5 and R2. Both are only updated, so whatever
				// remains in w was loaded.
				w &= ~(1ull << (DspR0 + Opcodes::getFieldValue(_i, Field_rr, _op) + (rrr < 4 ? 4 : 0)));
				return w;
			}
			// A register field naming a written R is a load, also of the ea's own register
			// (MOVE X:(R0)+,R0); otherwise the ea's register is only updated (LUA (Rn+aa),Rn too).
			uint64_t loaded = 0;
			// The test against w keeps out fields that name an R the word does not write, such as
			// the source of a plain store.
			const auto names = [&](DspReg _r)
			{
				if (_r >= DspR0 && _r <= DspR7 && (w & (1ull << _r)))
					loaded |= 1ull << _r;
			};
			for (const Field f : {Field_ddddd, Field_dddddd, Field_DDDDDD, Field_DDDD, Field_eeeeee})
			{
				if (Opcodes::hasField(_i, f))
					names(Opcodes::getFieldRegister(_i, f, _op));
			}
			// Some moves split a five-bit register code over two fields, dd holding the upper two
			// bits: dd = 2 and ddd = 1 make code 17. Both fields must be present for the pair to
			// be read this way.
			if (Opcodes::hasField(_i, Field_dd) && Opcodes::hasField(_i, Field_ddd))
				names(Opcodes::registerFromCode((Opcodes::getFieldValue(_i, Field_dd, _op) << 3) |
												Opcodes::getFieldValue(_i, Field_ddd, _op)));
			// Has to come after the register fields were examined, because names() looks in w.
			// MOVE X:(R0)+,R0 has put R0 into loaded by now and still reports it, while MOVE
			// X:(R0)+,X0 loses R0 here and reports nothing.
			drop(Field_RRR, 0);
			return loaded | w;
		}

		// Whether the word loads an address or offset register with data.
		bool loadsR(Instruction _i, TWord _op)
		{
			// Tcc's transfer copies another address register, which points into the windows too.
			if (_i == InvalidInstruction || _i == Tcc_S1D1S2D2 || _i == Tcc_S2D2)
				return false;
			// Every write of an N register is a load: a loaded offset moves Rn anywhere.
			return (written(_i, _op) & (0xffull << DspN0)) != 0 || loadedR(_i, _op) != 0;
		}

		bool isEmptyOnPurpose(Instruction _i)
		{
			// The missing half is ruled out first, so that the state is only looked up for a real
			// id. The two do-nothing instructions are excepted because an empty emitter is their
			// full effect.
			return _i != InvalidInstruction && jitOpState(_i) == JitOpState::Empty && _i != Nop && _i != Move_Nop;
		}

		bool isBitManip(Instruction _i)
		{
			return _i != InvalidInstruction && jitOpFamily(_i) == JitOpFamily::BitManip;
		}
		bool isBitBranch(Instruction _i)
		{
			return _i != InvalidInstruction && jitOpFamily(_i) == JitOpFamily::BitBranch;
		}

	} // namespace

	// Looks at the excluded lists alone. An id whose words are all turned away by an avoidWord
	// predicate still gives false, and a row's applies condition is not consulted.
	bool harnessNeverDraws(Instruction _id)
	{
		const auto& rows = harnessRegistry();
		return std::any_of(rows.begin(), rows.end(),
						   [&](const HarnessRow& _row)
						   { return std::find(_row.excluded.begin(), _row.excluded.end(), _id) != _row.excluded.end(); });
	}

	const std::vector<HarnessRow>& harnessRegistry()
	{
		// Built once, on the first call, and kept for the life of the program, so pointers to rows
		// stay valid. The entries are positional: what, reason, avoidWord, avoidState, excluded,
		// applies. An empty {} in a predicate's place makes an empty std::function, which throws
		// when called and so must be tested first.
		static const std::vector<HarnessRow> rows = {
			{
				"instructions whose emitter is empty by design",
				"not a question of the chip's behaviour: this system does not carry these out on the translator (the list of empty "
				"emitters: cache control, traps, the ALU forms its firmware never uses, SUBR among them), so what the chip does is "
				"not what either engine is held to; the interpreter executes SUBR and reports the others, leaving the extension word "
				"of the two-word ones unconsumed. NOP and MOVE without a data move do nothing on both and stay in the draw.",
				[](Instruction _first, Instruction _second, TWord, TWord, const DspRegs&)
				{ return isEmptyOnPurpose(_first) || isEmptyOnPurpose(_second); },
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
					// Each half is compared with the whole accumulator instead of with the other
					// half's mask. An ALU result in A1 beside a move into A0 shares no bit, yet it
					// counts as a clash.
					return ((alu & AccumulatorBits[0]) && (move & AccumulatorBits[0])) ||
						   ((alu & AccumulatorBits[1]) && (move & AccumulatorBits[1]));
				},
				{},
			},
			{
				"MOVE(M) and MOVEP P:ea through an address register",
				"the address registers point into the X/Y windows, which as P addresses are the streams' own code or lie outside P "
				"memory: what is there is the board's, not the chip's (the translator wraps a register-addressed P read into "
				"internal P and skips the write, the interpreter reads and writes the shared external memory or reads 0). The "
				"directed tests cover the register forms inside P.",
				[](Instruction _first, Instruction, TWord _op, TWord, const DspRegs&)
				{ return (_first == Movem_ea || _first == Movep_Peapp) && Opcodes::getFieldValue(_first, Field_MMM, _op) != 6; },
				{},
			},
			{
				"writes of M registers with values the harness did not choose",
				"a value from memory, a peripheral or another register gives M any value: reserved ones (bits above 15, a "
				"multiple wrap-around whose size is no power of two), which the instruction set leaves undefined, a modulus "
				"whose buffer Rn lies outside, where the address update is undefined, or reverse-carry, which the translator "
				"reproduces only with bitReverseAddressing on. MOVEC #xx and #xxxx into M stay in the draw: the harness gives "
				"them the modes its randomizer draws, for an Rn inside the windows' margin (drawModeWrite).",
				[](Instruction _first, Instruction _second, TWord _op, TWord, const DspRegs&)
				{
					// Neither source is enough alone: the decoder's masks miss some M loads, which
					// loadsM finds from the register fields. Both halves of a parallel word are
					// asked.
					const bool writesM =
						((written(_first, _op) | written(_second, _op)) & MBits) != 0 || loadsM(_first, _op) || loadsM(_second, _op);
					return writesM && !isModeImmediate(_first, _op);
				},
				{},
			},
			{
				"writes of an address register that addresses a modulo buffer",
				"a loaded Rn may lie outside its buffer, where the instruction set leaves the modulo update undefined (the "
				"translator's updates by 1 assume Rn inside, the interpreter corrects any Rn by one modulus). The updates of the "
				"word's own effective address keep Rn inside and stay in the draw, with offsets Nn (and LUA's into Rn itself) up "
				"to M.",
				[](Instruction _first, Instruction _second, TWord _op, TWord, const DspRegs& _regs)
				{
					// The update of the word's own effective address is the addressing mode at work.
					const uint64_t w = loadedR(_first, _op) | loadedR(_second, _op);
					// True only for plain modulo addressing, a low half of M from 1 to $7FFF: M =
					// 7 is a buffer of eight words. Zero there means reverse-carry, and values
					// from $8000 up are multiple wrap-around or linear.
					const auto modulo = [&](uint32_t _n)
					{
						const TWord m = _regs.m[_n];
						return m != WordMask && (m & 0xffff) != 0 && (m & 0xffff) < 0x8000;
					};
					for (uint32_t n = 0; n < 8; ++n)
					{
						if (modulo(n) && (w & bit(static_cast<DspReg>(DspR0 + n))))
							return true;
					}
					// LUA (Rn+aa),Rn moves Rn by its seven-bit offset, which beyond M leaves the buffer.
					if (_first == Lua_Rn)
					{
						const TWord n = Opcodes::getFieldValue(Lua_Rn, Field_RRR, _op);
						// The seven-bit offset lies in two pieces of the word, bits 11 to 13 above
						// bits 4 to 7. Pieces 7 and $E join to $7E = 126, which the next line
						// turns into -2.
						auto offset = static_cast<int32_t>((((_op >> 11) & 7) << 4) | ((_op >> 4) & 0xf));
						offset = offset >= 64 ? offset - 128 : offset;
						// The limit is the distance and not the direction. With M = 7 an offset of
						// 7 or -7 is still drawn and 8 is refused.
						if (modulo(n) && static_cast<TWord>(offset < 0 ? -offset : offset) > (_regs.m[n] & 0xffff))
							return true;
					}
					return false;
				},
				{},
			},
			// --- BitManip, BitBranch
			{
				"bit operations and bit-test branches on a register code that names no register",
				"the instruction set reserves such codes, so the chip gives them no defined result: the interpreter reads the "
				"marker word $BADBAD there and the translator 0, and codes 0-3 are written by the translator only (as X0, X1, "
				"Y0, Y1).",
				[](Instruction _first, Instruction, TWord _op, TWord, const DspRegs&)
				{
					// Bit operations on memory operands have no such field and pass this row
					// untouched.
					if (!(isBitManip(_first) || isBitBranch(_first)) || !Opcodes::hasField(_first, Field_DDDDDD))
						return false;
					// Codes 0-3 are read as X0, X1, Y0, Y1 by both but written by the translator alone.
					const TWord code = Opcodes::getFieldValue(_first, Field_DDDDDD, _op);
					return code < 4 || Opcodes::registerFromCode(code) == DspRegNone;
				},
				{},
			},
			// --- Move, MoveControl
			{
				"register codes 0 to 3 in a register field",
				"reserved codes the decoder lets through in LRA's, MOVEC's and MOVEP's register fields; the chip defines no result "
				"for them. The translator reads and writes X0, X1, Y0, Y1 for them (the aliases of codes 4 to 7), the interpreter "
				"neither reads nor writes anything.",
				[](Instruction _first, Instruction, TWord _op, TWord, const DspRegs&)
				{
					if (_first == InvalidInstruction)
						return false;
					for (const Field f : {Field_ddddd, Field_dddddd, Field_eeeee, Field_eeeeee, Field_DDDDDD})
					{
						// One reserved code in any register field is enough, be it source or
						// destination. The field has to exist before its value means anything,
						// hence the order of the two tests.
						if (Opcodes::hasField(_first, f) && Opcodes::getFieldValue(_first, f, _op) < 4)
							return true;
					}
					return false;
				},
				{},
			},
			// --- Logic: shifts and bit fields
			{
				"register codes 0 and 1 of an sss or qqq field",
				"reserved codes that name no register, so the chip defines no operand: the interpreter reads its marker word for an "
				"unknown code, the translator reads 0.",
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
						// The register form names two operands by code, so either may be reserved.
						// The constant form below has just qqq to check.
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
			},
			{
				"bit operations on M registers",
				"a changed bit gives M any value, reserved ones and bit reverse included, for which the translator's and the "
				"interpreter's derived modulo and mask words differ (as for M from memory, above); the randomizer draws the "
				"modes itself.",
				[](Instruction _first, Instruction, TWord _op, TWord, const DspRegs&)
				{
					// BTST only reads its operand, so it cannot change a mode and stays in the
					// draw for M registers too.
					if (!isBitManip(_first) || _first == Btst_D || !Opcodes::hasField(_first, Field_DDDDDD))
						return false;
					const TWord code = Opcodes::getFieldValue(_first, Field_DDDDDD, _op);
					return code >= 32 && code < 40;
				},
				{},
			},
			{
				"bit-test branches whose ea is an absolute address or immediate data",
				"the instruction set gives these encodings no meaning (the only extension word holds the displacement or target): "
				"the interpreter takes a further word for the operand (three words in all), the translator the same word again, "
				"counted once, as the decoder's length says (two).",
				[](Instruction _first, Instruction, TWord _op, TWord, const DspRegs&) {
					// RRR is left out on purpose of the test: MMM = 6 covers absolute addresses
					// and immediate data alike, and both need an extension word that is already
					// taken.
					return isBitBranch(_first) && Opcodes::hasField(_first, Field_MMM) &&
						   Opcodes::getFieldValue(_first, Field_MMM, _op) == 6;
				},
				{},
			},
			{
				"a register field that names no register",
				"MOVE X:/Y:(Rn+xxxx) takes any six-bit code; one without a register is reserved and has no defined result: the "
				"interpreter stores or loads its bad-word marker, the translator reads nothing and writes nothing, as its register "
				"table says.",
				[](Instruction _first, Instruction, TWord _op, TWord, const DspRegs&) {
					return (_first == Move_XRnxxxx || _first == Move_YRnxxxx) &&
						   Opcodes::getFieldRegister(_first, Field_DDDDDD, _op) == DspRegNone;
				},
				{},
			},
			{
				"register-addressed X/Y accesses at $FFFF80 and up",
				"a chosen option, not the chip: with dynamicPeripheralAccess off (the option's default, which saves a test per "
				"access) the translator's register-addressed accesses go to memory, the interpreter's from $FFFF80 on to the "
				"peripherals. A displacement from a modulo register near 0 can wrap there: the randomizer keeps modulo buffers of "
				"the window at 0 from $80 on. The rows with the option on (the instrument's among them) draw those states.",
				{},
				[](const DspRegs& _regs)
				{
					for (uint32_t n = 0; n < 8; ++n)
					{
						const TWord m = _regs.m[n];
						const bool modulo = m != WordMask && (m & 0xffff) != 0 && (m & 0xffff) < 0x8000;
						// An access below such a register can pass 0 and come out at the top of
						// the address space: $10 - $20 is $FFFFF0 in 24 bits, inside the
						// peripheral range. From $80 on, reaching down by $80 still ends at 0.
						if (modulo && _regs.r[n] < 0x80)
							return true;
					}
					return false;
				},
				{},
				[](const HarnessConfig& _c) { return !_c.options.dynamicPeripheralAccess; },
			},
			{
				"address and offset registers loaded with data",
				"an R or N register loaded from an immediate, memory, a peripheral or another register can point (or move Rn) "
				"anywhere: what lies outside the chip's memory is the board's, not the chip's (the translator's register-addressed "
				"accesses wrap into the area, the interpreter's read 0, skip the write or, from $FFFF80 on, reach the "
				"peripherals). The ea updates and the randomizer keep the registers inside the windows.",
				[](Instruction _first, Instruction _second, TWord _op, TWord, const DspRegs&)
				{ return loadsR(_first, _op) || loadsR(_second, _op); },
				{},
			},
			{
				"writes of SR with values the randomizer did not draw",
				"a value from memory, a peripheral or a register can set both scaling bits (or other reserved mode bits), a mode "
				"the chip does not define, where the translator's chain key and the interpreter's limiter and condition codes "
				"read the modes differently; MOVEC #xx,SR clears them and stays in the draw.",
				[](Instruction _first, Instruction _second, TWord _op, TWord, const DspRegs&)
				{
					// Only the mode parts of SR are tested, so a word that changes nothing but
					// condition codes is not caught by this row.
					const auto wide = [&](Instruction _i)
					{ return _i != InvalidInstruction && _i != Movec_xx && (written(_i, _op) & (bit(DspMR) | bit(DspSRupper))) != 0; };
					return wide(_first) || wide(_second);
				},
				{},
			},
			{
				"stores to an immediate operand",
				"A->X:ea X0->A and Y0->A A->Y:ea have no W field, so the decoder lets their ea be immediate data, a store the "
				"instruction set does not define: the translator stores nothing there (as for every store to immediate data), "
				"the interpreter takes the word as an address.",
				[](Instruction _first, Instruction _second, TWord _op, TWord, const DspRegs&)
				{
					// The effective address belongs to the move: the second id in a parallel word,
					// the first when the word stands alone. Decoding the fields with the other id
					// would read the wrong bits.
					const Instruction m = _second != InvalidInstruction ? _second : _first;
					return (m == Move_ABXeaX0 || m == Move_Y0ABYea) && Opcodes::getFieldValue(m, Field_MMM, _op) == 6 &&
						   Opcodes::getFieldValue(m, Field_RRR, _op) == 4;
				},
				{},
			},
			{
				"MOVEP and L: with immediate data",
				"immediate data is no operand of MOVEP's P-memory form nor of the L: moves, which the instruction set defines for "
				"memory only: the translator moves the extension word into the peripheral, or into both halves, the interpreter "
				"takes the word as a P (or X and Y) address and moves the words there.",
				[](Instruction _first, Instruction _second, TWord _op, TWord, const DspRegs&)
				{
					const Instruction m = _second != InvalidInstruction ? _second : _first;
					// For the P-memory MOVEP an earlier row has already turned away every MMM
					// other than 6. With immediate data gone as well, the absolute address is the
					// one form of it left to draw.
					return (m == Movep_Peapp || m == Move_Lea) && Opcodes::getFieldValue(m, Field_MMM, _op) == 6 &&
						   Opcodes::getFieldValue(m, Field_RRR, _op) == 4;
				},
				{},
			},
			{
				"OR(I) setting a scaling bit of MR",
				"S1 and S0 both set is the reserved scaling mode, which the chip does not define; the translator treats it as no "
				"scaling and the interpreter as scale-up. An OR(I) that sets S0 or S1 can reach it (also through another such "
				"OR(I) in the stream), so it is not drawn. AND(I) on MR and the other bits of MR stay in the draw.",
				[](Instruction _first, Instruction, TWord _op, TWord, const DspRegs&)
				{
					// EE = 0 selects MR, and $0C covers its bits 2 and 3, S0 and S1. ORI #$04 is
					// refused because it sets S0; ORI #$03 touches only bits 0 and 1 and is drawn.
					return _first == Ori && Opcodes::getFieldValue(Ori, Field_EE, _op) == 0 &&
						   (Opcodes::getFieldValue(Ori, Field_iiiiiiii, _op) & 0x0c) != 0;
				},
				{},
			},
		};
		return rows;
	}
} // namespace dsp56k::test
