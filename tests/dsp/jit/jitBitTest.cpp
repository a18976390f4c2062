#include "jitDspFixture.h"
#include "jitHarness.h"

// The single-bit operations and the bit-test branches in the cases the differential harness does
// not draw or cannot see: BCHG (which the interpreter does not implement on memory), the
// instruction ids peripheral reads carry, the address-register update on the path that does not
// branch, and the ESAI wait's fast-forward.

namespace dsp56k::test
{
	namespace
	{
		// A DSP on the translator with logging peripherals, one block per step.
		struct Rig
		{
			Rig() : memory(nullptr, false), dsp(memory, &px, &py, &createJit)
			{
				JitOptions o;
				o.linkBlocks = false;
				static_cast<Jit&>(dsp.getJit()).setOptions(o);
				px.restart(1);
				py.restart(1);
				dsp.setSR(0x300);
			}
			void put(TWord _address, std::initializer_list<TWord> _words)
			{
				for (const TWord w : _words)
					memory.p()[_address++] = w;
			}
			void run(TWord _pc)
			{
				dsp.reg.pc = _pc;
				dsp.exec();
			}
			// The peripheral reads and writes of one space, as (kind, address, id).
			static std::vector<std::tuple<char, TWord, uint32_t>> accesses(const ScriptedPeripherals& _p)
			{
				std::vector<std::tuple<char, TWord, uint32_t>> a;
				for (const auto& e : _p.log())
					a.emplace_back(e.kind, e.address, e.instructionId);
				return a;
			}

			JitCallChecker::Installed checker;
			Memory memory;
			ScriptedPeripherals px{1}, py{2};
			DSP dsp;
		};

		using Access = std::tuple<char, TWord, uint32_t>;
		constexpr TWord Space_X = 0, Space_Y = 1;
	} // namespace

	// BSET on a memory word: C is the bit before; a set bit stays, a clear one is set; bits 24-31
	// lie outside the word, which stays a 24-bit word.
	TEST(JitBit, bsetOnAMemoryWordReportsTheOldBit)
	{
		struct Case
		{
			TWord bit, before, after;
			bool c;
		};
		for (const auto& c :
			 {Case{0, 1, 1, true}, Case{0, 0, 1, false}, Case{23, 0x7fffff, 0xffffff, false}, Case{31, 0x123456, 0x123456, false}})
		{
			Rig r;
			r.put(0x400, {encode(Bset_aa, {{Field_aaaaaa, 0x10}, {Field_S, Space_X}, {Field_bbbbb, c.bit}})});
			r.dsp.memWrite(MemArea_X, 0x10, c.before);
			r.run(0x400);
			EXPECT_EQ(c.after, r.dsp.memRead(MemArea_X, 0x10)) << c.bit;
			EXPECT_EQ(c.c, (r.dsp.reg.sr & SR_C) != 0) << c.bit;
		}
	}

	// An absolute address with no memory word behind it (between X's end and the peripherals)
	// reads 0 and takes no write: the word it would wrap to stays.
	TEST(JitBit, anAbsoluteAddressOutsideMemoryReadsZeroAndTakesNoWrite)
	{
		for (const auto id : {Bset_ea, Bchg_ea})
		{
			SCOPED_TRACE(g_opcodes[id].syntax);
			Rig r;
			r.put(0x400, {encode(id, {{Field_MMM, 6}, {Field_RRR, 0}, {Field_S, Space_X}, {Field_bbbbb, 0}}), 0x900010});
			r.dsp.memWrite(MemArea_X, 0x100010, 0x000001);
			r.dsp.memWrite(MemArea_X, 0x000010, 0x000001);
			r.dsp.setSR(0x300 | SR_C);
			r.run(0x400);
			EXPECT_EQ(0u, r.dsp.reg.sr & SR_C);
			EXPECT_EQ(1u, r.dsp.memRead(MemArea_X, 0x100010));
			EXPECT_EQ(1u, r.dsp.memRead(MemArea_X, 0x000010));
			EXPECT_TRUE(r.px.log().empty());
		}
	}

