#include "flatRamMc68k.h"
#include "../../support/slowMachine.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>

using namespace cpu68k;
using cpu68kTest::FlatRamMc68k;

namespace
{
	// A microcontroller with an instruction at 0x1000, handlers at 0x8000 + 0x10 x vector, an
	// ISP of 0x2000 and an MSP of 0x3000, in user mode with SR 0 by default.
	class ExceptionFixture : public testing::Test
	{
	protected:
		void prepare(uint32_t _model, uint16_t _sr = 0x0000)
		{
			auto& cpu = mc.cpu();
			setCpuType(cpu, _model);
			cpu.sFlag = cpu.mFlag = 0;
			cpu.stopped = cpu.intLevel = cpu.nmiPending = 0;
			for (uint32_t v = 0; v < 256; ++v)
				mc.poke32(4 * v, 0x8000 + 0x10 * v);
			cpu.stackBank[4] = 0x2000;
			cpu.stackBank[6] = 0x3000;
			cpu.regs[15] = 0x0800;
			setSr(cpu, _sr);
			cpu.pc = 0x1000;
		}

		int32_t step() { return execute(mc.cpu(), 1); }

		FlatRamMc68k mc;
	};
} // namespace

TEST_F(ExceptionFixture, IllegalInstructionFrames)
{
	const struct
	{
		uint32_t model;
		uint32_t frameBytes;
		int32_t cycles;
	} cases[] = {{model68000, 6, 34}, {model68010, 8, 38}, {model68020, 8, 20}, {model68040, 8, 20}, {modelScc68070, 8, 38}};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.model);
		prepare(c.model);
		mc.poke16(0x1000, 0x4AFB); // no row covers it
		EXPECT_EQ(step(), c.cycles);
		auto& cpu = mc.cpu();
		EXPECT_EQ(cpu.regs[15], 0x2000 - c.frameBytes);
		EXPECT_EQ(mc.peek16(cpu.regs[15]), 0x0000);		 // SR before
		EXPECT_EQ(mc.peek32(cpu.regs[15] + 2), 0x1000u); // the faulting instruction
		if (c.frameBytes == 8)
		{
			EXPECT_EQ(mc.peek16(cpu.regs[15] + 6), 0x0010);
		}
		EXPECT_EQ(getSr(cpu), 0x2000);
		EXPECT_EQ(cpu.pc, 0x8040u);
		EXPECT_EQ(cpu.stackBank[0], 0x0800u); // the USP went to the bank
	}
}

TEST_F(ExceptionFixture, IllegalCallbackCanSuppressTheException)
{
	prepare(model68020);
	mc.poke16(0x1000, 0x4AFC);
	mc.suppressIllegal = 1;
	step();
	EXPECT_EQ(mc.illegalCalls, 1);
	EXPECT_EQ(mc.lastIllegalOpcode, 0x4AFCu);
	EXPECT_EQ(mc.cpu().pc, 0x1002u);
	EXPECT_EQ(mc.cpu().regs[15], 0x0800u);
	EXPECT_EQ(getSr(mc.cpu()), 0x0000);
}

TEST_F(ExceptionFixture, InstructionTrapFramesAndTrapcc)
{
	// TRAPEQ.W with Z set: format 2 on the 68020, PC after the operand, instruction address.
	prepare(model68020, 0x0004);
	mc.pokeWords(0x1000, {0x57FA, 0x1234});
	EXPECT_EQ(step(), 20);
	auto& cpu = mc.cpu();
	EXPECT_EQ(cpu.regs[15], 0x2000u - 12);
	EXPECT_EQ(mc.peek16(cpu.regs[15]), 0x0004);
	EXPECT_EQ(mc.peek32(cpu.regs[15] + 2), 0x1004u);
	EXPECT_EQ(mc.peek16(cpu.regs[15] + 6), 0x201C);
	EXPECT_EQ(mc.peek32(cpu.regs[15] + 8), 0x1000u);
	EXPECT_EQ(cpu.pc, 0x8070u);

	// Zero divide on a 68020: format word 0x2014.
	prepare(model68020);
	cpu.prevPc = 0x1000;
	cpu.pc = 0x1002;
	exceptionInstructionTrap(cpu, vectorZeroDivide);
	EXPECT_EQ(mc.peek16(cpu.regs[15] + 6), 0x2014);
	EXPECT_EQ(mc.peek32(cpu.regs[15] + 8), 0x1000u);

	// TRAPV with V set on a 68000: the short frame with the next PC.
	prepare(model68000, 0x0002);
	mc.poke16(0x1000, 0x4E76);
	EXPECT_EQ(step(), 34);
	EXPECT_EQ(cpu.regs[15], 0x2000u - 6);
	EXPECT_EQ(mc.peek32(cpu.regs[15] + 2), 0x1002u);

	// TRAPcc does not exist before the 68020.
	prepare(model68010, 0x0004);
	mc.poke16(0x1000, 0x57FC);
	EXPECT_EQ(step(), 38);
	EXPECT_EQ(cpu.pc, 0x8040u);
}

