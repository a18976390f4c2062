#include "flowTestFixture.h"

// Hardware loops and repeats run as assembled programs; the expected counts are worked out
// here from the loop counts alone.

namespace dsp56k::test
{
	namespace
	{
		class Loops : public FlowTest
		{
		protected:
			// Registers that a finished loop must leave as they were.
			void presetLoopState()
			{
				dsp.reg.la = 0x1234;
				dsp.reg.lc = 0x77;
			}
			void expectLoopStateRestored()
			{
				EXPECT_EQ(dsp.reg.la, 0x1234u);
				EXPECT_EQ(dsp.reg.lc, 0x77u);
				EXPECT_EQ(dsp.reg.sr & SR_LF, 0u);
				EXPECT_EQ(dsp.reg.sp, 0);
				EXPECT_EQ(dsp.reg.sc, 0);
			}
		};

		struct NestedCase
		{
			TWord outer, inner;
			bool sixteenBitMode; // SR.SC: a count of 0 means 65536
		};

		class NestedDo : public Loops, public ::testing::WithParamInterface<NestedCase>
		{
		};

		TEST_P(NestedDo, RunsTheBodiesTheirCountsTimes)
		{
			const auto c = GetParam();
			auto sym = loadA56(ORVEK_A56_NESTED_LOOPS);
			EMemArea x = MemArea_X;
			dsp.memWrite(x, 0, c.outer);
			dsp.memWrite(x, 1, c.inner);
			dsp.memWrite(x, 2, 1);
			presetLoopState();
			if (c.sixteenBitMode)
				dsp.reg.sr |= SR_SC;

			ASSERT_GE(runUntil(sym["done"], 1000000), 0);

			auto count = [&](TWord _n) -> uint64_t { return _n ? _n : (c.sixteenBitMode ? 65536 : 0); };
			const uint64_t outer = count(c.outer);
			EXPECT_EQ(dsp.reg.r[0], outer * count(c.inner));
			EXPECT_EQ(dsp.reg.r[1], outer);
			expectLoopStateRestored();
			EXPECT_EQ((dsp.reg.sr & SR_SC) != 0, c.sixteenBitMode);
		}

		INSTANTIATE_TEST_SUITE_P(Counts, NestedDo,
								 ::testing::Values(NestedCase{0, 5, false}, NestedCase{1, 1, false}, NestedCase{2, 2, false},
												   NestedCase{3, 0, false}, NestedCase{2, 1, false}, NestedCase{1, 0, true},
												   NestedCase{2, 0, true}, NestedCase{0, 2, true}));

		TEST_F(Loops, DoZeroSkipsTheBodyAndPushesNothing)
		{
			auto sym = loadA56(ORVEK_A56_NESTED_LOOPS);
			presetLoopState();
			dsp.reg.pc = sym["start"];
			dsp.exec();
			EXPECT_EQ(dsp.reg.pc, sym["outerEnd"]); // last address + 1
			EXPECT_EQ(dsp.reg.r[0], 0u);
			EXPECT_EQ(dsp.reg.ictr, 1u);
			expectLoopStateRestored();
		}

		TEST_F(Loops, SharedEndsRepInsideALoopAndEnddo)
		{
			auto sym = loadA56(ORVEK_A56_SHARED_END);
			presetLoopState();
			ASSERT_GE(runUntil(sym["done"]), 0);
			EXPECT_EQ(dsp.reg.r[0], 3u * 4u); // two loops ending on one instruction
			EXPECT_EQ(dsp.reg.r[1], 2u * 5u); // REP #5 in DO #2
			EXPECT_EQ(dsp.reg.r[2], 4u);	  // ENDDO in the fourth pass
			expectLoopStateRestored();
		}

		// A probe in the decode cache: the handler of one body word, recording the loop state.
		struct LoopState
		{
			TWord lc, la;
			int32_t sp;
			uint8_t sc;
			bool lf;
			uint64_t outerEntry, startEntry;
			bool operator==(const LoopState& _o) const
			{
				return lc == _o.lc && la == _o.la && sp == _o.sp && sc == _o.sc && lf == _o.lf && outerEntry == _o.outerEntry &&
					   startEntry == _o.startEntry;
			}
		};
		std::vector<LoopState> g_seen;

