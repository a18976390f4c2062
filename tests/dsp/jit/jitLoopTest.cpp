#include "dsp/interpreter/interpreterJit.h"
#include "jitDspFixture.h"

// Hardware loops and repeats on the translator: what the differential harness cannot draw or see
// (run-time counts of 0, the loop tables, whole divisions), each checked against the interpreter
// where one exists.

namespace dsp56k::test
{
	namespace
	{
		// MOVE (R0)+: one pass is one increment of R0.
		const TWord IncR0 = encode(Move_ea, {{Field_MM, 3}, {Field_RRR, 0}});
		constexpr TWord CodeX0 = 4;

		TWord doImm(TWord _count)
		{
			return encode(Do_xxx, {{Field_iiiiiiii, _count & 0xff}, {Field_hhhh, _count >> 8}});
		}
		TWord repImm(TWord _count)
		{
			return encode(Rep_xxx, {{Field_iiiiiiii, _count & 0xff}, {Field_hhhh, _count >> 8}});
		}
		TWord divX0A()
		{
			return encode(Div, {{Field_JJ, 0}, {Field_d, 0}});
		}

		// Runs _words at $100 until PC reaches _end, on the translator or on the interpreter.
		struct LoopRun
		{
			explicit LoopRun(bool _interpreter = false)
				: d(false, _interpreter ? &InterpreterJit::create : &createJit), interpreter(_interpreter)
			{
			}
			void load(std::initializer_list<TWord> _words)
			{
				d.put(0x100, _words);
				d.dsp->reg.pc = 0x100;
			}
			bool until(TWord _end, uint32_t _steps = 64)
			{
				// The translator's last block ends at the end, so that it runs nothing past it.
				if (!interpreter)
					d.jit().getVolatileP().insert(_end);
				return d.runUntil(_end, _steps);
			}
			DspRegs& r() { return d.dsp->reg; }
			JitDsp d;
			bool interpreter;
		};
	} // namespace

	// REP #0 runs the instruction once, as the interpreter does, in the long form and as the fused
	// division (which counted 2^32 - 1 steps down from a counter of -1 and hung the DSP thread);
	// the register form runs a count of 0 once as well, and every form leaves LC as it was.
	TEST(JitLoop, repeatCountsRunTheInstructionThatOftenAndZeroOnce)
	{
		struct Case
		{
			bool registerCount;
			TWord count;
			TWord passes;
		};
		for (const Case c : {Case{false, 0, 1},
							 {false, 1, 1},
							 {false, 3, 3},
							 {false, 5, 5},
							 {false, 9, 9},
							 {true, 0, 1},
							 {true, 1, 1},
							 {true, 2, 2},
							 {true, 4, 4},
							 {true, 7, 7}})
		{
			SCOPED_TRACE(std::to_string(c.count) + (c.registerCount ? " in X0" : " immediate"));
			LoopRun run;
			const TWord rep = c.registerCount ? encode(Rep_S, {{Field_dddddd, CodeX0}}) : repImm(c.count);
			run.load({rep, IncR0, 0});
			run.r().x = static_cast<uint64_t>(c.count);
			run.r().r[0] = 0x10;
			run.r().lc = 0x123456;
			ASSERT_TRUE(run.until(0x102));
			EXPECT_EQ(0x10 + c.passes, run.r().r[0]);
			EXPECT_EQ(0x123456u, run.r().lc);
			EXPECT_EQ(1 + c.passes, run.r().ictr);
		}
		{
			// The count in LC itself, whose slot the REP keeps locked for its loop.
			LoopRun run;
			run.load({encode(Rep_S, {{Field_dddddd, 63}}), IncR0, 0});
			run.r().lc = 6;
			run.r().r[0] = 0;
			ASSERT_TRUE(run.until(0x102));
			EXPECT_EQ(6u, run.r().r[0]);
			EXPECT_EQ(6u, run.r().lc);
		}
		for (const TWord count : {0u, 1u})
		{
			LoopRun fused, single;
			fused.load({repImm(count), divX0A(), 0});
			single.load({divX0A(), 0});
			for (auto* r : {&fused, &single})
			{
				r->r().a = 0x0012345600abcdull;
				r->r().x = 0x400000;
			}
			ASSERT_TRUE(fused.until(0x102));
			ASSERT_TRUE(single.until(0x101));
			EXPECT_EQ(single.r().a, fused.r().a) << count;
			EXPECT_EQ(single.r().sr & 0xff, fused.r().sr & 0xff) << count;
		}
	}

