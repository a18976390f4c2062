// The floating-point dispatch: the general group (0xF200-0xF2FF) and FSAVE/FRESTORE
// (0xF300-0xF3FF) reach the floating-point unit on the models that have one; everywhere else they
// are line-F opcodes. The unit charges its own cycles, so both rows carry 0.

#include "mcu/cpu/exceptions.h"
#include "mcu/cpu/fpu.h"
#include "mcu/cpu/opcodeRows.h"
#include "mcu/cpu/ops/opcodeFamilies.h"

namespace cpu68k
{
	void op_FpuGeneral(CpuState& _cpu)
	{
		if (_cpu.cpuType & modelsWithFpu)
			fpuOp0(_cpu);
		else
			exception1111(_cpu);
	}

	void op_FpuSaveRestore(CpuState& _cpu)
	{
		if (_cpu.cpuType & modelsWithFpu)
			m68040_fpu_op1(_cpu);
		else
			exception1111(_cpu);
	}

	RowSpan rowsFpu()
	{
		static constexpr std::array<OpcodeHandlerEntry, 2> rows = {{
			row(&op_FpuGeneral, 0xFF00, 0xF200, {0, 0, 0, 0}),
			row(&op_FpuSaveRestore, 0xFF00, 0xF300, {0, 0, 0, 0}),
		}};
		return spanOf(rows);
	}
} // namespace cpu68k
