#pragma once

// The execution loop, the processor reset, time slices and the interrupt request lines. All run
// on the owner's thread. Cycles are CPU clock cycles of the configured model.

#include "mcu/cpu/cpuState.h"

namespace cpu68k
{
	// Runs instructions until the budget is spent and returns the cycles consumed. Checks
	// interrupts once at the start; the first call after a reset only reports the reset cycles
	// when they use up the budget; a stopped or halted processor consumes the whole budget.
	// At least one instruction runs once the loop is entered.
	int32_t execute(CpuState& _cpu, int32_t _budget);

	// Reset from the vectors at 0 (stack pointer) and 4 (PC), both read through the owner's
	// instruction fetch; supervisor state on the ISP, mask 7, VBR 0. D0-D7, A0-A6, the condition
	// codes and nmiPending are kept. The reset's cycles are reported by the next execute.
	void pulseReset(CpuState& _cpu);
	// Halts until the next reset; interrupts are not taken.
	void pulseHalt(CpuState& _cpu);

	int32_t cyclesRun(const CpuState& _cpu);
	int32_t cyclesRemaining(const CpuState& _cpu);
	void modifyTimeslice(CpuState& _cpu, int32_t _delta);
	// Makes the running execute return after the current instruction.
	void endTimeslice(CpuState& _cpu);

	// Interrupt request level 0-7; returns the previous intLevel. A rise to 7 sets nmiPending.
	uint32_t setIrq(CpuState& _cpu, uint32_t _level);
	// Virtual interrupt lines 0-7: the highest raised line among 7-1 becomes the level.
	uint32_t setVirq(CpuState& _cpu, uint32_t _line, bool _raised);
	uint32_t getVirq(const CpuState& _cpu, uint32_t _line);
} // namespace cpu68k
