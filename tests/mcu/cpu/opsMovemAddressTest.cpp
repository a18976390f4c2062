// MOVEM and MOVEP; LEA, PEA, LINK and UNLK.

#include "oneInstruction.h"

#include <gtest/gtest.h>

using namespace cpu68k;
using namespace cpu68kTest;

namespace
{
	// D0-D7 = 0xD0D0D0n0 + n, A0-A6 = 0xA0A0A0n0 + n; A7 stays at the stack top.
	void distinctRegisters(OneInstruction& _t)
	{
		for (uint32_t i = 0; i < 15; ++i)
			_t.cpu.regs[i] = (i < 8 ? 0xD0D0D000u : 0xA0A0A000u) | ((i & 7) << 4) | (i & 7);
	}
} // namespace

TEST(Movem, PredecrementStoresEveryRegisterBelowTheStack)
{
	for (const uint32_t model : {model68000, model68020})
	{
		OneInstruction t(model);
		distinctRegisters(t);
		// MOVEM.L D0-D7/A0-A6,-(A7): list 0xFFFE, bit 0 being A7.
		const int32_t cycles = t.run({0x48E7, 0xFFFE});
		EXPECT_EQ(cycles, model == model68000 ? 8 + 15 * 8 : 4 + 15 * 4);
		EXPECT_EQ(t.cpu.regs[15], stackTop - 60);
		for (uint32_t i = 0; i < 15; ++i)
			EXPECT_EQ(t.mc.peek32(stackTop - 60 + 4 * i), t.cpu.regs[i]) << "register " << i;
		// Two word writes per register, from the highest address down, A6 first.
		ASSERT_EQ(t.mc.writes.size(), 30u);
		EXPECT_EQ(t.mc.writes[0], (BusWrite{stackTop - 2, 2, 0xA066}));
		EXPECT_EQ(t.mc.writes[1], (BusWrite{stackTop - 4, 2, 0xA0A0}));
		EXPECT_EQ(t.mc.writes[29], (BusWrite{stackTop - 60, 2, 0xD0D0}));
	}
}

TEST(Movem, BaseRegisterInTheList)
{
	// MOVEM.L A0,-(A0) writes A0's starting value, low word first.
	{
		OneInstruction t;
		t.cpu.regs[8] = 0x3000;
		t.run({0x48E0, 0x0080});
		EXPECT_EQ(t.cpu.regs[8], 0x2FFCu);
		EXPECT_EQ(t.mc.writes, (std::vector<BusWrite>{{0x2FFE, 2, 0x3000}, {0x2FFC, 2, 0x0000}}));
	}
	// MOVEM.L D0/A7,-(A7): A7's starting value first, D0 below it.
	{
		OneInstruction t;
		t.cpu.regs[0] = 0x11112222;
		t.run({0x48E7, 0x8001});
		EXPECT_EQ(t.cpu.regs[15], stackTop - 8);
		EXPECT_EQ(t.mc.peek32(stackTop - 4), stackTop);
		EXPECT_EQ(t.mc.peek32(stackTop - 8), 0x11112222u);
		EXPECT_EQ(t.mc.writes.front(), (BusWrite{stackTop - 2, 2, stackTop & 0xFFFF}));
	}
	// MOVEM.W (A0)+,D0/A0: D0 sign-extended, A0 the final address rather than the loaded word.
	{
		OneInstruction t;
		t.cpu.regs[8] = 0x3000;
		t.mc.pokeWords(0x3000, {0x8001, 0x1234});
		EXPECT_EQ(t.run({0x4C98, 0x0101}), 8 + 2 * 4);
		EXPECT_EQ(t.cpu.regs[0], 0xFFFF8001u);
		EXPECT_EQ(t.cpu.regs[8], 0x3004u);
	}
	// MOVEM.L (A7)+,D0/A7: the long loaded into A7 is replaced by the final address.
	{
		OneInstruction t;
		t.mc.poke32(stackTop, 0xCAFEF00D);
		t.mc.poke32(stackTop + 4, 0x12345678);
		t.run({0x4CDF, 0x8001});
		EXPECT_EQ(t.cpu.regs[0], 0xCAFEF00Du);
		EXPECT_EQ(t.cpu.regs[15], stackTop + 8);
	}
	// MOVEM.L (A0),D0/A0: from a control mode the loaded value stands.
	{
		OneInstruction t;
		t.cpu.regs[8] = 0x3000;
		t.mc.poke32(0x3000, 1);
		t.mc.poke32(0x3004, 0x5555AAAA);
		t.run({0x4CD0, 0x0101});
		EXPECT_EQ(t.cpu.regs[0], 1u);
		EXPECT_EQ(t.cpu.regs[8], 0x5555AAAAu);
	}
}