	// The fused form gives the accumulator and the flags of 24 single steps, L included when an
	// early step changed the sign and the last did not.
	TEST(JitLoop, repDivEqualsItsSingleSteps)
	{
		for (const uint64_t a : {0x0012345600abcdull, 0x00c0000000000000ull, 0x0040000000000001ull})
		{
			LoopRun fused, steps, interp(true);
			fused.load({repImm(24), divX0A(), 0});
			{
				std::vector<TWord> w(24, divX0A());
				w.push_back(0);
				for (size_t i = 0; i < w.size(); ++i)
					steps.d.put(0x100 + static_cast<TWord>(i), {w[i]});
				steps.r().pc = 0x100;
			}
			interp.load({repImm(24), divX0A(), 0});
			for (auto* r : {&fused, &steps, &interp})
			{
				r->r().a = a;
				r->r().x = 0x654321;
				r->r().sr &= ~0xffu;
			}
			ASSERT_TRUE(fused.until(0x102));
			ASSERT_TRUE(steps.until(0x118));
			ASSERT_TRUE(interp.until(0x102));
			EXPECT_EQ(steps.r().a, fused.r().a) << std::hex << a;
			EXPECT_EQ(steps.r().sr & 0xff, fused.r().sr & 0xff) << std::hex << a;
			EXPECT_EQ(interp.r().a, fused.r().a) << std::hex << a;
			EXPECT_EQ(interp.r().sr & 0xff, fused.r().sr & 0xff) << std::hex << a;
		}
	}

	// A multiply in front of the fused division leaves its condition codes pending: the block was
	// refused (the division's last step ran out of temporaries computing them), and the multiply
	// and everything before it ran on the interpreter one step at a time. Now it is translated and
	// gives what the same code gives with the 24 steps written out; A as on the interpreter.
	TEST(JitLoop, aFusedDivisionBehindAMultiplyIsTranslated)
	{
		const TWord mpyX0X0B = 0x200000 | encode(Mpy_S1S2, {{Field_QQQ, 0}, {Field_d, 1}, {Field_k, 0}});
		CapturedLog log;
		LoopRun fused, steps, interp(true);
		fused.load({mpyX0X0B, repImm(24), divX0A(), 0});
		{
			std::vector<TWord> w(25, divX0A());
			w.front() = mpyX0X0B;
			w.push_back(0);
			for (size_t i = 0; i < w.size(); ++i)
				steps.d.put(0x100 + static_cast<TWord>(i), {w[i]});
			steps.r().pc = 0x100;
		}
		interp.load({mpyX0X0B, repImm(24), divX0A(), 0});
		for (auto* r : {&fused, &steps, &interp})
		{
			r->r().a = 0x0012345600abcdull;
			r->r().x = 0x654321;
			r->r().sr &= ~0xffu;
		}
		ASSERT_TRUE(fused.until(0x103));
		ASSERT_TRUE(steps.until(0x119));
		ASSERT_TRUE(interp.until(0x103));
		EXPECT_EQ(0u, log.count("code generation failed"));
		EXPECT_EQ(steps.r().a, fused.r().a);
		EXPECT_EQ(steps.r().b, fused.r().b);
		EXPECT_EQ(steps.r().sr & 0xff, fused.r().sr & 0xff);
		EXPECT_EQ(interp.r().a, fused.r().a);
		EXPECT_EQ(interp.r().b, fused.r().b);
	}

	// A REP loop of MAC leaves L set when any pass overflowed, not only the last, and clear when
	// none did: the loop forms collect the passes' overflows and set L once after the loop, and
	// hand the accumulator from copy to copy uncut; both must give A and the flags of the same
	// MACs in a row. (The interpreter gives a multiply no V without
	// the saturation mode, so only A is compared with it.)
	TEST(JitLoop, repeatedMacSetsLWhenAnyPassOverflowed)
	{
		const TWord macX0X0A = 0x200000 | encode(Mac_S1S2, {{Field_QQQ, 0}, {Field_d, 0}, {Field_k, 0}});
		constexpr uint64_t Max56 = 0x7fffffffffffffull;
		constexpr uint64_t Product = 0x200000000000ull; // X0 = 0.5: each pass adds 0.25
		constexpr TWord CodeX1 = 5;
		struct Case
		{
			uint64_t a; // before the loop
			bool overflows;
		};
		// No pass overflows (from 0, from a negative A); the 4th of 8 does; only the last does.
		for (const auto& [a, overflows] : {Case{0, false}, Case{0xc0000000000000ull, false}, Case{Max56 - 3 * Product - 0x1000, true},
										   Case{Max56 - 7 * Product - 0x1000, true}})
		{
			for (const bool registerCount : {false, true})
			{
				LoopRun rep, steps, interp(true);
				rep.load({registerCount ? encode(Rep_S, {{Field_dddddd, CodeX1}}) : repImm(8), macX0X0A, 0});
				interp.load({repImm(8), macX0X0A, 0});
				for (TWord i = 0; i < 8; ++i)
					steps.d.put(0x100 + i, {macX0X0A});
				steps.d.put(0x108, {0});
				steps.r().pc = 0x100;
				for (auto* r : {&rep, &steps, &interp})
				{
					r->r().a = a;
					r->r().x = 0x000008400000ull; // X1 = 8, X0 = 0.5
					r->r().sr &= ~0xffu;
				}
				ASSERT_TRUE(rep.until(0x102));
				ASSERT_TRUE(steps.until(0x108));
				ASSERT_TRUE(interp.until(0x102));
				for (auto* r : {&rep, &steps})
					r->d.dsp->updateDirtyCCR();
				const auto what = ::testing::Message() << std::hex << "a " << a << (registerCount ? " REP X1" : " REP #8");
				EXPECT_EQ(interp.r().a, rep.r().a) << what;
				EXPECT_EQ(steps.r().a, rep.r().a) << what;
				EXPECT_EQ(steps.r().sr & 0xff, rep.r().sr & 0xff) << what;
				EXPECT_EQ(overflows, (rep.r().sr & SR_L) != 0) << what;
			}
		}
	}

