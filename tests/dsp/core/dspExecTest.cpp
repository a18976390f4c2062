/*
 * Drives the DSP one exec() at a time and checks what a step does around the instruction: ticking
 * peripherals, dispatching interrupts and callbacks, and choosing the hook for the next step. A
 * step runs the current hook first and then the engine entry at PC, where the fake engine records
 * the address and by default adds one to ICTR. Injected entries wait in a ring until the mask in
 * SR lets them out. The tests read the outcome from the engine's calls, the tick counts, the hook
 * pointer and the processing mode.
 */
#include "dspTestFixture.h"
#include "../../support/rateLimitedLog.h"

#include <atomic>
#include <thread>

namespace dsp56k::test
{
	namespace
	{
		using Step = DspTest;

		TEST_F(Step, PeripheralsTickEveryThirtyTwoInstructions)
		{
			dsp.reg.pc = 0x100;
			for (int i = 0; i < 320; ++i)
				dsp.exec();
			EXPECT_EQ(dsp.reg.ictr, 320u);
			// The hook runs ahead of the instruction, so the ticks fall at ICTR 0, 32 and so on up
			// to 288, which makes ten. The eleventh is due at 320, where ICTR now stands, hence
			// zero instructions left.
			EXPECT_EQ(periphX.execs, 10u);
			EXPECT_EQ(periphY.execs, 10u);
			EXPECT_EQ(dsp.getInstructionsUntilNextTick(), 0u);
		}

		TEST_F(Step, ALateTickIsCaughtUpOneTickPerStep)
		{
			// Blocks that add nothing to ICTR, with ICTR 100 past the next tick.
			jit().behaviour[0x100] = [](DSP&, TWord) {};
			dsp.reg.pc = 0x100;
			dsp.nextPeripheralTick = 0;
			dsp.reg.ictr = 100;
			// Ticks are owed at 0, 32, 64 and 96, and each step pays one. The following one is due
			// at 128, beyond ICTR 100, so the count stays at 4.
			const uint32_t expected[] = {1, 2, 3, 4, 4, 4};
			for (const auto e : expected)
			{
				dsp.exec();
				EXPECT_EQ(periphX.execs, e);
			}
			EXPECT_EQ(dsp.nextPeripheralTick, 128u);
		}

		TEST_F(Step, MaskedInterruptWaitsWhileThePeripheralsKeepTickingUntilTheMaskIsLowered)
		{
			dsp.reg.pc = 0x200;
			setInterruptMask(3);
			ASSERT_TRUE(dsp.injectInterrupt(0x60));
			// Injection switches the hook even while the entry is masked. From then on this hook
			// has to do the periodic tick as well as watch the ring.
			EXPECT_EQ(dsp.getExecHook(), &DSP::execPendingInterrupts);

			for (int i = 0; i < 320; ++i)
				dsp.exec();
			EXPECT_EQ(periphX.execs, 10u) << "a program polling a peripheral flag at this mask must see it change";
			EXPECT_EQ(periphY.execs, 10u);
			EXPECT_EQ(dsp.getPendingInterruptCount(), 1u);

			// Lowered: the next step runs the vector's two words with PC kept, then the program.
			setInterruptMask(2);
			// 320 one-word instructions have moved PC from 0x200 to 0x340. The vector must leave
			// this value alone, because the same step goes on with the program there.
			const TWord pc = dsp.reg.pc;
			jit().calls.clear();
			std::vector<TWord> pcInVector;
			// One call stands for both words of the vector, hence ICTR plus two. During it
			// pcCurrentInstruction names the vector while PC still belongs to the interrupted
			// program.
			jit().behaviour[0x60] = [&](DSP& _dsp, TWord)
			{
				EXPECT_EQ(_dsp.processingMode, DSP::ProcessingFastInterrupt);
				EXPECT_EQ(_dsp.pcCurrentInstruction, 0x60u);
				pcInVector.push_back(_dsp.reg.pc);
				_dsp.reg.ictr += 2;
			};
			dsp.exec();
			EXPECT_EQ(jit().calls, (std::vector<TWord>{0x60, pc}));
			EXPECT_EQ(pcInVector, std::vector<TWord>{pc});
			EXPECT_EQ(dsp.reg.pc, pc + 1);
			// The step that dispatches does not return to normal mode; that is left to the hook of
			// the following step.
			EXPECT_EQ(dsp.processingMode, DSP::ProcessingInterruptDone);
			EXPECT_EQ(dsp.getExecHook(), &DSP::execPostInterrupt);
			EXPECT_EQ(dsp.getPendingInterruptCount(), 0u);
		}