TEST(Movem, ControlModesSizesAndCycles)
{
	// MOVEM.W (A1),A2: address registers are sign-extended too.
	{
		OneInstruction t;
		t.cpu.regs[9] = 0x3000;
		t.mc.poke16(0x3000, 0x9000);
		EXPECT_EQ(t.run({0x4C91, 0x0400}), 12 + 4);
		EXPECT_EQ(t.cpu.regs[10], 0xFFFF9000u);
		EXPECT_EQ(t.cpu.regs[9], 0x3000u);
	}
	// MOVEM.W (d16,PC),D0 reads at the displacement word's address + d16.
	{
		OneInstruction t;
		t.mc.poke16(codeAddress + 4 + 0x20, 0x4321);
		t.run({0x4CBA, 0x0001, 0x0020});
		EXPECT_EQ(t.cpu.regs[0], 0x4321u);
		EXPECT_EQ(t.cpu.pc, codeAddress + 6);
	}
	// MOVEM.L D1/D3,(d16,A0) with a negative displacement: whole longs, upwards.
	{
		OneInstruction t;
		t.cpu.regs[8] = 0x3010;
		t.cpu.regs[1] = 0x01010101;
		t.cpu.regs[3] = 0x03030303;
		EXPECT_EQ(t.run({0x48E8, 0x000A, 0xFFF0}), 9 + 2 * 4);
		EXPECT_EQ(t.mc.writes, (std::vector<BusWrite>{{0x3000, 4, 0x01010101}, {0x3004, 4, 0x03030303}}));
		EXPECT_EQ(t.cpu.regs[8], 0x3010u);
	}
	// MOVEM.W D0-D1,(xxx).W on the 68000: 12 + 2 x 4 cycles; the long form costs 8 per register.
	{
		OneInstruction t(model68000);
		t.cpu.regs[0] = 0x1111AAAA;
		t.cpu.regs[1] = 0x2222BBBB;
		EXPECT_EQ(t.run({0x48B8, 0x0003, 0x3000}), 12 + 2 * 4);
		EXPECT_EQ(t.mc.peek32(0x3000), 0xAAAABBBBu);
		EXPECT_EQ(t.run({0x48F8, 0x0003, 0x3000}), 12 + 2 * 8);
		EXPECT_EQ(t.mc.peek32(0x3004), 0x2222BBBBu);
	}
	// An empty list moves nothing and costs the table value only.
	{
		OneInstruction t;
		distinctRegisters(t);
		EXPECT_EQ(t.run({0x48E7, 0x0000}), 4);
		EXPECT_EQ(t.cpu.regs[15], stackTop);
		EXPECT_TRUE(t.mc.writes.empty());
	}
}

TEST(Movep, AlternateBytes)
{
	OneInstruction t;
	t.cpu.regs[8] = 0x3000;
	t.mc.poke16(0x3000, 0xFFFF);
	t.mc.poke16(0x3002, 0xFFFF);
	// MOVEP.W D0,(0,A0)
	t.cpu.regs[0] = 0xAAAA1234;
	EXPECT_EQ(t.run({0x0188, 0x0000}), 11);
	EXPECT_EQ(t.mc.peek16(0x3000), 0x12FF);
	EXPECT_EQ(t.mc.peek16(0x3002), 0x34FF);
	EXPECT_EQ(t.mc.writes, (std::vector<BusWrite>{{0x3000, 1, 0x12}, {0x3002, 1, 0x34}}));

	// MOVEP.L D0,(-2,A0) and back with MOVEP.L (-2,A1),D1.
	t.cpu.regs[0] = 0x89ABCDEF;
	t.run({0x01C8, 0xFFFE});
	EXPECT_EQ(t.mc.writes, (std::vector<BusWrite>{{0x2FFE, 1, 0x89}, {0x3000, 1, 0xAB}, {0x3002, 1, 0xCD}, {0x3004, 1, 0xEF}}));
	t.cpu.regs[9] = 0x3000;
	EXPECT_EQ(t.run({0x0349, 0xFFFE}), 18);
	EXPECT_EQ(t.cpu.regs[1], 0x89ABCDEFu);

	// MOVEP.W (1,A0),D2 keeps the upper word of D2.
	t.mc.poke16(0x3000, 0x0055);
	t.mc.poke16(0x3002, 0x0066);
	t.cpu.regs[2] = 0x77778888;
	t.run({0x0508, 0x0001});
	EXPECT_EQ(t.cpu.regs[2], 0x77775566u);
}

