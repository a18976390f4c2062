// CHK: a data register, as a signed number, against 0 and an upper bound; outside the range the
// CHK exception. CHK.W on every model, CHK.L from the 68EC020 on.

#include "mcu/cpu/exceptions.h"
#include "mcu/cpu/opcodeRows.h"
#include "mcu/cpu/ops/opcodeFamilies.h"

namespace cpu68k
{
	// Dn in opcode bits 11-9 is only read; the bound comes through the mode of bits 5-0.
	template <Size S, EaMode M> void op_Chk(CpuState& _cpu)
	{
		if constexpr (S == Size::Long)
		{
			if (!(_cpu.cpuType & models020Up))
			{
				exceptionIllegal(_cpu);
				return;
			}
		}
		const int32_t bound = static_cast<int32_t>(signExtend(S, Ea<M, S>::read(_cpu)));
		const uint32_t dn = _cpu.regs[(_cpu.ir >> 9) & 7] & sizeMask(S);
		const int32_t v = static_cast<int32_t>(signExtend(S, dn));

		_cpu.notZFlag = dn;
		_cpu.vFlag = 0;
		_cpu.cFlag = 0;
		if (v < 0)
		{
			_cpu.nFlag = 0x80;
			exceptionInstructionTrap(_cpu, vectorChk);
		}
		else if (v > bound)
		{
			_cpu.nFlag = 0;
			exceptionInstructionTrap(_cpu, vectorChk);
		}
	}

	RowSpan rowsChk()
	{
		static constexpr auto rows = joinRows(eaRows(ModesData{}, [](auto _m) { return &op_Chk<Size::Word, decltype(_m)::value>; },
													 Size::Word, 0xF1C0, 0x4180, {10, 8, 8, 8}),
											  eaRows(ModesData{}, [](auto _m) { return &op_Chk<Size::Long, decltype(_m)::value>; },
													 Size::Long, 0xF1C0, 0x4100, {0, 0, 8, 8}));
		return spanOf(rows);
	}
} // namespace cpu68k