TEST_F(ExceptionFixture, TrapSavesTheNextInstruction)
{
	prepare(model68020);
	mc.poke16(0x1000, 0x4E4F); // TRAP #15
	EXPECT_EQ(step(), 20);
	EXPECT_EQ(mc.peek32(mc.cpu().regs[15] + 2), 0x1002u);
	EXPECT_EQ(mc.peek16(mc.cpu().regs[15] + 6), 47 * 4);
	EXPECT_EQ(mc.cpu().pc, 0x8000u + 47 * 0x10);
}

TEST_F(ExceptionFixture, InterruptWithMasterStackPushesAThrowawayFrame)
{
	prepare(model68020, 0x3200); // supervisor, M set, mask 2: A7 is the MSP
	auto& cpu = mc.cpu();
	cpu.intLevel = 0x300;
	takeInterrupt(cpu, 3);
	// format 0 on the MSP
	EXPECT_EQ(cpu.stackBank[6], 0x3000u - 8);
	EXPECT_EQ(mc.peek16(0x3000 - 8), 0x3200);
	EXPECT_EQ(mc.peek16(0x3000 - 2), 27 * 4);
	// format 1 on the ISP
	EXPECT_EQ(cpu.regs[15], 0x2000u - 8);
	EXPECT_EQ(mc.peek16(0x2000 - 8), 0x3200 | 0x2000);
	EXPECT_EQ(mc.peek32(0x2000 - 6), 0x1000u);
	EXPECT_EQ(mc.peek16(0x2000 - 2), 0x106C);
	EXPECT_EQ(cpu.mFlag, 0u);
	EXPECT_EQ(getSr(cpu) & 0x3700, 0x2300);
	EXPECT_EQ(cpu.pc, 0x8000u + 27 * 0x10);
}

TEST_F(ExceptionFixture, InterruptVectorsFromTheAcknowledge)
{
	const struct
	{
		uint32_t ack;
		uint32_t vector; // 0: nothing taken
	} cases[] = {{0xFFFFFFFF, 24 + 4}, {0xFFFFFFFE, 24}, {0x40, 0x40}, {0xFF, 0xFF}, {0x100, 0}, {0x12345, 0}};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.ack);
		prepare(model68020, 0x2000);
		auto& cpu = mc.cpu();
		static uint32_t s_ack;
		s_ack = c.ack;
		setIntAckCallback(cpu, [](CpuState&, uint32_t) { return s_ack; });
		cpu.stopped = 1;
		cpu.remainingCycles = 100;
		takeInterrupt(cpu, 4);
		EXPECT_EQ(cpu.stopped, 0u); // STOP is left in every case
		if (c.vector == 0)
		{
			EXPECT_EQ(cpu.pc, 0x1000u);
			EXPECT_EQ(cpu.regs[15], 0x2000u);
			EXPECT_EQ(cpu.intMask, 0u);
			continue;
		}
		EXPECT_EQ(cpu.pc, 0x8000u + 0x10 * c.vector);
		EXPECT_EQ(mc.peek16(cpu.regs[15] + 6), c.vector * 4);
		EXPECT_EQ(cpu.intMask, 0x400u); // the level, also for supplied and spurious vectors
		EXPECT_EQ(cpu.remainingCycles, 100 - cpu.exceptionCycles[c.vector]);
	}
}

