// A program assembled by GNU as runs the multiply, divide, decimal, CHK, MOVEM, MOVEP and frame
// instructions in the encodings the assembler chooses.

#include "flatRamMc68k.h"

#include <gtest/gtest.h>

using namespace cpu68k;
using cpu68kTest::FlatRamMc68k;

TEST(Program, MulDivDecimalAndFrames)
{
	FlatRamMc68k mc;
	ASSERT_GT(mc.loadFile(MULDIV_DECIMAL_FRAMES_PROGRAM, 0), 0x960u);
	auto& cpu = mc.cpu();
	mc.reset();
	for (int i = 0; i < 200 && !(cpu.stopped & 1); ++i)
		mc.exec();
	ASSERT_TRUE(cpu.stopped & 1) << "the program did not reach its STOP";

	// Decimal chains, with the extend carried from one to the next.
	EXPECT_EQ(mc.peek32(0x804), 0x00000007u);
	EXPECT_EQ(mc.peek32(0x80C), 0x99999999u);
	EXPECT_EQ(mc.peek16(0x810) >> 8, 0x99u);

	// PACK and UNPK: register forms, then a packed 0x59 unpacked to memory.
	EXPECT_EQ(mc.peek32(0x900) & 0xFF, 0x47u);
	EXPECT_EQ(mc.peek32(0x904) & 0xFFFF, 0x3437u);
	EXPECT_EQ(mc.peek16(0x908), 0x3935); // the high-order digit at the higher address

	// LINK.L, PEA and UNLK.
	EXPECT_EQ(mc.peek32(0x920), 0x7FFCu);	   // A6 after LINK
	EXPECT_EQ(mc.peek32(0x924), 0x7FD8u);	   // A7 after LINK and PEA
	EXPECT_EQ(mc.peek32(0x7FFC), 0x11111111u); // the saved A6
	EXPECT_EQ(mc.peek32(0x7FD8), 0x800Cu);	   // PEA (0x10,A6)
	EXPECT_EQ(mc.peek32(0x928), 0x11111111u);
	EXPECT_EQ(mc.peek32(0x92C), 0x8000u);

	// Multiply and divide results, then the handler counts.
	const uint64_t p = uint64_t{0x89ABCDEF} * 0x12345678;
	const uint32_t want[10] = {
		0x89ABCDEF, static_cast<uint32_t>(p), static_cast<uint32_t>(p >> 32), 4, 0xFFFFFFFF, 0x0000ABCD, 0x55555555, 0xFFFEFFFF, 1, 1};
	for (uint32_t i = 0; i < 10; ++i)
		EXPECT_EQ(mc.peek32(0x960 + 4 * i), want[i]) << "register " << i;
	EXPECT_EQ(mc.peek32(0x940), 0x8900AB00u);
	EXPECT_EQ(cpu.regs[15], 0x8000u);
}
