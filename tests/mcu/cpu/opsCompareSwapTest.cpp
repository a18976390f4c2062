// CAS, CAS2, CHK2 and CMP2: compare results and flags, what is written and loaded, the bus
// accesses, the run-time cycles of a successful swap, the bounds rules and the CHK frame.

#include "busLogMc68k.h"

#include <gtest/gtest.h>

using namespace cpu68k;
using cpu68kTest::BusLogFixture;
using cpu68kTest::BusLogMc68k;

namespace
{
	using Bus = std::vector<BusLogMc68k::Access>;

	// Sizes are in bytes, and anything other than 1 or 2 is stored as a long. Values are cut to
	// the operand width, so callers can pass wider numbers.
	void poke(BusLogMc68k& _mc, uint32_t _size, uint32_t _addr, uint32_t _v)
	{
		if (_size == 1)
			_mc.ram()[_addr] = static_cast<uint8_t>(_v);
		else if (_size == 2)
			_mc.poke16(_addr, static_cast<uint16_t>(_v));
		else
			_mc.poke32(_addr, _v);
	}

	// The result is zero-extended, so expected values are written that way too: a byte 0x80
	// compares equal to 0x80, not 0xFFFFFF80.
	uint32_t peek(BusLogMc68k& _mc, uint32_t _size, uint32_t _addr)
	{
		return _size == 1 ? _mc.ram()[_addr] : _size == 2 ? _mc.peek16(_addr) : _mc.peek32(_addr);
	}
} // namespace

TEST_F(BusLogFixture, CasComparesAndSwapsOrLoads)
{
	// cas.<size> d1,d2,<ea>: Dc = D1, Du = D2 (extension 0x0081). The operand sits at 0x2000.
	const struct
	{
		const char* what;
		std::vector<uint16_t> words;
		uint32_t size;
		// An index into regs, where 8 is A0 and 15 is A7. The abs.L row uses no address register,
		// so its A1 entry only has to stay 0.
		uint32_t reg, regBefore, regAfter; // the address register of the mode
		uint32_t memory, dc;
		// Only N, Z, V and C are listed, from memory minus Dc. In "b borrow", 0x01 - 0x02 gives
		// 0xFF, so N and C make 0x09, and D1 takes the memory byte under its kept upper bits:
		// 0xAB02 becomes 0xAB01. In "b overflow", 0x80 - 0x01 gives 0x7F and V alone.
		uint32_t memoryAfter, dcAfter, ccr;
		// A successful swap costs 3 more than a failed compare in the same mode: 19 against 16 for
		// (A0), 20 against 17 for predecrement.
		int32_t cycles;
	} cases[] = {
		{"b (a0) equal", {0x0AD0, 0x0081}, 1, 8, 0x2000, 0x2000, 0x42, 0xFFFFFF42, 0x99, 0xFFFFFF42, 0x04, 19},
		{"b (a0) unequal", {0x0AD0, 0x0081}, 1, 8, 0x2000, 0x2000, 0x50, 0xFFFFFF42, 0x50, 0xFFFFFF50, 0x00, 16},
		{"b overflow", {0x0AD0, 0x0081}, 1, 8, 0x2000, 0x2000, 0x80, 0x01, 0x80, 0x80, 0x02, 16},
		{"b borrow", {0x0AD0, 0x0081}, 1, 8, 0x2000, 0x2000, 0x01, 0xAB02, 0x01, 0xAB01, 0x09, 16},
		{"b (a0)+ steps 1", {0x0AD8, 0x0081}, 1, 8, 0x2000, 0x2001, 0x01, 0x02, 0x01, 0x01, 0x09, 16},
		{"b (a7)+ steps 2", {0x0ADF, 0x0081}, 1, 15, 0x2000, 0x2002, 0x42, 0x42, 0x99, 0x42, 0x04, 19},
		{"b -(a7) steps 2", {0x0AE7, 0x0081}, 1, 15, 0x2002, 0x2000, 0x42, 0x42, 0x99, 0x42, 0x04, 20},
		{"w -(a0)", {0x0CE0, 0x0081}, 2, 8, 0x2002, 0x2000, 0x8000, 0x12340001, 0x8000, 0x12348000, 0x02, 17},
		{"w -(a7) steps 2", {0x0CE7, 0x0081}, 2, 15, 0x2002, 0x2000, 0x1234, 0x1234, 0x5699, 0x1234, 0x04, 20},
		{"l (d16,a1)", {0x0EE9, 0x0081, 0x0010}, 4, 9, 0x1FF0, 0x1FF0, 0x0, 0x1, 0x0, 0x0, 0x09, 17},
		{"l (a7)+ steps 4", {0x0EDF, 0x0081}, 4, 15, 0x2000, 0x2004, 0x89ABCDEF, 0x89ABCDEF, 0x12345699, 0x89ABCDEF, 0x04, 19},
		{"l abs.L overflow", {0x0EF9, 0x0081, 0x0000, 0x2000}, 4, 9, 0, 0, 0x80000000, 0x1, 0x80000000, 0x80000000, 0x02, 16},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.what);
		poke(mc, c.size, 0x2000, c.memory);
		cpu.regs[c.reg] = c.regBefore;
		cpu.regs[1] = c.dc;
		// One Du value serves the three sizes: a swap stores 0x99, 0x5699 or the whole long.
		cpu.regs[2] = 0x12345699;
		setCcr(cpu, 0x10);
		EXPECT_EQ(run(c.words), c.cycles);
		EXPECT_EQ(cpu.pc, codeAddress + 2 * static_cast<uint32_t>(c.words.size()));
		EXPECT_EQ(peek(mc, c.size, 0x2000), c.memoryAfter);
		EXPECT_EQ(cpu.regs[1], c.dcAfter);
		EXPECT_EQ(cpu.regs[c.reg], c.regAfter);
		EXPECT_EQ(getSr(cpu) & 0x1F, 0x10 | c.ccr); // X kept
		// The operand is read exactly once. Z doubles as the sign that the swap took place, so a
		// write is expected only with it; a failed compare must leave the bus alone.
		Bus bus{{'r', c.size, 0x2000}};
		if (c.ccr & 0x04)
			bus.push_back({'w', c.size, 0x2000});
		EXPECT_EQ(accesses, bus);
	}
}

