#pragma once

// The paged memory-management unit of the 68030 generation as far as the core carries it: the
// translation registers of the record (crp, srp, tc, mmusr), the three-level table walk and
// PMOVE. Memory accesses of the core are not translated; nothing in the execution path calls
// these operations, they are the unit's interface for an owner that wants them.
//
// Unsupported descriptors and instructions are reported as one log line each; nothing raises a
// processor exception. Both run on the thread that executes the core.

#include "mcu/cpu/cpuState.h"

namespace cpu68k
{
	// Logical to physical address through the tables of the root pointer (srp in the supervisor
	// state with tc SRE set, else crp). Returns the logical address when a descriptor is
	// unsupported. Reads descriptors through the owner's 32-bit data reads.
	uint32_t pmmuTranslate(CpuState& _cpu, uint32_t _logical);

	// The PMMU instruction whose opcode is in ir, pc behind the opcode word: PMOVE to and from
	// TC, SRP, CRP and MMUSR; the others are only reported.
	void pmmuOp(CpuState& _cpu);
} // namespace cpu68k
