#pragma once

// The opcode table and its per-opcode lookup. Internal to the disassembler and its tests.

#include "dasmContext.h"

namespace cpu68k
{
	constexpr size_t dasmOpcodeRowCount = 305;

	// All rows, followed by a terminator whose fields are all zero.
	extern const DasmOpcodeEntry dasmOpcodeInfo[dasmOpcodeRowCount + 1];

	// Sort order of the table build: rows with more mask bits first (negative: left goes first).
	int dasmCompareRows(const DasmOpcodeEntry& left, const DasmOpcodeEntry& right);

	// Fills the per-opcode lookup once per process; later calls return at once. Thread-safe.
	void buildDasmTable();

	// The row that claims the opcode (after buildDasmTable). Opcodes that no row claims yield a row
	// whose routine is dasmIllegal.
	const DasmOpcodeEntry& dasmInstructionRow(uint32_t opcode);

	// Model number (1-9) to class and address mask; false for a refused model.
	bool dasmModelClass(uint32_t model, uint32_t& cpuClass, uint32_t& addressMask);
} // namespace cpu68k
