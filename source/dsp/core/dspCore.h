#pragma once

// The DSP core's public parts, one header each:
//   types.h          the word types and their masks and sign extensions
//   registers.h      the register file DspRegs, SR/OMR bits, register ids and names
//   registerState.h  the register file with deferred condition codes and access by id
//   memArea.h        the memory spaces P, X, Y
//   memory.h         the three memory spaces with the bridged external memory
//   memoryBuffer.h   the shared-section mapping behind the memory
//   memoryValidator.h an optional access check carried by the memory
//   opcodeTypes.h    instruction ids, operand fields and the opcode table
//   opcodes.h        the instruction decoder
//   peripherals.h    the peripheral interface of a data space and the empty map
//   dsp.h            the DSP object: registers, memory and peripheral access, the step and
//                    interrupts, addressing helpers, diagnostics, the interpreter's entry points
//   jitInterface.h   the services the DSP needs of its execution engine (IJit)
//   interrupts.h     the entries of the pending-interrupt ring
//   debuggerInterface.h an optional observer of a DSP
//   opCacheEntry.h   the interpreter's handler type and decode-cache entry
//   instructionList.h every instruction id with its row, families and state: the one list
//                    the ids, the opcode table and every per-id declaration are made from
//   disassembler.h   instruction words as assembler text, program listings, symbols
//   instructionCache.h the instruction cache's sectors, LRU order and locks
//   lodLoader.h      the program text loader (memory.h offers the load and the dumps)
//   registerMask.h   the registers of the register-usage analysis (opcodes.h answers it)
//   registerCodes.h  the six-bit register codes: the register and the name of each
//   logging.h        the log sink
//   threadTools.h    thread naming and priority

#include "dsp/core/debuggerInterface.h"
#include "dsp/core/disassembler.h"
#include "dsp/core/dsp.h"
#include "dsp/core/instructionCache.h"
#include "dsp/core/instructionList.h"
#include "dsp/core/interrupts.h"
#include "dsp/core/jitInterface.h"
#include "dsp/core/lodLoader.h"
#include "dsp/core/logging.h"
#include "dsp/core/memArea.h"
#include "dsp/core/memory.h"
#include "dsp/core/memoryBuffer.h"
#include "dsp/core/memoryValidator.h"
#include "dsp/core/opcodeTypes.h"
#include "dsp/core/opcodes.h"
#include "dsp/core/peripherals.h"
#include "dsp/core/registerCodes.h"
#include "dsp/core/registerMask.h"
#include "dsp/core/registerState.h"
#include "dsp/core/registers.h"
#include "dsp/core/threadTools.h"
#include "dsp/core/types.h"
