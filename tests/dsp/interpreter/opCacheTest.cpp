#include "interpreterTestFixture.h"

namespace dsp56k::test
{
	namespace
	{
		using OpCache = InterpreterTest;

		TEST_F(OpCache, WordZeroResolvesToNopAndStillCounts)
		{
			dsp.reg.pc = 0x100;
			dsp.exec();
			EXPECT_EQ(dsp.getOpCacheEntry(0x100).op, &DSP::op_Nop);
			EXPECT_EQ(dsp.reg.pc, 0x101u);
			EXPECT_EQ(dsp.reg.ictr, 1u);
		}

		TEST_F(OpCache, FirstExecutionDecodesAndRunsInTheSameStep)
		{
			dsp.memWriteP(0x100, 0x0c0123); // jmp $123
			dsp.reg.pc = 0x100;
			dsp.exec();
			EXPECT_EQ(dsp.reg.pc, 0x123u);
			EXPECT_EQ(dsp.reg.ictr, 1u);
			EXPECT_EQ(dsp.getOpCacheEntry(0x100).op, &DSP::op_Jmp_xxx);
		}

		TEST_F(OpCache, OnlyAChangedWordIsDecodedAfresh)
		{
			dsp.memWriteP(0x100, 0x0c0123);
			dsp.memWriteP(0x101, 0x0c0124);
			for (TWord pc : {0x100u, 0x101u})
			{
				dsp.reg.pc = pc;
				dsp.exec();
			}

			// Same value: the entry stays resolved.
			dsp.memWriteP(0x100, 0x0c0123);
			EXPECT_EQ(dsp.getOpCacheEntry(0x100).op, &DSP::op_Jmp_xxx);

			// New value: that entry only, and the next run executes the new word.
			dsp.memWriteP(0x100, 0x0c0155);
			EXPECT_EQ(dsp.getOpCacheEntry(0x100).op, &DSP::op_ResolveCache);
			EXPECT_EQ(dsp.getOpCacheEntry(0x101).op, &DSP::op_Jmp_xxx);
			dsp.reg.pc = 0x100;
			dsp.exec();
			EXPECT_EQ(dsp.reg.pc, 0x155u);

			// A word that becomes zero becomes a NOP.
			dsp.memWriteP(0x101, 0);
			dsp.reg.pc = 0x101;
			dsp.exec();
			EXPECT_EQ(dsp.reg.pc, 0x102u);
			EXPECT_EQ(dsp.getOpCacheEntry(0x101).op, &DSP::op_Nop);
		}

		TEST_F(OpCache, ParallelWordsSplitIntoTheirHalvesOnce)
		{
			CapturedLog log;
			// add x0,a  #$12,x0
			dsp.memWriteP(0x100, 0x241240);
			dsp.reg.x = 0x400000;
			dsp.reg.a = 0;
			dsp.reg.pc = 0x100;
			dsp.exec();
			const auto& e = dsp.getOpCacheEntry(0x100);
			EXPECT_EQ(e.op, &DSP::op_Parallel);
			EXPECT_EQ(e.opAlu, DSP::getExecFunc(Add_SD, 0x241240));
			EXPECT_EQ(e.opMove, DSP::getExecFunc(Move_xx, 0x241240));
			EXPECT_EQ(dsp.reg.ictr, 1u);

			// The ALU half adds the old X0, the move half loads the new one.
			EXPECT_TRUE(log.lines.empty());
			EXPECT_EQ(dsp.reg.x & 0xffffff, 0x120000u);
			EXPECT_EQ(dsp.reg.a, 0x00400000000000u);
		}

		TEST_F(OpCache, MovesWithoutDataAndConditionsWithoutOperationAreNops)
		{
			struct Case
			{
				TWord word;
				TInstructionFunc op;
			};
			const Case cases[] = {
				{0x200000, &DSP::op_Nop},	 // MOVE without move and without ALU operation
				{0x202000, &DSP::op_Nop},	 // IFcc without ALU operation
				{0x203500, &DSP::op_Nop},	 // IFcc.U without ALU operation
				{0x200040, &DSP::op_Add_SD}, // MOVE without data move: the ALU half alone
			};
			CapturedLog log;
			TWord pc = 0x200;
			for (const auto& c : cases)
			{
				dsp.memWriteP(pc, c.word);
				dsp.reg.pc = pc;
				dsp.exec();
				EXPECT_EQ(dsp.getOpCacheEntry(pc).op, c.op) << std::hex << c.word;
				++pc;
			}
			EXPECT_EQ(log.count("Not Implemented"), 0u);

			// IFcc with an operation: IFcc steps, the ALU half recorded beside it.
			dsp.memWriteP(pc, 0x202040);
			dsp.reg.pc = pc;
			dsp.exec();
			EXPECT_EQ(dsp.getOpCacheEntry(pc).op, &DSP::op_Ifcc);
			EXPECT_EQ(dsp.getOpCacheEntry(pc).opAlu, &DSP::op_Add_SD);
		}

		TEST_F(OpCache, AWordNoRowMatchesIsLoggedAndSkipped)
		{
			TWord word = 1;
			while (dsp.getOpcodes().findNonParallelOpcodeInfo(word) && word < 0x80000)
				++word;
			ASSERT_LT(word, 0x80000u) << "every non-parallel word decodes";

			CapturedLog log;
			dsp.memWriteP(0x300, word);
			dsp.reg.pc = 0x300;
			dsp.exec();
			dsp.reg.pc = 0x300;
			dsp.exec();
			EXPECT_EQ(dsp.reg.pc, 0x301u);
			EXPECT_EQ(dsp.reg.ictr, 2u);
			EXPECT_EQ(log.count("No interpreter handler"), 1u); // once: then it is a NOP
		}

		// --- The parallel rule, with handlers of our own.
		TReg56 g_seenByMove = 0;
		void aluWritesA(DSP& _dsp, TWord)
		{
			_dsp.reg.a = 5;
		}
		void aluKeepsA(DSP& _dsp, TWord)
		{
			_dsp.reg.b = 9;
		}
		void moveWritesA(DSP& _dsp, TWord)
		{
			g_seenByMove = _dsp.reg.a;
			_dsp.reg.a = 7;
		}

		TEST_F(OpCache, TheAluResultWinsOnlyWhereTheAluChangedTheAccumulator)
		{
			dsp.reg.a = 1;
			dsp.execParallel(&aluWritesA, &moveWritesA, 0);
			EXPECT_EQ(dsp.reg.a, 5u);
			EXPECT_EQ(g_seenByMove, 1u); // the move half saw A as it was

			dsp.reg.a = 1;
			dsp.reg.b = 2;
			dsp.execParallel(&aluKeepsA, &moveWritesA, 0);
			EXPECT_EQ(dsp.reg.a, 7u);
			EXPECT_EQ(dsp.reg.b, 9u);
		}
	} // namespace
} // namespace dsp56k::test
