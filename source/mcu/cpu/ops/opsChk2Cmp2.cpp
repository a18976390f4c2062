// CHK2 and CMP2: test a register against a lower and an upper bound held in memory, the upper one
// right behind the lower. The two share their handlers; bit 11 of the extension word makes it
// CHK2, which raises the CHK exception when the register is out of bounds.

#include "mcu/cpu/exceptions.h"
#include "mcu/cpu/opcodeRows.h"
#include "mcu/cpu/ops/opcodeFamilies.h"

namespace cpu68k
{
	// Extension word: Rn in bits 15-12 (bit 15 set for an address register), bit 11 CHK2.
	template <Size S, EaMode M> void op_Chk2Cmp2(CpuState& _cpu)
	{
		if (!(_cpu.cpuType & models020Up))
		{
			exceptionIllegal(_cpu);
			return;
		}
		const uint32_t ext = readImm16(_cpu);
		const uint32_t addr = Ea<M, S>::address(_cpu);
		uint32_t lower = readMemory<S>(_cpu, addr);
		uint32_t upper = readMemory<S>(_cpu, addr + sizeBytes(S));
		const uint32_t rn = ext >> 12;
		uint32_t value = _cpu.regs[rn] & sizeMask(S);

		// Bytes and words of a data register compare signed; those of an address register, and
		// every long, compare unsigned. Sign-extending and flipping bit 31 turns the signed
		// compare into an unsigned one.
		if constexpr (S != Size::Long)
		{
			if (rn < 8)
			{
				lower = signExtend(S, lower) ^ 0x80000000u;
				upper = signExtend(S, upper) ^ 0x80000000u;
				value = signExtend(S, value) ^ 0x80000000u;
			}
		}

		_cpu.notZFlag = (value == lower || value == upper) ? 0 : 1;
		const bool outOfBounds = value < lower || upper < value;
		_cpu.cFlag = outOfBounds ? 0x100 : 0;

		if (outOfBounds && (ext & 0x800))
			exceptionInstructionTrap(_cpu, vectorChk);
	}

	namespace
	{
		using ModesChk2 = EaModes<EaMode::AnInd, EaMode::AnDisp, EaMode::AnIndex, EaMode::AbsW, EaMode::AbsL, EaMode::PcDisp>;

		template <Size S> constexpr auto chk2Rows(uint32_t _base)
		{
			// (d8,PC,Xn) costs as (d16,PC), not base plus its own addend.
			return joinRows(
				eaRows(ModesChk2{}, [](auto _m) { return &op_Chk2Cmp2<S, decltype(_m)::value>; }, S, 0xFFC0, _base, {0, 0, 18, 18}),
				std::array<OpcodeHandlerEntry, 1>{{row(&op_Chk2Cmp2<S, EaMode::PcIndex>, 0xFFFF, _base | 0x3B, {0, 0, 23, 23})}});
		}
	} // namespace

	RowSpan rowsChk2Cmp2()
	{
		static constexpr auto rows = joinRows(chk2Rows<Size::Byte>(0x00C0), chk2Rows<Size::Word>(0x02C0), chk2Rows<Size::Long>(0x04C0));
		return spanOf(rows);
	}
} // namespace cpu68k
