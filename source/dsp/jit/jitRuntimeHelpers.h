#pragma once

// The C++ functions that generated code calls for memory and peripheral accesses it cannot do
// inline. They follow the Win64 calling convention (DSP56K_JIT_ABI) like all code that generated
// code calls; they run on the DSP thread inside a block. On a host whose own convention differs,
// the peripheral accesses, which polling code makes at a high rate, also come in the host's
// convention (readPeriphHost, writePeriphHost): generated code saves the few registers that
// convention lets the callee change and the block holds, where a Win64 function would have to
// save every XMM register the convention preserves before it could call the peripherals.

#include "dsp/core/jitInterface.h"
#include "dsp/core/types.h"

#include <cstdint>

namespace dsp56k
{
	class DSP;

	struct JitRuntimeHelpers
	{
		// Memory's storing rule: area P at or above the bridge, nothing outside the area, the
		// word masked to 24 bits. Invalidates no translated code.
		static void DSP56K_JIT_ABI writeMemWord(DSP* _dsp, uint32_t _area, uint32_t _address, uint32_t _value);
		// The X (0) or Y (1) peripherals' read, with the reading instruction's id.
		static TWord DSP56K_JIT_ABI readPeriph(DSP* _dsp, uint32_t _index, uint32_t _address, uint32_t _instructionId);
		static void DSP56K_JIT_ABI writePeriph(DSP* _dsp, uint32_t _index, uint32_t _address, uint32_t _value);
#if !defined(_WIN32)
		static TWord readPeriphHost(DSP* _dsp, uint32_t _index, uint32_t _address, uint32_t _instructionId);
		static void writePeriphHost(DSP* _dsp, uint32_t _index, uint32_t _address, uint32_t _value);
#endif
		// The ESAI wait's fast-forward (a BRSET/BRCLR of the frame-sync bit to itself, ICTR counted
		// for the pass): the answer of the X peripherals' frame-sync query at _address (the
		// passes that may be skipped, added to ICTR by the caller), asked as though the next tick
		// came after those the wait's own passes would make as quiet ones (the hook the plain one,
		// the maps' quiet span, the quiet ticks translated code may still make); the ticks the
		// skip passes over are made here as those passes would make them. Not for a pass where
		// the tick is due.
		static TWord DSP56K_JIT_ABI skipEsaiWait(DSP* _dsp, uint32_t _address, uint32_t _instructionId);
#if !defined(_WIN32)
		static TWord skipEsaiWaitHost(DSP* _dsp, uint32_t _address, uint32_t _instructionId);
#endif

		// Program control carried out by the emulator. The argument is the opcode where nothing
		// else is said; the functions that do not need it ignore it.
		static void DSP56K_JIT_ABI debug(DSP* _dsp, uint32_t _op);
		// The hardware reset of the peripherals: X, then Y unless they are one object.
		static void DSP56K_JIT_ABI reset(DSP* _dsp, uint32_t _op);
		static void DSP56K_JIT_ABI pflushun(DSP* _dsp, uint32_t _op);
		// Clears the eight sector locks of the instruction cache.
		static void DSP56K_JIT_ABI pfree(DSP* _dsp, uint32_t _op);
		// Locks the cache sector holding _address (refilled on a miss); returns the sector, 8 when
		// every sector is locked already and nothing changed.
		static uint32_t DSP56K_JIT_ABI plock(DSP* _dsp, uint32_t _address);
	};
} // namespace dsp56k

// In checked builds every function that generated code calls verifies that it was called with
// the stack aligned as the convention demands.
#if defined(ORVEK_ASSERTS)
#define DSP56K_JIT_CHECK_CALL_ALIGNMENT()                                                                                                  \
	ORVEK_ASSERT((reinterpret_cast<uintptr_t>(__builtin_frame_address(0)) & 15) == 0, "called from generated code with rsp misaligned")
#else
#define DSP56K_JIT_CHECK_CALL_ALIGNMENT()                                                                                                  \
	do                                                                                                                                     \
	{                                                                                                                                      \
	} while (false)
#endif
