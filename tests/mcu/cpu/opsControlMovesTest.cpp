// MOVEC, MOVES and MOVE16: the order of the model, privilege and register checks, the control
// registers per model, the stack-pointer bank, MOVES sizes and cycle extras, the MOVE16 copy.

#include "busLogMc68k.h"

#include <gtest/gtest.h>

using namespace cpu68k;
using cpu68kTest::BusLogFixture;
using cpu68kTest::BusLogMc68k;

namespace
{
	using Bus = std::vector<BusLogMc68k::Access>;
	using Fetches = std::vector<uint32_t>;

	constexpr uint16_t movecToGeneral = 0x4E7A;	  // MOVEC Rc,Rn
	constexpr uint16_t movecFromGeneral = 0x4E7B; // MOVEC Rn,Rc

	uint16_t movecExt(uint32_t _general, uint32_t _number)
	{
		return static_cast<uint16_t>(_general << 12 | _number);
	}
} // namespace

TEST_F(BusLogFixture, MovecChecksModelThenPrivilegeThenRegister)
{
	// User state: privilege violation before the extension word is fetched.
	prepare(model68020, 0x0000);
	run({movecToGeneral, movecExt(0, 0x801)});
	EXPECT_EQ(takenVector(), 8);
	EXPECT_EQ(mc.fetches, (Fetches{codeAddress}));
	EXPECT_EQ(mc.peek32(isp - 6), codeAddress);

	// A model without MOVEC: illegal instruction, nothing fetched after the opcode.
	prepare(model68000);
	run({movecToGeneral, movecExt(0, 0x801)});
	EXPECT_EQ(takenVector(), 4);
	EXPECT_EQ(mc.fetches, (Fetches{codeAddress}));

	// A register the model lacks: illegal instruction after the extension word, once, with the
	// instruction's own address in the frame.
	const struct
	{
		uint32_t model;
		uint16_t opcode;
		uint32_t number;
	} rejected[] = {
		{model68010, movecToGeneral, 0x002}, {model68010, movecToGeneral, 0x802},	{model68010, movecFromGeneral, 0x803},
		{model68020, movecToGeneral, 0x003}, {model68020, movecFromGeneral, 0x807}, {model68040, movecToGeneral, 0x008},
		{model68040, movecToGeneral, 0x808}, {model68040, movecFromGeneral, 0xFFF},
	};
	for (const auto& r : rejected)
	{
		SCOPED_TRACE(testing::Message() << r.model << " " << std::hex << r.number);
		prepare(r.model);
		cpu.regs[0] = 0x5A5A5A5A;
		run({r.opcode, movecExt(0, r.number)});
		EXPECT_EQ(takenVector(), 4);
		EXPECT_EQ(mc.fetches, (Fetches{codeAddress, codeAddress + 2}));
		EXPECT_EQ(mc.peek32(cpu.regs[15] + 2), codeAddress);
		EXPECT_EQ(cpu.regs[15], isp - 8);
		EXPECT_EQ(cpu.regs[0], 0x5A5A5A5Au);
	}

	// The 68040 numbers are accepted there and do nothing.
	prepare(model68040);
	for (const uint32_t number : {0x003u, 0x004u, 0x005u, 0x006u, 0x007u, 0x805u, 0x806u, 0x807u})
	{
		cpu.regs[0] = 0x5A5A5A5A;
		run({movecToGeneral, movecExt(0, number)});
		EXPECT_EQ(cpu.pc, codeAddress + 4);
		EXPECT_EQ(cpu.regs[0], 0x5A5A5A5Au);
		run({movecFromGeneral, movecExt(0, number)});
		EXPECT_EQ(cpu.pc, codeAddress + 4);
	}
}

TEST_F(BusLogFixture, MovecControlRegisters)
{
	// Function codes keep three bits.
	cpu.regs[0] = 0x12345;
	EXPECT_EQ(run({movecFromGeneral, movecExt(0, 0x000)}), 12);
	EXPECT_EQ(cpu.sfc, 5u);
	EXPECT_EQ(run({movecToGeneral, movecExt(1, 0x000)}), 6);
	EXPECT_EQ(cpu.regs[1], 5u);
	cpu.regs[10] = 0xFFFFFFFE;
	run({movecFromGeneral, movecExt(10, 0x001)}); // from A2
	EXPECT_EQ(cpu.dfc, 6u);

	// CACR: four bits on the 68020, whole on a 68040.
	cpu.regs[0] = 0xFFFFFFFF;
	run({movecFromGeneral, movecExt(0, 0x002)});
	EXPECT_EQ(cpu.cacr, 0xFu);
	prepare(model68040);
	run({movecFromGeneral, movecExt(0, 0x002)});
	EXPECT_EQ(cpu.cacr, 0xFFFFFFFFu);
	prepare(model68020);

	// USP, VBR and CAAR whole, both ways.
	const struct
	{
		uint32_t number;
		uint32_t CpuState::*field;
	} plain[] = {{0x801, &CpuState::vbr}, {0x802, &CpuState::caar}};
	for (const auto& p : plain)
	{
		cpu.regs[3] = 0x89ABCDEF;
		run({movecFromGeneral, movecExt(3, p.number)});
		EXPECT_EQ(cpu.*p.field, 0x89ABCDEFu);
		run({movecToGeneral, movecExt(12, p.number)}); // to A4
		EXPECT_EQ(cpu.regs[12], 0x89ABCDEFu);
	}
	cpu.regs[3] = 0x1230;
	run({movecFromGeneral, movecExt(3, 0x800)});
	EXPECT_EQ(cpu.stackBank[0], 0x1230u);
	EXPECT_EQ(cpu.regs[15], isp);

	// On the 68010 the counts are 12 and 10.
	prepare(model68010);
	EXPECT_EQ(run({movecToGeneral, movecExt(0, 0x801)}), 12);
	EXPECT_EQ(run({movecFromGeneral, movecExt(0, 0x801)}), 10);
}

