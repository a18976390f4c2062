// The opcode table's shape and the classification of opcodes per model.

#include "mcu/cpu/disasm/dasmRoutines.h"
#include "mcu/cpu/disasm/dasmTable.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace
{
	using namespace cpu68k;

	int maskBits(const DasmOpcodeEntry& row)
	{
		return __builtin_popcount(row.mask & 0xFFFF);
	}

	TEST(DasmTable, rowsAndMaskBitHistogram)
	{
		size_t rows = 0;
		std::map<int, int> histogram;
		for (const DasmOpcodeEntry* row = dasmOpcodeInfo; row->textFn; ++row)
		{
			++rows;
			++histogram[maskBits(*row)];
			EXPECT_EQ(row->match & ~row->mask, 0u) << row->format;
		}
		EXPECT_EQ(rows, dasmOpcodeRowCount);
		const DasmOpcodeEntry& terminator = dasmOpcodeInfo[dasmOpcodeRowCount];
		EXPECT_EQ(terminator.mask | terminator.match | terminator.eaMask, 0u);

		const std::map<int, int> expected = {{4, 6},	{5, 1},	 {6, 1},  {7, 61},	{8, 2},	 {9, 3},
											 {10, 162}, {11, 1}, {12, 7}, {13, 24}, {15, 1}, {16, 36}};
		EXPECT_EQ(histogram, expected);
	}

	TEST(DasmTable, illegalCountAndEveryRowClaimsAnOpcode)
	{
		size_t illegal = 0;
		std::set<const DasmOpcodeEntry*> claiming;
		for (uint32_t opcode = 0; opcode < 0x10000; ++opcode)
		{
			const DasmOpcodeEntry& row = dasmInstructionRow(opcode);
			if (row.textFn == dasmIllegal)
				++illegal;
			claiming.insert(&row);
		}
		EXPECT_EQ(illegal, 9925u);
		EXPECT_EQ(dasmInstructionRow(0x4AFC).textFn, dasmIllegal);

		// The lookup points at the sorted copy, so compare rows by their contents.
		for (const DasmOpcodeEntry* row = dasmOpcodeInfo; row->textFn; ++row)
		{
			bool found = false;
			for (const DasmOpcodeEntry* c : claiming)
				found |= c->mask == row->mask && c->match == row->match && c->format == row->format && c->textFn == row->textFn;
			EXPECT_TRUE(found) << "row claims nothing: " << row->format << " " << std::hex << row->match;
		}
	}

	// The winner of an opcode must not depend on how the sort orders rows of equal mask bits.
	TEST(DasmTable, everyOpcodeHasOneMostSpecificRow)
	{
		for (uint32_t opcode = 0; opcode < 0x10000; ++opcode)
		{
			std::map<int, int> applicable;
			for (const DasmOpcodeEntry* row = dasmOpcodeInfo; row->textFn; ++row)
			{
				if ((opcode & row->mask) != row->match || !dasmEaAllowed(opcode, row->eaMask))
					continue;
				if (row->textFn == dasmMove && !dasmEaAllowed(((opcode >> 3) & 0x38) | ((opcode >> 9) & 7), 0xBF8))
					continue;
				++applicable[maskBits(*row)];
			}
			// Ties below the winning count are harmless (F048 matches two 10-bit rows, but a 13-bit row).
			if (!applicable.empty())
			{
				ASSERT_EQ(applicable.rbegin()->second, 1) << std::hex << "opcode " << opcode;
			}
		}
	}

	TEST(DasmTable, compareRowsPutsMoreMaskBitsFirst)
	{
		const DasmOpcodeEntry wide = {dasmNoOperand, 0xF000, 0, 0, "", 0, 0, 0};
		const DasmOpcodeEntry narrow = {dasmNoOperand, 0xFFFF, 0, 0, "", 0, 0, 0};
		EXPECT_LT(dasmCompareRows(narrow, wide), 0);
		EXPECT_GT(dasmCompareRows(wide, narrow), 0);
		EXPECT_EQ(dasmCompareRows(wide, wide), 0);
	}

	TEST(DasmTable, eaAllowedByModeBit)
	{
		struct Case
		{
			uint32_t ea;
			uint32_t mask;
			int allowed;
		};
		const Case cases[] = {
			{0x00, 0x800, 1}, {0x08, 0x800, 0}, {0x0F, 0x400, 1}, {0x10, 0x200, 1}, {0x18, 0x100, 1},	{0x20, 0x080, 1}, {0x28, 0x040, 1},
			{0x30, 0x020, 1}, {0x38, 0x010, 1}, {0x39, 0x008, 1}, {0x3C, 0x004, 1}, {0x3A, 0x002, 1},	{0x3B, 0x001, 1}, {0x3C, 0x002, 0},
			{0x3D, 0xFFF, 0}, {0x3E, 0xFFF, 0}, {0x3F, 0xFFF, 0}, {0x3F, 0, 1},		{0x1234, 0xBF8, 1}, // only bits 5-0 count
		};
		for (const Case& c : cases)
			EXPECT_EQ(dasmEaAllowed(c.ea, c.mask), c.allowed) << std::hex << c.ea << " " << c.mask;
	}

	TEST(DasmTable, moveDestinationAndSpecialRows)
	{
		EXPECT_EQ(dasmInstructionRow(0x3040).textFn, dasmEaReg);   // MOVE to An is MOVEA
		EXPECT_EQ(dasmInstructionRow(0x35C0).textFn, dasmIllegal); // MOVE to (d16,PC)
		EXPECT_EQ(dasmInstructionRow(0x3BC0).textFn, dasmIllegal); // MOVE to #imm
		EXPECT_EQ(dasmInstructionRow(0x33C0).textFn, dasmMove);	   // MOVE to (xxx).L
		EXPECT_EQ(dasmInstructionRow(0x48E7).textFn, dasmMovemPredec);
		EXPECT_EQ(dasmInstructionRow(0xF839).textFn, dasmCpGen); // the table-lookup opcode has no row of its own
		EXPECT_EQ(dasmInstructionRow(0xF200).textFn, dasmFpu);
		EXPECT_EQ(dasmInstructionRow(0xF000).textFn, dasmPmmuGeneral);
		EXPECT_EQ(dasmInstructionRow(0xF280).textFn, dasmCpBcc16);
		EXPECT_EQ(dasmInstructionRow(0xF500).textFn, dasmPflush040);
		// Where a coprocessor form has more mask bits than the 68040 cache row, it wins.
		EXPECT_EQ(dasmInstructionRow(0xF44A).textFn, dasmCpDbcc);
		EXPECT_EQ(dasmInstructionRow(0xF47A).textFn, dasmCpTrapccImm);
	}

	TEST(DasmTable, isValidInstructionPerModel)
	{
		struct Case
		{
			uint32_t opcode;
			int validForModel[11]; // index = model number 0..10
		};
		const Case cases[] = {
			{0x4AFC, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},											  // ILLEGAL
			{0x4A08, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},											  // unclaimed
			{0x4E71, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},											  // NOP
			{0x06D0, {0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0}},											  // CALLM
			{0x06C0, {0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0}},											  // RTM
			{0xF200, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},											  // FPU general: on no list
			{0xF280, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}},											  // coprocessor rows: list D
			{0xF839, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}}, {0xF500, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}}, // 68040 PFLUSH: list D
			{0xF4D8, {1, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1}},											  // CINV: list C
			{0xF620, {1, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1}},											  // MOVE16: list C
			{0x4E7A, {1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1}},											  // MOVEC: list A
			{0x4848, {1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1}},											  // BKPT: list A
			{0x60FF, {1, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1}},											  // BRA.L: list B
			{0x0C3A, {1, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1}},											  // CMPI (d16,PC): list B
			{0x4A48, {1, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1}},											  // TST.W An: list B
			{0xE8C0, {1, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1}},											  // BFTST: list B
			{0xF000, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},											  // PMMU general: on no list
			{0xA000, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},											  // A-line placeholder: on no list
		};
		for (const Case& c : cases)
		{
			for (uint32_t model = 0; model <= 10; ++model)
				EXPECT_EQ(isValidInstruction(c.opcode, model), c.validForModel[model])
					<< std::hex << c.opcode << std::dec << " model " << model;
		}
		EXPECT_EQ(isValidInstruction(0x12344E71, 4), 1); // only the low 16 bits count
	}
} // namespace
