/*
 * Reads disassembler data through newestInstance, loading it once per call so null test and read
 * use one pointer.
 */
#include "mcu/cpu/dasmMemory.h"

#include "mcu/peripherals/mc68k.h"

namespace cpu68k
{
	uint16_t dasmRead16(uint32_t _addr)
	{
		mc68k::Mc68k* mc = mc68k::Mc68k::newestInstance.load();
		return mc ? mc->read16(_addr) : 0;
	}

	uint32_t dasmRead32(uint32_t _addr)
	{
		mc68k::Mc68k* mc = mc68k::Mc68k::newestInstance.load();
		return mc ? mc->read32(_addr) : 0;
	}
} // namespace cpu68k
