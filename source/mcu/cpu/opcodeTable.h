#pragma once

// The 65536-entry dispatch table and the per-model cycle arrays, built once per process from the
// handler rows that the instruction families contribute.
//
// A row covers the opcodes with (opcode AND mask) = match. Rows are applied in mask-group order
// (general masks 0xF000, 0xF100, 0xF180, 0xF1C0; then 0xFF00, 0xF1F8, 0xFFF0, 0xF1FF, 0xFFF8,
// 0xFFFF) and a later row wins, so specific rows override general ones.
//
// Adding an instruction family:
//  1. Write its handlers in one file under ops/ (e.g. ops/opsArithmetic.cpp), as templates over
//     the row's fields (size, EaMode, condition ...), using the access helpers of
//     effectiveAddress.h and the flag conventions of statusRegister.h.
//  2. In the same file define `RowSpan rowsXxx()` returning a function-local
//     `static constexpr` array of rows made with the generators of opcodeRows.h: a row whose
//     match has bits outside its mask, or whose mask is not one of the groups above, fails to
//     compile.
//  3. Declare it in ops/opcodeFamilies.h and add {name, rowsXxx} to the family list in
//     opcodeFamilies.cpp, with the family's name as the family table of the tests gives it.
//  The table test then checks the family's row counts per mask group.

#include "mcu/cpu/cpuState.h"

#include <cstddef>

namespace cpu68k
{
	using OpcodeHandler = void (*)(CpuState& _cpu);

	// Cycle columns.
	enum CycleColumn : uint32_t
	{
		column68000,
		column68010,
		column68020,
		column68040,
		cycleColumnCount
	};

	struct OpcodeHandlerEntry
	{
		OpcodeHandler handler;
		uint32_t mask;
		uint32_t match;
		uint8_t cycles[cycleColumnCount];
	};

	struct RowSpan
	{
		const OpcodeHandlerEntry* rows;
		size_t count;
	};

	struct OpcodeFamily
	{
		const char* name;
		RowSpan (*rows)();
	};

	// The families that contribute rows, in the order they are applied within a mask group.
	const OpcodeFamily* opcodeFamilies(size_t& _count);

	// Process-wide tables, read-only once built.
	extern OpcodeHandler opcodeHandlers[0x10000];
	extern uint8_t instrCycleTables[cycleColumnCount][0x10000];

	// Fills the tables; runs once per process whatever the number of callers (thread-safe).
	void buildOpcodeTable();

	// The build itself, over any rows and into any tables (buildOpcodeTable uses the families'
	// rows and the process-wide tables); 65536 handlers and cycleColumnCount x 65536 cycles.
	void buildTablesFromRows(const OpcodeHandlerEntry* _rows, size_t _count, OpcodeHandler* _handlers, uint8_t (*_cycles)[0x10000]);

	// The handler of every opcode no row covers.
	void op_Illegal(CpuState& _cpu);

	// The rank of a row's mask group in the build order, -1 for a mask that is no group.
	constexpr int maskGroupRank(uint32_t _mask)
	{
		switch (_mask)
		{
		case 0xF000:
			return 0;
		case 0xF100:
			return 1;
		case 0xF180:
			return 2;
		case 0xF1C0:
			return 3;
		case 0xFF00:
			return 4;
		case 0xF1F8:
			return 5;
		case 0xFFF0:
			return 6;
		case 0xF1FF:
			return 7;
		case 0xFFF8:
			return 8;
		case 0xFFFF:
			return 9;
		default:
			return -1;
		}
	}
} // namespace cpu68k
