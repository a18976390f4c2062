// MOVE, ADD/SUB, CMP, TST, NEG, CLR and EXT where the single-step vectors do not reach: the order
// of extension words and bus accesses, the A7 byte steps, the 68020-only forms, the extended
// arithmetic's Z rule and the cycles of the rows that depart from the rule.

#include "opsFixture.h"

using namespace cpu68k;
using namespace cpu68kTest;

namespace
{
	class DataArithmetic : public OpsFixture
	{
	};

	using Log = std::vector<BusAccess>;
} // namespace

TEST_F(DataArithmetic, MoveLongToPredecrementWritesTheLowWordFirst)
{
	prepare(model68020);
	d(0) = 0x11223344;
	a(2) = 0x3000;
	run({0x2500}); // MOVE.L D0,-(A2)
	EXPECT_EQ(mc.accesses, (Log{{'w', 16, 0x2FFE, 0x3344}, {'w', 16, 0x2FFC, 0x1122}}));
	EXPECT_EQ(a(2), 0x2FFCu);

	prepare(model68020);
	a(1) = 0x3000;
	mc.poke32(0x2FFC, 0xCAFEF00D);
	run({0x2321}); // MOVE.L -(A1),-(A1)
	EXPECT_EQ(mc.accesses, (Log{{'r', 32, 0x2FFC, 0xCAFEF00D}, {'w', 16, 0x2FFA, 0xF00D}, {'w', 16, 0x2FF8, 0xCAFE}}));
	EXPECT_EQ(a(1), 0x2FF8u);

	// Any other long write is one access.
	prepare(model68020);
	a(0) = 0x3000;
	run({0x20C0}); // MOVE.L D0,(A0)+
	EXPECT_EQ(mc.accesses, (Log{{'w', 32, 0x3000, 0x11223344}}));
}

TEST_F(DataArithmetic, MoveReadsTheSourceBeforeTheDestinationsExtensionWords)
{
	// MOVE.W (d16,A0),(d16,A1): first displacement for the source, second for the destination.
	prepare(model68020);
	a(0) = 0x3000;
	a(1) = 0x3100;
	mc.poke16(0x3010, 0xBEEF);
	run({0x3368, 0x0010, 0x0020});
	EXPECT_EQ(mc.accesses, (Log{{'r', 16, 0x3010, 0xBEEF}, {'w', 16, 0x3120, 0xBEEF}}));
	EXPECT_EQ(mc.cpu().pc, 0x1006u);

	// MOVE.W (A0)+,-(A0): the destination sees the stepped register.
	prepare(model68020);
	a(0) = 0x3000;
	mc.poke16(0x3000, 0x1234);
	run({0x3118});
	EXPECT_EQ(mc.accesses, (Log{{'r', 16, 0x3000, 0x1234}, {'w', 16, 0x3000, 0x1234}}));
	EXPECT_EQ(a(0), 0x3000u);

	// MOVE.W (d16,PC),D0: the displacement counts from its own address.
	prepare(model68020);
	mc.poke16(0x1012, 0x5678);
	run({0x303A, 0x0010});
	EXPECT_EQ(d(0) & 0xFFFF, 0x5678u);

	// MOVEA.W (A0)+,A0: the loaded word replaces the stepped register.
	prepare(model68020);
	a(0) = 0x3000;
	mc.poke16(0x3000, 0x8000);
	run({0x3058});
	EXPECT_EQ(a(0), 0xFFFF8000u);
}

