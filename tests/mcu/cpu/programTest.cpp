/*
 * Runs a loaded program image one exec() at a time through reset, TRAP, RTE and two STOPs,
 * checking cycles, PC and stack on the way. The order is fixed, because each step starts from the
 * state the last one left. A level-3 interrupt ends the STOP that sets mask 0 but not the one that
 * sets mask 7.
 */
#include "flatRamMc68k.h"

#include <gtest/gtest.h>

using namespace cpu68k;
using cpu68kTest::FlatRamMc68k;

TEST(Program, TrapRteStopAndAnInterruptWake)
{
	FlatRamMc68k mc;
	ASSERT_GT(mc.loadFile(TRAP_RTE_STOP_PROGRAM, 0), 0x400u);
	auto& cpu = mc.cpu();
	mc.reset();
	EXPECT_EQ(mc.exec(), 4u); // the reset
	EXPECT_EQ(cpu.pc, 0x400u);

	EXPECT_EQ(mc.exec(), 20u); // TRAP #0
	// TRAP #0 uses vector 32, so its entry is at 4 * 32 = 0x80.
	const uint32_t trapHandler = mc.peek32(0x80);
	EXPECT_EQ(cpu.pc, trapHandler);
	EXPECT_EQ(cpu.regs[15], 0x2000u - 8);
	EXPECT_EQ(mc.peek16(0x2000 - 8), 0x2704); // Z reads set in a cleared record
	EXPECT_EQ(mc.peek32(0x2000 - 6), 0x402u);
	EXPECT_EQ(mc.peek16(0x2000 - 2), 0x0080);

	EXPECT_EQ(mc.exec(), 20u); // RTE
	EXPECT_EQ(cpu.pc, 0x402u);
	EXPECT_EQ(cpu.regs[15], 0x2000u);

	EXPECT_EQ(mc.exec(), 8u); // STOP #$2000
	EXPECT_EQ(cpu.stopped, 1u);
	EXPECT_EQ(getSr(cpu) & 0xFF00, 0x2000);
	EXPECT_EQ(mc.exec(), 1u);
	EXPECT_EQ(cpu.pc, 0x406u);

	EXPECT_EQ(mc.injectInterrupt(64, 3), 3u);
	EXPECT_EQ(mc.exec(), 4u + 20u); // vector 64's entry and its handler's RTE
	EXPECT_FALSE(mc.hasPendingInterrupt(64, 3));
	EXPECT_EQ(cpu.stopped, 0u);
	EXPECT_EQ(cpu.pc, 0x406u);
	EXPECT_EQ(getSr(cpu) & 0xFF00, 0x2000);

	EXPECT_EQ(mc.exec(), 8u); // STOP #$2700
	mc.injectInterrupt(65, 3);
	EXPECT_EQ(mc.exec(), 1u); // masked: still stopped
	EXPECT_EQ(cpu.stopped, 1u);
	EXPECT_TRUE(mc.hasPendingInterrupt(65, 3));
	EXPECT_EQ(mc.getCycles(), 4u + 20 + 20 + 8 + 1 + 24 + 8 + 1);
}
