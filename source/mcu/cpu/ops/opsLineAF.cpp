// Line A and line F: the opcodes 0xA000-0xAFFF and the F-line opcodes that no more specific row
// claims enter their emulator-trap exceptions on every model.

#include "mcu/cpu/exceptions.h"
#include "mcu/cpu/opcodeRows.h"
#include "mcu/cpu/ops/opcodeFamilies.h"

namespace cpu68k
{
	void op_LineA(CpuState& _cpu)
	{
		exception1010(_cpu);
	}

	void op_LineF(CpuState& _cpu)
	{
		exception1111(_cpu);
	}

	RowSpan rowsLineAF()
	{
		static constexpr std::array<OpcodeHandlerEntry, 2> rows = {{
			row(&op_LineA, 0xF000, 0xA000, {4, 4, 4, 4}),
			row(&op_LineF, 0xF000, 0xF000, {4, 4, 4, 4}),
		}};
		return spanOf(rows);
	}
} // namespace cpu68k
