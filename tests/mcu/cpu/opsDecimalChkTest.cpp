// Decimal arithmetic (ABCD, SBCD, NBCD, PACK, UNPK) and CHK.

#include "oneInstruction.h"

#include "mcu/cpu/opcodeTable.h"

#include <gtest/gtest.h>

using namespace cpu68k;
using namespace cpu68kTest;

namespace
{
	// In the two-operand forms D0 is both destination and first operand and D1 is the source, so
	// SBCD computes D0 - D1 - X. NBCD works on D0 alone.
	constexpr uint16_t abcdD1D0 = 0xC101, sbcdD1D0 = 0x8101, nbcdD0 = 0x4800;

	// d0 and d1 are only the low bytes of the registers; want is the low byte expected in D0
	// afterwards. wantCcr covers all five flags, although N and V are compared only for valid
	// decimal operands.
	struct DecimalCase
	{
		const char* what;
		uint16_t opcode;
		uint8_t d0, d1;
		uint32_t ccrIn;
		uint8_t want;
		uint32_t wantCcr;
	};

	// Z is only ever cleared by a nonzero result, so a zero result keeps the Z given in ccrIn.
	// Example with correction: 19 + 28 + X is 0x42 in binary, the low digits passed 9, so 6 is
	// added and 0x48 results. For 4A + 4A + X the binary sum 0x95 gets the low 6 only, giving 0x9B
	// with no carry although the high digit looks too large.
	const DecimalCase g_decimalCases[] = {
		{"ABCD 45 + 38", abcdD1D0, 0x45, 0x38, ccrZ, 0x83, ccrN | ccrV},
		{"ABCD 99 + 00 + X keeps Z", abcdD1D0, 0x99, 0x00, ccrX | ccrZ, 0x00, ccrX | ccrC | ccrZ},
		{"ABCD 99 + 00 + X, Z clear stays clear", abcdD1D0, 0x99, 0x00, ccrX, 0x00, ccrX | ccrC},
		{"ABCD 19 + 28 + X", abcdD1D0, 0x19, 0x28, ccrX, 0x48, 0},
		{"ABCD 99 + 99 + X", abcdD1D0, 0x99, 0x99, ccrX, 0x99, ccrX | ccrC | ccrN | ccrV},
		{"SBCD 10 - 01", sbcdD1D0, 0x10, 0x01, 0, 0x09, 0},
		{"SBCD 00 - 01", sbcdD1D0, 0x00, 0x01, 0, 0x99, ccrX | ccrC | ccrN},
		{"SBCD 50 - 50 - X", sbcdD1D0, 0x50, 0x49, ccrX | ccrZ, 0x00, ccrZ},
		{"NBCD 00: nothing changes but the flags", nbcdD0, 0x00, 0, ccrZ | ccrC | ccrV, 0x00, ccrN | ccrZ},
		{"NBCD 20", nbcdD0, 0x20, 0, 0, 0x80, ccrX | ccrC | ccrN | ccrV},
		{"NBCD 01 + X", nbcdD0, 0x01, 0, ccrX | ccrZ, 0x98, ccrX | ccrC | ccrN},
		{"NBCD 00 + X", nbcdD0, 0x00, 0, ccrX, 0x99, ccrX | ccrC | ccrN},
		// Bytes that are no decimal number: the corrections are decided on the binary result, as
		// the processor does (N and V undefined, left out of the comparison below).
		{"ABCD 4A + 4A + X: no carry out", abcdD1D0, 0x4A, 0x4A, ccrX, 0x9B, 0},
		{"SBCD 10 - 0F - X: the low correction borrows", sbcdD1D0, 0x10, 0x0F, ccrX, 0xFA, ccrX | ccrC},
		{"SBCD EE - 19: no borrow", sbcdD1D0, 0xEE, 0x19, 0, 0xD5, 0},
		{"NBCD BF + X", nbcdD0, 0xBF, 0, ccrX, 0xDA, ccrX | ccrC},
	};
} // namespace

TEST(Decimal, RegisterForms)
{
	for (const auto& c : g_decimalCases)
	{
		SCOPED_TRACE(c.what);
		OneInstruction t;
		// The patterns above the low byte show that a byte operation leaves bits 31-8 of both
		// registers alone.
		t.cpu.regs[0] = 0xABCDEF00 | c.d0;
		t.cpu.regs[1] = 0x12345600 | c.d1;
		t.setCcr(c.ccrIn);
		EXPECT_EQ(t.run({c.opcode}), c.opcode == nbcdD0 ? 6 : 4);
		EXPECT_EQ(t.cpu.regs[0], 0xABCDEF00u | c.want);
		EXPECT_EQ(t.cpu.regs[1], 0x12345600u | c.d1);
		// Every nibble of both operands must be 0-9. A single digit such as the F in 0x0F makes N
		// and V undefined, so the mask below drops them.
		const bool valid = (c.d0 & 0x0F) < 10 && (c.d0 >> 4) < 10 && (c.d1 & 0x0F) < 10 && (c.d1 >> 4) < 10;
		const uint32_t compared = valid ? 0x1F : uint32_t{ccrX | ccrZ | ccrC};
		EXPECT_EQ(t.ccr() & compared, c.wantCcr & compared);
	}
}