TEST_F(DataArithmetic, ByteAccessesThroughA7StepByTwo)
{
	const struct
	{
		const char* name;
		uint16_t opcode;
		uint32_t a7, a3;
	} cases[] = {
		{"MOVE.B (A7)+,D0", 0x101F, 0x2002, 0x3000},	{"MOVE.B D0,-(A7)", 0x1F00, 0x1FFE, 0x3000},
		{"MOVE.B (A3)+,D0", 0x101B, 0x2000, 0x3001},	{"ADD.B (A7)+,D0", 0xD01F, 0x2002, 0x3000},
		{"SUBX.B -(A7),-(A7)", 0x9F0F, 0x1FFC, 0x3000}, {"ADDX.B -(A3),-(A7)", 0xDF0B, 0x1FFE, 0x2FFF},
		{"CMPM.B (A7)+,(A7)+", 0xBF0F, 0x2004, 0x3000}, {"CMPM.B (A3)+,(A7)+", 0xBF0B, 0x2002, 0x3001},
		{"CLR.B -(A7)", 0x4227, 0x1FFE, 0x3000},		{"NEG.B (A7)+", 0x441F, 0x2002, 0x3000},
		{"TST.B -(A7)", 0x4A27, 0x1FFE, 0x3000},		{"CMPI.B #0,(A7)+", 0x0C1F, 0x2002, 0x3000},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.name);
		prepare(model68020);
		a(3) = 0x3000;
		run({c.opcode, 0x0000});
		EXPECT_EQ(a(7), c.a7);
		EXPECT_EQ(a(3), c.a3);
	}
}

TEST_F(DataArithmetic, ExtendedArithmeticOnlyEverClearsZ)
{
	// A 64-bit subtraction 0x00000001'00000000 - 0x00000000'FFFFFFFF = 1 in two steps: the low
	// step borrows, the high step gives 0, Z ends clear because the low step was non-zero.
	prepare(model68020);
	d(0) = 0x00000000; // low of minuend
	d(1) = 0x00000001; // high of minuend
	d(2) = 0xFFFFFFFF; // low of subtrahend
	d(3) = 0x00000000; // high of subtrahend
	run({0x9082});	   // SUB.L D2,D0
	EXPECT_EQ(ccr(), ccrX | ccrC);
	run({0x9383}); // SUBX.L D3,D1
	EXPECT_EQ(d(1), 0u);
	EXPECT_EQ(d(0), 1u);
	EXPECT_EQ(ccr() & (ccrZ | ccrC), 0);

	const struct
	{
		const char* name;
		uint16_t opcode;
		uint32_t d0, d1;
		uint16_t ccrIn, ccrOut;
		uint32_t result;
	} cases[] = {
		{"ADDX.L zero result keeps Z set", 0xD181, 0xFFFFFFFF, 0, ccrX | ccrZ, ccrX | ccrZ | ccrC, 0},
		{"ADDX.L zero result keeps Z clear", 0xD181, 0xFFFFFFFF, 0, ccrX, ccrX | ccrC, 0},
		{"SUBX.B borrows through zero", 0x9101, 0x12345600, 0x00, ccrX | ccrZ, ccrX | ccrN | ccrC, 0x123456FF},
		{"NEGX.B of 0 with X", 0x4000, 0x00, 0, ccrX | ccrZ, ccrX | ccrN | ccrC, 0xFF},
		{"NEGX.L of 0 without X keeps Z", 0x4080, 0, 0, ccrZ, ccrZ, 0},
		{"NEGX.W of 0x8000 with X", 0x4040, 0x8000, 0, ccrX, ccrX | ccrC, 0x7FFF},
		{"NEGX.W of 0x8000 without X", 0x4040, 0x8000, 0, 0, ccrX | ccrN | ccrV | ccrC, 0x8000},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.name);
		prepare(model68020);
		d(0) = c.d0;
		d(1) = c.d1;
		setCcr(mc.cpu(), c.ccrIn);
		run({c.opcode});
		EXPECT_EQ(d(0), c.result);
		EXPECT_EQ(ccr(), c.ccrOut);
	}
}

TEST_F(DataArithmetic, AddressRegisterDestinationsChangeNoFlags)
{
	const struct
	{
		const char* name;
		uint16_t opcode;
		uint32_t a0, d1, result;
	} cases[] = {
		{"ADDQ.W #1,A0 carries into the upper word", 0x5248, 0x0000FFFF, 0, 0x00010000},
		{"SUBQ.W #1,A0", 0x5348, 0, 0, 0xFFFFFFFF},
		{"ADDQ.L #8,A0", 0x5088, 0x10, 0, 0x18},
		{"ADDA.W D1,A0 sign-extends", 0xD0C1, 0x10000, 0x8000, 0x8000},
		{"SUBA.W D1,A0 of -1 adds one", 0x90C1, 5, 0xFFFF, 6},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.name);
		prepare(model68020);
		a(0) = c.a0;
		d(1) = c.d1;
		setCcr(mc.cpu(), ccrX | ccrN | ccrV);
		run({c.opcode});
		EXPECT_EQ(a(0), c.result);
		EXPECT_EQ(ccr(), ccrX | ccrN | ccrV);
	}
}

