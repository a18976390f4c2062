/*
 * Runs bit instructions on prepared operands and compares the operand, C, PC and address register
 * with values worked out in plain C++. A table drives the main test: a row names the operand's
 * place, BitOps::store plants a pattern there, execAt runs the word, and load fetches the result.
 * Bit numbers past the word, SR as the destination and a limited accumulator have tests of their
 * own. Tests that call a handler directly must supply any state that a normal step would have
 * prepared.
 */
#include "flowTestFixture.h"

// BCHG, BCLR, BSET and BTST over their operand forms: C = the old bit, the word written back
// where it came from (not for BTST), peripheral reads passing the instruction's own id.

namespace dsp56k::test
{
	namespace
	{
		enum class Where
		{
			MemX,
			MemY,
			PeriphX,
			PeriphY,
			R5
		};

		enum class Op
		{
			Chg,
			Clr,
			Set,
			Tst
		};

		struct Row
		{
			const char* name; // a56 label, or empty for a word encoded here
			// Used when name is empty; labelled rows leave it 0 and take the word from P memory at
			// the label.
			TWord word;
			Where where;
			TWord address; // memory address or peripheral register
			Op op;
			Instruction id;
		};

		class BitOps : public FlowTest
		{
		protected:
			// Indexes the register array by the low seven bits, as StoringPeripherals itself does:
			// $FFFFC5 gives 0x45. Going to the array directly keeps setup and checks out of the
			// read and write logs.
			TWord& periphReg(Where _w, TWord _address) { return (_w == Where::PeriphX ? periphX : periphY).regs[_address & 0x7f]; }
			StoringPeripherals& periph(Where _w) { return _w == Where::PeriphX ? periphX : periphY; }

			void store(Where _w, TWord _address, TWord _value)
			{
				EMemArea x = MemArea_X, y = MemArea_Y;
				switch (_w)
				{
				case Where::MemX:
					dsp.memWrite(x, _address, _value);
					break;
				case Where::MemY:
					dsp.memWrite(y, _address, _value);
					break;
				case Where::PeriphX:
				case Where::PeriphY:
					periphReg(_w, _address) = _value;
					break;
				case Where::R5:
					dsp.reg.r[5] = _value;
					break;
				}
			}
			TWord load(Where _w, TWord _address)
			{
				switch (_w)
				{
				case Where::MemX:
					return dsp.memRead(MemArea_X, _address);
				case Where::MemY:
					return dsp.memRead(MemArea_Y, _address);
				case Where::PeriphX:
				case Where::PeriphY:
					return periphReg(_w, _address);
				default:
					return dsp.reg.r[5];
				}
			}
		};