TEST(Decimal, MemoryForms)
{
	// ABCD -(A7),-(A7): both bytes from the stack, each step 2; the result at the lower address.
	{
		OneInstruction t;
		// The source is fetched first, so 27 sits nearer the stack top and the destination 15
		// below it: 15 + 27 = 42. The nonzero result also clears the Z set beforehand.
		t.mc.write8(stackTop - 2, 0x27);
		t.mc.write8(stackTop - 4, 0x15);
		t.setCcr(ccrZ);
		EXPECT_EQ(t.run({0xCF0F}), 16);
		EXPECT_EQ(t.cpu.regs[15], stackTop - 4);
		EXPECT_EQ(t.mc.peek8(stackTop - 4), 0x42);
		EXPECT_EQ(t.mc.peek8(stackTop - 2), 0x27);
		EXPECT_EQ(t.ccr(), 0u);
	}
	// SBCD -(A0),-(A0): one register stepped twice (by 1), the result at the lower address.
	{
		OneInstruction t;
		t.cpu.regs[8] = 0x3002;
		// The first decrement reaches the source 01 and the second the destination 10, giving 09.
		// Taking the operands in the other order would give 91.
		t.mc.write8(0x3001, 0x01);
		t.mc.write8(0x3000, 0x10);
		t.run({0x8108});
		EXPECT_EQ(t.cpu.regs[8], 0x3000u);
		EXPECT_EQ(t.mc.peek8(0x3000), 0x09);
		// A fatal assertion, because the next line indexes the vector. One entry also means that
		// the source byte is not written back.
		ASSERT_EQ(t.mc.writes.size(), 1u);
		EXPECT_EQ(t.mc.writes[0], (BusWrite{0x3000, 1, 0x09}));
	}
	// ABCD -(A1),-(A7) and -(A7),-(A1): the A7 operand steps by 2, the other by 1.
	{
		OneInstruction t;
		t.cpu.regs[9] = 0x3001;
		t.mc.write8(0x3000, 0x01);
		t.mc.write8(stackTop - 2, 0x08);
		t.run({0xCF09});
		EXPECT_EQ(t.cpu.regs[9], 0x3000u);
		EXPECT_EQ(t.cpu.regs[15], stackTop - 2);
		EXPECT_EQ(t.mc.peek8(stackTop - 2), 0x09);

		// Continues from the registers the previous instruction left: A7 goes from stackTop - 2 to
		// stackTop - 4 and A1 from 0x3000 to 0x2FFF. Only the steps are checked here.
		t.run({0xC30F});
		EXPECT_EQ(t.cpu.regs[15], stackTop - 4);
		EXPECT_EQ(t.cpu.regs[9], 0x2FFFu);
	}
	// NBCD (A7)+ steps A7 by 2 and writes back at the operand's address.
	{
		OneInstruction t;
		t.mc.write8(stackTop, 0x01);
		EXPECT_EQ(t.run({0x481F}), 10);
		EXPECT_EQ(t.cpu.regs[15], stackTop + 2);
		EXPECT_EQ(t.mc.peek8(stackTop), 0x99);
	}
}

