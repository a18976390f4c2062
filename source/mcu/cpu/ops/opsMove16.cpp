// MOVE16 (Ax)+,(Ay)+ of the 68040: a 16-byte block copy between the addresses in two address
// registers. The addresses are used as they are, not rounded down to a line boundary. The
// absolute-address forms have no row of their own here.

#include "mcu/cpu/exceptions.h"
#include "mcu/cpu/opcodeRows.h"
#include "mcu/cpu/ops/opcodeFamilies.h"

namespace cpu68k
{
	// Ax in opcode bits 2-0; the extension word's bits 14-12 hold Ay.
	void op_Move16(CpuState& _cpu)
	{
		if (!(_cpu.cpuType & models040))
		{
			exception1111(_cpu);
			return;
		}
		const uint32_t ext = readImm16(_cpu);
		uint32_t& ax = _cpu.regs[8 + (_cpu.ir & 7)];
		uint32_t& ay = _cpu.regs[8 + ((ext >> 12) & 7)];
		for (uint32_t i = 0; i < 16; i += 4)
			write32(_cpu, ay + i, read32(_cpu, ax + i));
		// The same register as Ax and Ay gains 32.
		ax += 16;
		ay += 16;
	}

	RowSpan rowsMove16()
	{
		static constexpr std::array<OpcodeHandlerEntry, 1> rows = {{row(&op_Move16, 0xFFF8, 0xF620, {0, 0, 0, 4})}};
		return spanOf(rows);
	}
} // namespace cpu68k