TEST_F(BusLogFixture, Cas2ComparesBothOperandsBeforeWriting)
{
	// cas2.w d0:d1,d2:d3,(a0):(a1)
	const std::vector<uint16_t> cas2w{0x0CFC, 0x8080, 0x90C1};
	const struct
	{
		const char* what;
		uint16_t mem1, mem2;
		uint16_t mem1After, mem2After;
		// Word loads leave the upper halves 0xDEAD and 0xBEEF alone. The flags come from the first
		// compare that fails: 0x1112 - 0x1111 gives 1 and no flags, while in the last row the
		// first pair matches and 0x2221 - 0x2222 gives 0xFFFF, so N and C.
		uint32_t d0After, d1After, ccr;
		int32_t cycles;
	} cases[] = {
		{"both equal", 0x1111, 0x2222, 0xAAAA, 0xBBBB, 0xDEAD1111, 0xBEEF2222, 0x04, 15},
		{"first fails, second would match", 0x1112, 0x2222, 0x1112, 0x2222, 0xDEAD1112, 0xBEEF2222, 0x00, 12},
		{"second fails", 0x1111, 0x2221, 0x1111, 0x2221, 0xDEAD1111, 0xBEEF2221, 0x09, 12},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.what);
		mc.poke16(0x2000, c.mem1);
		mc.poke16(0x2100, c.mem2);
		cpu.regs[0] = 0xDEAD1111;
		cpu.regs[1] = 0xBEEF2222;
		cpu.regs[2] = 0x5555AAAA;
		cpu.regs[3] = 0x6666BBBB;
		cpu.regs[8] = 0x2000;
		cpu.regs[9] = 0x2100;
		// Each extension word holds the address register in its top four bits, Du in bits 8 to 6
		// and Dc in bits 2 to 0. Thus 0x90C1 means A1, D3 and D1.
		EXPECT_EQ(run({cas2w[0], cas2w[1], cas2w[2]}), c.cycles);
		EXPECT_EQ(cpu.pc, codeAddress + 6);
		EXPECT_EQ(mc.peek16(0x2000), c.mem1After);
		EXPECT_EQ(mc.peek16(0x2100), c.mem2After);
		EXPECT_EQ(cpu.regs[0], c.d0After);
		EXPECT_EQ(cpu.regs[1], c.d1After);
		EXPECT_EQ(getSr(cpu) & 0x0F, c.ccr);
		Bus bus{{'r', 2, 0x2000}, {'r', 2, 0x2100}};
		// Both writes happen or neither does, and they follow both reads. A single failed compare
		// suppresses the pair.
		if (c.ccr & 0x04)
			bus.insert(bus.end(), {{'w', 2, 0x2000}, {'w', 2, 0x2100}});
		EXPECT_EQ(accesses, bus);
	}

	// cas2.l d4:d5,d6:d7,(d0):(a7) with both addresses the same: both reads see the old value,
	// and Du2 is what stays in memory.
	mc.poke32(0x2200, 0x01020304);
	cpu.regs[0] = 0x2200;
	cpu.regs[15] = 0x2200;
	cpu.regs[4] = cpu.regs[5] = 0x01020304;
	cpu.regs[6] = 0x66666666;
	cpu.regs[7] = 0x77777777;
	// The address may come from a data register: 0x0184 has 0 in its top four bits, which is D0,
	// and 0xF1C5 has 15, which is A7.
	EXPECT_EQ(run({0x0EFC, 0x0184, 0xF1C5}), 15);
	EXPECT_EQ(mc.peek32(0x2200), 0x77777777u);
	EXPECT_EQ(accesses, (Bus{{'r', 4, 0x2200}, {'r', 4, 0x2200}, {'w', 4, 0x2200}, {'w', 4, 0x2200}}));
}