	// Peripheral registers are read with the instruction's own id and written back at the same
	// address.
	TEST(JitBit, peripheralReadsCarryTheInstructionId)
	{
		struct Case
		{
			Instruction id;
			uint32_t reported;
		};
		for (const auto& c : {Case{Bclr_pp, Bclr_pp}, Case{Bchg_pp, Bchg_pp}, Case{Bset_pp, Bset_pp}, Case{Btst_pp, Btst_pp}})
		{
			SCOPED_TRACE(g_opcodes[c.id].syntax);
			Rig r;
			// #23,Y:$FFFFC5
			r.put(0x400, {encode(c.id, {{Field_pppppp, 0x05}, {Field_S, Space_Y}, {Field_bbbbb, 23}})});
			r.run(0x400);
			std::vector<Access> expected = {Access{'r', 0xffffc5, c.reported}};
			if (c.id != Btst_pp)
				expected.push_back(Access{'w', 0xffffc5, 0});
			EXPECT_EQ(expected, Rig::accesses(r.py));
			EXPECT_TRUE(r.px.log().empty());
			const TWord read = r.py.log().front().value;
			EXPECT_EQ((read >> 23) & 1, r.dsp.reg.sr & SR_C);
			if (c.id == Bclr_pp)
			{
				EXPECT_EQ(read & 0x7fffff, r.py.log().back().value);
			}
		}
	}

	// BCHG on X:(R0)+ reads and writes one address and updates R0 once.
	TEST(JitBit, bchgAtAnEffectiveAddressUpdatesTheRegisterOnce)
	{
		Rig r;
		r.put(0x400, {encode(Bchg_ea, {{Field_MMM, 3}, {Field_RRR, 0}, {Field_S, Space_X}, {Field_bbbbb, 5}})});
		r.dsp.reg.r[0] = 0x20;
		r.dsp.memWrite(MemArea_X, 0x20, 0x000020);
		r.dsp.memWrite(MemArea_X, 0x21, 0x000000);
		r.run(0x400);
		EXPECT_EQ(0x21u, r.dsp.reg.r[0]);
		EXPECT_EQ(0u, r.dsp.memRead(MemArea_X, 0x20));
		EXPECT_EQ(0u, r.dsp.memRead(MemArea_X, 0x21));
		EXPECT_EQ(static_cast<TWord>(SR_C), r.dsp.reg.sr & SR_C);
	}

	// BSET on A writes a 24-bit word.
	TEST(JitBit, bsetOfAnAccumulatorWritesAWord)
	{
		Rig r;
		// A = $00:400000:123456: limited read $400000, bit 23 set, written back as A1 with A2
		// its sign and A0 cleared.
		r.put(0x410, {encode(Bset_D, {{Field_DDDDDD, 14}, {Field_bbbbb, 23}}), encode(Jmp_xxx, {{Field_aaaaaaaaaaaa, 0x411}})});
		r.dsp.reg.a = 0x00400000123456ull;
		r.run(0x410);
		EXPECT_EQ(0xffc00000000000ull, r.dsp.reg.a);
		EXPECT_EQ(0u, r.dsp.reg.sr & SR_C);
	}

	// The (R0)+ update of the operand read reaches both paths: the one that branches and the one
	// that does not.
	TEST(JitBit, theOperandsAddressUpdateSurvivesBothPaths)
	{
		for (const TWord word : {0x000000u, 0x000010u})
		{
			Rig r;
			// BRCLR #4,X:(R0)+,$+$20
			r.put(0x400, {encode(Brclr_ea, {{Field_MMM, 3}, {Field_RRR, 0}, {Field_S, Space_X}, {Field_bbbbb, 4}}), 0x20});
			r.dsp.reg.r[0] = 0x30;
			r.dsp.memWrite(MemArea_X, 0x30, word);
			r.run(0x400);
			EXPECT_EQ(0x31u, r.dsp.reg.r[0]) << word;
			EXPECT_EQ(word ? 0x402u : 0x420u, r.dsp.reg.pc) << word;
		}
	}

