#include "logicOpsFixture.h"

using namespace cpu68k;
using namespace cpu68kTest;

namespace
{
	class BitFixture : public LogicOpsFixture
	{
	};

	void expectRowCycles(uint16_t _opcode, const uint8_t (&_want)[4])
	{
		SCOPED_TRACE(_opcode);
		for (uint32_t col = 0; col < cycleColumnCount; ++col)
			EXPECT_EQ(instrCycleTables[col][_opcode], _want[col]) << "column " << col;
	}
} // namespace

// Registers hold 32 bits (bit number modulo 32), memory operands one byte (modulo 8); Z reports
// the old bit and no other flag moves.
TEST_F(BitFixture, BitNumbersAndZ)
{
	const struct
	{
		const char* name;
		std::initializer_list<uint16_t> words;
		uint32_t d0, d1;
		uint8_t byteIn;
		uint32_t wantD0;
		uint8_t wantByte;
		bool wantZ;
	} cases[] = {
		{"BCHG D0,D0 uses the old D0", {0x0140}, 0x00000005, 0, 0, 0x00000025, 0, true},
		{"BTST D1,D0 with 33 tests bit 1", {0x0300}, 0x00000002, 33, 0, 0x00000002, 0, false},
		{"BSET D1,(A0) with all ones sets bit 7", {0x03D0}, 0, 0xFFFFFFFF, 0x01, 0, 0x81, true},
		{"BCHG #31,D0", {0x0840, 0x001F}, 0x80000001, 0, 0, 0x00000001, 0, false},
		{"BSET #39,(A0) sets bit 7", {0x08D0, 0x0027}, 0, 0, 0x00, 0, 0x80, true},
		{"BSET #$FF05,D0 sets bit 5", {0x08C0, 0xFF05}, 0, 0, 0, 0x00000020, 0, true},
		{"BSET #$FF05,(A0) sets bit 5", {0x08D0, 0xFF05}, 0, 0, 0x20, 0, 0x20, false},
		{"BCLR D1,D0 with 63 clears bit 31", {0x0380}, 0xFFFFFFFF, 63, 0, 0x7FFFFFFF, 0, false},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.name);
		prepare(model68020, 0x2700 | ccrX | ccrN | ccrV | ccrC);
		cpu().regs[0] = c.d0;
		cpu().regs[1] = c.d1;
		cpu().regs[8] = 0x4000;
		mc.rawWrite8(0x4000, c.byteIn);
		run(c.words);
		EXPECT_EQ(cpu().regs[0], c.wantD0);
		EXPECT_EQ(mc.raw8(0x4000), c.wantByte);
		EXPECT_EQ(ccr(), ccrX | ccrN | ccrV | ccrC | (c.wantZ ? ccrZ : 0));
		EXPECT_EQ(cpu().pc, codeAddress + 2 * c.words.size());
	}
}

TEST_F(BitFixture, AddressingAndAccesses)
{
	// BCLR D1,(A0)+ steps A0 by 1, BCLR D1,(A7)+ steps A7 by 2.
	prepare(model68020);
	cpu().regs[8] = 0x4000;
	run({0x0398});
	EXPECT_EQ(cpu().regs[8], 0x4001u);
	run({0x039F});
	EXPECT_EQ(cpu().regs[15], 0x2002u);

	// BSET #0,-(A7) writes the byte at A7 - 2.
	prepare(model68020);
	run({0x08E7, 0x0000});
	EXPECT_EQ(cpu().regs[15], 0x1FFEu);
	EXPECT_EQ(mc.raw8(0x1FFE), 0x01);

	// BTST D2,#$0081 with D2 = 8 tests bit 0 of the immediate.
	prepare(model68020);
	cpu().regs[2] = 8;
	run({0x053C, 0x0081});
	EXPECT_EQ(ccr() & ccrZ, 0u);
	EXPECT_EQ(cpu().pc, codeAddress + 4);

	// BTST #3,(d16,PC): the displacement follows the bit-number word and is its own base.
	prepare(model68020);
	mc.rawWrite8(codeAddress + 4 + 0x10, 0x08);
	run({0x083A, 0x0003, 0x0010});
	EXPECT_EQ(ccr() & ccrZ, 0u);
	EXPECT_EQ(mc.dataReads, 1);
	EXPECT_EQ(mc.dataWrites, 0);

	// A changing form reads and writes once, also when the bit already has its value.
	prepare(model68020);
	cpu().regs[8] = 0x4000;
	mc.rawWrite8(0x4000, 0xFF);
	run({0x01D0}); // BSET D0,(A0)
	EXPECT_EQ(mc.dataReads, 1);
	EXPECT_EQ(mc.dataWrites, 1);
	EXPECT_EQ(mc.raw8(0x4000), 0xFF);
}