		TEST_F(BitOps, EveryFormOnBitThree)
		{
			auto sym = loadA56(ORVEK_A56_BIT_OPS);
			// clang-format off
			const Row rows[] = {
				{"bclrEa", 0, Where::MemX, 5, Op::Clr, Bclr_ea},
				{"bsetEa", 0, Where::MemY, 5, Op::Set, Bset_ea},
				{"btstEa", 0, Where::MemX, 5, Op::Tst, Btst_ea},
				{"bclrAa", 0, Where::MemX, 5, Op::Clr, Bclr_aa},
				{"bsetAa", 0, Where::MemY, 5, Op::Set, Bset_aa},
				{"bchgAa", 0, Where::MemX, 5, Op::Chg, Bchg_aa},
				{"btstAa", 0, Where::MemY, 5, Op::Tst, Btst_aa},
				{"bclrPp", 0, Where::PeriphX, 0xffffc5, Op::Clr, Bclr_pp},
				{"bsetPp", 0, Where::PeriphY, 0xffffc5, Op::Set, Bset_pp},
				{"bchgPp", 0, Where::PeriphX, 0xffffc5, Op::Chg, Bchg_pp},
				{"btstPp", 0, Where::PeriphY, 0xffffc5, Op::Tst, Btst_pp},
				{"bclrReg", 0, Where::R5, 0, Op::Clr, Bclr_D},
				{"bsetReg", 0, Where::R5, 0, Op::Set, Bset_D},
				{"bchgReg", 0, Where::R5, 0, Op::Chg, Bchg_D},
				{"btstReg", 0, Where::R5, 0, Op::Tst, Btst_D},
				// Not known to a56: the qq forms ($FFFF80 + qqqqqq) and ea addresses in peripheral space.
				{"", 0b0000'0001'0000'0101'0000'0011, Where::PeriphX, 0xffff85, Op::Clr, Bclr_qq},
				{"", 0b0000'0001'0000'0101'0110'0011, Where::PeriphY, 0xffff85, Op::Set, Bset_qq},
				{"", 0b0000'0001'0100'0101'0000'0011, Where::PeriphX, 0xffff85, Op::Chg, Bchg_qq},
				{"", 0b0000'0001'0100'0101'0110'0011, Where::PeriphY, 0xffff85, Op::Tst, Btst_qq},
				{"", 0b0000'1010'0110'0001'0110'0011, Where::PeriphY, 0xffff90, Op::Set, Bset_ea}, // y:(r1), r1 = $ffff90
				{"", 0b0000'1011'0110'0001'0010'0011, Where::PeriphX, 0xffff90, Op::Tst, Btst_ea}, // x:(r1)
			};
			// clang-format on

			for (const auto& r : rows)
			{
				for (const bool bitSet : {false, true})
				{
					SCOPED_TRACE(std::string(r.name) + " " + Opcodes::getOpcodeInfo(r.id).syntax + (bitSet ? " bit set" : " bit clear"));
					const TWord addr = sym.count(r.name) ? sym[r.name] : 0x40;
					const TWord word = r.name[0] ? memory.get(MemArea_P, addr) : r.word;
					// Bit 3 is clear in $A5A5A0 and set in $A5A5A8; the mixed pattern around it
					// shows damage to other bits.
					const TWord before = 0xa5a5a0 | (bitSet ? 8 : 0);
					// R1 matters to the (r1) forms: for peripheral space it must hold the full
					// address, while memory operands sit at 5.
					const TWord indirect = (r.where == Where::PeriphX || r.where == Where::PeriphY) ? r.address : 5;
					store(r.where, r.address, before);
					dsp.reg.r[1] = indirect;
					dsp.setSR(bitSet ? 0 : SR_C | SR_Z); // C must change; Z must stay
					// The logs keep growing from row to row, and the check for exactly one read
					// needs them empty here.
					periphX.reads.clear();
					periphY.reads.clear();
					periphX.writes.clear();
					periphY.writes.clear();

					execAt(0x100, {word, 0});

					TWord after = before;
					switch (r.op)
					{
					case Op::Chg:
						after = before ^ 8;
						break;
					case Op::Clr:
						after = before & ~8u;
						break;
					case Op::Set:
						after = before | 8;
						break;
					case Op::Tst:
						break;
					}
					EXPECT_EQ(load(r.where, r.address), after);
					EXPECT_EQ((dsp.getSR() & SR_C) != 0, bitSet);
					EXPECT_EQ(dsp.getSR() & SR_Z, bitSet ? 0u : SR_Z);
					EXPECT_EQ(dsp.reg.pc, 0x101u);
					if (Opcodes::hasField(r.id, Field_MMM))
					{
						// Bit 11 of the word tells the two modes apart: y:(r1) has 0x61 in its
						// middle byte, where that bit is clear, so R1 must stay $FFFF90.
						EXPECT_EQ(dsp.reg.r[1], indirect + (word & 0x0800 ? 1 : 0)); // (r1)+ once, (r1) never
					}

					if (r.where == Where::PeriphX || r.where == Where::PeriphY)
					{
						auto& p = periph(r.where);
						// Must stop here on a wrong count, because reads[0] is indexed next. The
						// load above adds no entry of its own.
						ASSERT_EQ(p.reads.size(), 1u);
						EXPECT_EQ(p.reads[0].address, r.address);
						EXPECT_EQ(p.reads[0].instructionId, static_cast<uint32_t>(r.id));
						// One write is expected even when the bit already had its new value, as in
						// Set with the bit set.
						EXPECT_EQ(p.writes.size(), r.op == Op::Tst ? 0u : 1u);
						auto& other = r.where == Where::PeriphX ? periphY : periphX;
						EXPECT_TRUE(other.reads.empty());
					}
				}
			}
		}

		// The decoder does not accept these encodings; the handlers still define them.
		TEST_F(BitOps, BitsAboveTheWordAreClearAndCannotBeSet)
		{
			EMemArea x = MemArea_X;
			dsp.memWrite(x, 5, 0xffffff);
			dsp.setSR(SR_C);
			// The low five bits, 11000, select bit 24. The 24 stored bits are all 1, so a clear C
			// shows that the number did not wrap onto a real bit.
			DSP::op_Btst_aa(dsp, 0b0000'1011'0000'0101'0011'1000); // btst #24,x:$5
			EXPECT_EQ(dsp.getSR() & SR_C, 0u);
			dsp.setSR(SR_C);
			DSP::op_Bset_aa(dsp, 0b0000'1010'0000'0101'0011'1000); // bset #24,x:$5
			EXPECT_EQ(dsp.getSR() & SR_C, 0u);
			EXPECT_EQ(dsp.memRead(MemArea_X, 5), 0xffffffu);
		}

		TEST_F(BitOps, BtstImmediateTestsTheExtensionWord)
		{
			// A direct handler call skips the fetch, so the PC past the first word and the
			// extension word are supplied by hand; the handler then steps PC over the extension,
			// to $102.
			dsp.reg.pc = 0x101;
			dsp.opWordB = 0x000008;
			DSP::op_Btst_ea(dsp, 0b0000'1011'0111'0100'0010'0011); // btst #3,#$8
			EXPECT_NE(dsp.getSR() & SR_C, 0u);
			EXPECT_EQ(dsp.reg.pc, 0x102u);
		}

		TEST_F(BitOps, OnTheStatusRegister)
		{
			struct Case
			{
				const char* name;
				// With SR as the destination C is not loaded with the old bit; it changes when it
				// is itself the target. From $301, bchg #2 finds a 0 and yet C stays 1.
				TWord word, srBefore, srAfter;
			};
			const Case cases[] = {
				{"bset #0,sr", 0b0000'1010'1111'1001'0110'0000, 0x000300, 0x000301},
				{"bclr #0,sr", 0b0000'1010'1111'1001'0100'0000, 0x000301, 0x000300},
				{"bchg #2,sr (Z on, C stays)", 0b0000'1011'1111'1001'0100'0010, 0x000301, 0x000305},
				{"bchg #2,sr (Z off, C stays)", 0b0000'1011'1111'1001'0100'0010, 0x000304, 0x000300},
			};
			for (const auto& c : cases)
			{
				SCOPED_TRACE(c.name);
				dsp.setSR(c.srBefore);
				execAt(0x100, {c.word});
				EXPECT_EQ(dsp.getSR(), c.srAfter);
			}
		}

		TEST_F(BitOps, OnAnAccumulatorTheReadIsLimited)
		{
			// bset #0,a with A beyond 24 bits: the limited read sets L, the write loads A from it.
			dsp.reg.a = 0x01000000000000ull;
			dsp.setSR(0);
			execAt(0x100, {0b0000'1010'1100'1110'0110'0000});
			// $7FFFFF already has bit 0 set, so the same word is written back; loading it into A
			// clears the extension byte and the low 24 bits.
			EXPECT_EQ(dsp.reg.a, 0x007fffff000000ull);
			EXPECT_NE(dsp.getSR() & SR_L, 0u);
			EXPECT_NE(dsp.getSR() & SR_C, 0u); // bit 0 of $7fffff
		}

		// The ea form changes the bit like the other forms, through one update of the register.
		TEST_F(BitOps, BchgOnAnEffectiveAddressChangesTheBit)
		{
			struct Case
			{
				TWord before, after;
				bool c;
			};
			for (const auto& c : {Case{8, 0, true}, Case{0x800000, 0x800008, false}})
			{
				dsp.memWrite(MemArea_X, 5, c.before);
				// This is the word at the incremented address: it would change if the write went
				// through R1 after its update.
				dsp.memWrite(MemArea_X, 6, 0x123456);
				dsp.reg.r[1] = 5;
				dsp.setSR(c.c ? 0u : static_cast<TWord>(SR_C));
				CapturedLog log;
				execAt(0x100, {0b0000'1011'0101'1001'0000'0011}); // bchg #3,x:(r1)+
				EXPECT_EQ(log.count("Not Implemented"), 0u);
				EXPECT_EQ(dsp.memRead(MemArea_X, 5), c.after);
				EXPECT_EQ(dsp.memRead(MemArea_X, 6), 0x123456u);
				EXPECT_EQ(dsp.reg.r[1], 6u);
				EXPECT_EQ((dsp.getSR() & SR_C) != 0, c.c);
			}
		}
	} // namespace
} // namespace dsp56k::test