TEST_F(DataArithmetic, ImmediateFormsFetchTheImmediateFirst)
{
	// ADDI.W #1,(d16,A0): the displacement is the second extension word.
	prepare(model68020);
	a(0) = 0x3000;
	mc.poke16(0x3040, 0x00FF);
	run({0x0668, 0x0001, 0x0040});
	EXPECT_EQ(mc.peek16(0x3040), 0x0100);
	EXPECT_EQ(mc.accesses, (Log{{'r', 16, 0x3040, 0x00FF}, {'w', 16, 0x3040, 0x0100}}));

	// CMPI.W #imm,(d16,PC): the displacement counts from its own address, after the immediate.
	prepare(model68020);
	mc.poke16(0x1014, 0x1234);
	run({0x0C7A, 0x1234, 0x0010});
	EXPECT_EQ(ccr() & ccrZ, ccrZ);

	// CMPI.B and ADDI.B ignore the high byte of their extension word.
	prepare(model68020);
	d(0) = 0x42;
	run({0x0C00, 0xFF42});
	EXPECT_EQ(ccr() & ccrZ, ccrZ);
	run({0x0600, 0xFF01});
	EXPECT_EQ(d(0), 0x43u);
}

TEST_F(DataArithmetic, OddAddressesGoToTheOwnerUnchanged)
{
	prepare(model68020);
	a(0) = 0x3001;
	d(0) = 0;
	mc.poke16(0x3001, 0x1234);
	run({0xD050}); // ADD.W (A0),D0
	EXPECT_EQ(mc.accesses, (Log{{'r', 16, 0x3001, 0x1234}}));
	EXPECT_EQ(d(0), 0x1234u);
}

TEST_F(DataArithmetic, The68020FormsOfTst)
{
	prepare(model68020);
	a(0) = 0x12340000;
	EXPECT_EQ(run({0x4A48}), 2); // TST.W A0: the low word
	EXPECT_EQ(ccr() & ccrZ, ccrZ);

	prepare(model68020);
	EXPECT_EQ(run({0x4A3C, 0x7F80}), 6); // TST.B #imm: the low byte
	EXPECT_EQ(ccr(), ccrN);
	EXPECT_EQ(mc.cpu().pc, 0x1004u);

	prepare(model68020);
	EXPECT_EQ(run({0x4ABC, 0x0000, 0x0000}), 6); // TST.L #imm fetches two words
	EXPECT_EQ(ccr(), ccrZ);
	EXPECT_EQ(mc.cpu().pc, 0x1006u);

	prepare(model68020);
	mc.poke32(0x1012, 0x80000000);
	EXPECT_EQ(run({0x4ABA, 0x0010}), 7); // TST.L (d16,PC)
	EXPECT_EQ(ccr(), ccrN);
}

TEST_F(DataArithmetic, ClearWritesWithoutReading)
{
	prepare(model68020);
	a(0) = 0x3000;
	mc.poke32(0x3000, 0xFFFFFFFF);
	setCcr(mc.cpu(), ccrX | ccrN | ccrV | ccrC);
	run({0x4290}); // CLR.L (A0)
	EXPECT_EQ(mc.accesses, (Log{{'w', 32, 0x3000, 0}}));
	EXPECT_EQ(ccr(), ccrX | ccrZ);

	prepare(model68020);
	d(0) = 0x123456FF;
	run({0x4200}); // CLR.B D0
	EXPECT_EQ(d(0), 0x12345600u);
}

