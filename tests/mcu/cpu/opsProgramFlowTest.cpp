// Branches, loops, jumps and calls: the cycle rules the single-step vectors do not check (not
// taken branches, the idle loop, DBcc expiry), the 68020 long forms and CALLM/RTM.

#include "opsFixture.h"

using namespace cpu68k;
using namespace cpu68kTest;

namespace
{
	class ProgramFlow : public OpsFixture
	{
	};
} // namespace

TEST_F(ProgramFlow, ConditionalBranchesChargeTheNotTakenAdjustments)
{
	const struct
	{
		const char* name;
		uint32_t model;
		std::initializer_list<uint16_t> words;
		uint16_t ccr;
		uint32_t pc;
		int32_t cycles;
	} cases[] = {
		{"BEQ.B +4 not taken", model68020, {0x6704}, 0, 0x1002, 4},
		{"BEQ.B +4 taken", model68020, {0x6704}, ccrZ, 0x1006, 6},
		{"BNE.W taken", model68020, {0x6600, 0x0010}, 0, 0x1012, 6},
		{"BNE.W not taken", model68020, {0x6600, 0x0010}, ccrZ, 0x1004, 6},
		{"BMI.L taken backwards", model68020, {0x6BFF, 0xFFFF, 0xFFF0}, ccrN, 0x0FF2, 6},
		{"BMI.L not taken", model68020, {0x6BFF, 0xFFFF, 0xFFF0}, 0, 0x1006, 6},
		{"BRA.W", model68020, {0x6000, 0x0100}, 0, 0x1102, 10},
		{"BRA.L", model68020, {0x60FF, 0x0001, 0x0000}, 0, 0x11002, 10},
		{"68000 BEQ.B not taken", model68000, {0x6704}, 0, 0x1002, 8},
		{"68000 BNE.W not taken", model68000, {0x6600, 0x0010}, ccrZ, 0x1004, 12},
		{"68010 BEQ.B not taken", model68010, {0x6704}, 0, 0x1002, 6},
		{"68000 BGT.B taken", model68000, {0x6E10}, 0, 0x1012, 10},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.name);
		prepare(c.model);
		setCcr(mc.cpu(), c.ccr);
		EXPECT_EQ(run(c.words), c.cycles);
		EXPECT_EQ(mc.cpu().pc, c.pc);
	}
}

TEST_F(ProgramFlow, LongDisplacementIsAByteOfMinusOneBeforeThe68020)
{
	prepare(model68000);
	EXPECT_EQ(run({0x60FF, 0x0000, 0x0010}), 10); // BRA.L
	EXPECT_EQ(mc.cpu().pc, 0x1001u);

	prepare(model68000);
	EXPECT_EQ(run({0x61FF, 0x0000, 0x0010}), 18); // BSR.L: pushes the address after the opcode
	EXPECT_EQ(mc.cpu().pc, 0x1001u);
	EXPECT_EQ(mc.peek32(a(7)), 0x1002u);

	prepare(model68020);
	EXPECT_EQ(run({0x61FF, 0x0000, 0x0010}), 7);
	EXPECT_EQ(mc.cpu().pc, 0x1012u);
	EXPECT_EQ(mc.peek32(a(7)), 0x1006u);
	EXPECT_EQ(a(7), 0x2000u - 4);
}

TEST_F(ProgramFlow, BsrPushesTheAddressAfterItsDisplacement)
{
	prepare(model68000);
	run({0x6100, 0x0040}); // BSR.W
	EXPECT_EQ(mc.cpu().pc, 0x1042u);
	EXPECT_EQ(mc.peek32(0x2000 - 4), 0x1004u);

	prepare(model68000);
	run({0x61FE}); // BSR.B to itself: no idle-loop rule
	EXPECT_EQ(mc.cpu().pc, 0x1000u);
	EXPECT_EQ(mc.peek32(0x2000 - 4), 0x1002u);
}

TEST_F(ProgramFlow, BranchOrJumpToItselfEndsTheTimeSlice)
{
	const struct
	{
		const char* name;
		std::initializer_list<uint16_t> words;
		int32_t budget, cycles;
	} cases[] = {
		// ten cycles per iteration: the budget's iterations plus the one that ends it
		{"BRA.B budget 1", {0x60FE}, 1, 10},	 {"BRA.B budget 100", {0x60FE}, 100, 110},	 {"BRA.B budget 105", {0x60FE}, 105, 110},
		{"BRA.W", {0x6000, 0xFFFE}, 100, 110},	 {"JMP (d16,PC)", {0x4EFA, 0xFFFE}, 50, 55}, // five cycles on the 68020
		{"JMP abs.W", {0x4EF8, 0x1000}, 40, 44},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.name);
		prepare(model68020);
		EXPECT_EQ(run(c.words, c.budget), c.cycles);
		EXPECT_EQ(mc.cpu().pc, 0x1000u);
	}

	// A conditional branch to itself runs on until the budget is spent, one iteration at a time.
	prepare(model68020);
	setCcr(mc.cpu(), ccrZ);
	EXPECT_EQ(run({0x67FE}, 100), 102);
}

