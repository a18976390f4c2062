#include "logicOpsFixture.h"

using namespace cpu68k;
using namespace cpu68kTest;

namespace
{
	class LogicalFixture : public LogicOpsFixture
	{
	};
} // namespace

// Register results keep the bits above the size; N and Z from the result, V and C cleared,
// X never touched.
TEST_F(LogicalFixture, RegisterResultsAndFlags)
{
	const struct
	{
		const char* name;
		std::initializer_list<uint16_t> words;
		uint32_t d0, d1, ccrIn;
		uint32_t wantD0, wantCcr;
	} cases[] = {
		{"AND.B D1,D0", {0xC001}, 0x123456F0, 0xFFFFFF3C, 0, 0x12345630, 0},
		{"NOT.W D0", {0x4640}, 0xABCD0000, 0, ccrZ | ccrV | ccrC, 0xABCDFFFF, ccrN},
		{"EOR.L D0,D0", {0xB180}, 0x80000001, 0, ccrX | ccrN | ccrV | ccrC, 0, ccrX | ccrZ},
		{"OR.L D1,D0", {0x8081}, 0x00000001, 0x80000000, ccrX, 0x80000001, ccrX | ccrN},
		// The byte immediate is the low byte of its word.
		{"ANDI.B #$12F0,D0", {0x0200, 0x12F0}, 0xFFFFFFFF, 0, 0, 0xFFFFFFF0, ccrN},
		{"ORI.W #$8000,D0", {0x0040, 0x8000}, 0x00010000, 0, ccrV | ccrC, 0x00018000, ccrN},
		{"EORI.L #$FFFFFFFF,D0", {0x0A80, 0xFFFF, 0xFFFF}, 0xFFFFFFFF, 0, ccrX, 0, ccrX | ccrZ},
		{"AND.W #$00FF,D0", {0xC07C, 0x00FF}, 0x5555AAAA, 0, 0, 0x555500AA, 0},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.name);
		prepare(model68020, static_cast<uint16_t>(0x2700 | c.ccrIn));
		cpu().regs[0] = c.d0;
		cpu().regs[1] = c.d1;
		run(c.words);
		EXPECT_EQ(cpu().regs[0], c.wantD0);
		EXPECT_EQ(ccr(), c.wantCcr);
		EXPECT_EQ(cpu().pc, codeAddress + 2 * c.words.size());
	}
}

TEST_F(LogicalFixture, ImmediateToCcrUsesTheLowByteOnly)
{
	const struct
	{
		uint16_t opcode, imm;
		uint32_t ccrIn, want;
	} cases[] = {
		{0x023C, 0xFF00, 0x1F, 0x00},		 // ANDI: the high byte does not count
		{0x003C, 0x0010, ccrN | ccrC, 0x19}, // ORI: sets X only
		{0x0A3C, 0x001F, ccrX | ccrZ, 0x0B}, // EORI: inverts all five
		{0x003C, 0x00E0, ccrV, ccrV},		 // bits 7-5 do not exist
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.opcode);
		// In user state: the CCR forms are not privileged.
		prepare(model68020, static_cast<uint16_t>(c.ccrIn));
		EXPECT_EQ(run({c.opcode, c.imm}), 12);
		EXPECT_EQ(ccr(), c.want);
		EXPECT_EQ(getSr(cpu()) & 0xFF00, 0x0000);
		EXPECT_EQ(cpu().pc, codeAddress + 4);
	}
}

// In user state the SR forms take the privilege violation on the instruction itself, without
// fetching the immediate or changing SR.
TEST_F(LogicalFixture, ImmediateToSrInUserStateIsAPrivilegeViolation)
{
	for (const uint16_t opcode : {uint16_t{0x007C}, uint16_t{0x027C}, uint16_t{0x0A7C}})
	{
		SCOPED_TRACE(opcode);
		prepare(model68000, 0x0015);
		EXPECT_EQ(run({opcode, 0x0700}), 34);
		EXPECT_EQ(cpu().pc, 0x8000u + 0x10 * vectorPrivilege);
		EXPECT_EQ(cpu().regs[15], 0x2000u - 6);
		EXPECT_EQ(mc.raw16(0x2000 - 6), 0x0015);	  // SR before: mask and CCR unchanged
		EXPECT_EQ(mc.raw32(0x2000 - 4), codeAddress); // the ORI itself
		EXPECT_EQ(cpu().stackBank[0], 0x0800u);
	}
}

// Lowering the mask lets a pending interrupt in before the next instruction, with the next
// instruction's address in the frame; a level equal to the mask is not taken.
TEST_F(LogicalFixture, SrWriteThatLowersTheMaskTakesAPendingInterrupt)
{
	prepare(model68020);
	cpu().intLevel = 0x300;
	EXPECT_EQ(run({0x027C, 0xF8FF}), 12 + 30); // ANDI #$F8FF,SR, then the level-3 entry
	EXPECT_EQ(cpu().pc, 0x8000u + 0x10 * (vectorAutovectorBase + 3));
	EXPECT_EQ(cpu().intMask, 0x300u);
	EXPECT_EQ(mc.raw16(0x2000 - 8), 0x2000);		  // SR after the ANDI
	EXPECT_EQ(mc.raw32(0x2000 - 6), codeAddress + 4); // the next instruction

	prepare(model68020);
	cpu().intLevel = 0x600;
	EXPECT_EQ(run({0x027C, 0xFEFF}), 12); // ANDI #$FEFF,SR: mask 6, level 6 waits
	EXPECT_EQ(cpu().intMask, 0x600u);
	EXPECT_EQ(cpu().pc, codeAddress + 4);
}