	// A subroutine bit-test branch computes the pending CCR bits first; it pushes only when taken,
	// with the address behind its two words.
	TEST(JitBit, aSubroutineBitBranchPushesOnlyWhenTaken)
	{
		for (const auto id : {Bsset_ea, Jsset_ea})
		{
			for (const TWord word : {0x000000u, 0x000004u})
			{
				SCOPED_TRACE(g_opcodes[id].syntax);
				Rig r;
				// TST A (A = 0: Z and U pending), then the bit test of X:(R1) bit 2.
				const TWord target = id == Bsset_ea ? 0x30 : 0x500;
				r.put(0x400, {0x200003, encode(id, {{Field_MMM, 4}, {Field_RRR, 1}, {Field_S, Space_X}, {Field_bbbbb, 2}}), target});
				r.dsp.reg.a = 0;
				r.dsp.reg.r[1] = 0x40;
				r.dsp.reg.sp = 0;
				r.dsp.memWrite(MemArea_X, 0x40, word);
				r.run(0x400);
				EXPECT_EQ(static_cast<TWord>(0x300 | SR_Z | SR_U), r.dsp.reg.sr);
				EXPECT_EQ(word ? 1 : 0, r.dsp.reg.sp);
				EXPECT_EQ(word ? (id == Bsset_ea ? 0x431u : 0x500u) : 0x403u, r.dsp.reg.pc);
				if (word)
				{
					EXPECT_EQ((0x403ull << 24) | (0x300 | SR_Z | SR_U), r.dsp.reg.ss[1]);
				}
			}
		}
	}

	// BRCLR/BRSET #13 of the ESAI status register to itself first read the instructions that can
	// be skipped ($FFFFAD or $FFFFAC, in X whatever the space bit) and add them to ICTR; any other
	// bit, address or displacement has no fast-forward.
	TEST(JitBit, theEsaiWaitFastForwardsTheInstructionCounter)
	{
		struct Case
		{
			Instruction id;
			TWord space, bit, qq, ext;
			TWord skipRegister; // 0: no fast-forward
		};
		const Case cases[] = {
			{Brclr_qq, Space_X, 13, 0x33, 0, 0xffffad}, {Brset_qq, Space_X, 13, 0x33, 0, 0xffffac},
			{Brclr_qq, Space_Y, 13, 0x33, 0, 0xffffad}, {Brclr_qq, Space_X, 12, 0x33, 0, 0},
			{Brclr_qq, Space_X, 13, 0x32, 0, 0},		{Brclr_qq, Space_X, 13, 0x33, 4, 0},
			{Jclr_qq, Space_X, 13, 0x33, 0x400, 0},
		};
		for (const auto& c : cases)
		{
			SCOPED_TRACE(std::string(g_opcodes[c.id].syntax) + " bit " + std::to_string(c.bit));
			Rig r;
			r.put(0x400, {encode(c.id, {{Field_qqqqqq, c.qq}, {Field_S, c.space}, {Field_bbbbb, c.bit}}), c.ext});
			r.dsp.reg.ictr = 0;
			r.run(0x400);

			const auto id = static_cast<uint32_t>(c.id);
			std::vector<Access> x, y;
			if (c.skipRegister)
				x.emplace_back('r', c.skipRegister, id);
			(c.space == Space_X ? x : y).emplace_back('r', 0xffff80 + c.qq, id);
			EXPECT_EQ(x, Rig::accesses(r.px));
			EXPECT_EQ(y, Rig::accesses(r.py));
			const uint32_t skipped = c.skipRegister && !r.px.log().empty() ? r.px.log().front().value : 0;
			EXPECT_EQ(1 + skipped, r.dsp.reg.ictr);
		}
	}

	// When the peripheral tick falls due at the wait instruction itself the query would answer 0:
	// it is not asked, and only the status register is read (which marks it read as the query
	// would have).
	TEST(JitBit, theEsaiWaitAsksNothingWhenTheTickIsDue)
	{
		for (const Instruction id : {Brclr_qq, Brset_qq})
		{
			SCOPED_TRACE(g_opcodes[id].syntax);
			Rig r;
			r.put(0x400, {encode(id, {{Field_qqqqqq, 0x33}, {Field_S, Space_X}, {Field_bbbbb, 13}}), 0});
			// The step's hook sees one instruction left before the tick; the block's own count
			// brings ICTR onto it.
			r.dsp.reg.ictr = 0;
			r.dsp.nextPeripheralTick = 1;
			r.run(0x400);
			EXPECT_EQ(std::vector<Access>({{'r', 0xffffb3, static_cast<uint32_t>(id)}}), Rig::accesses(r.px));
			EXPECT_EQ(1u, r.dsp.reg.ictr);
		}
	}

