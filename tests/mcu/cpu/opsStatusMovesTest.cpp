#include "logicOpsFixture.h"

using namespace cpu68k;
using namespace cpu68kTest;

namespace
{
	class StatusMoveFixture : public LogicOpsFixture
	{
	protected:
		uint32_t handlerOf(uint32_t _vector) { return 0x8000 + 0x10 * _vector; }
	};

	const uint32_t g_allModels[] = {model68000, model68010,	  model68EC020, model68020, model68EC030,
									model68030, model68EC040, model68LC040, model68040, modelScc68070};
} // namespace

// MOVE (A0),SR of $2700 from T1, S, M and all condition codes: M and T1 cleared, A7 back to the
// ISP, CCR cleared; a level-7 edge raised during the instruction (here by the operand read) is
// taken at its end, although the new mask is 7.
TEST_F(StatusMoveFixture, MoveToSrDecomposesAndTakesANmiRaisedDuringIt)
{
	prepare(model68020, 0xB01F);
	ASSERT_EQ(cpu().regs[15], 0x3000u);
	cpu().regs[8] = 0x4000;
	mc.rawWrite16(0x4000, 0x2700);
	mc.onRead16 = [this](uint32_t) { setIrq(cpu(), 7); };
	EXPECT_EQ(run({0x46D0}), 12 + 30);
	EXPECT_EQ(cpu().nmiPending, 0u);
	EXPECT_EQ(cpu().pc, handlerOf(vectorAutovectorBase + 7));
	EXPECT_EQ(cpu().stackBank[6], 0x3000u);
	EXPECT_EQ(cpu().regs[15], 0x2000u - 8);
	EXPECT_EQ(mc.raw16(0x2000 - 8), 0x2700);		  // SR as the MOVE left it
	EXPECT_EQ(mc.raw32(0x2000 - 6), codeAddress + 2); // the next instruction
	EXPECT_EQ(getSr(cpu()), 0x2700);
}

TEST_F(StatusMoveFixture, MoveToSrWithSClearEntersUserState)
{
	prepare(model68020);
	cpu().regs[15] = 0x1F00;
	run({0x46FC, 0x0000});
	EXPECT_EQ(cpu().sFlag, 0u);
	EXPECT_EQ(cpu().regs[15], 0x0800u);
	EXPECT_EQ(cpu().stackBank[4], 0x1F00u);
}

// Only a level above the new mask is taken.
TEST_F(StatusMoveFixture, MoveToSrLoweringTheMask)
{
	for (const uint32_t level : {5u, 2u})
	{
		SCOPED_TRACE(level);
		prepare(model68020);
		cpu().regs[0] = 0x2200;
		cpu().intLevel = level << 8;
		run({0x46C0}); // MOVE D0,SR
		if (level > 2)
		{
			EXPECT_EQ(cpu().pc, handlerOf(vectorAutovectorBase + level));
			EXPECT_EQ(cpu().intMask, level << 8);
		}
		else
		{
			EXPECT_EQ(cpu().pc, codeAddress + 2);
			EXPECT_EQ(cpu().intMask, 0x200u);
		}
	}
}

// In user state MOVE to SR faults before its immediate is fetched or its register stepped.
TEST_F(StatusMoveFixture, MoveToSrInUserStateIsAPrivilegeViolation)
{
	prepare(model68020, 0x0013);
	EXPECT_EQ(run({0x46FC, 0x2700}), 34);
	EXPECT_EQ(cpu().pc, handlerOf(vectorPrivilege));
	EXPECT_EQ(mc.raw16(0x2000 - 8), 0x0013);
	EXPECT_EQ(mc.raw32(0x2000 - 6), codeAddress);

	prepare(model68020, 0x0000);
	cpu().regs[8] = 0x4000;
	run({0x46D8}); // MOVE (A0)+,SR
	EXPECT_EQ(cpu().regs[8], 0x4000u);
	EXPECT_EQ(mc.dataReads, 1); // the exception vector, nothing of the operand
}