TEST(Decimal, PackAndUnpack)
{
	// One machine serves the whole test, so registers, memory and flags carry over from step to
	// step and the order of the blocks matters.
	OneInstruction t;
	// PACK D0,D1,#0
	t.cpu.regs[0] = 0xFFFF0304;
	t.cpu.regs[1] = 0x11223344;
	// X, Z and C are set so that the later checks can show that neither PACK nor UNPK touches the
	// flags.
	t.setCcr(0x15);
	EXPECT_EQ(t.run({0x8340, 0x0000}), 6);
	EXPECT_EQ(t.cpu.regs[1], 0x11223334u);
	EXPECT_EQ(t.ccr(), 0x15u);

	// UNPK D0,D1,#0x3030
	t.cpu.regs[0] = 0x47;
	// The digits spread to 0x0407, and adding 0x3030 gives 0x3437. Only the low word of D1 is
	// replaced; its upper half is still the one loaded for the PACK above.
	EXPECT_EQ(t.run({0x8380, 0x3030}), 8);
	EXPECT_EQ(t.cpu.regs[1], 0x11223437u);
	EXPECT_EQ(t.ccr(), 0x15u);

	// PACK with an adjustment: ASCII "12" + (-0x3030) -> 0x12
	t.cpu.regs[0] = 0x3132;
	// The sum wraps at 16 bits: 0x3132 + 0xCFD0 = 0x10102, which leaves 0x0102, and its two low
	// nibbles pack to 0x12.
	t.run({0x8340, 0xCFD0});
	EXPECT_EQ(t.cpu.regs[1] & 0xFF, 0x12u);

	// UNPK -(A0),-(A1),#0x3030: the high-order byte goes to the higher address.
	t.cpu.regs[8] = 0x3001;
	t.cpu.regs[9] = 0x4002;
	t.mc.write8(0x3000, 0x47);
	EXPECT_EQ(t.run({0x8388, 0x3030}), 13);
	EXPECT_EQ(t.cpu.regs[8], 0x3000u);
	EXPECT_EQ(t.cpu.regs[9], 0x4000u);
	EXPECT_EQ(t.mc.writes, (std::vector<BusWrite>{{0x4001, 1, 0x34}, {0x4000, 1, 0x37}}));

	// PACK -(A1),-(A2),#-0x3030 undoes it.
	t.cpu.regs[9] = 0x4002;
	t.cpu.regs[10] = 0x5001;
	// Reads the two bytes the UNPK just stored, the higher address first, as 0x3437. Adding 0xCFD0
	// leaves 0x0407, which packs to 0x47.
	EXPECT_EQ(t.run({0x8549, 0xCFD0}), 13);
	EXPECT_EQ(t.cpu.regs[9], 0x4000u);
	EXPECT_EQ(t.cpu.regs[10], 0x5000u);
	EXPECT_EQ(t.mc.peek8(0x5000), 0x47);

	// PACK -(A0),-(A1),#0 with 03 at A0 - 1 and 04 at A0 - 2.
	t.cpu.regs[8] = 0x3002;
	t.cpu.regs[9] = 0x4002;
	t.mc.write8(0x3001, 0x03);
	t.mc.write8(0x3000, 0x04);
	t.run({0x8348, 0x0000});
	EXPECT_EQ(t.mc.peek8(0x4001), 0x34);
	EXPECT_EQ(t.cpu.regs[8], 0x3000u);
	EXPECT_EQ(t.cpu.regs[9], 0x4001u);

	// UNPK -(A7),-(A7): both steps of 2.
	t.mc.write8(stackTop - 2, 0x59);
	// A7 moves once for the source and twice for the result bytes, 6 in all, so the digits land
	// two bytes apart.
	t.run({0x8F8F, 0x0000});
	EXPECT_EQ(t.cpu.regs[15], stackTop - 6);
	EXPECT_EQ(t.mc.peek8(stackTop - 4), 0x05);
	EXPECT_EQ(t.mc.peek8(stackTop - 6), 0x09);
}

TEST(Decimal, PackAndUnpackAreIllegalBeforeThe68020)
{
	// The first opcode would decrement A0 and the second would write D1, so the unchanged
	// registers below show that neither instruction started.
	for (const uint16_t opcode : {uint16_t{0x8348}, uint16_t{0x8380}})
	{
		OneInstruction t(model68010);
		t.cpu.regs[8] = 0x3001;
		t.cpu.regs[1] = 0x55;
		t.run({opcode, 0x3030});
		EXPECT_EQ(t.mc.illegalCalls, 1);
		EXPECT_EQ(t.cpu.pc, handlerOf(vectorIllegal));
		EXPECT_EQ(t.cpu.regs[8], 0x3001u);
		EXPECT_EQ(t.cpu.regs[1], 0x55u);
	}
}

namespace
{
	// bound holds the extension words after the opcode: one for a word immediate, two for a long
	// one, none when D1 supplies the bound. X is left out of the rule for wantCcr, since the test
	// adds it from ccrIn.
	struct ChkCase
	{
		const char* what;
		uint16_t opcode;
		std::initializer_list<uint16_t> bound;
		uint32_t d0, d1;
		uint32_t ccrIn;
		bool trap;
		uint32_t wantCcr;
	};

	constexpr uint16_t chkWImmD0 = 0x41BC, chkLImmD0 = 0x413C, chkWD1D0 = 0x4181;