TEST_F(ExceptionFixture, EmptyInterruptVectorFallsBackToVector15)
{
	prepare(model68020);
	auto& cpu = mc.cpu();
	mc.poke32(4 * 26, 0);
	cpu.intLevel = 0x200;
	checkInterrupts(cpu);
	EXPECT_EQ(cpu.pc, 0x8000u + 15 * 0x10);
	EXPECT_EQ(mc.peek16(cpu.regs[15] + 6), 26 * 4);
}

TEST_F(ExceptionFixture, LevelSevenOnlyThroughNmiPending)
{
	prepare(model68020, 0x2700);
	auto& cpu = mc.cpu();
	cpu.intLevel = 0x700;
	checkInterrupts(cpu);
	EXPECT_EQ(cpu.pc, 0x1000u);
	cpu.nmiPending = 1;
	checkInterrupts(cpu);
	EXPECT_EQ(cpu.pc, 0x8000u + 31 * 0x10);
	EXPECT_EQ(cpu.nmiPending, 0u);
	const uint32_t pcAfter = cpu.pc;
	checkInterrupts(cpu);
	EXPECT_EQ(cpu.pc, pcAfter);
}

TEST_F(ExceptionFixture, HaltedProcessorTakesNoInterrupt)
{
	prepare(model68020, 0x2000);
	auto& cpu = mc.cpu();
	pulseHalt(cpu);
	cpu.intLevel = 0x500;
	EXPECT_EQ(execute(cpu, 7), 7);
	EXPECT_EQ(cpu.pc, 0x1000u);
	EXPECT_EQ(cpu.stopped, 2u);
}

TEST_F(ExceptionFixture, StopWaitsForAnInterruptAboveTheMask)
{
	prepare(model68020, 0x2700);
	auto& cpu = mc.cpu();
	mc.pokeWords(0x1000, {0x4E72, 0x2300, 0x4E71}); // STOP #$2300; NOP
	EXPECT_EQ(step(), 8);
	EXPECT_EQ(cpu.stopped, 1u);
	EXPECT_EQ(cpu.pc, 0x1004u);
	cpu.intLevel = 0x300; // not above the mask
	EXPECT_EQ(step(), 1);
	EXPECT_EQ(cpu.pc, 0x1004u);
	cpu.intLevel = 0x400;
	mc.poke16(0x8000 + 28 * 0x10, 0x4E71);
	EXPECT_EQ(step(), 30 + 2); // the interrupt, then the NOP at its handler
	EXPECT_EQ(cpu.stopped, 0u);
	EXPECT_EQ(cpu.pc, 0x8000u + 28 * 0x10 + 2);
}

TEST_F(ExceptionFixture, StopWithAPendingInterruptDoesNotStop)
{
	prepare(model68020, 0x2700);
	auto& cpu = mc.cpu();
	mc.pokeWords(0x1000, {0x4E72, 0x2000}); // STOP #$2000
	cpu.intLevel = 0x300;
	step();
	EXPECT_EQ(cpu.stopped, 0u);
	EXPECT_EQ(cpu.pc, 0x8000u + 27 * 0x10);
	EXPECT_EQ(mc.peek32(cpu.regs[15] + 2), 0x1004u);
}

TEST_F(ExceptionFixture, PrivilegedInstructionsInUserMode)
{
	for (const uint16_t op : {uint16_t{0x4E73}, uint16_t{0x4E72}, uint16_t{0x4E70}})
	{
		prepare(model68020);
		mc.pokeWords(0x1000, {op, 0x2000});
		EXPECT_EQ(step(), 34) << std::hex << op;
		EXPECT_EQ(mc.cpu().pc, 0x8080u);
		EXPECT_EQ(mc.peek32(mc.cpu().regs[15] + 2), 0x1000u);
		EXPECT_EQ(mc.cpu().stopped, 0u);
	}
}

