// The CPU32 table lookup and interpolate that the firmware uses, in its one supported form:
// opcode 0xF839 (absolute long table), signed, long entries, result in a data register. It runs on
// every model and overrides the line F and coprocessor rows for this opcode.

#include "mcu/cpu/exceptions.h"
#include "mcu/cpu/opcodeRows.h"
#include "mcu/cpu/ops/opcodeFamilies.h"

namespace cpu68k
{
	// The extension word 0x0180 + (n << 12): bits 15, 11-9 and 5-0 clear, bit 8 set, size long.
	constexpr bool isTableLookupExtension(uint32_t _ext)
	{
		return (_ext & 0x8B3F) == 0x0100 && (_ext & 0x00C0) == 0x0080 && !(_ext & 0x0400);
	}

	// Dn = Y0 + ((Y1 - Y0) x fraction) / 256, rounded toward minus infinity; index and fraction are
	// the two bytes of Dn's low word. The condition codes are left alone.
	void op_Tbls(CpuState& _cpu)
	{
		const uint32_t ext = readImm16(_cpu);
		if (!isTableLookupExtension(ext))
		{
			exceptionIllegal(_cpu);
			return;
		}
		const uint32_t table = readImm32(_cpu);
		uint32_t& dn = _cpu.regs[(ext >> 12) & 7];
		const uint32_t index = (dn >> 8) & 0xFF;
		const int64_t fraction = dn & 0xFF;

		const uint32_t y0 = read32(_cpu, table + 4 * index);
		const uint32_t y1 = read32(_cpu, table + 4 * index + 4);
		const int64_t delta = static_cast<int32_t>(y1 - y0);
		const int64_t product = delta * fraction;
		// Floor division by 256, written so that it does not depend on how >> treats negatives.
		const int64_t step = product >= 0 ? product / 256 : -((-product + 255) / 256);
		dn = y0 + static_cast<uint32_t>(step);
	}

	RowSpan rowsTableLookup()
	{
		static constexpr std::array<OpcodeHandlerEntry, 1> rows = {{row(&op_Tbls, 0xFFFF, 0xF839, {34, 34, 34, 34})}};
		return spanOf(rows);
	}
} // namespace cpu68k