// MOVE from SR in user state: the 68000 allows it, every later model faults.
TEST_F(StatusMoveFixture, MoveFromSrPrivilegeByModel)
{
	for (const uint32_t model : g_allModels)
	{
		SCOPED_TRACE(model);
		prepare(model, 0x0015);
		cpu().regs[0] = 0xFFFFFFFF;
		run({0x40C0}); // MOVE SR,D0
		if (model == model68000)
		{
			EXPECT_EQ(cpu().regs[0], 0xFFFF0015u);
			EXPECT_EQ(cpu().pc, codeAddress + 2);
		}
		else
		{
			EXPECT_EQ(cpu().regs[0], 0xFFFFFFFFu);
			EXPECT_EQ(cpu().pc, handlerOf(vectorPrivilege));
		}
	}

	// MOVE SR,-(A7) in supervisor state: the word at the decremented A7, not read first.
	prepare(model68020, 0x2704);
	run({0x40E7});
	EXPECT_EQ(cpu().regs[15], 0x1FFEu);
	EXPECT_EQ(mc.raw16(0x1FFE), 0x2704);
	EXPECT_EQ(mc.dataReads, 0);
}

TEST_F(StatusMoveFixture, CcrMoves)
{
	// MOVE CCR,D0 does not exist on the 68000; later it writes bits 15-5 as 0.
	prepare(model68000, 0x271F);
	run({0x42C0});
	EXPECT_EQ(cpu().pc, handlerOf(vectorIllegal));

	prepare(model68020, 0x271F);
	cpu().regs[0] = 0xFFFFFFFF;
	EXPECT_EQ(run({0x42C0}), 4);
	EXPECT_EQ(cpu().regs[0], 0xFFFF001Fu);

	// MOVE #imm,CCR takes the low byte only; the upper byte of SR stays. Allowed in user state.
	const struct
	{
		uint16_t imm;
		uint32_t want;
	} cases[] = {{0xFF1F, 0x1F}, {0x0004, ccrZ}, {0x00E0, 0}};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.imm);
		prepare(model68020, 0x071B);
		run({0x44FC, c.imm});
		EXPECT_EQ(getSr(cpu()), 0x0700 | c.want);
	}
}

TEST_F(StatusMoveFixture, UserStackPointerMoves)
{
	for (const uint32_t model : g_allModels)
	{
		SCOPED_TRACE(model);
		for (const uint16_t opcode : {uint16_t{0x4E60}, uint16_t{0x4E68}})
		{
			prepare(model, 0x0000);
			cpu().regs[8] = 0x1234;
			run({opcode});
			EXPECT_EQ(cpu().pc, handlerOf(vectorPrivilege));
			EXPECT_EQ(cpu().regs[8], 0x1234u);
			EXPECT_EQ(cpu().stackBank[0], 0x0800u);
		}
	}

	prepare(model68020);
	cpu().regs[9] = 0x5678;
	run({0x4E61}); // MOVE A1,USP
	EXPECT_EQ(cpu().stackBank[0], 0x5678u);
	run({0x4E6A}); // MOVE USP,A2
	EXPECT_EQ(cpu().regs[10], 0x5678u);
	run({0x4E6F}); // MOVE USP,A7 replaces the active supervisor stack pointer
	EXPECT_EQ(cpu().regs[15], 0x5678u);
	EXPECT_EQ(cpu().stackBank[4], 0x2000u);
	cpu().regs[15] = 0x2468;
	run({0x4E67}); // MOVE A7,USP
	EXPECT_EQ(cpu().stackBank[0], 0x2468u);
}

TEST(StatusMoveCycles, RowsOfTheDocumentedValues)
{
	const struct
	{
		uint16_t opcode;
		uint8_t cycles[4];
	} cases[] = {
		{0x42C0, {0, 4, 4, 4}}, {0x42E0, {0, 14, 9, 9}},	{0x44C0, {12, 12, 4, 4}},	{0x44FC, {16, 16, 6, 6}},
		{0x40C0, {6, 4, 8, 8}}, {0x40F9, {20, 20, 12, 12}}, {0x46FB, {22, 22, 15, 15}}, {0x46FC, {16, 16, 10, 10}},
		{0x4E60, {4, 6, 2, 2}}, {0x4E6F, {4, 6, 2, 2}},
	};
	FlatRamMc68k mc; // builds the tables
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.opcode);
		for (uint32_t col = 0; col < cycleColumnCount; ++col)
			EXPECT_EQ(instrCycleTables[col][c.opcode], c.cycles[col]) << "column " << col;
	}
}