TEST_F(LogicalFixture, SrWritesSwitchTheStackPointer)
{
	// EORI #$2000,SR: to user state, A7 from the USP, the ISP saved.
	prepare(model68020);
	cpu().regs[15] = 0x1F00;
	run({0x0A7C, 0x2000});
	EXPECT_EQ(cpu().sFlag, 0u);
	EXPECT_EQ(cpu().regs[15], 0x0800u);
	EXPECT_EQ(cpu().stackBank[4], 0x1F00u);

	// ORI #$1000,SR: M exists on the 68020 and moves A7 to the MSP; the 68000 drops it.
	prepare(model68020);
	run({0x007C, 0x1000});
	EXPECT_EQ(cpu().mFlag, 2u);
	EXPECT_EQ(cpu().regs[15], 0x3000u);
	EXPECT_EQ(cpu().stackBank[4], 0x2000u);

	prepare(model68000);
	run({0x007C, 0x1000});
	EXPECT_EQ(cpu().mFlag, 0u);
	EXPECT_EQ(cpu().regs[15], 0x2000u);
	EXPECT_EQ(getSr(cpu()) & 0xFF00, 0x2700);
}

// Memory destinations: one read and one write at one address; byte steps of A7 are 2.
TEST_F(LogicalFixture, MemoryDestinationsAndA7Steps)
{
	const struct
	{
		const char* name;
		uint16_t opcode;
		uint32_t wantA7;
		uint32_t address;
	} cases[] = {
		{"NOT.B -(A7)", 0x4627, 0x07FE, 0x07FE},	{"OR.B D0,(A7)+", 0x811F, 0x0802, 0x0800},
		{"NOT.W -(A7)", 0x4667, 0x07FE, 0x07FE},	{"NOT.L -(A7)", 0x46A7, 0x07FC, 0x07FC},
		{"EOR.B D0,(A7)+", 0xB11F, 0x0802, 0x0800}, {"NOT.B (A6)+ steps 1", 0x461E, 0x0800, 0x0900},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.name);
		prepare(model68020, 0x0700); // user state: A7 is the USP at 0x800
		cpu().regs[0] = 0xFF;
		cpu().regs[14] = 0x0900;
		mc.rawWrite32(c.address, 0x0F0F0F0F);
		run({c.opcode});
		EXPECT_EQ(cpu().regs[15], c.wantA7);
		EXPECT_NE(mc.raw8(c.address), 0x0F);
		EXPECT_EQ(mc.dataReads, 1);
		EXPECT_EQ(mc.dataWrites, 1);
	}
	EXPECT_EQ(cpu().regs[14], 0x0901u);

	// ANDI.L #imm,(d8,A0,D1.L): the immediate precedes the extension word; 34 cycles on the 68000.
	prepare(model68000);
	cpu().regs[8] = 0x4000;
	cpu().regs[1] = 0x100;
	mc.rawWrite32(0x4104, 0x12345678);
	EXPECT_EQ(run({0x02B0, 0xFF00, 0xFF00, 0x1804}), 34);
	EXPECT_EQ(mc.raw32(0x4104), 0x12005600u);
	EXPECT_EQ(cpu().pc, codeAddress + 8);
}

// AND.B (d16,PC),D0: the base is the address of the displacement word.
TEST_F(LogicalFixture, PcRelativeSource)
{
	prepare(model68020);
	cpu().regs[0] = 0xFFFFFFFF;
	mc.rawWrite8(codeAddress + 2 + 0x20, 0x3C);
	run({0xC03A, 0x0020});
	EXPECT_EQ(cpu().regs[0], 0xFFFFFF3Cu);
}

// The documented cycle values of the rows (68000, 68010, 68020, 68040 columns).
TEST(LogicalCycles, RowsOfTheDocumentedExamples)
{
	const struct
	{
		uint16_t opcode;
		uint8_t cycles[4];
	} cases[] = {
		{0xC068, {12, 12, 7, 7}},	// AND.W (d16,A0),D0
		{0x02B0, {34, 34, 11, 11}}, // ANDI.L #imm,(d8,A0,Xn)
		{0x803C, {8, 8, 4, 4}},		// OR.B #imm,D0
		{0xB1B9, {28, 28, 8, 8}},	// EOR.L D0,abs.L
		{0xC0BC, {16, 14, 6, 6}},	// AND.L #imm,D0
		{0xC081, {8, 6, 2, 2}},		// AND.L D1,D0
		{0xC090, {14, 14, 6, 6}},	// AND.L (A0),D0
		{0x4680, {6, 6, 2, 2}},		// NOT.L D0
		{0x0080, {16, 14, 2, 2}},	// ORI.L #imm,D0
		{0x027C, {20, 16, 12, 12}}, // ANDI #imm,SR
	};
	FlatRamMc68k mc; // builds the tables
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.opcode);
		for (uint32_t col = 0; col < cycleColumnCount; ++col)
			EXPECT_EQ(instrCycleTables[col][c.opcode], c.cycles[col]) << "column " << col;
	}
}