TEST_F(BusLogFixture, MovecMasterAndInterruptStackPointers)
{
	// M clear: A7 is the ISP, the MSP waits in the bank.
	cpu.regs[15] = isp;
	run({movecFromGeneral, movecExt(15, 0x803)}); // movec a7,msp
	EXPECT_EQ(cpu.stackBank[6], isp);
	EXPECT_EQ(cpu.regs[15], isp);
	cpu.regs[0] = 0x4440;
	run({movecFromGeneral, movecExt(0, 0x804)}); // movec d0,isp changes A7 itself
	EXPECT_EQ(cpu.regs[15], 0x4440u);
	run({movecToGeneral, movecExt(8, 0x804)}); // movec isp,a0
	EXPECT_EQ(cpu.regs[8], 0x4440u);

	// M set: A7 is the MSP, the ISP waits in the bank.
	prepare(model68020, 0x3700);
	EXPECT_EQ(cpu.regs[15], 0x5000u);
	cpu.regs[0] = 0x5550;
	run({movecFromGeneral, movecExt(0, 0x803)});
	EXPECT_EQ(cpu.regs[15], 0x5550u);
	run({movecFromGeneral, movecExt(0, 0x804)});
	EXPECT_EQ(cpu.stackBank[4], 0x5550u);
	run({movecToGeneral, movecExt(9, 0x803)}); // movec msp,a1
	EXPECT_EQ(cpu.regs[9], 0x5550u);
	cpu.stackBank[4] = 0x4321;
	run({movecToGeneral, movecExt(9, 0x804)});
	EXPECT_EQ(cpu.regs[9], 0x4321u);
}

TEST_F(BusLogFixture, MovesTransfersAndCycles)
{
	const struct
	{
		const char* what;
		uint32_t model;
		std::vector<uint16_t> words;
		uint32_t a0Before, a0After;
		Bus bus;
		uint32_t reg, regAfter;
		int32_t cycles;
	} cases[] = {
		// memory 0x2000 holds 0x8000A55A
		{"w (a0),a1 sign-extends", model68020, {0x0E50, 0x9000}, 0x2000, 0x2000, {{'r', 2, 0x2000}}, 9, 0xFFFF8000, 11},
		{"w (a0),d1 keeps the upper word", model68020, {0x0E50, 0x1000}, 0x2000, 0x2000, {{'r', 2, 0x2000}}, 1, 0x11118000, 11},
		{"b (a0)+,a1", model68020, {0x0E18, 0x9000}, 0x2000, 0x2001, {{'r', 1, 0x2000}}, 9, 0xFFFFFF80, 11},
		{"l (a0),d1", model68020, {0x0E90, 0x1000}, 0x2000, 0x2000, {{'r', 4, 0x2000}}, 1, 0x8000A55A, 11},
		{"b d1,(a0) adds nothing", model68020, {0x0E10, 0x1800}, 0x2000, 0x2000, {{'w', 1, 0x2000}}, 1, 0x11111111, 9},
		{"w d1,-(a0)", model68020, {0x0E60, 0x1800}, 0x2002, 0x2000, {{'w', 2, 0x2000}}, 1, 0x11111111, 10},
		{"l d1,(a0) costs 2 more", model68020, {0x0E90, 0x1800}, 0x2000, 0x2000, {{'w', 4, 0x2000}}, 1, 0x11111111, 11},
		{"l (-16,a0,d0.w)", model68020, {0x0EB0, 0x1000, 0x00F0}, 0x2010, 0x2010, {{'r', 4, 0x2000}}, 1, 0x8000A55A, 14},
		{"68040: no extra", model68040, {0x0E50, 0x1000}, 0x2000, 0x2000, {{'r', 2, 0x2000}}, 1, 0x11118000, 9},
		{"68010 b (a0)", model68010, {0x0E10, 0x1000}, 0x2000, 0x2000, {{'r', 1, 0x2000}}, 1, 0x11111180, 18},
		{"68010 l -(a0)", model68010, {0x0EA0, 0x1000}, 0x2004, 0x2000, {{'r', 4, 0x2000}}, 1, 0x8000A55A, 28},
		{"68010 l abs.L", model68010, {0x0EB9, 0x1000, 0x0000, 0x2000}, 0, 0, {{'r', 4, 0x2000}}, 1, 0x8000A55A, 36},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.what);
		prepare(c.model);
		mc.poke32(0x2000, 0x8000A55A);
		cpu.regs[1] = 0x11111111;
		cpu.regs[9] = 0x22222222;
		cpu.regs[8] = c.a0Before;
		cpu.regs[0] = 0; // the index of (d8,A0,D0.W)
		cpu.sfc = 5;
		cpu.dfc = 1;
		EXPECT_EQ(run(c.words), c.cycles);
		EXPECT_EQ(cpu.pc, codeAddress + 2 * static_cast<uint32_t>(c.words.size()));
		EXPECT_EQ(accesses, c.bus);
		EXPECT_EQ(cpu.regs[8], c.a0After);
		EXPECT_EQ(cpu.regs[c.reg], c.regAfter);
	}
}