	// A value traps when it is below zero or above the signed bound. N becomes 1 for a negative
	// value, 0 for one above the bound, and stays as it was inside; Z follows the value, V and C
	// end clear. With the bound 0xFFFB (-5) even zero is too large, so that case traps with Z set.
	const ChkCase g_chkCases[] = {
		{"inside keeps N", chkWImmD0, {100}, 50, 0, ccrN | ccrV | ccrC | ccrZ, false, ccrN},
		{"inside, N clear", chkWImmD0, {100}, 50, 0, ccrX, false, ccrX},
		{"equal to the bound is inside", chkWImmD0, {100}, 100, 0, 0, false, 0},
		{"low word -1", chkWImmD0, {100}, 0x0000FFFF, 0, 0, true, ccrN},
		{"above the bound", chkWImmD0, {100}, 101, 0, ccrN, true, 0},
		{"negative bound, zero register", chkWImmD0, {0xFFFB}, 0, 0, ccrN, true, ccrZ},
		{"only the low word counts", chkWD1D0, {}, 0x12340000, 0x7FFF0000, 0, false, ccrZ},
		{"long bound", chkLImmD0, {0x0001, 0x0000}, 0x10000, 0, 0, false, 0},
		{"long above", chkLImmD0, {0x0001, 0x0000}, 0x10001, 0, ccrN, true, 0},
		{"long negative", chkLImmD0, {0x7FFF, 0xFFFF}, 0x80000000, 0, 0, true, ccrN},
	};
} // namespace

TEST(Chk, BoundsAndFlags)
{
	for (const auto& c : g_chkCases)
	{
		SCOPED_TRACE(c.what);
		OneInstruction t;
		t.cpu.regs[0] = c.d0;
		t.cpu.regs[1] = c.d1;
		t.setCcr(c.ccrIn);
		std::vector<uint16_t> words{c.opcode};
		words.insert(words.end(), c.bound.begin(), c.bound.end());
		const int32_t cycles = t.run(words);
		// The address after the opcode and its extension words: a long immediate makes three
		// words, so codeAddress + 6.
		const uint32_t next = codeAddress + 2 * static_cast<uint32_t>(words.size());
		EXPECT_EQ(t.cpu.regs[0], c.d0);
		EXPECT_EQ(t.ccr(), c.wantCcr | (c.ccrIn & ccrX));
		if (c.trap)
		{
			EXPECT_EQ(cycles, 40);
			EXPECT_EQ(t.cpu.pc, handlerOf(vectorChk));
			// The 12-byte frame holds SR at stackTop - 12, then the return address, the format and
			// vector word, and the address of the CHK itself. The return address is the next
			// instruction, so the handler does not come back to the CHK.
			EXPECT_EQ(t.mc.peek32(stackTop - 10), next);
			EXPECT_EQ(t.mc.peek16(stackTop - 6), 0x2018);
			EXPECT_EQ(t.mc.peek32(stackTop - 4), codeAddress);
		}
		else
		{
			EXPECT_EQ(t.cpu.pc, next);
			EXPECT_EQ(t.cpu.regs[15], stackTop);
		}
	}
}

TEST(Chk, AddressStepStaysAndModels)
{
	// CHK.W (A0)+,D0 out of bounds: A0 has advanced when the frame is built.
	for (const uint32_t model : {model68000, model68020})
	{
		OneInstruction t(model);
		t.cpu.regs[8] = 0x3000;
		t.mc.poke16(0x3000, 10);
		t.cpu.regs[0] = 11;
		t.run({0x4198});
		EXPECT_EQ(t.cpu.regs[8], 0x3002u);
		EXPECT_EQ(t.cpu.pc, handlerOf(vectorChk));
		// The 68000 stacks only SR and PC, 6 bytes; the 68020 uses the 12-byte frame.
		EXPECT_EQ(t.cpu.regs[15], stackTop - (model == model68000 ? 6 : 12));
	}
	// CHK.L before the 68020: illegal, nothing read.
	OneInstruction t(model68000);
	t.cpu.regs[8] = 0x3000;
	// The operand is (A0)+, so an unchanged A0 shows that the addressing mode was never evaluated.
	t.run({0x4118});
	EXPECT_EQ(t.mc.illegalCalls, 1);
	EXPECT_EQ(t.cpu.regs[8], 0x3000u);

	buildOpcodeTable();
	// The columns are 68000, 68010, 68020 and 68040. CHK.L expects 0 in the first two, where it is
	// illegal. Both arrays have four entries, so a further cycle column needs a further value
	// here.
	const uint8_t chkWImm[4] = {14, 12, 10, 10}, chkLIndexed[4] = {0, 0, 15, 15};
	for (uint32_t c = 0; c < cycleColumnCount; ++c)
	{
		EXPECT_EQ(instrCycleTables[c][chkWImmD0], chkWImm[c]);
		EXPECT_EQ(instrCycleTables[c][0x4130], chkLIndexed[c]);
	}
}
