/*
 * Checks program control by placing encoded instructions in P memory, stepping the core, and
 * comparing PC, the stack and SR with independently computed results. conditionHolds is the
 * reference for the conditional forms, which run over every condition and flag mix; smaller tables
 * cover displacements, return addresses and bit-test jumps. Tests that push stack entries in a
 * loop reset the core on each pass, because they expect the entry in ss[1]. The bit-test table
 * mixes assembled words, found by label, with words encoded in the row.
 */
#include "flowTestFixture.h"

// Conditions, branches, jumps, calls and returns. Words that a56 cannot encode (the relative
// branches and the qq forms) are written here in binary from the instruction encodings.

namespace dsp56k::test
{
	namespace
	{
		// The sixteen conditions, written from their definitions.
		bool conditionHolds(TWord _cc, TWord _sr)
		{
			const bool c = _sr & SR_C, v = _sr & SR_V, z = _sr & SR_Z, n = _sr & SR_N;
			const bool u = _sr & SR_U, e = _sr & SR_E, l = _sr & SR_L;
			// Codes 8 to 15 are the complements of 0 to 7 in the same order, so bit 3 of the code
			// negates: 1 is GE (n == v) and 9 is LT (n != v).
			switch (_cc)
			{
			case 0:
				return !c; // CC
			case 1:
				return n == v; // GE
			case 2:
				return !z; // NE
			case 3:
				return !n; // PL
			case 4:
				return !(z || (!u && !e)); // NN
			case 5:
				return !e; // EC
			case 6:
				return !l; // LC
			case 7:
				return !(z || (n != v)); // GT
			case 8:
				return c; // CS
			case 9:
				return n != v; // LT
			case 10:
				return z; // EQ
			case 11:
				return n; // MI
			case 12:
				return z || (!u && !e); // NR
			case 13:
				return e; // ES
			case 14:
				return l; // LS
			default:
				return z || (n != v); // LE
			}
		}

		// One conditional form at $100: the word for condition cc, its extension, and what it
		// does when taken.
		struct ConditionalForm
		{
			const char* name;
			// Puts the condition code where the encoding wants it: bits 15-12 in the short and
			// absolute forms, bits 3-0 in the others. For Jcc $200, cc 1 turns 0x0E0200 into
			// 0x0E1200.
			TWord (*word)(TWord _cc);
			TWord extension;
			TWord takenPC;
			// $101 after a one-word form, $102 after a two-word one; also the return address that
			// a taken subroutine form must push.
			TWord notTakenPC;
			bool subroutine;
		};

		using Branches = FlowTest;