		TEST_F(Loops, InsideALoopLcCountsDownAndTheStackHoldsBothEntries)
		{
			presetLoopState();
			dsp.reg.sr |= SR_C; // part of the SR the loop-start entry saves
			const TWord sr = dsp.reg.sr;
			dsp.memWriteP(0x40, 0x060380); // do #3,$43
			dsp.memWriteP(0x41, 0x000043);
			dsp.memWriteP(0x42, 0x000001); // the probe's word (PFLUSHUN)
			dsp.memWriteP(0x43, 0x000000); // nop: the last address
			dsp.getOpCacheEntry(0x42).op = [](DSP& _dsp, TWord)
			{
				const auto& r = _dsp.reg;
				g_seen.push_back({r.lc, r.la, r.sp, r.sc, (r.sr & SR_LF) != 0, r.ss[1], r.ss[2]});
			};
			g_seen.clear();
			dsp.reg.pc = 0x40;
			dsp.exec();

			const uint64_t outer = (0x1234ull << 24) | 0x77;
			const uint64_t start = (0x42ull << 24) | sr;
			EXPECT_EQ(g_seen,
					  (std::vector<LoopState>{
						  {3, 0x43, 2, 2, true, outer, start}, {2, 0x43, 2, 2, true, outer, start}, {1, 0x43, 2, 2, true, outer, start}}));
			EXPECT_EQ(dsp.reg.pc, 0x44u);
			EXPECT_EQ(dsp.reg.ictr, 1u + 3 * 2);
			expectLoopStateRestored();
			EXPECT_EQ(dsp.reg.sr, sr);
		}

		DSP* g_probeDsp = nullptr;

		TEST_F(Loops, InterruptsAreServedInsideALoop)
		{
			// A fast interrupt at $10 counts in R5; the loop body requests it in its first pass.
			dsp.memWriteP(0x10, 0x045d15); // lua (r5)+,r5
			dsp.memWriteP(0x11, 0x000000);
			dsp.memWriteP(0x40, 0x060480); // do #4,$43
			dsp.memWriteP(0x41, 0x000043);
			dsp.memWriteP(0x42, 0x000001); // the probe's word
			dsp.memWriteP(0x43, 0x045810); // lua (r0)+,r0
			g_probeDsp = &dsp;
			dsp.getOpCacheEntry(0x42).op = [](DSP& _dsp, TWord)
			{
				if (_dsp.reg.lc == 4)
					g_probeDsp->injectInterrupt(0x10);
			};
			dsp.setSR(0x000000); // no interrupt masked
			dsp.reg.pc = 0x40;
			dsp.exec();
			EXPECT_EQ(dsp.reg.r[5], 1u);
			EXPECT_EQ(dsp.reg.r[0], 4u);
			EXPECT_EQ(dsp.reg.pc, 0x44u);
			EXPECT_EQ(dsp.reg.sc, 0);
			EXPECT_EQ(dsp.reg.sr & SR_LF, 0u);
		}