TEST(AddressInstructions, LeaAndPea)
{
	OneInstruction t(model68000);
	t.setCcr(0x1F);
	// LEA (0x8000).W,A0: sign-extended, condition codes untouched.
	EXPECT_EQ(t.run({0x41F8, 0x8000}), 8);
	EXPECT_EQ(t.cpu.regs[8], 0xFFFF8000u);
	EXPECT_EQ(t.ccr(), 0x1Fu);
	// LEA (0xFF001234).L,A1 stays unmasked on the 24-bit bus.
	t.run({0x43F9, 0xFF00, 0x1234});
	EXPECT_EQ(t.cpu.regs[9], 0xFF001234u);
	// LEA (d16,PC),A2 is relative to the displacement word.
	t.run({0x45FA, 0x0100});
	EXPECT_EQ(t.cpu.regs[10], codeAddress + 2 + 0x100);
	// LEA (-4,A2,D1.W),A3
	t.cpu.regs[1] = 0xFFFF0010;
	t.run({0x47F2, 0x10FC});
	EXPECT_EQ(t.cpu.regs[11], codeAddress + 2 + 0x100 + 0x10 - 4);

	// PEA (A7) and PEA (4,A7) push the stack pointer from before the push.
	EXPECT_EQ(t.run({0x4857}), 12);
	EXPECT_EQ(t.cpu.regs[15], stackTop - 4);
	EXPECT_EQ(t.mc.peek32(stackTop - 4), stackTop);
	t.run({0x486F, 0x0004});
	EXPECT_EQ(t.mc.peek32(stackTop - 8), stackTop);
	// PEA (d16,PC)
	t.run({0x487A, 0xFFFE});
	EXPECT_EQ(t.mc.peek32(stackTop - 12), codeAddress);
	EXPECT_EQ(t.ccr(), 0x1Fu);
}

TEST(AddressInstructions, LeaWithMemoryIndirection)
{
	// LEA ([0x10,A0],0x20),A1 on the 68020: the long at A0 + 0x10, plus 0x20; the full format's
	// cycles come on top of the row's.
	OneInstruction t(model68020);
	t.cpu.regs[8] = 0x3000;
	t.mc.poke32(0x3010, 0x5000);
	// Full format: index suppressed (bit 6), word base displacement (bits 5-4 = 2), memory
	// indirect with word outer displacement (bits 2-0 = 2).
	const uint16_t ext = 0x0100 | 0x0040 | 0x0020 | 0x0002;
	const int32_t cycles = t.run({0x43F0, ext, 0x0010, 0x0020});
	EXPECT_EQ(t.cpu.regs[9], 0x5020u);
	EXPECT_EQ(t.cpu.pc, codeAddress + 8);
	EXPECT_EQ(cycles, 9 + eaFullCycleTable[ext & 0x3F]);
}

TEST(AddressInstructions, LinkAndUnlink)
{
	// LINK A6,#-8, then UNLK A6.
	{
		OneInstruction t;
		t.cpu.regs[14] = 0xAAAA5555;
		EXPECT_EQ(t.run({0x4E56, 0xFFF8}), 5);
		EXPECT_EQ(t.mc.peek32(stackTop - 4), 0xAAAA5555u);
		EXPECT_EQ(t.cpu.regs[14], stackTop - 4);
		EXPECT_EQ(t.cpu.regs[15], stackTop - 12);
		EXPECT_EQ(t.run({0x4E5E}), 6);
		EXPECT_EQ(t.cpu.regs[15], stackTop);
		EXPECT_EQ(t.cpu.regs[14], 0xAAAA5555u);
	}
	// LINK A7,#0 pushes the stack pointer it started with.
	{
		OneInstruction t(model68000);
		EXPECT_EQ(t.run({0x4E57, 0x0000}), 16);
		EXPECT_EQ(t.mc.peek32(stackTop - 4), stackTop);
		EXPECT_EQ(t.cpu.regs[15], stackTop - 4);
	}
	// LINK.L A5,#-0x10000 leaves A7 65540 lower; the push comes before the displacement.
	{
		OneInstruction t;
		t.cpu.regs[15] = 0x20000;
		t.cpu.regs[13] = 0x13;
		EXPECT_EQ(t.run({0x480D, 0xFFFF, 0x0000}), 6);
		EXPECT_EQ(t.cpu.regs[15], 0x20000u - 65540);
		EXPECT_EQ(t.cpu.regs[13], 0x20000u - 4);
		EXPECT_EQ(t.mc.peek32(0x20000 - 4), 0x13u);
		EXPECT_EQ(t.cpu.pc, codeAddress + 6);
	}
	// UNLK A7 loads A7 from the long at A7.
	{
		OneInstruction t;
		t.mc.poke32(stackTop, 0x6000);
		t.run({0x4E5F});
		EXPECT_EQ(t.cpu.regs[15], 0x6000u);
	}
	// LINK.L before the 68020: illegal, A7 unchanged apart from the exception frame.
	for (const uint16_t opcode : {uint16_t{0x480D}, uint16_t{0x480F}})
	{
		OneInstruction t(model68010);
		t.cpu.regs[13] = 0x13;
		t.run({opcode, 0xFFFF, 0x0000});
		EXPECT_EQ(t.mc.illegalCalls, 1);
		EXPECT_EQ(t.cpu.regs[13], 0x13u);
		EXPECT_EQ(t.cpu.regs[15], stackTop - 8);
		EXPECT_EQ(t.mc.peek32(stackTop - 6), codeAddress);
	}
}