		TEST_F(Branches, AllConditionsOverAllCcrStates)
		{
			// clang-format off
			const ConditionalForm forms[] = {
				{"Bcc xxx +4", [](TWord _cc) { return 0b0000'0101'0000'0100'0000'0100u | (_cc << 12); }, 0, 0x104, 0x101, false},
				{"Bcc xxxx", [](TWord _cc) { return 0b0000'1101'0001'0000'0100'0000u | _cc; }, 0x10, 0x110, 0x102, false},
				{"Bcc R3", [](TWord _cc) { return 0b0000'1101'0001'1011'0100'0000u | _cc; }, 0, 0x120, 0x101, false},
				{"BScc xxx +4", [](TWord _cc) { return 0b0000'0101'0000'0000'0000'0100u | (_cc << 12); }, 0, 0x104, 0x101, true},
				{"BScc xxxx", [](TWord _cc) { return 0b0000'1101'0001'0000'0000'0000u | _cc; }, 0x10, 0x110, 0x102, true},
				{"Jcc $200", [](TWord _cc) { return 0b0000'1110'0000'0010'0000'0000u | (_cc << 12); }, 0, 0x200, 0x101, false},
				{"Jcc (r0)", [](TWord _cc) { return 0b0000'1010'1110'0000'1010'0000u | _cc; }, 0, 0x300, 0x101, false},
				{"JScc $200", [](TWord _cc) { return 0b0000'1111'0000'0010'0000'0000u | (_cc << 12); }, 0, 0x200, 0x101, true},
				{"JScc (r0)", [](TWord _cc) { return 0b0000'1011'1110'0000'1010'0000u | _cc; }, 0, 0x300, 0x101, true},
			};
			// clang-format on
			constexpr TWord flags[] = {SR_C, SR_V, SR_Z, SR_N, SR_U, SR_E, SR_L};

			for (const auto& f : forms)
			{
				for (TWord cc = 0; cc < 16; ++cc)
				{
					const TWord word = f.word(cc);
					for (TWord state = 0; state < 128; ++state)
					{
						TWord sr = 0x000300;
						// Bit b of state switches flags[b], so 0 to 127 cover every mix of the
						// seven flags; state 5 sets C and Z.
						for (int b = 0; b < 7; ++b)
							sr |= (state >> b) & 1 ? flags[b] : 0;
						SCOPED_TRACE(std::string(f.name) + " cc " + std::to_string(cc) + " sr " + std::to_string(sr));

						// Subroutine forms push an entry when taken. The reset empties the stack
						// again, which the SP check and the use of ss[1] below rely on.
						dsp.resetHW();
						dsp.setSR(sr);
						dsp.reg.r[0] = 0x300;
						dsp.reg.r[3] = 0x20;
						execAt(0x100, {word, f.extension});

						const bool taken = conditionHolds(cc, sr);
						ASSERT_EQ(dsp.reg.pc, taken ? f.takenPC : f.notTakenPC);
						ASSERT_EQ(dsp.reg.sp, taken && f.subroutine ? 1 : 0);
						if (taken && f.subroutine)
						{
							// A stack entry holds the return address from bit 24 up and SR in the
							// low 24 bits.
							ASSERT_EQ(dsp.reg.ss[1] >> 24, f.notTakenPC);
							ASSERT_EQ(dsp.reg.ss[1] & 0xffffff, sr);
						}
						ASSERT_EQ(dsp.getSR(), sr);
					}
				}
			}
		}

		TEST_F(Branches, PendingConditionCodesAreSettledBeforeTheTest)
		{
			// N is clear in SR but pending from a negative result: BMI must see it.
			dsp.setSR(0x000300);
			// Comes after setSR, so the stored N is clear and only the pending value can make MI
			// hold. A test of the stale N would fall through to $101.
			dsp.setCcrDirty(0, 0xff000000000000ull);		  // negative as a 56-bit value
			execAt(0x100, {0b0000'0101'1011'0100'0000'0100}); // bmi +4
			EXPECT_EQ(dsp.reg.pc, 0x104u);
		}

		TEST_F(Branches, RelativeTargetsCountFromTheBranchItself)
		{
			struct Case
			{
				const char* name;
				std::vector<TWord> words;
				TWord at, r3, expectedPC;
			};
			// The short displacement is nine signed bits, split over bits 9-6 and 4-0: 1111 and
			// 11111 give -1, 0111 and 11111 give +255. Long and register displacements wrap at 24
			// bits, so $140 + $FFFFC0 gives $100.
			const Case cases[] = {
				{"bcc -1 (short)", {0b0000'0101'0000'0111'1101'1111}, 0x100, 0, 0xff},
				{"bcc +255 (short)", {0b0000'0101'0000'0101'1101'1111}, 0x100, 0, 0x1ff},
				{"bra -256 (short)", {0b0000'0101'0000'1110'0000'0000}, 0x180, 0, 0x80},
				{"bra xxxx +2", {0b0000'1101'0001'0000'1100'0000, 2}, 0x40, 0, 0x42},
				{"bra xxxx -$40", {0b0000'1101'0001'0000'1100'0000, 0xffffc0}, 0x140, 0, 0x100},
				{"bra r3 = -2", {0b0000'1101'0001'1011'1100'0000}, 0x40, 0xfffffe, 0x3e},
				{"bcc r3 = -2", {0b0000'1101'0001'1011'0100'0000}, 0x40, 0xfffffe, 0x3e},
			};
			for (const auto& c : cases)
			{
				SCOPED_TRACE(c.name);
				dsp.setSR(0x300);
				dsp.reg.r[3] = c.r3;
				TWord a = c.at;
				// execAt takes an initializer_list, which a vector does not convert to, so the
				// words are stored and stepped by hand.
				for (const TWord w : c.words)
					dsp.memWriteP(a++, w);
				dsp.memWriteP(a, 0);
				dsp.reg.pc = c.at;
				dsp.exec();
				EXPECT_EQ(dsp.reg.pc, c.expectedPC);
				EXPECT_EQ(dsp.reg.r[3], c.r3);
			}
		}

		TEST_F(Branches, SubroutinesPushTheAddressPastTheirWords)
		{
			struct Case
			{
				const char* name;
				std::vector<TWord> words;
				// returnTo is $40 plus the number of words: $42 for the two-word bsr, $41 for the
				// others.
				TWord target, returnTo;
			};
			const Case cases[] = {
				{"bsr xxxx", {0b0000'1101'0001'0000'1000'0000, 0x10}, 0x50, 0x42},
				{"bsr short +8", {0b0000'0101'0000'1000'0000'1000}, 0x48, 0x41},
				{"bsr r3 = -2", {0b0000'1101'0001'1011'1000'0000}, 0x3e, 0x41},
				{"jsr $123", {0b0000'1101'0000'0001'0010'0011}, 0x123, 0x41},
			};
			for (const auto& c : cases)
			{
				SCOPED_TRACE(c.name);
				dsp.resetHW();
				dsp.setSR(0x300 | SR_Z);
				dsp.reg.r[3] = 0xfffffe;
				TWord a = 0x40;
				for (const TWord w : c.words)
					dsp.memWriteP(a++, w);
				dsp.memWriteP(c.target, 0x00000c); // rts
				dsp.reg.pc = 0x40;
				dsp.exec();
				EXPECT_EQ(dsp.reg.pc, c.target);
				EXPECT_EQ(dsp.reg.sp, 1);
				EXPECT_EQ(dsp.reg.sc, 1);
				EXPECT_EQ(dsp.reg.ss[1], (static_cast<uint64_t>(c.returnTo) << 24) | (0x300 | SR_Z));
				// Drops the Z that the call pushed: if RTS restored SR from the entry, Z would
				// come back and the last check would fail.
				dsp.setSR(0x300);
				dsp.exec();
				EXPECT_EQ(dsp.reg.pc, c.returnTo);
				EXPECT_EQ(dsp.reg.sp, 0);
				EXPECT_EQ(dsp.reg.sr, 0x300u); // RTS leaves SR alone
			}
		}

		TEST_F(Branches, AnEffectiveAddressIsUpdatedWhetherOrNotTheJumpIsTaken)
		{
			dsp.setSR(0x300); // C clear: CS is false
			dsp.reg.r[0] = 5;
			execAt(0x100, {0b0000'1010'1101'1000'1010'1000}); // jcs (r0)+
			EXPECT_EQ(dsp.reg.pc, 0x101u);
			EXPECT_EQ(dsp.reg.r[0], 6u);
		}

		TEST_F(Branches, RtiRestoresTheWholeStatusRegister)
		{
			const TWord saved = SR_LF | SR_I1 | SR_I0 | SR_S1 | SR_C | SR_N;
			// Builds by hand the one-entry stack that RTI is to unwind, with SP and SC in step.
			dsp.reg.sp = 1;
			dsp.reg.sc = 1;
			dsp.reg.ss[1] = (0x222ull << 24) | saved;
			dsp.setSR(0x300);
			dsp.setCcrDirty(0, 0); // would set Z and clear N if it were settled
			execAt(0x100, {0x000004});
			EXPECT_EQ(dsp.reg.pc, 0x222u);
			// N still set and Z still clear show that RTI dropped the pending codes together with
			// the old SR.
			EXPECT_EQ(dsp.getSR(), saved);
			EXPECT_EQ(dsp.reg.sp, 0);
			EXPECT_EQ(dsp.reg.sc, 0);
			// RTI does not go straight back to normal processing: it leaves the done state, with
			// execPostInterrupt as the hook.
			EXPECT_EQ(dsp.processingMode, DSP::ProcessingInterruptDone);
			EXPECT_EQ(dsp.getExecHook(), &DSP::execPostInterrupt);
		}

		// --- Bit-test branches and jumps.

		enum class Operand
		{
			MemX,
			MemY,
			PeriphX,
			PeriphY,
			R5
		};

		struct BitJump
		{
			const char* label; // a56 label, or empty for a word encoded here
			TWord word;
			Operand operand;
			TWord address;
			bool takenWhenSet;
			bool subroutine;
			// When true, the extension word is added to the instruction's own address; when false,
			// it is the target itself.
			bool relative;
			Instruction id;
		};

		TEST_F(Branches, BitTestJumpsOverEveryForm)
		{
			auto sym = loadA56(ORVEK_A56_BIT_JUMPS);
			const TWord target = sym["target"];
			// clang-format off
			const BitJump rows[] = {
				{"jclrEa", 0, Operand::MemX, 5, false, false, false, Jclr_ea},
				{"jsetEa", 0, Operand::MemY, 5, true, false, false, Jset_ea},
				{"jsclrEa", 0, Operand::MemX, 5, false, true, false, Jsclr_ea},
				{"jssetEa", 0, Operand::MemY, 5, true, true, false, Jsset_ea},
				{"jclrAa", 0, Operand::MemX, 5, false, false, false, Jclr_aa},
				{"jsetAa", 0, Operand::MemY, 5, true, false, false, Jset_aa},
				{"jsclrAa", 0, Operand::MemX, 5, false, true, false, Jsclr_aa},
				{"jssetAa", 0, Operand::MemY, 5, true, true, false, Jsset_aa},
				{"jclrPp", 0, Operand::PeriphX, 0xffffc5, false, false, false, Jclr_pp},
				{"jsetPp", 0, Operand::PeriphY, 0xffffc5, true, false, false, Jset_pp},
				{"jsclrPp", 0, Operand::PeriphX, 0xffffc5, false, true, false, Jsclr_pp},
				{"jssetPp", 0, Operand::PeriphY, 0xffffc5, true, true, false, Jsset_pp},
				{"jclrReg", 0, Operand::R5, 0, false, false, false, Jclr_S},
				{"jsetReg", 0, Operand::R5, 0, true, false, false, Jset_S},
				{"jsclrReg", 0, Operand::R5, 0, false, true, false, Jsclr_S},
				{"jssetReg", 0, Operand::R5, 0, true, true, false, Jsset_S},
				// Not known to a56: the qq forms and the relative forms.
				{"", 0b0000'0001'1000'0101'1000'0011, Operand::PeriphX, 0xffff85, false, false, false, Jclr_qq},
				{"", 0b0000'0001'1000'0101'1110'0011, Operand::PeriphY, 0xffff85, true, false, false, Jset_qq},
				{"", 0b0000'0001'1100'0101'1000'0011, Operand::PeriphX, 0xffff85, false, true, false, Jsclr_qq},
				{"", 0b0000'0001'1100'0101'1110'0011, Operand::PeriphY, 0xffff85, true, true, false, Jsset_qq},
				{"", 0b0000'1100'1001'1001'0000'0011, Operand::MemX, 5, false, false, true, Brclr_ea},	// x:(r1)+
				{"", 0b0000'1100'1000'0101'1110'0011, Operand::MemY, 5, true, false, true, Brset_aa},
				{"", 0b0000'1101'1100'0101'0000'0011, Operand::PeriphX, 0xffffc5, false, true, true, Bsclr_pp},
				{"", 0b0000'0100'1000'0101'1110'0011, Operand::PeriphY, 0xffff85, true, true, true, Bsset_qq},
				{"", 0b0000'1100'1101'0101'1010'0011, Operand::R5, 0, true, false, true, Brset_S},
				{"", 0b0000'0100'1000'0101'0000'0011, Operand::PeriphX, 0xffff85, false, false, true, Brclr_qq},
			};
			// clang-format on

			for (const auto& r : rows)
			{
				for (const bool bitSet : {false, true})
				{
					SCOPED_TRACE(std::string(Opcodes::getOpcodeInfo(r.id).syntax) + (bitSet ? " bit set" : " bit clear"));
					dsp.resetHW();
					// Labelled rows run where they were assembled, with both words read from P
					// memory and written back there by execAt. Encoded rows run at $100 with the
					// extension $30.
					const TWord at = r.label[0] ? sym[r.label] : 0x100;
					const TWord word = r.label[0] ? memory.get(MemArea_P, at) : r.word;
					const TWord ext = r.label[0] ? memory.get(MemArea_P, at + 1) : 0x30;
					const TWord value = 0x5a5a50 | (bitSet ? 8 : 0);
					EMemArea x = MemArea_X, y = MemArea_Y;
					switch (r.operand)
					{
					case Operand::MemX:
						dsp.memWrite(x, 5, value);
						break;
					case Operand::MemY:
						dsp.memWrite(y, 5, value);
						break;
					case Operand::PeriphX:
						periphX.regs[r.address & 0x7f] = value;
						break;
					case Operand::PeriphY:
						periphY.regs[r.address & 0x7f] = value;
						break;
					case Operand::R5:
						dsp.reg.r[5] = value;
						break;
					}
					// The ea forms reach memory through (r1)+, so R1 must point at the operand
					// before each step; it must read 6 afterwards, whether the jump is taken or
					// not.
					dsp.reg.r[1] = 5;
					periphX.reads.clear();
					periphY.reads.clear();
					dsp.setSR(0x300);

					execAt(at, {word, ext});

					// Equality covers both families: jclr has takenWhenSet false, so a clear bit
					// gives false == false, which means taken.
					const bool taken = bitSet == r.takenWhenSet;
					// An encoded relative row goes to $100 + $30 = $130, an encoded absolute one
					// to $30, and a labelled one to the target label.
					const TWord dest = r.relative ? at + ext : (r.label[0] ? target : ext);
					EXPECT_EQ(dsp.reg.pc, taken ? dest : at + 2);
					EXPECT_EQ(dsp.reg.sp, taken && r.subroutine ? 1 : 0);
					if (taken && r.subroutine)
					{
						EXPECT_EQ(dsp.reg.ss[1] >> 24, at + 2);
					}
					if (Opcodes::hasField(r.id, Field_MMM))
					{
						EXPECT_EQ(dsp.reg.r[1], 6u);
					}
					if (r.operand == Operand::PeriphX || r.operand == Operand::PeriphY)
					{
						auto& p = r.operand == Operand::PeriphX ? periphX : periphY;
						ASSERT_EQ(p.reads.size(), 1u);
						EXPECT_EQ(p.reads[0].address, r.address);
						EXPECT_EQ(p.reads[0].instructionId, static_cast<uint32_t>(r.id));
					}
					// Unlike BTST, these instructions test the bit without copying it into C.
					EXPECT_EQ(dsp.getSR(), 0x300u);
				}
			}
		}

		TEST_F(Branches, ABitAboveTheWordIsAlwaysClear)
		{
			EMemArea x = MemArea_X;
			dsp.memWrite(x, 5, 0xffffff);
			// Called directly, the handler needs the state a fetch would have left: PC past both
			// words, the extension word and the branch's own address. The displacement counts from
			// that address, $100 + $10 = $110; if bit 24 read as set, PC would stay at $102.
			dsp.reg.pc = 0x102;
			dsp.opWordB = 0x10;
			dsp.pcCurrentInstruction = 0x100;
			DSP::op_Brclr_aa(dsp, 0b0000'1100'1000'0101'1001'1000); // brclr #24,x:$5,+$10
			EXPECT_EQ(dsp.reg.pc, 0x110u);
		}
	} // namespace
} // namespace dsp56k::test
