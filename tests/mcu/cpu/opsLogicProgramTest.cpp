#include "flatRamMc68k.h"

#include <gtest/gtest.h>

using namespace cpu68k;
using cpu68kTest::FlatRamMc68k;

// The assembler's encodings of the logical, bit, Scc, shift and status-register forms on the
// configured 68020, from reset to the STOP of the privilege-violation handler.
TEST(LogicProgram, StraightLineEndsInThePrivilegeHandler)
{
	FlatRamMc68k mc;
	ASSERT_GT(mc.loadFile(LOGIC_STRAIGHT_LINE_PROGRAM, 0), 0x400u);
	auto& cpu = mc.cpu();
	mc.reset();
	for (int i = 0; i < 100 && !cpu.stopped; ++i)
		mc.exec();
	ASSERT_EQ(cpu.stopped, 1u);

	const uint32_t wantD[8] = {
		0x00000001, // ROL.L by 33 turns 0x80000001 into 3; BCHG by 33 clears bit 1
		33,
		0x00000001, // MOVE from CCR after the ROL: C only
		0x00100000, // LSL.L #8, then ROXR.L by 33 leaves it
		0xF0F00000, // AND.L through the memory-indirect operand, then ASR.W #4 of a zero word
		0x000000FF, // SMI after the negative AND
		0x000000FF, // SEQ after TAS of a zero byte
		0x0001001F, // EORI #$1F,CCR read back, then the handler's mark
	};
	for (int r = 0; r < 8; ++r)
		EXPECT_EQ(cpu.regs[r], wantD[r]) << "D" << r;
	EXPECT_EQ(cpu.regs[8], 0x2000u); // A0 through MOVE A7,USP and MOVE USP,A0
	EXPECT_EQ(mc.peek32(0x2100), 0x3000u);
	EXPECT_EQ(mc.peek32(0x5004), 0xF0F0F0F0u); // BSET #39 found bit 7 set
	EXPECT_EQ(mc.read8(0x5008), 0x80);

	// The frame of the user-state MOVE to SR: SR after ANDI #$DFFF,SR and the MOVE's own address.
	EXPECT_EQ(cpu.regs[15], 0x2000u - 8);
	EXPECT_EQ(mc.peek16(0x2000 - 8), 0x071F);
	const uint32_t faulting = mc.peek32(0x2000 - 6);
	EXPECT_EQ(mc.peek16(faulting), 0x46FC);
	EXPECT_EQ(mc.peek16(0x2000 - 2), 4 * vectorPrivilege);
	EXPECT_EQ(getReg(cpu, regUsp), 0x2000u);
	EXPECT_EQ(getSr(cpu), 0x2700);
}
