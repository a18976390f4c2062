/*
 * Fixes the order in which instruction families feed the dispatch table: build() in
 * opcodeTable.cpp walks this list, calls each entry's row function and appends the rows it
 * returns. The later stable sort by mask group keeps list order among rows of equal rank, so when
 * two of them cover the same opcode, the family further down wins.
 */
#include "mcu/cpu/ops/opcodeFamilies.h"

namespace cpu68k
{
	namespace
	{
		// Family names as the family table of the dispatch-table test gives them.
		const OpcodeFamily g_families[] = {
			{"line A, line F", &rowsLineAF},
			{"TRAP, TRAPV, TRAPcc", &rowsTrap},
			{"RTS, RTR, RTE, RTD", &rowsReturn},
			{"NOP, ILLEGAL, BKPT, STOP, RESET", &rowsSystem},
			{"bit-field instructions", &rowsBitField},
			{"CAS, CAS2", &rowsCas},
			{"CHK2, CMP2", &rowsChk2Cmp2},
			{"MOVEC, MOVES", &rowsMovecMoves},
			{"MOVE16", &rowsMove16},
			{"MULS, MULU (16 and 32 bits)", &rowsMultiply},
			{"DIVS, DIVU (16 and 32 bits)", &rowsDivide},
			{"ABCD, SBCD, NBCD, PACK, UNPK", &rowsDecimal},
			{"CHK", &rowsChk},
			{"MOVEM, MOVEP", &rowsMovem},
			{"LEA, PEA, LINK, UNLK", &rowsAddress},
			{"MOVE, MOVEA", &rowsMove},
			{"MOVEQ", &rowsMoveq},
			{"EXT, EXTB, SWAP, EXG", &rowsExtendSwap},
			{"Bcc, BRA, BSR", &rowsBranch},
			{"DBcc", &rowsDbcc},
			{"JMP, JSR", &rowsJump},
			{"CALLM, RTM", &rowsCallm},
			{"ADD, ADDA, ADDI, ADDQ, ADDX", &rowsAdd},
			{"SUB, SUBA, SUBI, SUBQ, SUBX", &rowsSub},
			{"CMP, CMPA, CMPI, CMPM", &rowsCompare},
			{"TST", &rowsTst},
			{"NEG, NEGX, CLR, NOT", &rowsNegateClear},
			{"AND, ANDI", &rowsAnd},
			{"OR, ORI", &rowsOr},
			{"EOR, EORI", &rowsEor},
			{"BTST, BCHG, BCLR, BSET", &rowsBit},
			{"TAS", &rowsTas},
			{"Scc", &rowsScc},
			{"ASL, ASR, LSL, LSR, ROL, ROR, ROXL, ROXR", &rowsShift},
			{"MOVE to and from CCR, SR, USP", &rowsStatusMoves},
			{"floating-point dispatch (0xF200, 0xF300)", &rowsFpu},
			{"coprocessor forms", &rowsCoprocessor},
			{"PFLUSH", &rowsPflush040},
			// Last of all: TBL overrides the line F and coprocessor rows of its opcode.
			{"TBL", &rowsTableLookup},
		};
	} // namespace

	// Overwrites _count whatever it held before; the caller needs it to bound its loop, as the
	// list has no end marker.
	const OpcodeFamily* opcodeFamilies(size_t& _count)
	{
		// Derived from the array, so an added family is counted without another edit.
		_count = sizeof(g_families) / sizeof(g_families[0]);
		// Points at static storage, so the caller must not free it.
		return g_families;
	}
} // namespace cpu68k