		TEST_F(Step, LevelThreeVectorsAreNeverMasked)
		{
			setInterruptMask(3);
			// A level passes unless it is below the mask. Vector 0x10 and callbacks are both held
			// at mask 3 and let through at 2, while 0x0c passes even at 3.
			EXPECT_FALSE(dsp.isInterruptMasked(0x0c));
			EXPECT_TRUE(dsp.isInterruptMasked(0x10));
			EXPECT_TRUE(dsp.isInterruptMasked(PendingInterrupt::CallbackVector));
			setInterruptMask(2);
			EXPECT_FALSE(dsp.isInterruptMasked(0x10));
			EXPECT_FALSE(dsp.isInterruptMasked(PendingInterrupt::CallbackVector));

			setInterruptMask(3);
			dsp.reg.pc = 0x300;
			dsp.injectInterrupt(0x0c);
			dsp.exec();
			EXPECT_EQ(jit().calls.front(), 0x0cu);
		}

		TEST_F(Step, AfterAFastInterruptTheNextHookOnlyLeavesTheInterruptState)
		{
			dsp.reg.pc = 0x200;
			setInterruptMask(0);
			dsp.injectInterrupt(0x20);
			dsp.injectInterrupt(0x22);
			dsp.nextPeripheralTick = 0;
			dsp.reg.ictr = 100; // a tick is overdue

			dsp.exec(); // dispatches 0x20
			EXPECT_EQ(jit().calls.front(), 0x20u);
			jit().calls.clear();

			dsp.exec(); // post-interrupt: mode 0, next hook chosen; no tick, no dispatch
			EXPECT_EQ(dsp.processingMode, DSP::ProcessingNormal);
			EXPECT_EQ(periphX.execs, 0u);
			// The dispatching step already ran 0x200 after the vector, so this step continues at
			// 0x201.
			EXPECT_EQ(jit().calls, std::vector<TWord>{0x201});
			EXPECT_EQ(dsp.getExecHook(), &DSP::execInterrupts);

			dsp.exec(); // dispatches 0x22
			// The calls were not cleared since the previous step, so index 0 is still that step's
			// 0x201.
			EXPECT_EQ(jit().calls[1], 0x22u);
			dsp.exec(); // post-interrupt, ring empty
			EXPECT_EQ(dsp.getExecHook(), &DSP::execPeripheralsIfDue);
			dsp.exec();
			// The tick was overdue from the start, but two dispatching and two post-interrupt
			// steps went by without it. It is paid on the first step whose hook looks at the
			// peripherals.
			EXPECT_EQ(periphX.execs, 1u);
		}

		TEST_F(Step, LongInterruptSuspendsTicksUntilRTI)
		{
			dsp.reg.pc = 0x200;
			// Entering a long interrupt clears these bits. S0 is part of the engine's mode key, so
			// a new chain has to be selected, which the selects count checks below.
			dsp.reg.sr |= SR_S0 | SR_LF;
			setInterruptMask(0);
			const int selectsBefore = jit().selects;

			// The vector jumps to a subroutine: the engine's subroutine jump in mode 2.
			jit().behaviour[0x30] = [](DSP& _dsp, TWord)
			{
				// PC is still the interrupted program's 0x200 here, so this is the return address
				// that jsr pushes.
				_dsp.jsr(0x400);
				_dsp.enterLongInterrupt();
				++_dsp.reg.ictr;
			};
			jit().behaviour[0x410] = [](DSP& _dsp, TWord)
			{
				// Plays the RTI: PC and SR come back from the stack before the interrupt state is
				// left.
				_dsp.popPCSR();
				_dsp.leaveInterrupt();
				++_dsp.reg.ictr;
			};
			dsp.injectInterrupt(0x30);
			// Makes a tick due after a single instruction, so an idle hook that still ticked would
			// show up in periphX.execs.
			dsp.nextPeripheralTick = dsp.reg.ictr + 1;

			dsp.exec(); // dispatch, then the service routine's first instruction
			EXPECT_EQ(dsp.processingMode, DSP::ProcessingLongInterrupt);
			EXPECT_EQ(dsp.getExecHook(), &DSP::execIdle);
			EXPECT_EQ(dsp.reg.sr & (SR_S0 | SR_LF), 0u);
			EXPECT_EQ(jit().selects, selectsBefore + 1);
			// A stack entry holds PC above the low 24 bits, which hold SR.
			EXPECT_EQ(dsp.reg.ss[1] >> 24, 0x200u); // the interrupted program's PC

			// Inject another one meanwhile: the idle hook stays.
			dsp.injectInterrupt(0x40);
			EXPECT_EQ(dsp.getExecHook(), &DSP::execIdle);
			while (dsp.reg.pc != 0x410)
				dsp.exec();
			EXPECT_EQ(periphX.execs, 0u);
			dsp.exec(); // RTI
			EXPECT_EQ(dsp.processingMode, DSP::ProcessingInterruptDone);
			EXPECT_EQ(dsp.reg.pc, 0x200u); // the interrupted program's next instruction
			dsp.exec();
			EXPECT_EQ(dsp.processingMode, DSP::ProcessingNormal);
			// The vector injected during the service routine is still in the ring, so the hook
			// goes to dispatching and not to the periodic tick.
			EXPECT_EQ(dsp.getExecHook(), &DSP::execInterrupts);
		}