TEST_F(ExceptionFixture, RteFormats)
{
	// Format 1 on the ISP, then format 0 on the MSP: both are unwound, ending on the MSP.
	prepare(model68020, 0x2000);
	auto& cpu = mc.cpu();
	cpu.regs[15] = 0x1F00;
	mc.poke16(0x1F00, 0x3000); // SR of the throwaway frame: S and M
	mc.poke32(0x1F02, 0x0);
	mc.poke16(0x1F06, 0x1000 | 27 * 4);
	cpu.stackBank[6] = 0x2F00;
	mc.poke16(0x2F00, 0x3004);
	mc.poke32(0x2F02, 0x4000);
	mc.poke16(0x2F06, 27 * 4);
	mc.poke16(0x1000, 0x4E73);
	EXPECT_EQ(step(), 20);
	EXPECT_EQ(cpu.pc, 0x4000u);
	EXPECT_EQ(getSr(cpu), 0x3004);
	EXPECT_EQ(cpu.regs[15], 0x2F08u);
	EXPECT_EQ(cpu.stackBank[4], 0x1F08u);

	// Format 2 skips the instruction address.
	prepare(model68020, 0x2000);
	cpu.regs[15] = 0x1F00;
	mc.poke16(0x1F00, 0x0000);
	mc.poke32(0x1F02, 0x5000);
	mc.poke16(0x1F06, 0x2014);
	mc.poke16(0x1000, 0x4E73);
	step();
	EXPECT_EQ(cpu.pc, 0x5000u);
	EXPECT_EQ(cpu.stackBank[4], 0x1F0Cu);

	// Format 9: format error with the stack unchanged below the new frame.
	prepare(model68020, 0x2000);
	cpu.regs[15] = 0x1F00;
	mc.poke16(0x1F06, 0x9000);
	mc.poke16(0x1000, 0x4E73);
	step();
	EXPECT_EQ(cpu.pc, 0x8000u + 14 * 0x10);
	EXPECT_EQ(cpu.regs[15], 0x1F00u - 8);
	EXPECT_EQ(mc.peek32(0x1F00 - 6), 0x1002u);

	// A 68010 accepts format 0 only.
	prepare(model68010, 0x2000);
	cpu.regs[15] = 0x1F00;
	mc.poke16(0x1F06, 0x2014);
	mc.poke16(0x1000, 0x4E73);
	step();
	EXPECT_EQ(cpu.pc, 0x8000u + 14 * 0x10);

	// A 68000 pulls a 6-byte frame.
	prepare(model68000, 0x2000);
	cpu.regs[15] = 0x1F00;
	mc.poke16(0x1F00, 0x0015);
	mc.poke32(0x1F02, 0x6000);
	mc.poke16(0x1000, 0x4E73);
	step();
	EXPECT_EQ(cpu.pc, 0x6000u);
	EXPECT_EQ(getSr(cpu), 0x0015);
	EXPECT_EQ(cpu.regs[15], 0x0800u); // back on the USP
	EXPECT_EQ(cpu.stackBank[4], 0x1F06u);
}

// A corrupt stack whose throwaway frames lead to further throwaway frames without end (here the
// whole wrapped memory is such frames) must not hold the CPU in one RTE: after a bounded number
// of them the RTE takes a format error.
TEST_F(ExceptionFixture, RteOverEndlessThrowawayFramesEndsInAFormatError)
{
	prepare(model68020, 0x2000);
	auto& cpu = mc.cpu();
	for (uint32_t a = 0; a < (1u << 20); a += 8)
		mc.pokeWords(a, {0x2000, 0x0000, 0x0000, 0x1000 | 27 * 4});
	cpu.regs[15] = 0x1F00;
	mc.poke16(0x1000, 0x4E73);

	auto rte = std::async(std::launch::async, [&] { return step(); });
	if (rte.wait_for(orvekTest::slowMachineLimit) != std::future_status::ready)
	{
		std::fprintf(stderr, "RTE did not return\n");
		std::_Exit(3);
	}
	rte.get();
	EXPECT_EQ(cpu.pc, mc.peek32(4 * 14)) << "the format error vector";
	EXPECT_EQ(mc.peek16(cpu.regs[15] + 6), 14 * 4) << "a format 0 frame of vector 14";
}