	// DO with a count of 0 (immediate, or in X0 at run time) goes to LA + 1 and pushes nothing;
	// DO X0 with 3 runs the body three times and gives LA, LC, LF and SP back.
	TEST(JitLoop, doRunsItsBodyCountTimesAndRestoresTheLoopState)
	{
		struct Case
		{
			bool registerCount;
			TWord count;
		};
		for (const Case c : {Case{false, 0}, {true, 0}, {false, 3}, {true, 3}})
		{
			SCOPED_TRACE(std::to_string(c.count) + (c.registerCount ? " in X0" : " immediate"));
			LoopRun run;
			const TWord op = c.registerCount ? encode(Do_S, {{Field_DDDDDD, CodeX0}}) : doImm(c.count);
			// $100: DO ..,$103 / $102: (R0)+ / $103: (R0)+ / $104: end
			run.load({op, 0x103, IncR0, IncR0, 0});
			run.r().x = c.count;
			run.r().r[0] = 0;
			run.r().la = 0x111;
			run.r().lc = 0x222;
			run.r().sp = 2;
			run.r().sc = 2;
			ASSERT_TRUE(run.until(0x104));
			EXPECT_EQ(2 * c.count, run.r().r[0]);
			EXPECT_EQ(0x111u, run.r().la);
			EXPECT_EQ(0x222u, run.r().lc);
			EXPECT_EQ(2, run.r().sp);
			EXPECT_EQ(0u, run.r().sr & SR_LF);
			EXPECT_EQ(1 + 2 * c.count, run.r().ictr);
		}
	}

	// The inner loop's end restores the outer loop's LA, LC and LF = 1, so the outer loop goes on;
	// ENDDO in a body gives back the state from before the DO at once and execution goes on after
	// it (here out of the loop, which the LA check of the loop end keeps from counting the outer LC).
	TEST(JitLoop, nestedLoopsAndEnddoKeepEachLoopsState)
	{
		{
			LoopRun run;
			// $100: DO #3,$105 / $102: DO #2,$104 / $104: (R0)+ (the inner body) / $105: (R1)+
			run.load({doImm(3), 0x105, doImm(2), 0x104, IncR0, encode(Move_ea, {{Field_MM, 3}, {Field_RRR, 1}}), 0});
			ASSERT_TRUE(run.until(0x106, 200));
			EXPECT_EQ(6u, run.r().r[0]);
			EXPECT_EQ(3u, run.r().r[1]);
			EXPECT_EQ(0u, run.r().sr & SR_LF);

			LoopRun interp(true);
			interp.load({doImm(3), 0x105, doImm(2), 0x104, IncR0, encode(Move_ea, {{Field_MM, 3}, {Field_RRR, 1}}), 0});
			ASSERT_TRUE(interp.until(0x106, 200));
			EXPECT_EQ(interp.r().ictr, run.r().ictr);
			EXPECT_EQ(interp.r().sp, run.r().sp);
		}
		{
			LoopRun run;
			// Outer DO #2,$107 / inner DO #5,$105: (R0)+, ENDDO / $106: (R1)+ / $107: (R0)+. Each outer
			// pass leaves the inner loop at its first pass.
			const TWord incR1 = encode(Move_ea, {{Field_MM, 3}, {Field_RRR, 1}});
			run.load({doImm(2), 0x107, doImm(5), 0x105, IncR0, encode(Enddo), incR1, IncR0, 0});
			run.r().la = 0x111;
			run.r().lc = 0x222;
			ASSERT_TRUE(run.until(0x108, 200));
			LoopRun interp(true);
			interp.load({doImm(2), 0x107, doImm(5), 0x105, IncR0, encode(Enddo), incR1, IncR0, 0});
			interp.r().la = 0x111;
			interp.r().lc = 0x222;
			ASSERT_TRUE(interp.until(0x108, 200));
			for (const auto* r : {&run.r(), &interp.r()})
			{
				EXPECT_EQ(4u, r->r[0]);
				EXPECT_EQ(2u, r->r[1]);
			}
			EXPECT_EQ(0x111u, run.r().la);
			EXPECT_EQ(0x222u, run.r().lc);
			EXPECT_EQ(interp.r().sp, run.r().sp);
			EXPECT_EQ(interp.r().sr, run.r().sr);
		}
	}