		TEST_F(Step, CallbacksRunOnTheSteppingThreadInRingOrderBehindMaskedEntries)
		{
			std::vector<int> order;
			dsp.reg.pc = 0x200;
			setInterruptMask(3);
			dsp.injectInterrupt(0x60);
			// At mask 3 the callback is held as well, and it sits behind the masked interrupt, so
			// it must not overtake it.
			dsp.injectExecCallback([&] { order.push_back(1); });
			dsp.exec();
			dsp.exec();
			EXPECT_TRUE(order.empty());

			setInterruptMask(2);
			dsp.exec(); // the interrupt
			dsp.exec(); // post-interrupt
			dsp.exec(); // the callback
			EXPECT_EQ(order, std::vector<int>{1});
			// A callback enters no interrupt state, so no post-interrupt step follows it.
			EXPECT_EQ(dsp.processingMode, DSP::ProcessingNormal);
			EXPECT_EQ(dsp.getExecHook(), &DSP::execPeripheralsIfDue);
		}

		TEST_F(Step, AFullRingRefusesRatherThanOverwrite)
		{
			CapturedLog log;
			const orvekTest::RateLimitWindow window;
			setInterruptMask(3);
			for (uint32_t i = 0; i < PendingInterruptRingSize; ++i)
				ASSERT_TRUE(dsp.injectInterrupt(0x60));
			EXPECT_FALSE(dsp.injectExecCallback([] {}));
			for (int i = 0; i < 99; ++i)
				EXPECT_FALSE(dsp.injectInterrupt(0x62));
			// One refused callback and 99 refused interrupts. Mask 3 keeps the ring full
			// throughout, since no entry can leave.
			EXPECT_EQ(dsp.getRefusedInjectionCount(), 100u);
			EXPECT_GE(log.count("Pending interrupt ring full"), 1u);
			// The upper bound depends on the elapsed time and is not a fixed 1, because a slow run
			// may cross into another second.
			EXPECT_LE(log.count("Pending interrupt ring full"), window.allowedLines()) << "one line a second";
			EXPECT_EQ(dsp.getPendingInterruptCount(), PendingInterruptRingSize);
		}

		TEST_F(Step, InjectionsFromAnotherThreadAllArriveInOrder)
		{
			constexpr int count = 5000;
			dsp.reg.pc = 0x200;
			setInterruptMask(0);
			// Keeps PC in place. By default it would advance a word per step and leave program
			// memory during a long run.
			jit().behaviour[0x201] = [](DSP& _dsp, TWord) { ++_dsp.reg.ictr; }; // a loop at 0x201
			std::vector<int> seen;
			std::atomic<bool> wrongThread{false};
			const auto dspThread = std::this_thread::get_id();

			std::thread injector(
				[&]
				{
					for (int i = 0; i < count; ++i)
					{
						// A full ring returns false, so the injector yields and tries the same
						// number again; otherwise entries would be lost. The number is captured by
						// value because the callback runs later, when the loop has moved on.
						while (!dsp.injectExecCallback(
							[&, i]
							{
								if (std::this_thread::get_id() != dspThread)
									wrongThread = true;
								// Needs no lock: callbacks run on the stepping thread, which is
								// also the one reading the size in the loop below.
								seen.push_back(i);
							}))
							std::this_thread::yield();
						if (i % 7 == 0)
							dsp.injectInterrupt(0x10);
					}
				});

			while (seen.size() < static_cast<size_t>(count))
				dsp.exec();
			// Join before draining, so that nothing can be added while the ring is being emptied.
			injector.join();
			while (dsp.getPendingInterruptCount())
				dsp.exec();

			EXPECT_FALSE(wrongThread);
			ASSERT_EQ(seen.size(), static_cast<size_t>(count));
			for (int i = 0; i < count; ++i)
				ASSERT_EQ(seen[i], i);
		}

