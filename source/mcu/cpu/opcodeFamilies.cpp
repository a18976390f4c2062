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
			{"floating-point dispatch (0xF200, 0xF300)", &rowsFpu},
			{"coprocessor forms", &rowsCoprocessor},
		};
	} // namespace

	const OpcodeFamily* opcodeFamilies(size_t& _count)
	{
		_count = sizeof(g_families) / sizeof(g_families[0]);
		return g_families;
	}
} // namespace cpu68k