TEST_F(BusLogFixture, MovesRegisterStepsAndChecks)
{
	// moves.b a0,(a0)+ stores the incremented A0; moves.b d0,(a7)+ and -(a7) step A7 by 2.
	cpu.regs[8] = 0x20FF;
	run({0x0E18, 0x8800});
	EXPECT_EQ(cpu.regs[8], 0x2100u);
	EXPECT_EQ(byteAt(0x20FF), 0x00);
	cpu.regs[0] = 0x77;
	cpu.regs[15] = 0x2200;
	run({0x0E1F, 0x0800});
	EXPECT_EQ(cpu.regs[15], 0x2202u);
	EXPECT_EQ(byteAt(0x2200), 0x77);
	run({0x0E27, 0x0800});
	EXPECT_EQ(cpu.regs[15], 0x2200u);
	// moves.l -(a7),a3
	mc.poke32(0x21FC, 0xCAFEF00D);
	run({0x0EA7, 0xB000});
	EXPECT_EQ(cpu.regs[15], 0x21FCu);
	EXPECT_EQ(cpu.regs[11], 0xCAFEF00Du);
	const uint32_t ccr = getSr(cpu) & 0x1F;
	setCcr(cpu, 0x1F ^ ccr);
	run({0x0E90, 0x1000});
	EXPECT_EQ(getSr(cpu) & 0x1F, 0x1F ^ ccr); // no flag changes

	// User state: privilege violation before the extension word; 68000: illegal.
	prepare(model68020, 0x0000);
	run({0x0E50, 0x9000});
	EXPECT_EQ(takenVector(), 8);
	EXPECT_EQ(mc.fetches, (Fetches{codeAddress}));
	prepare(model68000);
	run({0x0E50, 0x9000});
	EXPECT_EQ(takenVector(), 4);

	// No Dn, An, PC-relative or immediate forms.
	for (const uint16_t op : {0x0E00, 0x0E48, 0x0EBA, 0x0E3B, 0x0E7C})
		EXPECT_EQ(opcodeHandlers[op], &op_Illegal) << std::hex << op;
}

TEST_F(BusLogFixture, Move16CopiesSixteenBytesOn68040Models)
{
	for (const uint32_t model : {model68EC040, model68LC040, model68040})
	{
		SCOPED_TRACE(model);
		prepare(model);
		for (uint32_t i = 0; i < 16; ++i)
			setByte(0x2003 + i, static_cast<uint8_t>(0xA0 + i));
		cpu.regs[8] = 0x2003; // not rounded down to a line
		cpu.regs[9] = 0x3005;
		setCcr(cpu, 0x15);
		EXPECT_EQ(run({0xF620, 0x9000}), 4); // move16 (a0)+,(a1)+
		for (uint32_t i = 0; i < 16; ++i)
			EXPECT_EQ(byteAt(0x3005 + i), 0xA0 + i);
		EXPECT_EQ(cpu.regs[8], 0x2013u);
		EXPECT_EQ(cpu.regs[9], 0x3015u);
		EXPECT_EQ(getSr(cpu) & 0x1F, 0x15);
		EXPECT_EQ(accesses, (Bus{{'r', 4, 0x2003},
								 {'w', 4, 0x3005},
								 {'r', 4, 0x2007},
								 {'w', 4, 0x3009},
								 {'r', 4, 0x200B},
								 {'w', 4, 0x300D},
								 {'r', 4, 0x200F},
								 {'w', 4, 0x3011}}));

		// The same register on both sides gains 32 and copies the block onto itself.
		cpu.regs[11] = 0x3005;
		run({0xF623, 0xB000}); // move16 (a3)+,(a3)+
		EXPECT_EQ(cpu.regs[11], 0x3025u);
		for (uint32_t i = 0; i < 16; ++i)
			EXPECT_EQ(byteAt(0x3005 + i), 0xA0 + i);
	}

	// Elsewhere the F-line exception, before the extension word.
	for (const uint32_t model : {model68020, model68030, model68010})
	{
		prepare(model);
		run({0xF620, 0x9000});
		EXPECT_EQ(takenVector(), 11);
		EXPECT_EQ(mc.fetches, (Fetches{codeAddress}));
	}
}
