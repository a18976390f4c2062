// Scc: a byte of all ones when the condition holds, of zeros when it does not.

#include "mcu/cpu/ops/opcodeFamilies.h"
#include "mcu/cpu/ops/sizedRows.h"
#include "mcu/cpu/statusRegister.h"

namespace cpu68k
{
	namespace
	{
		template <uint32_t Cc, EaMode M> void op_Scc(CpuState& _cpu)
		{
			const bool set = testCondition<Cc>(_cpu);
			if constexpr (M == EaMode::Dn)
			{
				writeDataRegister<Size::Byte>(_cpu, _cpu.ir & 7, set ? 0xFF : 0x00);
				// ST's row already holds the cost of the true case.
				if (set && Cc != 0)
					_cpu.remainingCycles -= _cpu.sccRegTrueCycles;
			}
			else
			{
				// Written without reading it first: the owner sees exactly one byte write.
				const uint32_t addr = Ea<M, Size::Byte>::address(_cpu);
				write8(_cpu, addr, set ? 0xFF : 0x00);
			}
		}

		template <uint32_t Cc> constexpr auto sccRowsOf()
		{
			return modeRows<Size::Byte>(
				ModesDataAlterable{}, [](auto _m) { return &op_Scc<Cc, decltype(_m)::value>; },
				registerOrMemory(Cc == 0 ? Cycles{6, 4, 4, 4} : Cycles{4, 4, 4, 4}, Cycles{8, 8, 6, 6}), 0xFFC0, 0x50C0 | (Cc << 8));
		}

		template <uint32_t... Cc> constexpr auto sccRows(std::integer_sequence<uint32_t, Cc...>)
		{
			return joinRows(sccRowsOf<Cc>()...);
		}
	} // namespace

	RowSpan rowsScc()
	{
		static constexpr auto rows = sccRows(std::make_integer_sequence<uint32_t, 16>{});
		return spanOf(rows);
	}
} // namespace cpu68k