TEST_F(BusLogFixture, Cmp2AndChk2BoundsRules)
{
	// Bounds at 0x2000 (lower) and 0x2000 + size (upper), <ea> = (a1).
	const struct
	{
		const char* what;
		// In the extension word the top four bits pick the register, so 0x8000 is A0, and 0x0800
		// selects CHK2 instead of CMP2. The reg column must name the same register.
		uint16_t opcode, ext;
		uint32_t size, lower, upper, reg, value;
		// Z means equal to either bound, C means outside them. For signed bytes 0xFB is -5, inside
		// -10 to 10. In the unsigned long rows the lower bound 0xFFFFFFF6 exceeds the upper bound
		// 10, so even a value equal to one bound lies outside the other and sets both flags.
		bool z, c;
	} cases[] = {
		{"b data signed, inside", 0x00D1, 0x0000, 1, 0xF6, 0x0A, 0, 0x123456FB, false, false},
		{"b data signed, above", 0x00D1, 0x0000, 1, 0xF6, 0x0A, 0, 0x0000000B, false, true},
		{"b data signed, below", 0x00D1, 0x0000, 1, 0xF6, 0x0A, 0, 0x000000F5, false, true},
		{"b data at the lower bound", 0x00D1, 0x0000, 1, 0xF6, 0x0A, 0, 0xFFFFFFF6, true, false},
		{"b data at the upper bound", 0x00D1, 0x0000, 1, 0xF6, 0x0A, 0, 0x0000000A, true, false},
		{"b address unsigned, inside", 0x00D1, 0x8000, 1, 0x10, 0xF0, 8, 0x00000080, false, false},
		{"b address unsigned, below", 0x00D1, 0x8000, 1, 0x10, 0xF0, 8, 0xFFFFFF05, false, true},
		{"w data signed, below", 0x02D1, 0x0000, 2, 0xFF00, 0x0100, 0, 0x12348000, false, true},
		{"w data signed, inside", 0x02D1, 0x0000, 2, 0xFF00, 0x0100, 0, 0x1234FFFF, false, false},
		{"w address unsigned, inside", 0x02D1, 0x8000, 2, 0x0100, 0x9000, 8, 0xFFFF8000, false, false},
		{"l unsigned, 0 below", 0x04D1, 0x0000, 4, 0xFFFFFFF6, 10, 0, 0, false, true},
		{"l unsigned, at the lower bound", 0x04D1, 0x0000, 4, 0xFFFFFFF6, 10, 0, 0xFFFFFFF6, true, true},
		{"l unsigned, at the upper bound", 0x04D1, 0x0000, 4, 0xFFFFFFF6, 10, 0, 10, true, true},
		{"l address, inside", 0x04D1, 0x8000, 4, 0x1000, 0x80000000, 8, 0x7FFFFFFF, false, false},
		{"chk2 at the upper bound", 0x02D1, 0x0800, 2, 0x0010, 0x0020, 0, 0x00000020, true, false},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.what);
		poke(mc, c.size, 0x2000, c.lower);
		poke(mc, c.size, 0x2000 + c.size, c.upper);
		cpu.regs[9] = 0x2000;
		cpu.regs[c.reg] = c.value;
		setCcr(cpu, 0x1A); // X, N, V: not changed
		// The CHK2 row costs the same 22 because its value is in bounds and no exception follows.
		EXPECT_EQ(run({c.opcode, c.ext}), 22);
		EXPECT_EQ(cpu.pc, codeAddress + 4);
		EXPECT_EQ(getSr(cpu) & 0x1F, 0x1Au | (c.z ? 4 : 0) | (c.c ? 1 : 0));
		EXPECT_EQ(accesses, (Bus{{'r', c.size, 0x2000}, {'r', c.size, 0x2000 + c.size}}));
	}
}

