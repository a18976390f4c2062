// MOVEM (a register list to or from consecutive memory) and MOVEP (a data register to or from
// alternate bytes, for 8-bit peripherals on a 16-bit bus). Neither changes a condition code.
//
// MOVEM's list word follows the opcode: bit i selects regs[i] (D0-D7, A0-A7), except in the
// predecrement form, where bit i selects regs[15 - i]. Memory always ends up holding the
// selected registers from D0 to A7 at increasing addresses. The transfers run on a working
// address; the address register of the mode changes only after the walk ((An)+, -(An)).

#include "mcu/cpu/opcodeRows.h"
#include "mcu/cpu/ops/opcodeFamilies.h"

namespace cpu68k
{
	namespace
	{
		// One shift and one subtraction per instruction, whatever the count.
		void chargeMovem(CpuState& _cpu, Size _s, uint32_t _count)
		{
			const int32_t shift = _s == Size::Long ? _cpu.movemLongCycleShift : _cpu.movemWordCycleShift;
			_cpu.remainingCycles -= static_cast<int32_t>(_count << shift);
		}
	} // namespace

	template <Size S, EaMode M> void op_MovemToMemory(CpuState& _cpu)
	{
		const uint32_t list = readImm16(_cpu);
		uint32_t count = 0;
		if constexpr (M == EaMode::AnPreDec)
		{
			// Every value written is the one from the start of the instruction, the base
			// register's included.
			const uint32_t an = 8 + (_cpu.ir & 7);
			uint32_t addr = _cpu.regs[an];
			for (uint32_t i = 0; i < 16; ++i)
			{
				if (!(list & (1u << i)))
					continue;
				const uint32_t v = _cpu.regs[15 - i];
				if constexpr (S == Size::Word)
				{
					addr -= 2;
					write16(_cpu, addr, v);
				}
				else
				{
					// Two word writes, low word (higher address) first.
					addr -= 4;
					write16(_cpu, addr + 2, v);
					write16(_cpu, addr, v >> 16);
				}
				++count;
			}
			_cpu.regs[an] = addr;
		}
		else
		{
			uint32_t addr = Ea<M, S>::address(_cpu);
			for (uint32_t i = 0; i < 16; ++i)
			{
				if (!(list & (1u << i)))
					continue;
				writeMemory<S>(_cpu, addr, _cpu.regs[i]);
				addr += sizeBytes(S);
				++count;
			}
		}
		chargeMovem(_cpu, S, count);
	}

	template <Size S, EaMode M> void op_MovemToRegisters(CpuState& _cpu)
	{
		const uint32_t list = readImm16(_cpu);
		uint32_t count = 0;
		// (An)+ starts at An like (An); the control and PC-relative modes compute their address
		// with the extension words that follow the list.
		constexpr EaMode startMode = M == EaMode::AnPostInc ? EaMode::AnInd : M;
		uint32_t addr = Ea<startMode, S>::address(_cpu);
		for (uint32_t i = 0; i < 16; ++i)
		{
			if (!(list & (1u << i)))
				continue;
			_cpu.regs[i] = signExtend(S, readMemory<S>(_cpu, addr));
			addr += sizeBytes(S);
			++count;
		}
		if constexpr (M == EaMode::AnPostInc)
			_cpu.regs[8 + (_cpu.ir & 7)] = addr;
		chargeMovem(_cpu, S, count);
	}

	// Dx in bits 11-9, Ay in bits 2-0; bytes at d, d + 2 (, d + 4, d + 6), most significant first.
	template <Size S, bool ToMemory> void op_Movep(CpuState& _cpu)
	{
		const uint32_t base = _cpu.regs[8 + (_cpu.ir & 7)];
		const uint32_t addr = base + signExtend(Size::Word, readImm16(_cpu));
		const uint32_t x = (_cpu.ir >> 9) & 7;
		constexpr uint32_t bytes = sizeBytes(S);
		if constexpr (ToMemory)
		{
			for (uint32_t i = 0; i < bytes; ++i)
				write8(_cpu, addr + 2 * i, _cpu.regs[x] >> (8 * (bytes - 1 - i)));
		}
		else
		{
			uint32_t v = 0;
			for (uint32_t i = 0; i < bytes; ++i)
				v = (v << 8) | read8(_cpu, addr + 2 * i);
			writeDataRegister<S>(_cpu, x, v);
		}
	}

	namespace
	{
		template <Size S, EaMode M> constexpr OpcodeHandlerEntry movemToMemoryRow(Cycles _c)
		{
			return row(&op_MovemToMemory<S, M>, hasRegisterField(M) ? 0xFFF8 : 0xFFFF, 0x4880 | (S == Size::Long ? 0x40 : 0) | modeField(M),
					   _c);
		}

		template <Size S, EaMode M> constexpr OpcodeHandlerEntry movemToRegistersRow(Cycles _c)
		{
			return row(&op_MovemToRegisters<S, M>, hasRegisterField(M) ? 0xFFF8 : 0xFFFF,
					   0x4C80 | (S == Size::Long ? 0x40 : 0) | modeField(M), _c);
		}

		// Both sizes share the table values; the run-time charge tells them apart.
		template <Size S> constexpr std::array<OpcodeHandlerEntry, 14> movemRows()
		{
			return {{
				movemToMemoryRow<S, EaMode::AnInd>({8, 8, 8, 8}),
				movemToMemoryRow<S, EaMode::AnPreDec>({8, 8, 4, 4}),
				movemToMemoryRow<S, EaMode::AnDisp>({12, 12, 9, 9}),
				movemToMemoryRow<S, EaMode::AnIndex>({14, 14, 11, 11}),
				movemToMemoryRow<S, EaMode::AbsW>({12, 12, 8, 8}),
				movemToMemoryRow<S, EaMode::AbsL>({16, 16, 8, 8}),
				movemToRegistersRow<S, EaMode::AnInd>({12, 12, 12, 12}),
				movemToRegistersRow<S, EaMode::AnPostInc>({12, 12, 8, 8}),
				movemToRegistersRow<S, EaMode::AnDisp>({16, 16, 13, 13}),
				movemToRegistersRow<S, EaMode::AnIndex>({18, 18, 15, 15}),
				movemToRegistersRow<S, EaMode::AbsW>({16, 16, 12, 12}),
				movemToRegistersRow<S, EaMode::AbsL>({20, 20, 12, 12}),
				movemToRegistersRow<S, EaMode::PcDisp>({16, 16, 9, 9}),
				movemToRegistersRow<S, EaMode::PcIndex>({18, 18, 11, 11}),
			}};
		}
	} // namespace

	RowSpan rowsMovem()
	{
		static constexpr auto rows = joinRows(movemRows<Size::Word>(), movemRows<Size::Long>(),
											  std::array<OpcodeHandlerEntry, 4>{{
												  row(&op_Movep<Size::Word, false>, 0xF1F8, 0x0108, {16, 16, 12, 12}),
												  row(&op_Movep<Size::Long, false>, 0xF1F8, 0x0148, {24, 24, 18, 18}),
												  row(&op_Movep<Size::Word, true>, 0xF1F8, 0x0188, {16, 16, 11, 11}),
												  row(&op_Movep<Size::Long, true>, 0xF1F8, 0x01C8, {24, 24, 17, 17}),
											  }});
		return spanOf(rows);
	}
} // namespace cpu68k
