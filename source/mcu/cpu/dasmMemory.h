#pragma once

// Memory reads of the disassembler: data reads (not instruction fetches) through the newest
// microcontroller of the process, so an override in a derived microcontroller serves them and a
// peripheral address is read with its read effects. Called by one thread at a time.

#include <cstdint>

namespace cpu68k
{
	// The big-endian word at the address; 0 when no microcontroller exists (none constructed yet,
	// or the newest one destroyed).
	uint16_t dasmRead16(uint32_t _addr);
	// The long at the address, read the same way; 0 without a microcontroller.
	uint32_t dasmRead32(uint32_t _addr);
} // namespace cpu68k
