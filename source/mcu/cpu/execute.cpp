/*
 * Gives the owner of the processor its controls: running, reset, halt, cycle accounting and
 * interrupt inputs. Cycles used are the difference between initialCycles and remainingCycles. The
 * interrupt functions only record a level or an edge, which checkInterrupts() acts on.
 */
#include "mcu/cpu/execute.h"

#include "mcu/cpu/exceptions.h"
#include "mcu/cpu/executeLoop.h"
#include "mcu/cpu/memoryAccess.h"
#include "mcu/cpu/opcodeTable.h"
#include "mcu/cpu/statusRegister.h"

namespace cpu68k
{
	int32_t execute(CpuState& _cpu, int32_t _budget)
	{
		return executeInline(_cpu, _budget);
	}

	void pulseReset(CpuState& _cpu)
	{
		_cpu.stopped = 0;
		_cpu.intLevel = 0;
		_cpu.pmmuEnabled = 0;
		_cpu.remainingCycles = 0;
		_cpu.t1Flag = 0;
		_cpu.t0Flag = 0;
		_cpu.virqState = 0;
		_cpu.vbr = 0;
		_cpu.intMask = 0x700;

		// Done before register 15 is loaded, so the initial stack pointer goes to the stack that
		// is active after reset.
		setSupervisorAndMaster(_cpu, 4);

		_cpu.pc = 0;
		// With pc at 0, the two immediate reads fetch the stack pointer from address 0 and the
		// start address from 4.
		_cpu.regs[15] = readImm32(_cpu);
		_cpu.pc = readImm32(_cpu);

		_cpu.resetCyclesPending = _cpu.exceptionCycles[vectorResetSp];
	}

	void pulseHalt(CpuState& _cpu)
	{
		_cpu.stopped |= 2;
	}

	int32_t cyclesRun(const CpuState& _cpu)
	{
		return _cpu.initialCycles - _cpu.remainingCycles;
	}

	int32_t cyclesRemaining(const CpuState& _cpu)
	{
		return _cpu.remainingCycles;
	}

	void modifyTimeslice(CpuState& _cpu, int32_t _delta)
	{
		// Both move together, so cyclesRun() is unchanged.
		_cpu.initialCycles += _delta;
		_cpu.remainingCycles += _delta;
	}

	void endTimeslice(CpuState& _cpu)
	{
		_cpu.initialCycles = _cpu.remainingCycles;
		_cpu.remainingCycles = 0;
	}

	uint32_t setIrq(CpuState& _cpu, uint32_t _level)
	{
		const uint32_t previous = _cpu.intLevel;
		_cpu.intLevel = (_level & 7) << 8;
		// Only the change to level 7 counts; holding it there does not set the flag again.
		if (previous != 0x700 && _cpu.intLevel == 0x700)
			_cpu.nmiPending = 1;
		return previous;
	}

	uint32_t setVirq(CpuState& _cpu, uint32_t _line, bool _raised)
	{
		const uint32_t bit = 1u << (_line & 7);
		if (_raised)
			_cpu.virqState |= bit;
		else
			_cpu.virqState &= ~bit;

		uint32_t level = 0;
		for (uint32_t l = 7; l >= 1; --l)
		{
			if (_cpu.virqState & (1u << l))
			{
				level = l;
				break;
			}
		}
		return setIrq(_cpu, level);
	}

	uint32_t getVirq(const CpuState& _cpu, uint32_t _line)
	{
		return (_cpu.virqState >> (_line & 7)) & 1;
	}
} // namespace cpu68k