// TAS: N and Z from the byte before, V and C cleared, X kept, and the write always happens.
TEST_F(BitFixture, TestAndSet)
{
	const struct
	{
		uint8_t byteIn;
		uint32_t wantCcr;
	} cases[] = {{0x00, ccrX | ccrZ}, {0x80, ccrX | ccrN}, {0x7F, ccrX}};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.byteIn);
		prepare(model68020, 0x2700 | ccrX | ccrV | ccrC);
		cpu().regs[8] = 0x4000;
		mc.rawWrite8(0x4000, c.byteIn);
		run({0x4AD0}); // TAS (A0)
		EXPECT_EQ(mc.raw8(0x4000), c.byteIn | 0x80);
		EXPECT_EQ(ccr(), c.wantCcr);
		EXPECT_EQ(mc.dataReads, 1);
		EXPECT_EQ(mc.dataWrites, 1);
	}

	prepare(model68020);
	cpu().regs[0] = 0x1234567F;
	run({0x4AC0}); // TAS D0
	EXPECT_EQ(cpu().regs[0], 0x123456FFu);
	EXPECT_EQ(ccr(), 0u);
}

TEST_F(BitFixture, SetOnConditionToARegister)
{
	const struct
	{
		const char* name;
		uint16_t opcode;
		uint32_t ccrIn;
		bool wantSet;
		int32_t cycles68000, cycles68020;
	} cases[] = {
		{"SEQ with Z", 0x57C0, ccrZ, true, 6, 4},
		{"SNE with Z", 0x56C0, ccrZ, false, 4, 4},
		{"ST", 0x50C0, 0, true, 6, 4},
		{"SF", 0x51C0, 0x1F, false, 4, 4},
		{"SGT with N and V", 0x5EC0, ccrN | ccrV, true, 6, 4},
		{"SLE with Z", 0x5FC0, ccrZ | ccrN, true, 6, 4},
		{"SGE with N only", 0x5CC0, ccrN, false, 4, 4},
		{"SHI", 0x52C0, 0, true, 6, 4},
		{"SLS with C", 0x53C0, ccrC, true, 6, 4},
		{"SCC with X but not C", 0x54C0, ccrX, true, 6, 4},
		{"SCS with X but not C", 0x55C0, ccrX, false, 4, 4},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.name);
		for (const uint32_t model : {model68000, model68020})
		{
			prepare(model, static_cast<uint16_t>(0x2700 | c.ccrIn));
			cpu().regs[0] = 0xABCDEF5A;
			EXPECT_EQ(run({c.opcode}), model == model68000 ? c.cycles68000 : c.cycles68020);
			EXPECT_EQ(cpu().regs[0], c.wantSet ? 0xABCDEFFFu : 0xABCDEF00u);
			EXPECT_EQ(ccr(), c.ccrIn);
		}
	}
}

// Scc to memory writes one byte and reads nothing.
TEST_F(BitFixture, SetOnConditionToMemory)
{
	prepare(model68020, 0x2700 | ccrN);
	cpu().regs[8] = 0x4000;
	run({0x50D8}); // ST (A0)+
	EXPECT_EQ(mc.raw8(0x4000), 0xFF);
	EXPECT_EQ(cpu().regs[8], 0x4001u);
	EXPECT_EQ(mc.dataReads, 0);
	EXPECT_EQ(mc.dataWrites, 1);
	EXPECT_EQ(ccr(), ccrN);

	run({0x50DF}); // ST (A7)+
	EXPECT_EQ(cpu().regs[15], 0x2002u);

	mc.rawWrite8(0x2000, 0xAA);
	run({0x51E7}); // SF -(A7)
	EXPECT_EQ(cpu().regs[15], 0x2000u);
	EXPECT_EQ(mc.raw8(0x2000), 0x00);
	EXPECT_EQ(mc.dataReads, 0);
}

TEST(BitCycles, RowsOfTheDocumentedExamples)
{
	FlatRamMc68k mc;						   // builds the tables
	expectRowCycles(0x0190, {12, 14, 8, 8});   // BCLR D0,(A0)
	expectRowCycles(0x083A, {16, 16, 9, 9});   // BTST #n,(d16,PC)
	expectRowCycles(0x013C, {8, 8, 6, 6});	   // BTST D0,#imm
	expectRowCycles(0x4AF0, {24, 24, 19, 19}); // TAS (d8,A0,Xn)
	expectRowCycles(0x0880, {14, 14, 4, 4});   // BCLR #n,D0
	expectRowCycles(0x50D0, {12, 12, 10, 10}); // ST (A0)
	expectRowCycles(0x57F0, {18, 18, 13, 13}); // SEQ (d8,A0,Xn)
	expectRowCycles(0x50F9, {20, 20, 10, 10}); // ST abs.L
}