		TEST_F(Step, InterruptsFromAnotherThreadAreTakenOrMaskedByTheirLevel)
		{
			dsp.reg.pc = 0x200;
			setInterruptMask(3);
			// Joining at once fixes the order and makes both entries present before the first
			// step.
			std::thread(
				[&]
				{
					dsp.injectInterrupt(0x0c);
					dsp.injectInterrupt(0x60);
				})
				.join();

			std::vector<TWord> vectors;
			for (const TWord v : {0x0cu, 0x60u})
				jit().behaviour[v] = [&vectors](DSP& _dsp, TWord _pc)
				{
					vectors.push_back(_pc);
					++_dsp.reg.ictr;
				};

			for (int i = 0; i < 10; ++i)
				dsp.exec();
			EXPECT_EQ(vectors, std::vector<TWord>{0x0c}); // level 3 taken, level 2 held
			EXPECT_EQ(dsp.getPendingInterruptCount(), 1u);

			setInterruptMask(2);
			dsp.exec();
			EXPECT_EQ(vectors, (std::vector<TWord>{0x0c, 0x60}));
		}

		TEST_F(Step, APCOutsideProgramMemoryIsReportedAndTimeGoesOn)
		{
			CapturedLog log;
			const auto pSize = memory.areaSize(MemArea_P);
			dsp.reg.pc = pSize;
			for (int i = 0; i < 64; ++i)
				dsp.exec();
			EXPECT_EQ(dsp.reg.pc, pSize);
			EXPECT_EQ(dsp.reg.ictr, 64u);
			// ICTR advances on each step although no code runs, so 64 steps still bring the ticks
			// at 0 and 32.
			EXPECT_EQ(periphX.execs, 2u);
			EXPECT_TRUE(jit().calls.empty());
			const auto lines = log.take();
			EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
									[](const std::string& _l) { return _l.find("PC outside P memory") != std::string::npos; }),
					  1);

			// A different bad address gets its own report, even right after the first.
			dsp.reg.pc = 0xffffff;
			dsp.exec();
			EXPECT_TRUE(log.contains("$ffffff"));
		}

		// A vector past the vector table (or P memory) reaches no entry table: it is reported once
		// and the DSP goes on as if it had not been raised.
		TEST_F(Step, AVectorOutsideTheVectorTableIsReportedAndIgnored)
		{
			CapturedLog log;
			setInterruptMask(0);
			dsp.reg.pc = 0x200;
			for (const TWord v : {0x150u, 0x5000u, 0x5000u})
				EXPECT_TRUE(dsp.execInterruptNow(v));
			// Three calls give two reports: the second 0x5000 is silent. The calls return true
			// because mask 0 blocks nothing, even though no code runs.
			EXPECT_EQ(log.count("outside the vector table"), 2u);
			EXPECT_EQ(dsp.processingMode, DSP::ProcessingNormal);
			EXPECT_EQ(dsp.reg.pc, 0x200u);
			EXPECT_TRUE(jit().calls.empty());
		}

		TEST_F(Step, ExecInterruptNowRunsUntilTheInterruptHasEnded)
		{
			setInterruptMask(3);
			EXPECT_FALSE(dsp.execInterruptNow(0x60));
			dsp.reg.pc = 0x200;
			EXPECT_TRUE(dsp.execInterruptNow(0x0c));
			// A single exec() would stop at ProcessingInterruptDone; this call carries on until
			// the state is normal again.
			EXPECT_EQ(dsp.processingMode, DSP::ProcessingNormal);
			// The refused 0x60 ran no code, or it would be the first recorded call.
			EXPECT_EQ(jit().calls.front(), 0x0cu);
		}
	} // namespace
} // namespace dsp56k::test