TEST_F(ProgramFlow, DbccDecrementsTheLowWordOnly)
{
	prepare(model68020);
	d(0) = 0x12340000;
	EXPECT_EQ(run({0x51C8, 0xFFFE}), 6 + 4); // DBF expires
	EXPECT_EQ(d(0), 0x1234FFFFu);
	EXPECT_EQ(mc.cpu().pc, 0x1004u);

	prepare(model68020);
	d(3) = 0x00010005;
	EXPECT_EQ(run({0x51CB, 0x0010}), 6); // DBF branches
	EXPECT_EQ(d(3), 0x00010004u);
	EXPECT_EQ(mc.cpu().pc, 0x1012u);

	prepare(model68020);
	d(0) = 5;
	setCcr(mc.cpu(), 0); // DBNE with Z clear: condition true, no decrement
	EXPECT_EQ(run({0x56C8, 0x0010}), 6);
	EXPECT_EQ(d(0), 5u);
	EXPECT_EQ(mc.cpu().pc, 0x1004u);

	prepare(model68000);
	d(0) = 0;
	EXPECT_EQ(run({0x51C8, 0xFFFE}), 12 + 2); // the 68000's expiry costs 2 more
}

TEST_F(ProgramFlow, JsrComputesItsTargetBeforeThePush)
{
	prepare(model68020);
	a(7) = 0x2000;
	mc.poke32(0x2000, 0x00004000);
	run({0x4E97}); // JSR (A7): the target is the old A7, not the pushed slot
	EXPECT_EQ(mc.cpu().pc, 0x2000u);
	EXPECT_EQ(a(7), 0x1FFCu);
	EXPECT_EQ(mc.peek32(0x1FFC), 0x1002u);

	prepare(model68020);
	a(2) = 0x3000;
	d(1) = 0x10;
	EXPECT_EQ(run({0x4EB2, 0x1804}), 7); // JSR (4,A2,D1.L)
	EXPECT_EQ(mc.cpu().pc, 0x3014u);
	EXPECT_EQ(mc.peek32(a(7)), 0x1004u);
}

TEST_F(ProgramFlow, CallmAndRtmExistOnlyOnThe68020)
{
	const struct
	{
		const char* name;
		std::initializer_list<uint16_t> words;
		uint32_t pc;
		int32_t cycles;
	} cases[] = {
		{"CALLM #0,(A0)", {0x06D0, 0x0000}, 0x1004, 64},
		{"CALLM #0,(d16,A0)", {0x06E8, 0x0000, 0x0010}, 0x1006, 65},
		{"CALLM #0,abs.L", {0x06F9, 0x0000, 0x0001, 0x0000}, 0x1008, 64},
		{"CALLM #0,(d8,A0,D0)", {0x06F0, 0x0000, 0x0000}, 0x1006, 67},
		{"RTM D0", {0x06C0}, 0x1002, 19},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.name);
		prepare(model68020);
		EXPECT_EQ(run(c.words), c.cycles);
		EXPECT_EQ(mc.cpu().pc, c.pc);
		EXPECT_EQ(a(7), 0x2000u);

		prepare(model68030);
		run(c.words);
		EXPECT_EQ(vectorTaken(), vectorIllegal);
	}
}

TEST_F(ProgramFlow, ModelOnlyFormsAreIllegalBeforeThe68020)
{
	// TST.W A0, TST.B #imm, CMPI.W #imm,(d16,PC), EXTB.L D0 on a 68000: nothing fetched, nothing
	// changed but the exception.
	const std::initializer_list<uint16_t> programs[] = {{0x4A48}, {0x4A3C, 0x0000}, {0x0C7A, 0x0001, 0x0002}, {0x49C0}};
	for (const auto& words : programs)
	{
		prepare(model68000);
		d(0) = 0x80;
		setCcr(mc.cpu(), ccrX | ccrC);
		EXPECT_EQ(run(words), 34);
		EXPECT_EQ(vectorTaken(), vectorIllegal);
		EXPECT_EQ(mc.peek32(a(7) + 2), 0x1000u);
		EXPECT_EQ(d(0), 0x80u);
		EXPECT_EQ(getSr(mc.cpu()) & 0x1F, ccrX | ccrC);
	}
}
