// EXT, EXTB, SWAP and EXG.

#include "mcu/cpu/exceptions.h"
#include "mcu/cpu/opcodeRows.h"
#include "mcu/cpu/ops/arithmeticFlags.h"
#include "mcu/cpu/ops/opcodeFamilies.h"

namespace cpu68k
{
	// EXT.W: byte to word, bits 31-16 kept; only the new low word sets the flags.
	void op_ExtW(CpuState& _cpu)
	{
		uint32_t& dn = _cpu.regs[_cpu.ir & 7];
		const uint32_t word = signExtend(Size::Byte, dn) & 0xFFFF;
		dn = (dn & 0xFFFF0000) | word;
		setValueFlags<Size::Word>(_cpu, word);
	}

	void op_ExtL(CpuState& _cpu)
	{
		uint32_t& dn = _cpu.regs[_cpu.ir & 7];
		dn = signExtend(Size::Word, dn);
		setValueFlags<Size::Long>(_cpu, dn);
	}

	void op_ExtbL(CpuState& _cpu)
	{
		if (!(_cpu.cpuType & models020Up))
		{
			exceptionIllegal(_cpu);
			return;
		}
		uint32_t& dn = _cpu.regs[_cpu.ir & 7];
		dn = signExtend(Size::Byte, dn);
		setValueFlags<Size::Long>(_cpu, dn);
	}

	void op_Swap(CpuState& _cpu)
	{
		uint32_t& dn = _cpu.regs[_cpu.ir & 7];
		dn = (dn << 16) | (dn >> 16);
		setValueFlags<Size::Long>(_cpu, dn);
	}

	// Register numbers 0-15 (D0-D7, A0-A7) of the two operands: Rx from bits 11-9, Ry from 2-0.
	template <uint32_t RxBase, uint32_t RyBase> void op_Exg(CpuState& _cpu)
	{
		uint32_t& rx = _cpu.regs[RxBase + ((_cpu.ir >> 9) & 7)];
		uint32_t& ry = _cpu.regs[RyBase + (_cpu.ir & 7)];
		const uint32_t old = rx;
		rx = ry;
		ry = old;
	}

	RowSpan rowsExtendSwap()
	{
		static constexpr std::array<OpcodeHandlerEntry, 7> rows = {{
			row(&op_Exg<0, 0>, 0xF1F8, 0xC140, {6, 6, 2, 2}),
			row(&op_Exg<8, 8>, 0xF1F8, 0xC148, {6, 6, 2, 2}),
			row(&op_Exg<0, 8>, 0xF1F8, 0xC188, {6, 6, 2, 2}),
			row(&op_ExtW, 0xFFF8, 0x4880, {4, 4, 4, 4}),
			row(&op_ExtL, 0xFFF8, 0x48C0, {4, 4, 4, 4}),
			row(&op_ExtbL, 0xFFF8, 0x49C0, {0, 0, 4, 4}),
			row(&op_Swap, 0xFFF8, 0x4840, {4, 4, 4, 4}),
		}};
		return spanOf(rows);
	}
} // namespace cpu68k
