#include "interpreterTestFixture.h"

namespace dsp56k::test
{
	namespace
	{
		using InterpreterEngine = InterpreterTest;

		TEST_F(InterpreterEngine, AnAssembledProgramRunsToItsEnd)
		{
			auto sym = loadA56(ORVEK_A56_RUN_TO_END);
			ASSERT_EQ(sym.count("done"), 1u);
			const TWord done = sym["done"];

			int steps = 0;
			while (dsp.reg.pc != done && steps < 100)
			{
				dsp.exec();
				++steps;
			}
			ASSERT_EQ(dsp.reg.pc, done);
			// jmp, jsr, nop, jsr, nop, rts, rts, nop, jsr, nop, rts: one instruction per step.
			EXPECT_EQ(steps, 11);
			EXPECT_EQ(dsp.reg.ictr, 11u);
			EXPECT_EQ(dsp.reg.sp, 0);
			EXPECT_EQ(dsp.reg.sc, 0);
			// The deepest call left its return address behind.
			EXPECT_EQ(dsp.reg.ss[2] >> 24, sym["sub1"] + 3);

			// It stays there.
			for (int i = 0; i < 10; ++i)
				dsp.exec();
			EXPECT_EQ(dsp.reg.pc, done);
		}

		TEST_F(InterpreterEngine, FastInterruptRunsBothVectorWordsWithPCKept)
		{
			auto sym = loadA56(ORVEK_A56_RUN_TO_END);
			const TWord done = sym["done"];
			while (dsp.reg.pc != done)
				dsp.exec();
			setInterruptMask(0);

			const auto ictr = dsp.reg.ictr;
			ASSERT_TRUE(dsp.injectInterrupt(0x10));
			dsp.exec();
			EXPECT_EQ(dsp.reg.ictr, ictr + 3); // two NOPs at the vector, then jmp done
			EXPECT_EQ(dsp.reg.pc, done);
			EXPECT_EQ(dsp.reg.sp, 0);
			EXPECT_EQ(dsp.processingMode, DSP::ProcessingInterruptDone);
			dsp.exec();
			EXPECT_EQ(dsp.processingMode, DSP::ProcessingNormal);
		}

		TEST_F(InterpreterEngine, ASubroutineJumpAtTheVectorTurnsTheInterruptLong)
		{
			auto sym = loadA56(ORVEK_A56_RUN_TO_END);
			const TWord done = sym["done"];
			while (dsp.reg.pc != done)
				dsp.exec();
			setInterruptMask(0);
			dsp.reg.sr |= SR_S1 | SR_LF;
			const TWord srBefore = dsp.getSR();

			ASSERT_TRUE(dsp.injectInterrupt(0x20));
			dsp.exec(); // jsr isr at the vector, then the first nop of isr
			EXPECT_EQ(dsp.processingMode, DSP::ProcessingLongInterrupt);
			EXPECT_EQ(dsp.getExecHook(), &DSP::execIdle);
			EXPECT_EQ(dsp.reg.sr & (SR_S0 | SR_S1 | SR_LF | SR_SA), 0u);
			EXPECT_EQ(dsp.reg.sp, 1);
			EXPECT_EQ(dsp.reg.ss[1] >> 24, done); // the interrupted program's PC
			EXPECT_EQ(dsp.reg.ss[1] & 0xffffff, srBefore);
			EXPECT_EQ(dsp.reg.pc, sym["isr"] + 1);
			EXPECT_EQ(dsp.getJit().getModeKey() & (1u << 19), 0u); // chain reselected without S1

			dsp.exec(); // nop
			dsp.exec(); // rti
			EXPECT_EQ(dsp.processingMode, DSP::ProcessingInterruptDone);
			EXPECT_EQ(dsp.reg.pc, done);
			EXPECT_EQ(dsp.reg.sr, srBefore);
			dsp.exec();
			EXPECT_EQ(dsp.processingMode, DSP::ProcessingNormal);
			EXPECT_EQ(dsp.getExecHook(), &DSP::execPeripheralsIfDue);
		}

		TEST_F(InterpreterEngine, JumpThroughAnAddressRegisterUpdatesIt)
		{
			// jmp (r2)+ with R2 in a modulo-10 buffer.
			dsp.memWriteP(0x100, 0x0ada80);
			dsp.set_m(2, 9);
			dsp.reg.r[2] = 0x29;
			dsp.reg.pc = 0x100;
			dsp.exec();
			EXPECT_EQ(dsp.reg.pc, 0x29u);
			EXPECT_EQ(dsp.reg.r[2], 0x20u);
		}
	} // namespace
} // namespace dsp56k::test
