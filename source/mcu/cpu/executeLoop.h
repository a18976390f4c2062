#pragma once

// The body of cpu68k::execute, inline so that the owner's per-instruction step compiles it with
// its budget of one cycle. Owner's thread; see execute.h for what it does.

#include "mcu/cpu/exceptions.h"
#include "mcu/cpu/opcodeTable.h"
#include "mcu/peripherals/mc68k.h"

namespace cpu68k
{
	inline int32_t executeInline(CpuState& _cpu, int32_t _budget)
	{
		if (_cpu.resetCyclesPending)
		{
			const int32_t resetCycles = static_cast<int32_t>(_cpu.resetCyclesPending);
			_cpu.resetCyclesPending = 0;
			_budget -= resetCycles;
			if (_budget <= 0)
				return resetCycles;
		}

		_cpu.initialCycles = _cpu.remainingCycles = _budget;

		// checkInterrupts does nothing unless one of these holds.
		if (_cpu.nmiPending || _cpu.intLevel > _cpu.intMask)
			checkInterrupts(_cpu);

		if (_cpu.stopped)
		{
			_cpu.remainingCycles = 0;
			return _cpu.initialCycles;
		}

		mc68k::Mc68k& owner = *_cpu.owner;
		do
		{
			_cpu.prevPc = _cpu.pc;
			_cpu.ir = owner.fetch16(_cpu.pc & _cpu.addressMask);
			_cpu.pc += 2;
			const int32_t before = _cpu.remainingCycles;
			opcodeHandlers[_cpu.ir](_cpu);
			_cpu.remainingCycles -= _cpu.instrCycles[_cpu.ir];
			// A row of 0 cycles whose handler charged nothing either (the unit's own charges, a
			// suppressed illegal instruction) still takes one: a budget of 1 runs one instruction.
			if (_cpu.remainingCycles == before)
				--_cpu.remainingCycles;
		} while (_cpu.remainingCycles > 0);

		_cpu.prevPc = _cpu.pc;
		return _cpu.initialCycles - _cpu.remainingCycles;
	}
} // namespace cpu68k
