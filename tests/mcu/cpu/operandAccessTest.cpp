/*
 * Tests the layer beneath the instruction handlers: fetching extension words, forming effective
 * addresses, and converting between the status register and the separately stored flags. The
 * address tests call the access helpers directly with PC and registers set by hand, so no opcode
 * is executed. Since each fetch moves the PC, the order of calls within a test matters. The status
 * tests go through setSr, setCcr and getSr, and also write raw flag fields to pin down which bits
 * count.
 */
#include "flatRamMc68k.h"

#include <gtest/gtest.h>

using namespace cpu68k;
using cpu68kTest::FlatRamMc68k;

TEST(OperandAccess, ImmediateFetches)
{
	FlatRamMc68k mc;
	auto& cpu = mc.cpu();
	mc.pokeWords(0x1000, {0x12AB, 0xDEAD, 0xBEEF});
	cpu.pc = 0x1000;
	// A byte immediate takes a whole word: the low byte of 0x12AB is the value and the PC still
	// moves by 2, which keeps it even.
	EXPECT_EQ(readImm8(cpu), 0xABu);
	EXPECT_EQ(cpu.pc, 0x1002u);
	EXPECT_EQ(readImm32(cpu), 0xDEADBEEFu);
	EXPECT_EQ(cpu.pc, 0x1006u);
}

TEST(OperandAccess, AddressMaskAppliesToFetchesAndData)
{
	FlatRamMc68k mc(25); // 32 MB, so a 24-bit mask is visible
	auto& cpu = mc.cpu();
	setCpuType(cpu, model68000);
	mc.poke16(0x001000, 0x4E71);
	// A different word at the unmasked address shows a missing mask: the fetch from 0x01001000
	// would then give 0x1111 instead of the word at 0x001000.
	mc.poke16(0x1001000, 0x1111);
	cpu.pc = 0x01001000;
	EXPECT_EQ(readImm16(cpu), 0x4E71u);
	EXPECT_EQ(read16(cpu, 0xFF001000), 0x4E71u);
}

// A7 has to stay even, so byte steps on it are 2, while A6 moves by 1. The last line starts from
// the odd 0x3001 left by the increment and subtracts 4 for a long, giving 0x2FFD.
TEST(OperandAccess, BytePostIncrementAndPreDecrementOfA7MoveByTwo)
{
	FlatRamMc68k mc;
	auto& cpu = mc.cpu();
	cpu.regs[15] = 0x2000;
	cpu.regs[14] = 0x3000;
	EXPECT_EQ((Ea<EaMode::A7PostInc, Size::Byte>::address(cpu, 7)), 0x2000u);
	EXPECT_EQ(cpu.regs[15], 0x2002u);
	EXPECT_EQ((Ea<EaMode::AnPostInc, Size::Byte>::address(cpu, 6)), 0x3000u);
	EXPECT_EQ(cpu.regs[14], 0x3001u);
	EXPECT_EQ((Ea<EaMode::A7PreDec, Size::Byte>::address(cpu, 7)), 0x2000u);
	EXPECT_EQ((Ea<EaMode::AnPreDec, Size::Long>::address(cpu, 6)), 0x2FFDu);
}

TEST(OperandAccess, ReadsAndWritesPerMode)
{
	FlatRamMc68k mc;
	auto& cpu = mc.cpu();
	cpu.regs[2] = 0xAABBCCDD;
	EXPECT_EQ((Ea<EaMode::Dn, Size::Word>::read(cpu, 2)), 0xCCDDu);
	// Only the low byte of 0x1FF is stored, and the upper 24 bits of the register survive.
	Ea<EaMode::Dn, Size::Byte>::write(cpu, 2, 0x1FF);
	EXPECT_EQ(cpu.regs[2], 0xAABBCCFFu);

	cpu.regs[9] = 0x4000; // A1
	mc.poke32(0x4010, 0x11223344);
	cpu.pc = 0x1000;
	// One stream of extension words for the next four calls: one word for the displacement, one
	// for absolute short, two for absolute long and one for the PC displacement. That ends at
	// 0x100A.
	mc.pokeWords(0x1000, {0x0010, 0xFFF0, 0x0000, 0x4010, 0x0FF0});
	EXPECT_EQ((Ea<EaMode::AnDisp, Size::Long>::read(cpu, 1)), 0x11223344u);
	EXPECT_EQ((Ea<EaMode::AbsW, Size::Word>::address(cpu)), 0xFFFFFFF0u); // sign-extended
	EXPECT_EQ((Ea<EaMode::AbsL, Size::Byte>::read(cpu)), 0x11u);
	// (d16,PC): the base is the address of the extension word
	EXPECT_EQ((Ea<EaMode::PcDisp, Size::Word>::address(cpu)), 0x1008u + 0x0FF0u);
	EXPECT_EQ(cpu.pc, 0x100Au);
	mc.pokeWords(0x100A, {0x1234, 0x5678});
	EXPECT_EQ((Ea<EaMode::Imm, Size::Long>::read(cpu)), 0x12345678u);
}