	// Only the forms with code start a loop: DO FOREVER, DOR FOREVER and DOR aa register no loop end
	// (a later block ending there would count an outer loop's LC), and the DOR's loop end agrees
	// with the LA its code sets for a negative displacement too.
	TEST(JitLoop, onlyLoopsWithCodeAreRegisteredAndDorEndsWhereItsLaSays)
	{
		for (const TWord op : {encode(Do_Forever), encode(Dor_Forever), encode(Dor_aa, {{Field_aaaaaa, 5}})})
		{
			LoopRun run;
			run.load({op, 0x10, 0});
			ASSERT_TRUE(run.until(0x102, 2));
			EXPECT_TRUE(run.d.jit().getLoops().empty()) << std::hex << op;
		}

		LoopRun run;
		// DOR #1 at $8 with a displacement of -$10: LA = $FFFFF8.
		run.d.put(0x8, {encode(Dor_xxx, {{Field_iiiiiiii, 1}}), 0xfffff0});
		run.r().pc = 0x8;
		run.d.dsp->exec();
		EXPECT_EQ(0xfffff8u, run.r().la);
		ASSERT_EQ(1u, run.d.jit().getLoops().count(0x8));
		EXPECT_EQ(run.r().la + 1, run.d.jit().getLoops().at(0x8));
	}
} // namespace dsp56k::test

namespace dsp56k::test
{
	// In a native loop the pending CCR bits are computed at the back-edge unless the next pass
	// writes each of them before reading it: here LSL writes C, V, Z and N first (the block writes
	// SR before it reads it), but the Tcc reads E, which only the ASR at the end writes, so E must
	// be computed at every back-edge (a block-wide skip left the Tcc reading the E of pass 0).
	TEST(JitLoop, theBackEdgeComputesEachPendingBitTheNextPassReadsFirst)
	{
		const TWord lslB = 0x20003b, asrA = 0x200022;
		const TWord tecX0B = encode(Tcc_S1D1, {{Field_CCCC, 5}, {Field_JJJ, 4}, {Field_d, 1}});
		const TWord incR0 = encode(Move_ea, {{Field_MM, 3}, {Field_RRR, 0}});
		DspRegs results[2];
		for (int side = 0; side < 2; ++side)
		{
			JitDsp d(false, side ? &InterpreterJit::create : &createJit);
			// $100: DO #10,$105 / LSL B / TEC X0,B / ASR A / (R0)+ / $106: end
			d.put(0x100, {encode(Do_xxx, {{Field_iiiiiiii, 10}}), 0x105, lslB, tecX0B, asrA, incR0, 0});
			auto& r = d.dsp->reg;
			r.a = 0x7f000000000000ull;
			r.b = 0x00000100000000ull;
			r.x = 0x000000123456ull;
			r.sr = (r.sr & ~0xffu) | SR_E;
			r.pc = 0x100;
			if (!side)
				d.jit().getVolatileP().insert(0x106);
			ASSERT_TRUE(d.runUntil(0x106, 200));
			d.dsp->updateDirtyCCR();
			results[side] = r;
			if (!side)
			{
				// The body is one block that goes round natively.
				const auto* body = d.chain().getBlock(0x102);
				ASSERT_NE(nullptr, body);
				EXPECT_EQ(JitBlockInfo::EndReasonLoopEnd, body->info.endReason);
			}
		}
		EXPECT_EQ(10u, results[0].r[0]);
		EXPECT_EQ(results[1].b, results[0].b);
		EXPECT_EQ(results[1].a, results[0].a);
		EXPECT_EQ(results[1].sr, results[0].sr);
		EXPECT_EQ(results[1].ictr, results[0].ictr);
	}
} // namespace dsp56k::test
