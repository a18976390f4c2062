/*
 * Checks how execute() spends a cycle budget and how the interrupt inputs become a level. The
 * execution tests put vectors or instruction words into flat RAM, set the CPU state and compare
 * the returned cycles with the PC reached. Tests of timeslice arithmetic and interrupt lines need
 * no memory, so they work on a bare CpuState.
 */
#include "flatRamMc68k.h"

#include <gtest/gtest.h>

using namespace cpu68k;
using cpu68kTest::FlatRamMc68k;

namespace
{
	void fillNops(FlatRamMc68k& _mc, uint32_t _from, uint32_t _count)
	{
		for (uint32_t i = 0; i < _count; ++i)
			_mc.poke16(_from + 2 * i, 0x4E71);
	}
} // namespace

TEST(Execute, ResetReportsItsCyclesFirst)
{
	FlatRamMc68k mc;
	auto& cpu = mc.cpu();
	mc.poke32(0, 0x1000);
	mc.poke32(4, 0x400);
	fillNops(mc, 0x400, 4);
	// A marker value: reset loads A7, PC and SR but must leave the data registers alone.
	cpu.regs[3] = 0x33;
	mc.reset();
	EXPECT_EQ(cpu.regs[15], 0x1000u);
	EXPECT_EQ(cpu.pc, 0x400u);
	EXPECT_EQ(getSr(cpu), 0x2704);
	EXPECT_EQ(cpu.regs[3], 0x33u);
	// The 4 reset cycles use up this call, so the PC stays put and the first NOP runs only in the
	// next exec().
	EXPECT_EQ(mc.exec(), 4u);
	EXPECT_EQ(cpu.pc, 0x400u);
	EXPECT_EQ(mc.exec(), 2u);
	EXPECT_EQ(cpu.pc, 0x402u);
	EXPECT_EQ(mc.getCycles(), 6u);
}

TEST(Execute, ResetCyclesComeOutOfALargerBudget)
{
	FlatRamMc68k mc;
	auto& cpu = mc.cpu();
	mc.poke32(0, 0x1000);
	mc.poke32(4, 0x400);
	fillNops(mc, 0x400, 100);
	pulseReset(cpu);
	// The 4 reset cycles reduce the budget but are not in the result: 100 - 4 = 96, enough for 48
	// NOPs of 2 cycles.
	EXPECT_EQ(execute(cpu, 100), 96);
	EXPECT_EQ(cpu.pc, 0x400u + 2 * 48);
	EXPECT_EQ(cpu.prevPc, cpu.pc);
}

TEST(Execute, ResetOnA68000CostsForty)
{
	FlatRamMc68k mc;
	auto& cpu = mc.cpu();
	setCpuType(cpu, model68000);
	// Nonzero beforehand, so the checks below prove that the reset clears both.
	cpu.stopped = 3;
	cpu.vbr = 0x100;
	pulseReset(cpu);
	EXPECT_EQ(cpu.stopped, 0u);
	EXPECT_EQ(cpu.vbr, 0u);
	EXPECT_EQ(execute(cpu, 1), 40);
}

TEST(Execute, StoppedProcessorConsumesTheBudget)
{
	FlatRamMc68k mc;
	auto& cpu = mc.cpu();
	setSr(cpu, 0x2700);
	cpu.pc = 0x500;
	cpu.stopped = 1;
	EXPECT_EQ(execute(cpu, 1), 1);
	EXPECT_EQ(execute(cpu, 50), 50);
	EXPECT_EQ(cpu.pc, 0x500u);
}

TEST(Execute, CyclesPerModelColumn)
{
	const std::pair<uint32_t, int32_t> cases[] = {{model68000, 4}, {model68010, 4}, {model68020, 2}, {model68030, 2}, {model68040, 2}};
	for (const auto& c : cases)
	{
		FlatRamMc68k mc;
		auto& cpu = mc.cpu();
		setCpuType(cpu, c.first);
		fillNops(mc, 0x400, 1);
		cpu.pc = 0x400;
		EXPECT_EQ(execute(cpu, 1), c.second) << c.first;
	}
	// A NOP costs 2 cycles on the 68020 and the 68040 alike, so only comparing the table shows
	// which column the 68030 uses.
	CpuState cpu{};
	setCpuType(cpu, model68030);
	EXPECT_EQ(cpu.instrCycles, instrCycleTables[column68040]);
}