namespace
{
	struct IndexedCase
	{
		const char* what;
		uint32_t model;
		std::vector<uint16_t> words; // extension word and what follows it
		uint32_t expected;
		int32_t cycles; // subtracted from remainingCycles
		uint32_t wordsUsed;
	};
} // namespace

// Decodes each extension word against one base and checks address, extra cycles and words
// consumed. An index read at the wrong size, scale or register gives a different address, since
// the three registers hold distinct values.
TEST(OperandAccess, IndexedExtensionWords)
{
	// D0 tells the index sizes apart: as a word it is 0xFFFE, sign-extended to -2, whereas the
	// long would add 0x1FFFE.
	const uint32_t base = 0x10000, d0 = 0x0001FFFE, d1 = 0x20, d3 = 0x30;
	const IndexedCase cases[] = {
		{"68000 ignores bit 8 and the scale", model68000, {0x1F00}, base + d1, 0, 1},
		{"68000 brief, word index", model68000, {0x0004}, base + 4 + 0xFFFFFFFEu, 0, 1},
		{"68020 brief, long index scaled by 4", model68020, {0x3C00}, base + 4 * d3, 0, 1},
		{"SCC68070 ignores the scale", modelScc68070, {0x3C00}, base + d3, 0, 1},
		{"68020 brief, scale 2, negative displacement", model68020, {0x3AFE}, base + 2 * d3 - 2, 0, 1},
		{"68020 full, long bd, word index", model68020, {0x0130, 0x0001, 0x0000}, base + 0x10000 + 0xFFFFFFFEu, 6, 3},
		{"full, base and index suppressed", model68020, {0x01F0, 0x0012, 0x3456}, 0x00123456, 6, 3},
		{"full, word bd, pre-indexed null od", model68020, {0x1121, 0x0100}, 0x00080000 + 0, 7, 2},
		{"full, word bd, post-indexed word od", model68020, {0x1126, 0x0200, 0xFFFC}, 0x00090000 + d1 - 4, 9, 3},
		{"full, null bd, post-indexed long od", model68020, {0x1117, 0x0001, 0x0000}, 0x000A0000 + d1 + 0x10000, 7, 3},
		{"full, null bd, long index scaled by 4", model68020, {0x1D10}, base + 4 * d1, 0, 1},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.what);
		FlatRamMc68k mc;
		auto& cpu = mc.cpu();
		setCpuType(cpu, c.model);
		cpu.regs[0] = d0;
		cpu.regs[1] = d1;
		cpu.regs[3] = d3;
		// pointers for the memory-indirect forms
		mc.poke32(base + 0x100 + d1, 0x00080000); // pre-indexed: base + bd + index
		// With post-indexing the index is added after the pointer is fetched: 0x1126 reads
		// 0x00090000 from base + 0x200, then adds D1 = 0x20 and the outer displacement -4, giving
		// 0x9001C.
		mc.poke32(base + 0x200, 0x00090000);	  // post-indexed: base + bd
		mc.poke32(base, 0x000A0000);			  // post-indexed, null bd
		uint32_t a = 0x2000;
		for (const uint16_t w : c.words)
		{
			mc.poke16(a, w);
			a += 2;
		}
		cpu.pc = 0x2000;
		// getEaIndexed charges the extra cycles by lowering this counter, so the test starts from
		// a known value and measures the difference.
		cpu.remainingCycles = 100;
		EXPECT_EQ(getEaIndexed(cpu, base), c.expected);
		EXPECT_EQ(100 - cpu.remainingCycles, c.cycles);
		EXPECT_EQ(cpu.pc, 0x2000 + 2 * c.wordsUsed);
	}
}

TEST(OperandAccess, PcIndexedUsesTheExtensionWordAddress)
{
	FlatRamMc68k mc;
	auto& cpu = mc.cpu();
	cpu.regs[1] = 0x10;
	mc.poke16(0x3002, 0x1006); // D1.w, displacement 6
	cpu.pc = 0x3002;
	// The base is 0x3002, where the extension word lies, although the fetch has already moved the
	// PC to 0x3004: 0x3002 + 6 + 0x10 = 0x3018.
	EXPECT_EQ(getEaPcIndexed(cpu), 0x3002u + 6 + 0x10);
}

TEST(OperandAccess, FullFormatCycleTable)
{
	// The row is the base displacement size, bits 5-4 of the extension word, and the column its
	// low four bits. For 0x1126 that is row 2, column 6: 9 cycles, as in the indexed cases above.
	const uint8_t rows[4][16] = {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
								 {0, 5, 7, 7, 0, 5, 7, 7, 0, 5, 7, 7, 0, 5, 7, 7},
								 {2, 7, 9, 9, 0, 7, 9, 9, 0, 7, 9, 9, 0, 7, 9, 9},
								 {6, 11, 13, 13, 0, 11, 13, 13, 0, 11, 13, 13, 0, 11, 13, 13}};
	for (int i = 0; i < 64; ++i)
		EXPECT_EQ(eaFullCycleTable[i], rows[i >> 4][i & 15]) << i;
}

