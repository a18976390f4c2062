#include "mcu/cpu/effectiveAddress.h"

namespace cpu68k
{
	// Rows by base-displacement size (bits 5-4), columns by bits 3-0 of the extension word.
	const uint8_t eaFullCycleTable[64] = {
		0, 0,  0,  0,  0, 0,  0,  0,  0, 0,	 0,	 0,	 0, 0,	0,	0,	// reserved size
		0, 5,  7,  7,  0, 5,  7,  7,  0, 5,	 7,	 7,	 0, 5,	7,	7,	// null displacement
		2, 7,  9,  9,  0, 7,  9,  9,  0, 7,	 9,	 9,	 0, 7,	9,	9,	// word displacement
		6, 11, 13, 13, 0, 11, 13, 13, 0, 11, 13, 13, 0, 11, 13, 13, // long displacement
	};

	uint32_t getEaIndexed(CpuState& _cpu, uint32_t _base)
	{
		const uint32_t ext = readImm16(_cpu);
		uint32_t index = _cpu.regs[ext >> 12];
		if (!(ext & 0x800))
			index = signExtend(Size::Word, index);
		const uint32_t disp8 = signExtend(Size::Byte, ext);

		if (_cpu.cpuType & modelsPre020)
			return _base + disp8 + index;

		const uint32_t scale = (ext >> 9) & 3;

		if (!(ext & 0x100))
		{
			// Brief format; the SCC68070 decodes it but ignores the scale.
			if (_cpu.cpuType & models020Up)
				index <<= scale;
			return _base + disp8 + index;
		}

		_cpu.remainingCycles -= eaFullCycleTable[ext & 0x3F];

		if (ext & 0x80)
			_base = 0;
		index = (ext & 0x40) ? 0 : (index << scale);

		uint32_t bd = 0;
		if (ext & 0x20)
			bd = (ext & 0x10) ? readImm32(_cpu) : signExtend(Size::Word, readImm16(_cpu));

		if ((ext & 7) == 0)
			return _base + bd + index;

		uint32_t od = 0;
		if (ext & 2)
			od = (ext & 1) ? readImm32(_cpu) : signExtend(Size::Word, readImm16(_cpu));

		if (ext & 4)
			return read32(_cpu, _base + bd) + index + od; // post-indexed
		return read32(_cpu, _base + bd + index) + od;	  // pre-indexed
	}

	uint32_t getEaPcDisp(CpuState& _cpu)
	{
		const uint32_t extAddress = _cpu.pc;
		return extAddress + signExtend(Size::Word, readImm16(_cpu));
	}

	uint32_t getEaPcIndexed(CpuState& _cpu)
	{
		return getEaIndexed(_cpu, _cpu.pc);
	}
} // namespace cpu68k
