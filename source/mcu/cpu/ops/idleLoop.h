#pragma once

// The idle-loop rule of BRA and JMP.

#include "mcu/cpu/cpuState.h"

namespace cpu68k
{
	// A branch or jump to itself can only be left by an interrupt: charge as many iterations as
	// the time slice holds, plus this one (the loop subtracts the table cycles afterwards), and
	// end the slice.
	inline void applyIdleLoopRule(CpuState& _cpu)
	{
		if (_cpu.pc != _cpu.prevPc)
			return;
		const int32_t e = _cpu.instrCycles[_cpu.ir];
		if (e > 0)
			_cpu.remainingCycles %= e;
	}
} // namespace cpu68k