TEST(Execute, TimesliceOperations)
{
	CpuState cpu{};
	cpu.initialCycles = 100;
	cpu.remainingCycles = 40;
	EXPECT_EQ(cyclesRun(cpu), 60);
	// Start and remainder both grow by 10, to 110 and 50, so the cycles already run stay 60.
	modifyTimeslice(cpu, 10);
	EXPECT_EQ(cyclesRun(cpu), 60);
	EXPECT_EQ(cyclesRemaining(cpu), 50);
	endTimeslice(cpu);
	EXPECT_EQ(cyclesRemaining(cpu), 0);
	EXPECT_EQ(cpu.initialCycles, 50);
}

TEST(InterruptLines, SetIrqRaisesNmiOnARiseToSeven)
{
	CpuState cpu{};
	EXPECT_EQ(setIrq(cpu, 7), 0u);
	EXPECT_EQ(cpu.nmiPending, 1u);
	cpu.nmiPending = 0;
	// The result is the previous level. The line was already at 7, so there is no new edge and no
	// NMI; dropping to 5 first makes the next 7 a rise again.
	EXPECT_EQ(setIrq(cpu, 7), 0x700u);
	EXPECT_EQ(cpu.nmiPending, 0u);
	setIrq(cpu, 5);
	setIrq(cpu, 7);
	EXPECT_EQ(cpu.nmiPending, 1u);
	EXPECT_EQ(cpu.intLevel, 0x700u);
}

TEST(InterruptLines, VirtualLinesGiveTheHighestLevel)
{
	CpuState cpu{};
	setVirq(cpu, 2, true);
	setVirq(cpu, 5, true);
	EXPECT_EQ(cpu.intLevel, 0x500u);
	EXPECT_EQ(getVirq(cpu, 5), 1u);
	setVirq(cpu, 5, false);
	EXPECT_EQ(cpu.intLevel, 0x200u);
	EXPECT_EQ(getVirq(cpu, 5), 0u);
	setVirq(cpu, 2, false);
	setVirq(cpu, 0, true);
	EXPECT_EQ(cpu.intLevel, 0u);
}

// The owner steps the CPU with a budget of one cycle and clocks its peripherals after every
// instruction: an instruction that charges no cycles must not let a second one run.
TEST(Execute, AnInstructionThatChargesNothingStillEndsAOneCycleBudget)
{
	const struct
	{
		const char* name;
		uint32_t model;
		std::initializer_list<uint16_t> words;
		uint32_t length;
	} cases[] = {
		{"FINT, no cycles of its own", model68040, {0xF200, 0x0001}, 4},
		{"an FPU operation the unit does not implement", model68040, {0xF200, 0x007F}, 4},
		{"an opcode without an instruction that the owner handled", model68020, {0x4008}, 2},
	};
	for (const auto& c : cases)
	{
		FlatRamMc68k mc;
		// Makes the illegal-instruction callback report the opcode as handled; otherwise the third
		// case would take the exception and leave for its handler.
		mc.suppressIllegal = 1;
		auto& cpu = mc.cpu();
		setCpuType(cpu, c.model);
		cpu.sFlag = 4;
		cpu.pc = 0x1000;
		mc.pokeWords(0x1000, c.words);
		// A second instruction run by mistake would be a NOP and show as a PC 2 bytes too far.
		fillNops(mc, 0x1000 + c.length, 4);
		EXPECT_GE(execute(cpu, 1), 1) << c.name;
		EXPECT_EQ(cpu.pc, 0x1000 + c.length) << c.name;
	}
}