TEST_F(DataArithmetic, SignExtension)
{
	const struct
	{
		const char* name;
		uint16_t opcode;
		uint32_t in, out;
		uint16_t ccr;
	} cases[] = {
		{"EXT.W", 0x4880, 0x12345680, 0x1234FF80, ccrN},		{"EXT.W tests the low word only", 0x4880, 0x12345600, 0x12340000, ccrZ},
		{"EXT.L", 0x48C0, 0x0000FFFF, 0xFFFFFFFF, ccrN},		{"EXTB.L", 0x49C0, 0x000000FF, 0xFFFFFFFF, ccrN},
		{"EXTB.L positive", 0x49C0, 0xFFFFFF7F, 0x0000007F, 0}, {"SWAP", 0x4840, 0x0000FFFF, 0xFFFF0000, ccrN},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.name);
		prepare(model68020);
		d(0) = c.in;
		setCcr(mc.cpu(), ccrX | ccrV | ccrC);
		run({c.opcode});
		EXPECT_EQ(d(0), c.out);
		EXPECT_EQ(ccr(), ccrX | c.ccr);
	}
}

TEST_F(DataArithmetic, CyclesOfRowsThatDepartFromTheRule)
{
	const struct
	{
		const char* name;
		uint16_t opcode;
		uint8_t cycles[4];
	} cases[] = {
		{"CLR.B abs.L", 0x4239, {20, 14, 8, 8}},
		{"CLR.W abs.L", 0x4279, {20, 14, 8, 8}},
		{"CLR.L (d8,An,Xn)", 0x42B0, {26, 20, 11, 11}},
		{"CLR.W (An)+", 0x4258, {12, 8, 8, 8}},
		{"NEG.L (d16,An)", 0x44A8, {24, 24, 9, 9}},
		{"NEGX.B -(A7)", 0x4027, {14, 14, 9, 9}},
		{"MOVE.L #imm,-(An)", 0x213C, {20, 22, 9, 9}},
		{"MOVE.L abs.L,abs.L", 0x23F9, {36, 36, 10, 10}},
		{"MOVE.B (d8,An,Xn),(d8,An,Xn)", 0x11B0, {24, 24, 14, 14}},
		{"MOVEA.W #imm,An", 0x307C, {8, 8, 4, 4}},
		{"ADD.L #imm,Dn", 0xD0BC, {16, 14, 6, 6}},
		{"ADDA.W #imm,An", 0xD0FC, {12, 12, 4, 4}},
		{"SUBI.L #imm,abs.L", 0x04B9, {36, 36, 8, 8}},
		{"ADDQ.W #q,An", 0x5248, {8, 4, 2, 2}},
		{"ADDQ.L #q,An", 0x5288, {8, 8, 2, 2}},
		{"ADDX.L -(Ay),-(Ax)", 0xD388, {30, 30, 12, 12}},
		{"CMP.L #imm,Dn", 0xB0BC, {14, 14, 6, 6}},
		{"CMPA.W (d16,PC),An", 0xB0FA, {14, 14, 9, 9}},
		{"CMPI.L #imm,abs.L", 0x0CB9, {28, 28, 6, 6}},
		{"CMPI.B #imm,(d8,PC,Xn)", 0x0C3B, {0, 0, 9, 9}},
		{"CMPM.L", 0xB188, {20, 20, 9, 9}},
		{"TST.B (d8,An,Xn)", 0x4A30, {14, 14, 9, 9}},
		{"TST.W #imm", 0x4A7C, {0, 0, 6, 6}},
		{"TST.L An", 0x4A88, {0, 0, 2, 2}},
		{"JSR (d8,PC,Xn)", 0x4EBB, {22, 22, 7, 7}},
		{"EXG Dx,Ay", 0xC388, {6, 6, 2, 2}},
		{"TBLS", 0xF839, {34, 34, 34, 34}},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.name);
		for (uint32_t col = 0; col < cycleColumnCount; ++col)
			EXPECT_EQ(instrCycleTables[col][c.opcode], c.cycles[col]) << "column " << col;
	}
}

TEST_F(DataArithmetic, FullFormatIndexChargesItsExtraCycles)
{
	// MOVE.W (0x100,A0,D0.L*4),D1 with the 68020 full extension word and a word base displacement.
	prepare(model68020);
	a(0) = 0x3000;
	d(0) = 0x10;
	mc.poke16(0x3140, 0x4321);
	EXPECT_EQ(run({0x3230, 0x0D20, 0x0100}), 9 + 2);
	EXPECT_EQ(d(1) & 0xFFFF, 0x4321u);
	EXPECT_EQ(mc.cpu().pc, 0x1006u);
}