TEST_F(BusLogFixture, Chk2OutOfBoundsTakesTheChkExceptionWithAFormat2Frame)
{
	mc.poke16(0x2000, 0x0010);
	mc.poke16(0x2002, 0x0020);
	cpu.regs[10] = 0x21; // A2, compared unsigned
	setSr(cpu, 0x2700);
	// chk2.w 4(a1),a2 with A1 = 0x1FFC
	cpu.regs[9] = 0x1FFC;
	// The operand address is 0x1FFC + 4 = 0x2000, and 0x21 lies just above the upper bound 0x20.
	// The 40 cycles include taking the exception.
	EXPECT_EQ(run({0x02E9, 0xA800, 0x0004}), 40);
	EXPECT_EQ(takenVector(), 6);
	EXPECT_EQ(cpu.regs[15], isp - 12);
	EXPECT_EQ(mc.peek16(isp - 12), 0x2701); // C set in the saved SR
	EXPECT_EQ(mc.peek32(isp - 10), codeAddress + 6);
	// Format 2 in the top digit, then the vector offset 6 * 4 = 0x18. The saved PC above points
	// past the three instruction words, while the last long holds the address of the CHK2 itself.
	EXPECT_EQ(mc.peek16(isp - 6), 0x2018);
	EXPECT_EQ(mc.peek32(isp - 4), codeAddress);

	// CMP2 with the same operands only sets the flags.
	prepare(model68020);
	cpu.regs[9] = 0x1FFC;
	run({0x02E9, 0xA000, 0x0004});
	EXPECT_EQ(takenVector(), -1);
	EXPECT_EQ(getSr(cpu) & 0x01, 0x01);
}

TEST_F(BusLogFixture, CompareSwapAndBoundsCyclesPerModeAndModels)
{
	// cmp2.l <ea>,d0 over bounds 0 and 0xFFFFFFFF at 0x2000.
	mc.poke32(0x2000, 0);
	// These bounds admit any unsigned long, so D0 can serve as an index as well as the compared
	// value.
	mc.poke32(0x2004, 0xFFFFFFFF);
	cpu.regs[8] = 0x2000;
	cpu.regs[0] = 0;
	const struct
	{
		std::vector<uint16_t> words;
		int32_t cycles;
	} cases[] = {
		{{0x04D0, 0x0000}, 22},
		{{0x04E8, 0x0000, 0x0000}, 23},
		{{0x04F0, 0x0000, 0x0000}, 25},			 // (0,A0,D0.W)
		{{0x04F8, 0x0000, 0x2000}, 22},			 // abs.W
		{{0x04F9, 0x0000, 0x0000, 0x2000}, 22},	 // abs.L
		{{0x04FA, 0x0000, 0x2000 - 0x1004}, 23}, // (d16,PC)
		{{0x04FB, 0x0000, 0x0800}, 23},			 // (0,PC,D0.L): D0 = 0x2000 - 0x1004, see below
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.words[0]);
		// The PC base is the address of the third word, 0x1004, so the index 0xFFC reaches 0x2000.
		// This row has to stay behind the (0,A0,D0.W) row, which needs D0 to be 0.
		if (c.words[0] == 0x04FB)
			cpu.regs[0] = 0x2000 - 0x1004;
		EXPECT_EQ(run(c.words), c.cycles);
		EXPECT_EQ(accesses, (Bus{{'r', 4, 0x2000}, {'r', 4, 0x2004}}));
	}

	// No row: CAS with Dn, An or PC-relative modes, CHK2 with (An)+ or -(An).
	for (const uint16_t op : {0x0AC0, 0x0CC8, 0x0EFA, 0x00D8, 0x02E0, 0x04FC})
		EXPECT_EQ(opcodeHandlers[op], &op_Illegal) << std::hex << op;

	// The 68000 and 68010 lack all four.
	for (const uint32_t model : {model68000, model68010})
		for (const uint16_t op : {0x0AD0, 0x0CFC, 0x0EFC, 0x00D0})
		{
			prepare(model);
			cpu.regs[8] = 0x2000;
			run({op, 0x0000, 0x0000});
			EXPECT_EQ(takenVector(), 4) << std::hex << op;
			// The 68000 frame is SR and PC, three words; the 68010 adds a format and vector word.
			// An operand access would raise the count.
			EXPECT_TRUE(accesses.size() == (model == model68000 ? 3u : 4u)) << "only the exception frame is written";
		}
}
