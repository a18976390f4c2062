#pragma once

// The 68k CPU core: an interpreter of the 68000 family over one plain record (CpuState), run by
// the microcontroller that embeds it (mc68k::Mc68k) and reaches memory only through that owner's
// virtual operations. Configured as a 68020 by its owner; every family member of the model table
// stays selectable with setCpuType.
//
// Contents:
//  - cpuState.h        the record, model bits and classes, callbacks, register numbers, setCpuType
//  - memoryAccess.h    instruction fetch, data access, stack push and pull
//  - effectiveAddress.h addressing modes: getEaIndexed (brief and 68020 full format), Ea<Mode, Size>
//  - statusRegister.h  SR and CCR, the stack-pointer bank, the sixteen condition tests
//  - exceptions.h      exception entry, stack frames, interrupts
//  - execute.h         execution loop, reset, time slices, interrupt request lines
//  - opcodeTable.h     the dispatch and cycle tables and how an instruction family adds its rows
//  - opcodeRows.h      constexpr row generators (addressing-mode rows, condition rows, cycle rule)
//  - ops/              the instruction families, one per file (opcodeTable.h says how to add one)
//  - fpu.h             the floating-point unit of the 68EC040/68040: dispatch, operands, moves, frames
//  - pmmu.h            the PMMU table walk and PMOVE (not part of the execution path)
//
// Threads: a record and its callbacks belong to the owner's thread. The dispatch and cycle tables
// are process-wide, built once (thread-safe) and read-only afterwards.
//
// Cycles are CPU clock cycles of the configured model. Processor exceptions are the core's only
// error mechanism; nothing throws across it.

#include "mcu/cpu/cpuState.h"
#include "mcu/cpu/effectiveAddress.h"
#include "mcu/cpu/exceptions.h"
#include "mcu/cpu/execute.h"
#include "mcu/cpu/fpu.h"
#include "mcu/cpu/memoryAccess.h"
#include "mcu/cpu/opcodeTable.h"
#include "mcu/cpu/pmmu.h"
#include "mcu/cpu/statusRegister.h"