TEST_F(DataArithmetic, EncodingsWithoutARowAreIllegal)
{
	// MOVE.B A0,D0; MOVEQ with bit 8 set; MOVE.B to An; MOVE.W D0,(d16,PC); MOVE.W with source
	// register field 5 in mode 7; TST.B A0; CMPI.W #imm,#imm; NEG.W A0; CLR.L (d16,PC)
	for (const uint16_t op : {0x1008, 0x7100, 0x1040, 0x35C0, 0x303D, 0x4A08, 0x0C7C, 0x4448, 0x42BA})
	{
		SCOPED_TRACE(op);
		EXPECT_EQ(opcodeHandlers[op], &op_Illegal);
	}
}

TEST_F(DataArithmetic, FlagsOfTheRegisterForms)
{
	// Register forms with D0 as destination and D1 (or A0) as source; X starts set where the
	// case shows that it is kept.
	const struct
	{
		const char* name;
		uint16_t opcode;
		uint32_t d0, d1;
		uint16_t ccrIn;
		uint32_t result;
		uint16_t ccrOut;
	} cases[] = {
		{"ADD.B carries out to zero", 0xD001, 0x123456FF, 0x01, 0, 0x12345600, ccrX | ccrZ | ccrC},
		{"ADD.W overflows", 0xD041, 0xAAAA7FFF, 0x0001, 0, 0xAAAA8000, ccrN | ccrV},
		{"ADD.L of two minimum values", 0xD081, 0x80000000, 0x80000000, 0, 0, ccrX | ccrZ | ccrV | ccrC},
		{"SUB.L borrows", 0x9081, 0, 1, 0, 0xFFFFFFFF, ccrX | ccrN | ccrC},
		{"SUB.L overflows", 0x9081, 0x80000000, 1, 0, 0x7FFFFFFF, ccrV},
		{"ADDQ.B #8 wraps", 0x5000, 0xF8, 0, 0, 0, ccrX | ccrZ | ccrC},
		{"SUBQ.L #8", 0x5180, 8, 0, ccrX, 0, ccrZ},
		{"CMP.B equal keeps X", 0xB001, 0x42, 0x42, ccrX, 0x42, ccrX | ccrZ},
		{"CMP.W borrows, D0 unchanged", 0xB041, 0, 1, 0, 0, ccrN | ccrC},
		{"CMP.L overflows", 0xB081, 0x80000000, 1, 0, 0x80000000, ccrV},
		{"CMPA.W sign-extends", 0xB0C1, 0, 0xFFFF, 0, 0, ccrZ}, // A0 = 0xFFFFFFFF, see below
		{"NEG.B of 1", 0x4400, 0x12345601, 0, 0, 0x123456FF, ccrX | ccrN | ccrC},
		{"NEG.W of 0x8000", 0x4440, 0x8000, 0, 0, 0x8000, ccrX | ccrN | ccrV | ccrC},
		{"NEG.L of 0", 0x4480, 0, 0, ccrX, 0, ccrZ},
		{"TST.L of the minimum", 0x4A80, 0x80000000, 0, ccrX | ccrV | ccrC, 0x80000000, ccrX | ccrN},
		{"MOVE.B keeps the upper bits", 0x1001, 0xAAAAAAAA, 0xF0, ccrX | ccrZ | ccrV | ccrC, 0xAAAAAAF0, ccrX | ccrN},
		{"MOVEQ #0x80", 0x7080, 0, 0, 0, 0xFFFFFF80, ccrN},
		{"MOVEQ #0", 0x7000, 5, 0, 0, 0, ccrZ},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.name);
		prepare(model68020);
		d(0) = c.d0;
		d(1) = c.d1;
		a(0) = 0xFFFFFFFF;
		setCcr(mc.cpu(), c.ccrIn);
		run({c.opcode});
		EXPECT_EQ(d(0), c.result);
		EXPECT_EQ(ccr(), c.ccrOut);
	}

	// CMPA.W against an A0 whose upper word is clear: not equal.
	prepare(model68020);
	d(1) = 0xFFFF;
	a(0) = 0x0000FFFF;
	run({0xB0C1});
	EXPECT_EQ(ccr() & ccrZ, 0);
}