	// The wait's query is asked as though the next tick came after the quiet ticks the wait's own
	// passes would make: before quietUntil, with the plain hook, while no one ended the quiet span,
	// no more than blocks may still make. The ticks the skip passes over are made, each at its
	// ICTR; one where the skip lands is left to that pass. The map here answers as the ESAI clock
	// does: the instructions before the frame-sync tick (frame - 1) or before the next tick.
	TEST(JitBit, theEsaiWaitSkipsOverTheQuietTicksItsPassesWouldMake)
	{
		class FrameClock final : public IPeripherals
		{
		public:
			TWord read(const TWord _address, uint32_t) override
			{
				if (_address == 0xffffb3)
					return 1u << 13; // the frame sync lasts
				nextTickSeen = getDSP()->nextPeripheralTick;
				return std::min(frame - 1, getDSP()->getInstructionsUntilNextTick() - 1);
			}
			TWord* getRegisterPointer(TWord) override { return nullptr; }
			DirectRead getDirectRead(TWord) override { return {}; }
			void write(TWord, TWord) override {}
			void exec() override {}
			void reset() override {}
			void setSymbols(Disassembler&) override {}
			void terminate() override {}

			uint32_t frame = 0;
			uint32_t nextTickSeen = 0;
		};
		struct Case
		{
			const char* what;
			uint32_t frame, quietUntil, allowed;
			bool plainHook, quietEnded;
			uint32_t answer, nextTickSeen, nextTick, lastTick, allowedAfter;
		};
		// The pass counts ICTR to 1; ticks fall at 10, 42, 74, ...
		const Case cases[] = {
			{"the frame comes first", 500, 1000, 64, true, false, 499, 1002, 522, 490, 48},
			{"up to the first tick that is not quiet", 2000, 1000, 64, true, false, 1000, 1002, 1002, 970, 33},
			{"only the ticks blocks may still make", 2000, 1000, 2, true, false, 72, 74, 74, 42, 0},
			{"the tick at quietUntil is not quiet", 2000, 42, 64, true, false, 40, 42, 42, 10, 63},
			{"a tick where the skip lands is the pass's own", 42, 1000, 64, true, false, 41, 1002, 42, 10, 63},
			{"an interrupt pending", 500, 1000, 64, false, false, 8, 10, 10, 7, 64},
			{"the quiet span ended", 500, 1000, 64, true, true, 8, 10, 10, 7, 64},
			{"no quiet tick", 500, 5, 64, true, false, 8, 10, 10, 7, 64},
		};
		for (const auto& c : cases)
		{
			SCOPED_TRACE(c.what);
			const JitCallChecker::Installed checker;
			Memory memory(nullptr, false);
			FrameClock px;
			PeripheralsNop py;
			DSP dsp(memory, &px, &py, &createJit);
			px.frame = c.frame;
			// BRSET #13,X:$FFFFB3,* at $400, one pass per step.
			memory.p()[0x400] = encode(Brset_qq, {{Field_qqqqqq, 0x33}, {Field_S, 0}, {Field_bbbbb, 13}});
			memory.p()[0x401] = 0;
			dsp.reg.pc = 0x400;
			dsp.reg.ictr = 0;
			dsp.nextPeripheralTick = 10;
			dsp.lastTickIctr = 7;
			dsp.quietUntil = c.quietUntil;
			dsp.quietEndsSeen = dsp.quietEnds.load();
			dsp.quietTicksInBlocks = c.allowed;
			dsp.quietTicksSkipped = false;
			if (c.quietEnded)
				dsp.endQuietTicks();
			if (!c.plainHook)
				dsp.setExecHook(&DSP::execIdle);
			dsp.exec();

			EXPECT_EQ(0x400u, dsp.reg.pc);
			EXPECT_EQ(1 + c.answer, dsp.reg.ictr);
			EXPECT_EQ(c.nextTickSeen, px.nextTickSeen);
			EXPECT_EQ(c.nextTick, dsp.nextPeripheralTick);
			EXPECT_EQ(c.lastTick, dsp.lastTickIctr);
			EXPECT_EQ(c.allowedAfter, dsp.quietTicksInBlocks);
			EXPECT_EQ(c.lastTick != 7, dsp.quietTicksSkipped);
		}
	}
} // namespace dsp56k::test