		TEST_F(Loops, DorLastAddressIsRelativeToTheDor)
		{
			// dor #2 at $100 with displacement 5: the body is $102-$105.
			dsp.memWriteP(0x100, 0b0000'0110'0000'0010'1001'0000);
			dsp.memWriteP(0x101, 5);
			for (TWord a = 0x102; a <= 0x105; ++a)
				dsp.memWriteP(a, 0x045810); // lua (r0)+,r0
			dsp.reg.pc = 0x100;
			dsp.exec();
			EXPECT_EQ(dsp.reg.r[0], 8u);
			EXPECT_EQ(dsp.reg.pc, 0x106u);
		}

		TEST_F(Loops, MemoryCountsComeFromTheSpaceOfBitSix)
		{
			struct Form
			{
				const char* name;
				std::vector<TWord> words;
			};
			// Count 2 in X:$5, 3 in Y:$5; R1 = 5 for the ea forms; the body is one lua at $103.
			const Form forms[] = {
				{"do x:$5", {0b0000'0110'0000'0101'0000'0000, 0x103}},	 {"do y:$5", {0b0000'0110'0000'0101'0100'0000, 0x103}},
				{"do x:(r1)", {0b0000'0110'0110'0001'0000'0000, 0x103}}, {"do y:(r1)", {0b0000'0110'0110'0001'0100'0000, 0x103}},
				{"dor x:$5", {0b0000'0110'0000'0101'0001'0000, 3}},		 {"dor y:$5", {0b0000'0110'0000'0101'0101'0000, 3}},
				{"dor x:(r1)", {0b0000'0110'0110'0001'0001'0000, 3}},	 {"dor y:(r1)", {0b0000'0110'0110'0001'0101'0000, 3}},
			};
			for (const auto& f : forms)
			{
				SCOPED_TRACE(f.name);
				EMemArea x = MemArea_X, y = MemArea_Y;
				dsp.memWrite(x, 5, 2);
				dsp.memWrite(y, 5, 3);
				dsp.reg.r[1] = 5;
				dsp.reg.r[0] = 0;
				dsp.memWriteP(0x100, f.words[0]);
				dsp.memWriteP(0x101, f.words[1]);
				dsp.memWriteP(0x102, 0);
				dsp.memWriteP(0x103, 0x045810);
				dsp.reg.pc = 0x100;
				dsp.exec();
				EXPECT_EQ(dsp.reg.r[0], f.words[0] & 0x40 ? 3u : 2u);
				EXPECT_EQ(dsp.reg.pc, 0x104u);
			}
		}

		TEST_F(Loops, RepRunsTheNextInstructionItsCountTimesAndKeepsLc)
		{
			auto sym = loadA56(ORVEK_A56_REP_COUNTS);
			presetLoopState();
			dsp.reg.r[4] = 0x1000;
			dsp.reg.pc = sym["start"];
			const int steps = runUntil(sym["done"]);
			ASSERT_GE(steps, 0);
			EXPECT_EQ(dsp.reg.r[0], 1u); // REP #0: once, not 2^24 - 1 times
			EXPECT_EQ(dsp.reg.r[1], 1u);
			EXPECT_EQ(dsp.reg.r[2], 5u);
			EXPECT_EQ(dsp.reg.r[3], 0x1000u);
			EXPECT_EQ(steps, 4); // each REP and its repetitions take one step
			EXPECT_EQ(dsp.reg.ictr, 4u + 1 + 1 + 5 + 0x1000);
			expectLoopStateRestored();
		}

		TEST_F(Loops, ARepRepeatedByARepRunsItsInstructionOnce)
		{
			// rep #3 / rep #5 / lua (r0)+,r0: the counts would multiply; the inner REP runs the
			// LUA once, and the outer REP's two further passes run the NOPs after it once each.
			CapturedLog log;
			execAt(0x40, {0x0603a0, 0x0605a0, 0x045810});
			EXPECT_EQ(dsp.reg.r[0], 1u);
			EXPECT_EQ(dsp.reg.pc, 0x45u);
			EXPECT_EQ(log.count("is repeated by a REP, its instruction runs once"), 3u);
		}

		TEST_F(Loops, LcCountsDownDuringARep)
		{
			// rep #3 / movec lc,x:(r0)+ would show it with moves; a Tcc-free probe is a
			// decode-cache handler of our own.
			static std::vector<TWord> seen;
			seen.clear();
			dsp.memWriteP(0x40, 0x0603a0); // rep #3
			dsp.memWriteP(0x41, 0x000001); // PFLUSHUN: does nothing
			dsp.reg.pc = 0x40;
			dsp.exec(); // resolves 0x41 on the first repetition
			ASSERT_EQ(dsp.getOpCacheEntry(0x41).op, &DSP::op_Pflushun);
			dsp.getOpCacheEntry(0x41).op = [](DSP& _dsp, TWord) { seen.push_back(_dsp.reg.lc); };
			dsp.reg.pc = 0x40;
			dsp.exec();
			EXPECT_EQ(seen, (std::vector<TWord>{2, 1, 0}));
			EXPECT_EQ(dsp.reg.pc, 0x42u);

			// A count of 0 runs once, like a count of 1: LC reads 0, not 2^24 - 1.
			seen.clear();
			dsp.memWriteP(0x40, 0x0600a0); // rep #0
			dsp.reg.pc = 0x40;
			dsp.exec();
			EXPECT_EQ(seen, (std::vector<TWord>{0}));
		}

		TEST_F(Loops, DeepCallsFillTheStackAndTheSeventeenthWraps)
		{
			auto sym = loadA56(ORVEK_A56_DEEP_CALLS);
			for (const TWord depth : {15u, 16u, 17u})
			{
				SCOPED_TRACE(depth);
				dsp.resetHW();
				dsp.reg.r[1] = 32 - depth;

				ASSERT_GE(runUntil(sym["bottom"]), 0);
				EXPECT_EQ(dsp.reg.sc, depth);
				EXPECT_EQ(dsp.reg.sp, static_cast<int32_t>(depth));

				int steps = 0;
				while (dsp.reg.sc != 0 && steps++ < 1000)
					dsp.exec();
				EXPECT_EQ(dsp.reg.r[2], depth - 1);
				// Sixteen entries: the seventeenth call overwrote the first call's return.
				EXPECT_EQ(dsp.reg.pc, depth <= 16 ? sym["done"] : sym["afterCall"]);
			}
		}

		// do #1,$43 / jmp $40: every pass of the body enters the same DO again, one call deeper.
		TEST_F(Loops, ADoReenteredFromItsBodyNestsNoDeeperThanTheLimit)
		{
			CapturedLog log;
			execAt(0x40, {0x060180, 0x000043, 0x0af080, 0x000040});
			// The innermost DO was skipped; each loop then ran its single pass and unwound.
			EXPECT_EQ(dsp.reg.pc, 0x44u);
			EXPECT_EQ(dsp.reg.sc, 0);
			EXPECT_EQ(log.count("nested deeper than 64 loops, skipped (1 so far)"), 1u);
		}

		TEST_F(Loops, ABodyThatLeavesProgramMemoryEndsTheLoopsStep)
		{
			// do #2,$43 / jmp $3000: there is no code at $3000 to bring the loop back.
			execAt(0x40, {0x060280, 0x000043, 0x0af080, 0x003000});
			EXPECT_EQ(dsp.reg.pc, 0x3000u);
			EXPECT_EQ(dsp.reg.sc, 2); // the loop's entries stay, as the jump left them
			EXPECT_NE(dsp.reg.sr & SR_LF, 0u);
		}

		TEST_F(Loops, BitReversedAddressSequence)
		{
			struct Recorder : DebuggerInterface
			{
				explicit Recorder(DSP& _dsp) : dsp(_dsp) {}
				void onAttach() override {}
				void onDetach() override {}
				void onJitBlockCreated(uint32_t, const JitBlockInfo*) override {}
				void onDebug() override { r0.push_back(dsp.reg.r[0]); }
				DSP& dsp;
				std::vector<TWord> r0;
			} recorder(dsp);

			auto sym = loadA56(ORVEK_A56_BIT_REVERSE);
			dsp.setDebugger(&recorder);
			dsp.set_m(0, 0);
			dsp.reg.r[0] = 0x40;
			dsp.reg.n[0] = 4;
			CapturedLog log;
			ASSERT_GE(runUntil(sym["done"]), 0);
			dsp.setDebugger(nullptr);

			std::vector<TWord> expected;
			for (TWord i = 0; i < 8; ++i)
				expected.push_back(0x40 | ((i & 1) << 2) | (i & 2) | ((i & 4) >> 2));
			EXPECT_EQ(recorder.r0, expected);
			EXPECT_EQ(log.count("Entering DEBUG mode"), 8u);
		}

		TEST_F(Loops, TwentyFourStepDivision)
		{
			ORVEK_ASSERT_IMPLEMENTED(Div);
			auto sym = loadA56(ORVEK_A56_DIV_LOOP);
			struct Case
			{
				TWord dividend, divisor;
			};
			for (const auto c : {Case{0x200000, 0x400000}, Case{0x123456, 0x654321}, Case{0x000001, 0x7fffff}, Case{0x3fffff, 0x400000}})
			{
				SCOPED_TRACE(c.dividend);
				dsp.reg.a = static_cast<TReg56>(c.dividend) << 24;
				dsp.reg.x = c.divisor;
				dsp.setSR(dsp.getSR() & ~SR_C);
				dsp.reg.pc = sym["start"];
				ASSERT_GE(runUntil(sym["done"]), 0);
				const uint64_t quotient = (static_cast<uint64_t>(c.dividend) << 23) / c.divisor;
				EXPECT_EQ(dsp.reg.a & 0xffffff, quotient);
			}
		}
	} // namespace
} // namespace dsp56k::test
