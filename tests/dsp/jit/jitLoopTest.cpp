#include "dsp/interpreter/interpreterJit.h"
#include "jitDspFixture.h"

#include <vector>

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
			// _sharedMemory: the mapped memory buffer of the instrument, which generated code reaches
			// through a register of its own (the memory base) rather than from r8.
			explicit LoopRun(bool _interpreter = false, bool _sharedMemory = false)
				: d(_sharedMemory, _interpreter ? &InterpreterJit::create : &createJit), interpreter(_interpreter)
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
	// MACs in a row, and so must the interpreter. In the saturation mode a pass overflows at 48
	// bits, so a sum far inside 56 bits may still owe L something in the middle passes.
	TEST(JitLoop, repeatedMacSetsLWhenAnyPassOverflowed)
	{
		const TWord macX0X0A = 0x200000 | encode(Mac_S1S2, {{Field_QQQ, 0}, {Field_d, 0}, {Field_k, 0}});
		constexpr uint64_t Max56 = 0x7fffffffffffffull;
		constexpr uint64_t Product = 0x200000000000ull; // X0 = 0.5: each pass adds 0.25
		constexpr TWord CodeX1 = 5;
		struct Case
		{
			uint64_t a; // before the loop
			TWord passes;
			bool saturation;
			bool overflows;
		};
		// No pass overflows (from 0, from a negative A); the 4th of 8 does; only the last does. With
		// saturation: passes 4 to 7 of 8 and 4 to 15 of 16 pass 48 bits, the 16th sum (2^49) does not.
		for (const auto& [a, passes, saturation, overflows] :
			 {Case{0, 8, false, false}, Case{0xc0000000000000ull, 8, false, false}, Case{Max56 - 3 * Product - 0x1000, 8, false, true},
			  Case{Max56 - 7 * Product - 0x1000, 8, false, true}, Case{0, 16, false, false}, Case{0, 8, true, true},
			  Case{0, 16, true, true}, Case{0xc0000000000000ull, 16, true, true}})
		{
			for (const bool registerCount : {false, true})
			{
				LoopRun rep, steps, interp(true);
				rep.load({registerCount ? encode(Rep_S, {{Field_dddddd, CodeX1}}) : repImm(passes), macX0X0A, 0});
				interp.load({repImm(passes), macX0X0A, 0});
				for (TWord i = 0; i < passes; ++i)
					steps.d.put(0x100 + i, {macX0X0A});
				steps.d.put(0x100 + passes, {0});
				steps.r().pc = 0x100;
				for (auto* r : {&rep, &steps, &interp})
				{
					r->r().a = a;
					r->r().x = (static_cast<uint64_t>(passes) << 24) | 0x400000; // X1 = the count, X0 = 0.5
					r->r().sr &= ~0xffu;
					if (saturation)
						r->r().sr |= SR_SM;
					r->d.dsp->getJit().selectChain();
				}
				ASSERT_TRUE(rep.until(0x102));
				ASSERT_TRUE(steps.until(0x100 + passes));
				ASSERT_TRUE(interp.until(0x102));
				for (auto* r : {&rep, &steps, &interp})
					r->d.dsp->updateDirtyCCR();
				const auto what = ::testing::Message() << std::hex << "a " << a << (registerCount ? " REP X1 = " : " REP #") << std::dec
													   << passes << (saturation ? " saturating" : "");
				EXPECT_EQ(interp.r().a, rep.r().a) << what;
				EXPECT_EQ(interp.r().sr & 0xff, rep.r().sr & 0xff) << what;
				EXPECT_EQ(steps.r().a, rep.r().a) << what;
				EXPECT_EQ(steps.r().sr & 0xff, rep.r().sr & 0xff) << what;
				EXPECT_EQ(overflows, (rep.r().sr & SR_L) != 0) << what;
			}
		}
	}

	// The passes of a DO body that goes round inside its block collect their overflows apart from
	// SR and set L where the loop is left: at its end, and where it hands the next pass to the step
	// for a tick. L must be set whichever pass overflowed (the first, one in the middle, only the
	// last) and stay clear when none did, with A, SR and the loop state as on the interpreter.
	TEST(JitLoop, aDoLoopOfMacsSetsLWhenAnyPassOverflowed)
	{
		const TWord macX0X0A = 0x200000 | encode(Mac_S1S2, {{Field_QQQ, 0}, {Field_d, 0}, {Field_k, 0}});
		constexpr uint64_t Max56 = 0x7fffffffffffffull;
		constexpr uint64_t Product = 0x200000000000ull; // X0 = 0.5: each pass adds 0.25
		struct Case
		{
			uint64_t a;
			bool overflows;
		};
		for (const auto& [a, overflows] : {Case{0, false}, Case{0xc0000000000000ull, false}, Case{Max56 - 0x1000, true},
										   Case{Max56 - 3 * Product - 0x1000, true}, Case{Max56 - 7 * Product - 0x1000, true}})
		{
			// The tick due after the DO and five passes, or after the loop.
			for (const uint32_t tick : {31u, 7u})
			{
				LoopRun jit, interp(true);
				for (auto* r : {&jit, &interp})
				{
					// $100: DO #8,$102 / $102: MAC X0,X0,A / $103: end
					r->load({doImm(8), 0x102, macX0X0A, 0});
					r->r().a = a;
					r->r().x = 0x400000; // X0 = 0.5
					r->r().sr &= ~0xffu;
					r->r().ictr = 0;
					r->d.dsp->nextPeripheralTick = tick;
					ASSERT_TRUE(r->until(0x103));
					r->d.dsp->updateDirtyCCR();
				}
				const auto what = ::testing::Message() << std::hex << "a " << a << " tick " << tick;
				EXPECT_EQ(interp.r().a, jit.r().a) << what;
				EXPECT_EQ(interp.r().sr, jit.r().sr) << what;
				EXPECT_EQ(overflows, (jit.r().sr & SR_L) != 0) << what;
				EXPECT_EQ(interp.r().lc, jit.r().lc) << what;
				EXPECT_EQ(interp.r().la, jit.r().la) << what;
				EXPECT_EQ(interp.r().sp, jit.r().sp) << what;
				EXPECT_EQ(9u, jit.r().ictr) << what;
			}
		}
	}

	// Where no pass still to come can overflow (the sum after the first pass in [-2^54, 2^54), at
	// most 128 MACs to come), a DO body of MACs goes round in a copy that neither collects
	// overflows nor extends the sum. At both edges of that test, where the passes end at the 56-bit
	// limit or just past it, A, SR (V and L) and the loop state are the interpreter's; also where a
	// tick hands a pass to the step from that copy. X0 = -1.0: each MAC adds or takes 2^47.
	TEST(JitLoop, aDoLoopOfMacsThatCannotOverflowKeepsVAndLAtTheLimits)
	{
		constexpr uint64_t One = 1ull << 47, Mask56 = 0xffffffffffffffull;
		constexpr int64_t Limit = 1ll << 55;
		struct Case
		{
			const char* what;
			TWord passes;
			bool subtract;
			int64_t a; // before the loop
			bool overflows;
		};
		const Case cases[] = {
			{"ends at the upper limit", 129, false, Limit / 2 - 1 - static_cast<int64_t>(One), false},
			{"starts at 2^54 and ends past the limit", 129, false, Limit / 2 - static_cast<int64_t>(One), true},
			{"129 MACs to come, past the limit", 130, false, Limit / 2 - 1 - static_cast<int64_t>(One), true},
			{"ends at the lower limit", 129, true, -Limit / 2 + static_cast<int64_t>(One), false},
			{"starts below -2^54 and ends past the limit", 129, true, -Limit / 2 + static_cast<int64_t>(One) - 1, true},
			{"far from the limits", 20, true, 0x1234, false},
		};
		for (const auto& c : cases)
		{
			const TWord mac = 0x200000 | encode(Mac_S1S2, {{Field_QQQ, 0}, {Field_d, 0}, {Field_k, c.subtract ? 1u : 0u}});
			for (const uint32_t tick : {1u << 20, 40u})
			{
				const auto what = ::testing::Message() << c.what << ", tick at " << tick;
				LoopRun jit, interp(true);
				for (auto* r : {&jit, &interp})
				{
					// $100: DO #passes,$102 / $102: MAC (-)X0,X0,A / $103: end
					r->load({doImm(c.passes), 0x102, mac, 0});
					r->r().a = static_cast<uint64_t>(c.a) & Mask56;
					r->r().x = 0x800000;
					r->r().sr &= ~0xffu;
					r->r().ictr = 0;
					r->d.dsp->nextPeripheralTick = tick;
					ASSERT_TRUE(r->until(0x103, 1000)) << what;
					r->d.dsp->updateDirtyCCR();
				}
				EXPECT_EQ(interp.r().a, jit.r().a) << what;
				EXPECT_EQ(interp.r().sr, jit.r().sr) << what;
				EXPECT_EQ(c.overflows, (jit.r().sr & SR_L) != 0) << what;
				EXPECT_EQ(interp.r().lc, jit.r().lc) << what;
				EXPECT_EQ(interp.r().sp, jit.r().sp) << what;
				EXPECT_EQ(c.passes + 1, jit.r().ictr) << what;
			}
		}
	}

	// ANDI #$BF,CCR clears L alone: the E, U and N an INC left pending stay pending through it and
	// through the TFR that overwrites the INC's result, up to the back-edge or the loop's end. The
	// INC takes the largest positive value to -1.0: E, U and N, no V without the saturation mode.
	// Every count, as a loop and with the passes written out, on each engine.
	TEST(JitLoop, andiOnTheCcrInADoBodyKeepsWhatTheIncLeftPending)
	{
		constexpr TWord IncB = 0x000009, AndiNotLCcr = 0x00bfb9, TfrAB = 0x200009;
		constexpr TReg56 Max56 = 0x7fffffffffffffull;
		constexpr TWord Ccr = SR_E | SR_U | SR_N;
		enum class Engine
		{
			Interpreter,
			Translator,
			TranslatorDispatching
		};
		const char* const engineNames[] = {"interpreter", "translator", "translator, dispatching"};
		struct Case
		{
			TWord passes;
			bool asLoop; // DO #passes around one body, or the body written out passes times
		};
		for (const auto& [passes, asLoop] :
			 {Case{1, true}, Case{2, true}, Case{4, true}, Case{20, true}, Case{1, false}, Case{2, false}, Case{4, false}, Case{20, false}})
		{
			for (const Engine engine : {Engine::Interpreter, Engine::Translator, Engine::TranslatorDispatching})
			{
				const auto what = ::testing::Message()
								  << passes << (asLoop ? " passes of DO, " : " bodies in a row, ") << engineNames[static_cast<int>(engine)];
				LoopRun run(engine == Engine::Interpreter);
				if (engine == Engine::TranslatorDispatching)
				{
					auto o = run.d.jit().getOptions();
					o.dispatchWhileIdle = true;
					run.d.jit().setOptions(o);
				}
				TWord end = 0x100;
				if (asLoop)
				{
					// $100: DO #passes,$104 / $102: INC B / ANDI #$BF,CCR / TFR A,B / $105: end
					run.load({doImm(passes), 0x104, IncB, AndiNotLCcr, TfrAB, 0});
					end = 0x105;
				}
				else
				{
					for (TWord i = 0; i < passes; ++i, end += 3)
						run.d.put(end, {IncB, AndiNotLCcr, TfrAB});
					run.d.put(end, {0});
					run.r().pc = 0x100;
				}
				run.r().a = run.r().b = Max56;
				run.r().sr &= ~0xffu;
				run.r().ictr = 0;
				run.d.dsp->nextPeripheralTick = 1u << 20;
				ASSERT_TRUE(run.until(end, 200)) << what;
				run.d.dsp->updateDirtyCCR();
				EXPECT_EQ(Ccr, run.r().sr & 0xff) << what;
				EXPECT_EQ(Max56, run.r().b) << what;
				EXPECT_EQ(0u, run.r().sr & SR_LF) << what;
				EXPECT_EQ(0, run.r().sp) << what;
				EXPECT_EQ(3 * passes + (asLoop ? 1 : 0), run.r().ictr) << what;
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

#include "dsp/core/dspThread.h"
#include "../../support/cpuWatchdog.h"
#include "../../support/slowMachine.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <utility>

namespace dsp56k::test
{
	namespace
	{
		// Y space without registers that counts its ticks and raises vector $10 at the first tick
		// at or after instruction raiseAt.
		struct TickingPeripherals final : IPeripherals
		{
			TWord read(TWord, uint32_t) override { return 0; }
			TWord* getRegisterPointer(TWord) override { return nullptr; }
			void write(TWord, TWord) override {}
			void exec() override
			{
				ticks.fetch_add(1, std::memory_order_relaxed);
				if (!raised && getDSP()->reg.ictr >= raiseAt)
				{
					raised = true;
					getDSP()->injectInterrupt(0x10);
				}
			}
			void reset() override {}
			void setSymbols(Disassembler&) override {}
			void terminate() override {}

			std::atomic<uint32_t> ticks{0};
			uint32_t raiseAt = ~0u;
			bool raised = false;
		};

		enum class Engine
		{
			Interpreter,
			Translator,
			TranslatorDispatching // the instrument's option: blocks go on to the next one themselves
		};

		struct TickingDsp
		{
			explicit TickingDsp(Engine _engine)
				: dsp(memory, &periphX, &periphY, _engine == Engine::Interpreter ? &InterpreterJit::create : &createJit), engine(_engine)
			{
				if (_engine == Engine::TranslatorDispatching)
				{
					auto& jit = static_cast<Jit&>(dsp.getJit());
					auto o = jit.getOptions();
					o.dispatchWhileIdle = true;
					jit.setOptions(o);
				}
			}
			void put(TWord _address, std::initializer_list<TWord> _words)
			{
				for (const TWord w : _words)
					memory.p()[_address++] = w;
			}
			JitCallChecker::Installed checker;
			Memory memory{nullptr, false};
			PeripheralsNop periphX;
			TickingPeripherals periphY;
			DSP dsp;
			Engine engine;
		};

		const char* engineName(Engine _e)
		{
			return _e == Engine::Interpreter ? "interpreter" : _e == Engine::Translator ? "translator" : "translator, dispatching";
		}
	} // namespace

	// A DO loop whose body is one block goes round inside that block only while the step would start
	// the next pass at once: the peripherals tick every 32 instructions through the loop and an
	// interrupt raised by a tick runs at the pass where the interpreter runs it (its handler records
	// R0, the passes done). Both went round natively to the loop's end before: 2 ticks in 4000
	// passes, the handler at pass 4000.
	TEST(JitLoop, aNativeLoopLetsTicksAndInterruptsFallWhereTheInterpreterHasThem)
	{
		constexpr TWord Passes = 4000;
		constexpr TWord RaiseAt = 1024;
		constexpr TWord MoveR0ToX20 = 0x602000; // move r0,x:<$20
		struct Result
		{
			uint32_t ticks;
			TWord recorded;
			TWord r0;
			uint32_t ictr;
		};
		std::vector<Result> results;
		for (const Engine e : {Engine::Interpreter, Engine::Translator, Engine::TranslatorDispatching})
		{
			SCOPED_TRACE(engineName(e));
			TickingDsp d(e);
			// $10: the fast interrupt / $100: DO #4000,$102 / $102: (R0)+ / $103: end
			d.put(0x10, {MoveR0ToX20, 0});
			d.put(0x100, {doImm(Passes), 0x102, IncR0, 0});
			auto& r = d.dsp.reg;
			r.sr &= ~(SR_I0 | SR_I1);
			r.r[0] = 0;
			r.ictr = 0;
			r.pc = 0x100;
			d.dsp.nextPeripheralTick = 0;
			d.periphY.raiseAt = RaiseAt;
			if (e != Engine::Interpreter)
				static_cast<Jit&>(d.dsp.getJit()).getVolatileP().insert(0x103);
			for (uint32_t i = 0; i < 2 * Passes && r.pc != 0x103; ++i)
				d.dsp.exec();
			ASSERT_EQ(0x103u, r.pc);
			EXPECT_TRUE(d.periphY.raised);
			results.push_back({d.periphY.ticks.load(), d.memory.x()[0x20], r.r[0], r.ictr});
		}
		const auto& interp = results[0];
		// The interpreter as the chip has it: a tick every 32 instructions, the handler one pass
		// after the tick that raised it.
		EXPECT_EQ(Passes, interp.r0);
		EXPECT_NEAR(interp.ictr / DSP::PeripheralTickInstructions, interp.ticks, 1);
		EXPECT_GE(interp.recorded, RaiseAt - 1);
		EXPECT_LE(interp.recorded, RaiseAt + DSP::PeripheralTickInstructions);
		for (size_t i = 1; i < results.size(); ++i)
		{
			SCOPED_TRACE(engineName(static_cast<Engine>(i)));
			EXPECT_EQ(Passes, results[i].r0);
			EXPECT_EQ(interp.ictr, results[i].ictr);
			EXPECT_NEAR(interp.ticks, results[i].ticks, 1);
			EXPECT_NEAR(interp.recorded, results[i].recorded, 1);
		}
	}

	namespace
	{
		using orvekTest::CpuWatchdog;
	} // namespace

	// A step inside a translated loop that goes round natively ends by the next tick, so a DSP thread
	// stepping a loop that would not end for years sees the stop request of join (which also calls
	// DSP::terminate) after its batch. Before, the one step ran the whole loop.
	TEST(JitLoop, aStepInsideANativeLoopEndsByTheNextTickAndJoinStopsIt)
	{
		// $100: DO X0,$106 / $102: DO X0,$105 / $104: REP #$FFF / $105: MAC X0,X0,A / $106: NOP
		// with X0 = $FFFFFF: 2^60 MACs. The inner body ($104, $105) is one block.
		const TWord macX0X0A = 0x200000 | encode(Mac_S1S2, {{Field_QQQ, 0}, {Field_d, 0}, {Field_k, 0}});
		const TWord doX0 = encode(Do_S, {{Field_DDDDDD, CodeX0}});
		constexpr uint32_t Pass = 0x1000; // REP and its 4095 MACs
		for (const Engine e : {Engine::Interpreter, Engine::Translator, Engine::TranslatorDispatching})
		{
			SCOPED_TRACE(engineName(e));
			const CpuWatchdog watchdog(std::chrono::seconds(60), engineName(e));
			TickingDsp d(e);
			d.put(0x100, {doX0, 0x106, doX0, 0x105, repImm(0xfff), macX0X0A, 0, 0});
			auto& r = d.dsp.reg;
			r.x = 0xffffff;
			r.pc = 0x100;
			if (e != Engine::Interpreter)
			{
				// Into the inner loop, its body compiled by the first step there; then each step
				// runs one pass, which takes more than a tick.
				for (int i = 0; i < 3; ++i)
					d.dsp.exec();
				for (int i = 0; i < 3; ++i)
				{
					ASSERT_EQ(0x104u, r.pc);
					const uint32_t before = r.ictr;
					d.dsp.exec();
					EXPECT_EQ(Pass, r.ictr - before);
				}
			}

			std::atomic<uint64_t> batches{0};
			DSPThread thread(d.dsp);
			// Until the thread is inside the loop: the interpreter's first step is the DO, which
			// steps the loop itself, so its first batch holds the exec mutex until join and a
			// callback could be set only if the test thread won the race to that mutex; the
			// translator's batches end.
			if (e != Engine::Interpreter)
				thread.setCallback([&](uint32_t) { batches.fetch_add(1, std::memory_order_relaxed); });
			const bool inside = e == Engine::Interpreter ? orvekTest::waitUntil([&] { return d.periphY.ticks.load() >= 10; })
														 : orvekTest::waitUntil([&] { return batches.load() >= 2; });
			EXPECT_TRUE(inside);
			thread.join();
			EXPECT_FALSE(thread.isRunning());
		}
	}
} // namespace dsp56k::test

namespace dsp56k::test
{
	// A native loop pass that writes a condition code before reading it leaves its computation to
	// the loop's exit while the loop goes round; a pass that hands the next one to the step (a tick
	// is due) stores it like any exit. Before, SR kept N from before the loop.
	TEST(JitLoop, aPassLeftForATickStoresItsPendingConditionCodes)
	{
		const TWord negB = 0x20003e;
		for (const bool dispatching : {false, true})
		{
			SCOPED_TRACE(dispatching ? "dispatching" : "one block per step");
			JitDsp d;
			auto o = d.jit().getOptions();
			o.dispatchWhileIdle = dispatching;
			d.jit().setOptions(o);
			// $100: DO #10,$103 / $102: NEG B / $103: (R0)+ / $104: end
			d.put(0x100, {encode(Do_xxx, {{Field_iiiiiiii, 10}}), 0x103, negB, IncR0, 0});
			auto& r = d.dsp->reg;
			r.b = 0x00000100000000ull;
			r.sr &= ~0xffu;
			r.ictr = 0;
			r.pc = 0x100;
			d.dsp->nextPeripheralTick = 100;
			d.jit().getVolatileP().insert(0x104);
			d.dsp->exec();
			ASSERT_EQ(0x102u, r.pc);
			// The tick falls due after the third pass (ICTR 1 + 3 * 2).
			d.dsp->nextPeripheralTick = 7;
			d.dsp->exec();
			ASSERT_EQ(0x102u, r.pc);
			EXPECT_EQ(7u, r.ictr);
			EXPECT_EQ(3u, r.r[0]);
			EXPECT_EQ(0x00ffffff00000000ull, r.b);
			EXPECT_EQ(static_cast<TWord>(SR_N), r.sr & (SR_N | SR_Z | SR_V | SR_C));
		}
	}
} // namespace dsp56k::test

namespace dsp56k::test
{
	// A REP of a multiply whose parallel move loads X0 and Y0 keeps the loaded words apart from X and
	// Y until its last pass: the multiplies must see each pass's words, X1 and Y1 must stay what they
	// were, and X and Y must end as after the last move. Pairs of both orders, X1 and Y1 from the
	// registers, a move loading X1 instead, rounding and a decrementing address; linear and modulo
	// addressing (moduli that are powers of two, which take a loop of their own, others, and one of
	// each), counts of the loop form. Against the interpreter (flags aside: it gives a multiply no
	// V); with R0 one area size beyond X, where the translator's reads wrap into the area (the
	// interpreter's read 0, which the harness leaves alone), against the translator inside X.
	TEST(JitLoop, aRepeatedMultiplyTakesTheWordsItsMoveLoaded)
	{
		const TWord words[] = {
			0xf098d2, // mac x0,y0,a x:(r0)+,x0 y:(r4)+,y0
			0xf098da, // mac y0,x0,b x:(r0)+,x0 y:(r4)+,y0
			0xf098e2, // mac x1,y0,a x:(r0)+,x0 y:(r4)+,y0
			0xf098c0, // mpy x0,y1,a x:(r0)+,x0 y:(r4)+,y0
			0xf098d3, // macr x0,y0,a x:(r0)+,x0 y:(r4)+,y0
			0xf498d2, // mac x0,y0,a x:(r0)+,x1 y:(r4)+,y0
			0xe098d6, // mac -x0,y0,a x:(r0)+,x0 y:(r4)-,y0
			0xf19882, // mac x0,x0,a x:(r0)+,x0 y:(r4)+,y1
		};
		for (const TWord w : words)
		{
			for (const TWord count : {5u, 6u, 23u, 63u})
			{
				struct Modifiers
				{
					TWord m0, m4; // 0xffffff linear
					bool beyondX; // R0 one area size up
				};
				const Modifiers modifiers[] = {
					{0xffffff, 0xffffff, false}, {15, 31, false}, {12, 40, false}, {15, 40, false}, {11, 31, false}, {15, 31, true},
				};
				for (const auto& [m0, m4, beyondX] : modifiers)
				{
					const bool modulo = m0 != 0xffffff;
					const auto what = ::testing::Message() << std::hex << "word " << w << std::dec << " REP #" << count << " M0 " << m0
														   << " M4 " << m4 << (beyondX ? " R0 beyond X" : "");
					DspRegs results[2];
					TWord beyond = 0;
					for (int side = 0; side < 2; ++side)
					{
						LoopRun run(side == 1 && !beyondX);
						if (beyondX && side == 0)
							beyond = run.d.memory->areaSize(MemArea_X);
						run.load({repImm(count), w, 0});
						uint32_t seed = 12345;
						const auto next = [&] { return (seed = seed * 1103515245u + 12345u) >> 8 & 0xffffff; };
						for (TWord a = 0; a < 0x100; ++a)
						{
							run.d.memory->x()[a] = next();
							run.d.memory->y()[a] = next();
						}
						if (modulo)
						{
							run.d.dsp->set_m(0, m0);
							run.d.dsp->set_m(4, m4);
							run.d.dsp->getJit().selectChain();
						}
						auto& r = run.r();
						r.r[0] = 0x05 + (side == 0 ? beyond : 0);
						r.r[4] = 0x47;
						r.a = 0x00001234567890ull;
						r.b = 0x00ffedcba98765ull;
						r.x = 0x123456789abcull;
						r.y = 0xfedcba987654ull;
						ASSERT_TRUE(run.until(0x102)) << what;
						results[side] = r;
					}
					EXPECT_EQ(results[1].a, results[0].a) << what;
					EXPECT_EQ(results[1].b, results[0].b) << what;
					EXPECT_EQ(results[1].x, results[0].x) << what;
					EXPECT_EQ(results[1].y, results[0].y) << what;
					EXPECT_EQ(results[1].r[0] + beyond, results[0].r[0]) << what;
					EXPECT_EQ(results[1].r[4], results[0].r[4]) << what;
				}
			}
		}
	}
} // namespace dsp56k::test

namespace dsp56k::test
{
	// The register form of REP joins paths that skip copies (a count of 1 or 2 goes to the last copy
	// at once): each must find the cache as the loop's entry has it. A store of A and B to L:(R1)+N1
	// keeps both words for the later copies, which pushes the memory base out of the cache in the
	// first copy; the second copy loaded it again and left it cached, so the last copy, reached past
	// the second, stored through a register that held something else (found by the harness, seed
	// 106740 in the shared memory mapping: a crash).
	TEST(JitLoop, theJoinsOfARegisterCountRepeatSeeTheEntrysCache)
	{
		const TWord moveAbL = 0x4a4900; // move ab,l:(r1)+n1
		for (const TWord count : {0u, 1u, 2u, 3u, 5u})
		{
			DspRegs regs[2];
			std::vector<TWord> words[2];
			for (int side = 0; side < 2; ++side)
			{
				JitDsp d(true, side ? &InterpreterJit::create : &createJit);
				d.put(0x100, {encode(Rep_S, {{Field_dddddd, CodeX0}}), moveAbL, 0});
				auto& r = d.dsp->reg;
				r.x = count;
				r.a = 0x00123456abcdefull;
				r.b = 0x00654321fedcbaull;
				r.r[1] = 0x200;
				r.n[1] = 3;
				r.pc = 0x100;
				if (!side)
					d.jit().getVolatileP().insert(0x102);
				ASSERT_TRUE(d.runUntil(0x102, 16)) << count;
				regs[side] = r;
				for (TWord a = 0x200; a < 0x210; ++a)
				{
					words[side].push_back(d.memory->x()[a]);
					words[side].push_back(d.memory->y()[a]);
				}
			}
			EXPECT_EQ(regs[1].r[1], regs[0].r[1]) << count;
			EXPECT_EQ(words[1], words[0]) << count;
		}
	}
} // namespace dsp56k::test

namespace dsp56k::test
{
	// The repeated passes of a DO body keep the X0 and Y0 it reads apart from X and Y, and put them
	// back wherever the loop is left: at its end (LC 1 leaves before any repeated pass), for a tick,
	// for an interrupt whose handler stores X0 and R0 (X0 must be the word the pass before loaded
	// from X:(R0 - 1)), and from an inner loop to the outer one. Bodies of multiplies and X:Y moves
	// that load X0 and Y0, store them, multiply them with or without a move loading them again,
	// and use X1 or Y1 beside them (which keeps that register whole), and one of an addition
	// (which keeps no shadow); an accumulator only MACs use is kept sign-extended, and the long
	// loops overflow it. Every register and both memories against the interpreter.
	TEST(JitLoop, aDoBodysPassesKeepX0AndY0ApartAndPutThemBackWhereverTheLoopIsLeft)
	{
		struct Body
		{
			std::vector<TWord> words;
			bool x0FromR0; // X0 is the word its pass loaded through (R0)+
		};
		const Body bodies[] = {
			{{0xf098d2}, true},			  // mac x0,y0,a x:(r0)+,x0 y:(r4)+,y0
			{{0xf498d2}, false},		  // mac x0,y0,a x:(r0)+,x1 y:(r4)+,y0
			{{0xf19882}, true},			  // mac x0,x0,a x:(r0)+,x0 y:(r4)+,y1
			{{0xf019d2}, false},		  // mac x0,y0,a x0,x:(r1)+ y:(r4)+,y0
			{{0xf09800, 0x2000d2}, true}, // move x:(r0)+,x0 y:(r4)+,y0 / mac x0,y0,a
			{{0xf098c0}, true},			  // mpy x0,y1,a x:(r0)+,x0 y:(r4)+,y0
			{{0xf098d2, 0xf098d3}, true}, // mac, then macr x0,y0,a x:(r0)+,x0 y:(r4)+,y0
			{{0xb298da}, true},			  // mac x0,y0,b x:(r0)+,x0 a,y:(r4)+
			{{0x44d840}, true},			  // add x0,a x:(r0)+,x0
		};
		constexpr TWord HandlerStoresX0AndR0[] = {0x442000, 0x602100}; // move x0,x:<$20 / move r0,x:<$21
		for (const auto& body : bodies)
		{
			for (const bool nested : {false, true})
			{
				for (const TWord count : {1u, 2u, 5u, 20u})
				{
					// The first tick; whether it raises the interrupt (where the loop still runs).
					for (const auto& [tick, raise] : {std::pair{3u, false}, {31u, false}, {3u, true}})
					{
						if (raise && count < 5)
							continue;
						const uint32_t raiseAt = raise ? 0u : ~0u;
						const auto what = ::testing::Message()
										  << std::hex << "body " << body.words[0] << (nested ? " nested" : "") << std::dec << " LC "
										  << count << " tick " << tick << " interrupt " << raiseAt;
						std::vector<std::unique_ptr<TickingDsp>> runs;
						for (const Engine e : {Engine::Interpreter, Engine::Translator, Engine::TranslatorDispatching})
						{
							auto& d = *runs.emplace_back(std::make_unique<TickingDsp>(e));
							const TWord k = static_cast<TWord>(body.words.size());
							// $100: DO #count,LA / body / end; nested: $100: DO #3 / $102: DO #count /
							// body / (R2)+ / end
							TWord at = 0x100;
							const TWord inner = nested ? 0x104 : 0x102;
							const TWord la = inner + k - 1;
							if (nested)
							{
								d.put(at, {doImm(3), la + 1});
								at += 2;
							}
							d.put(at, {doImm(count), la});
							for (TWord i = 0; i < k; ++i)
								d.put(inner + i, {body.words[i]});
							const TWord end = nested ? la + 2 : la + 1;
							if (nested)
								d.put(la + 1, {encode(Move_ea, {{Field_MM, 3}, {Field_RRR, 2}})});
							// Past the end until a raised interrupt is served: NOP, JMP end.
							d.put(end, {0, 0x0c0000 | end});
							d.put(0x10, {HandlerStoresX0AndR0[0], HandlerStoresX0AndR0[1]});
							uint32_t seed = 777;
							const auto next = [&] { return (seed = seed * 1103515245u + 12345u) >> 8 & 0xffffff; };
							for (TWord a = 0x40; a < 0x100; ++a)
							{
								d.memory.x()[a] = next();
								d.memory.y()[a] = next();
							}
							auto& r = d.dsp.reg;
							r.sr &= ~(SR_I0 | SR_I1 | 0xffu);
							r.r[0] = 0x40;
							r.r[1] = 0xc0;
							r.r[4] = 0x60;
							r.r[5] = 0xc0;
							// The long loops start near the 56-bit limit: their sums overflow.
							r.a = count == 20 ? 0x7fffff00000000ull : 0x00001234567890ull;
							r.x = 0x123456789abcull;
							r.y = 0xfedcba987654ull;
							r.ictr = 0;
							r.pc = 0x100;
							d.dsp.nextPeripheralTick = tick;
							d.periphY.raiseAt = raiseAt;
							if (e != Engine::Interpreter)
								static_cast<Jit&>(d.dsp.getJit()).getVolatileP().insert(end);
							const auto served = [&] { return !raise || d.memory.x()[0x21] != 0; };
							for (uint32_t i = 0; i < 2000 && (r.pc != end || !served()); ++i)
								d.dsp.exec();
							ASSERT_EQ(end, r.pc) << what;
							d.dsp.updateDirtyCCR();
							if (raise)
							{
								ASSERT_TRUE(d.periphY.raised) << what;
								const TWord r0 = d.memory.x()[0x21];
								ASSERT_TRUE(r0 >= 0x40 && r0 < 0x100) << what << " " << engineName(e) << std::hex << " R0 " << r0;
								if (body.x0FromR0 && r0 != 0x40)
								{
									EXPECT_EQ(d.memory.x()[r0 - 1], d.memory.x()[0x20]) << what;
								}
							}
						}
						const auto& interp = runs[0]->dsp.reg;
						for (size_t i = 1; i < runs.size(); ++i)
						{
							const auto& jit = runs[i]->dsp.reg;
							const auto where = ::testing::Message(what) << " " << engineName(static_cast<Engine>(i));
							EXPECT_EQ(interp.a, jit.a) << where;
							EXPECT_EQ(interp.b, jit.b) << where;
							EXPECT_EQ(interp.x, jit.x) << where;
							EXPECT_EQ(interp.y, jit.y) << where;
							EXPECT_EQ(interp.sr, jit.sr) << where;
							EXPECT_EQ(interp.lc, jit.lc) << where;
							EXPECT_EQ(interp.la, jit.la) << where;
							EXPECT_EQ(interp.sp, jit.sp) << where;
							// Where an interrupt is served after the loop, the engines may wait for it
							// through different numbers of NOP and JMP.
							if (!raise)
							{
								EXPECT_EQ(interp.ictr, jit.ictr) << where;
							}
							for (const uint32_t n : {0u, 1u, 2u, 4u, 5u})
								EXPECT_EQ(interp.r[n], jit.r[n]) << where << " R" << n;
							for (TWord a = 0x40; a < 0x100; ++a)
							{
								EXPECT_EQ(runs[0]->memory.x()[a], runs[i]->memory.x()[a]) << where << " X:" << a;
								EXPECT_EQ(runs[0]->memory.y()[a], runs[i]->memory.y()[a]) << where << " Y:" << a;
							}
						}
					}
				}
			}
		}
	}
} // namespace dsp56k::test

namespace dsp56k::test
{
	// A REP's modulo steps by 1 wrap by a branch: up from the buffer's last address to its base,
	// down from the base to the last address, and from beyond the buffer (Rn & mask > M, Rn with
	// every mask bit set) one modulus down as the compare does. Each register form of the X:Y move
	// (the copy that reads through Rn itself, the store, both directions), the smallest, the
	// largest and moduli beside a power of two, a linear register beside a modulo one, counts of the
	// unrolled and the loop form, both memory layouts; against the interpreter.
	TEST(JitLoop, aRepeatedStepWrapsAtBothEndsOfItsBuffer)
	{
		const TWord words[] = {
			0xf09800, // move x:(r0)+,x0 y:(r4)+,y0
			0xe09000, // move x:(r0)-,x0 y:(r4)-,y0
			0xe09800, // move x:(r0)+,x0 y:(r4)-,y0
			0xb01800, // move x0,x:(r0)+ y0,y:(r4)+
		};
		const struct
		{
			TWord m0, m4;
		} modifiers[] = {{1, 1},	   {2, 3},			 {3, 2},		   {62, 63},	   {63, 62},	  {63, 15},
						 {64, 0x7fff}, {0x7fff, 0x7fff}, {0x7fff, 0x7ffe}, {63, 0xffffff}, {0xffffff, 40}};
		enum Start
		{
			Base,
			Last,
			Beyond
		};
		// Each count's REP at a program address of its own, so that one pair of DSPs runs them all.
		const TWord counts[] = {0, 1, 5, 63, 300};
		const auto at = [](size_t _i) { return static_cast<TWord>(0x100 + 4 * _i); };
		for (const TWord w : words)
		{
			for (const auto& [m0, m4] : modifiers)
			{
				for (const Start start : {Base, Last, Beyond})
				{
					const auto startAt = [&](TWord _m)
					{
						if (_m == 0xffffff)
							return TWord{0x123};
						TWord mask = 1;
						while (mask < _m)
							mask = mask << 1 | 1;
						const TWord base = (0x100 + mask) & ~mask;
						return start == Base ? base : base + (start == Last ? _m : mask);
					};
					// The interpreter last; the translator in both memory layouts.
					LoopRun runs[3] = {LoopRun(false), LoopRun(false, true), LoopRun(true)};
					for (auto& run : runs)
					{
						for (size_t i = 0; i < std::size(counts); ++i)
							run.d.put(at(i), {repImm(counts[i]), w, 0});
						run.d.dsp->set_m(0, m0);
						run.d.dsp->set_m(4, m4);
						run.d.dsp->getJit().selectChain();
					}
					for (size_t i = 0; i < std::size(counts); ++i)
					{
						const auto what = ::testing::Message() << std::hex << "word " << w << " M0 " << m0 << " M4 " << m4 << " start "
															   << start << std::dec << " REP #" << counts[i];
						DspRegs results[3];
						std::vector<TWord> stored[3];
						for (size_t side = 0; side < std::size(runs); ++side)
						{
							auto& run = runs[side];
							uint32_t seed = 4711;
							const auto next = [&] { return (seed = seed * 1103515245u + 12345u) >> 8 & 0xffffff; };
							for (TWord a = 0; a < 0x300; ++a)
							{
								run.d.memory->x()[a] = next();
								run.d.memory->y()[a] = next();
							}
							auto& r = run.r();
							r.pc = at(i);
							r.r[0] = startAt(m0);
							r.r[4] = startAt(m4);
							r.a = 0x00001234567890ull;
							r.x = 0x123456789abcull;
							r.y = 0xfedcba987654ull;
							ASSERT_TRUE(run.until(at(i) + 2, 1024)) << what;
							results[side] = r;
							stored[side].assign(run.d.memory->x(), run.d.memory->x() + 0x300);
							stored[side].insert(stored[side].end(), run.d.memory->y(), run.d.memory->y() + 0x300);
						}
						for (size_t side = 0; side < 2; ++side)
						{
							SCOPED_TRACE(side ? "shared memory" : "separate memory");
							EXPECT_EQ(results[2].r[0], results[side].r[0]) << what;
							EXPECT_EQ(results[2].r[4], results[side].r[4]) << what;
							EXPECT_EQ(results[2].x, results[side].x) << what;
							EXPECT_EQ(results[2].y, results[side].y) << what;
							EXPECT_EQ(results[2].a, results[side].a) << what;
							EXPECT_EQ(stored[2], stored[side]) << what;
						}
					}
				}
			}
		}
	}
} // namespace dsp56k::test
