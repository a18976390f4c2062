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
			{"AND, ANDI", &rowsAnd},
			{"OR, ORI", &rowsOr},
			{"EOR, EORI", &rowsEor},
			{"NOT", &rowsNot},
			{"BTST, BCHG, BCLR, BSET", &rowsBit},
			{"TAS", &rowsTas},
			{"Scc", &rowsScc},
			{"ASL, ASR, LSL, LSR, ROL, ROR, ROXL, ROXR", &rowsShift},
			{"MOVE to and from CCR, SR, USP", &rowsStatusMoves},
		};
	} // namespace

	const OpcodeFamily* opcodeFamilies(size_t& _count)
	{
		_count = sizeof(g_families) / sizeof(g_families[0]);
		return g_families;
	}
} // namespace cpu68k
