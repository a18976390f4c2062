// NOP, ILLEGAL, BKPT, STOP and RESET.

#include "mcu/cpu/exceptions.h"
#include "mcu/cpu/memoryAccess.h"
#include "mcu/cpu/opcodeRows.h"
#include "mcu/cpu/ops/opcodeFamilies.h"
#include "mcu/cpu/statusRegister.h"

namespace cpu68k
{
	void op_Nop(CpuState&) {}

	// ILLEGAL and BKPT are illegal on every model; the callback sees the opcode.
	void op_IllegalInstr(CpuState& _cpu)
	{
		exceptionIllegal(_cpu);
	}

	void op_Bkpt(CpuState& _cpu)
	{
		exceptionIllegal(_cpu);
	}

	void op_Stop(CpuState& _cpu)
	{
		if (!_cpu.sFlag)
		{
			exceptionPrivilege(_cpu);
			return;
		}
		const uint32_t sr = readImm16(_cpu);
		_cpu.stopped |= 1;
		setSr(_cpu, sr);
		checkInterrupts(_cpu);

		// End the time slice: the loop's subtraction of the table cycles leaves 0 or less.
		const int32_t e = _cpu.instrCycles[_cpu.ir];
		const int32_t r = _cpu.remainingCycles;
		if (r >= e)
			_cpu.remainingCycles = e;
		else if (e > 0)
			_cpu.remainingCycles = r % e;
	}

	void op_Reset(CpuState& _cpu)
	{
		if (!_cpu.sFlag)
		{
			exceptionPrivilege(_cpu);
			return;
		}
		_cpu.resetInstrCallback(_cpu);
		_cpu.remainingCycles -= _cpu.resetInstrCycles;
	}

	RowSpan rowsSystem()
	{
		static constexpr std::array<OpcodeHandlerEntry, 5> rows = {{
			row(&op_Bkpt, 0xFFF8, 0x4848, {0, 10, 10, 10}),
			row(&op_Nop, 0xFFFF, 0x4E71, {4, 4, 2, 2}),
			row(&op_IllegalInstr, 0xFFFF, 0x4AFC, {4, 4, 4, 4}),
			row(&op_Stop, 0xFFFF, 0x4E72, {4, 4, 8, 8}),
			row(&op_Reset, 0xFFFF, 0x4E70, {0, 0, 0, 0}),
		}};
		return spanOf(rows);
	}
} // namespace cpu68k