// A7 lives in regs[15] while its bank slot may be stale. A switch must save the live value to the
// old slot and load the new one; staying on the same stack must leave A7 alone.
TEST(StatusRegister, StackSwitchMatrix)
{
	// from SR, to SR, active stack slot afterwards (0 USP, 4 ISP, 6 MSP)
	const struct
	{
		uint16_t from, to;
		uint32_t slot;
	} cases[] = {
		{0x0000, 0x2700, 4}, {0x0000, 0x3700, 6}, {0x0000, 0x0000, 0}, {0x2000, 0x0000, 0}, {0x2000, 0x3000, 6},
		{0x2000, 0x2000, 4}, {0x3000, 0x2000, 4}, {0x3000, 0x0000, 0}, {0x3000, 0x3000, 6}, {0x0000, 0x1000, 0},
	};
	for (const auto& c : cases)
	{
		FlatRamMc68k mc;
		auto& cpu = mc.cpu();
		const uint32_t value[7] = {0x100, 0, 0, 0, 0x400, 0, 0x600};
		// The starting state is entered before the slots are filled, because a stack switch in
		// setSr writes to the bank.
		setSr(cpu, c.from);
		cpu.stackBank[0] = 0x100;
		cpu.stackBank[4] = 0x400;
		cpu.stackBank[6] = 0x600;
		const uint32_t fromSlot = stackSlot(cpu.sFlag, cpu.mFlag);
		// The offset makes the live pointer differ from its banked copy, so a switch that forgets
		// to save it is noticed.
		cpu.regs[15] = value[fromSlot] + 0x10; // the active one, moved
		setSr(cpu, c.to);
		SCOPED_TRACE(testing::Message() << std::hex << c.from << " -> " << c.to);
		EXPECT_EQ(getSr(cpu) & 0xF700, c.to);
		if (c.slot != fromSlot)
		{
			EXPECT_EQ(cpu.regs[15], value[c.slot]);
			EXPECT_EQ(cpu.stackBank[fromSlot], value[fromSlot] + 0x10);
		}
		else
			EXPECT_EQ(cpu.regs[15], value[fromSlot] + 0x10);
	}
}

TEST(StatusRegister, ModelMaskLimitsTheBits)
{
	CpuState cpu{};
	setCpuType(cpu, model68000);
	setSr(cpu, 0xFFFF);
	// The 68000 has no T0 and M bits (0x4000 and 0x1000), which the 68020 result below adds. Bits
	// 11 and 7-5 read as zero on both.
	EXPECT_EQ(getSr(cpu), 0xA71F);
	setCpuType(cpu, model68020);
	setSr(cpu, 0xFFFF);
	EXPECT_EQ(getSr(cpu), 0xF71F);
}

TEST(StatusRegister, LazyFlagsReadOnlyTheirBits)
{
	CpuState cpu{};
	// Each field holds a nonzero value that lacks its significant bit: bit 7 for N and V, bit 8
	// for C and X. Z is inverted and set only when its field is zero.
	cpu.notZFlag = 1;
	cpu.nFlag = 0x100;
	cpu.cFlag = 0x80;
	cpu.vFlag = 0x100;
	cpu.xFlag = 0xFF;
	EXPECT_EQ(getSr(cpu), 0);
	cpu.nFlag = 0x80;
	cpu.cFlag = 0x100;
	cpu.vFlag = 0x80;
	cpu.xFlag = 0x100;
	cpu.notZFlag = 0;
	EXPECT_EQ(getSr(cpu), 0x1F);
	for (uint32_t ccr = 0; ccr < 32; ++ccr)
	{
		// The 0xFF00 must be dropped: setCcr may change only the five condition codes, never the
		// system byte.
		setCcr(cpu, 0xFF00 | ccr);
		EXPECT_EQ(getSr(cpu), ccr);
	}
}

TEST(StatusRegister, ConditionTests)
{
	CpuState cpu{};
	for (uint32_t ccr = 0; ccr < 16; ++ccr)
	{
		setCcr(cpu, ccr);
		const bool c = ccr & 1, v = ccr & 2, z = ccr & 4, n = ccr & 8;
		// Indexed by the condition number in the opcode, from true and false up to GT and LE. With
		// N and V both set (ccr 10), n == v holds, so GE (12) and GT (14) are true, and LT (13)
		// and LE (15) false.
		const bool expected[16] = {true, false, !c && !z, c || z, !c, c, !z, z, !v, v, !n, n, n == v, n != v, n == v && !z, n != v || z};
		for (uint32_t cc = 0; cc < 16; ++cc)
			EXPECT_EQ(testCondition(cpu, cc), expected[cc]) << "ccr " << ccr << " cc " << cc;
	}
}
