// LEA and PEA (an effective address as a value) and LINK and UNLK (subroutine frames). None of
// them changes a condition code.
//
// The computed address is kept whole: only the memory access of PEA's push is masked, never the
// value that LEA stores or PEA pushes.

#include "mcu/cpu/exceptions.h"
#include "mcu/cpu/opcodeRows.h"
#include "mcu/cpu/ops/opcodeFamilies.h"

namespace cpu68k
{
	// An in opcode bits 11-9.
	template <EaMode M> void op_Lea(CpuState& _cpu)
	{
		const uint32_t a = Ea<M, Size::Long>::address(_cpu);
		_cpu.regs[8 + ((_cpu.ir >> 9) & 7)] = a;
	}

	// The address is computed first, so a mode based on A7 sees the stack pointer before the push.
	template <EaMode M> void op_Pea(CpuState& _cpu)
	{
		const uint32_t a = Ea<M, Size::Long>::address(_cpu);
		push32(_cpu, a);
	}

	namespace
	{
		template <bool LongDisplacement> uint32_t readLinkDisplacement(CpuState& _cpu)
		{
			if constexpr (LongDisplacement)
				return readImm32(_cpu);
			else
				return signExtend(Size::Word, readImm16(_cpu));
		}
	} // namespace

	// Push An, An = A7, then A7 += displacement (fetched after the push). With A7 itself the value
	// pushed is the stack pointer from before the push, as the processor does it, and A7 ends at
	// its starting value - 4 + displacement.
	template <bool LongDisplacement> void op_Link(CpuState& _cpu)
	{
		if (LongDisplacement && !(_cpu.cpuType & models020Up))
		{
			exceptionIllegal(_cpu);
			return;
		}
		uint32_t& an = _cpu.regs[8 + (_cpu.ir & 7)];
		push32(_cpu, an);
		an = _cpu.regs[15];
		_cpu.regs[15] += readLinkDisplacement<LongDisplacement>(_cpu);
	}

	// A0-A6: A7 = An + 4, An = the long at An.
	void op_Unlk(CpuState& _cpu)
	{
		uint32_t& an = _cpu.regs[8 + (_cpu.ir & 7)];
		const uint32_t frame = an;
		_cpu.regs[15] = frame + 4;
		an = read32(_cpu, frame);
	}

	void op_UnlkA7(CpuState& _cpu)
	{
		_cpu.regs[15] = read32(_cpu, _cpu.regs[15]);
	}

	namespace
	{
		template <EaMode M> constexpr OpcodeHandlerEntry leaRow(Cycles _c)
		{
			return row(&op_Lea<M>, hasRegisterField(M) ? 0xF1F8 : 0xF1FF, 0x41C0 | modeField(M), _c);
		}

		template <EaMode M> constexpr OpcodeHandlerEntry peaRow(Cycles _c)
		{
			return row(&op_Pea<M>, hasRegisterField(M) ? 0xFFF8 : 0xFFFF, 0x4840 | modeField(M), _c);
		}
	} // namespace

	RowSpan rowsAddress()
	{
		// The 68000 and 68010 cycles follow no addend rule here, so every row states its own.
		static constexpr std::array<OpcodeHandlerEntry, 20> rows = {{
			leaRow<EaMode::AnInd>({4, 4, 6, 6}),
			leaRow<EaMode::AnDisp>({8, 8, 7, 7}),
			leaRow<EaMode::AnIndex>({12, 12, 9, 9}),
			leaRow<EaMode::AbsW>({8, 8, 6, 6}),
			leaRow<EaMode::AbsL>({12, 12, 6, 6}),
			leaRow<EaMode::PcDisp>({8, 8, 7, 7}),
			leaRow<EaMode::PcIndex>({12, 12, 9, 9}),
			peaRow<EaMode::AnInd>({12, 12, 9, 9}),
			peaRow<EaMode::AnDisp>({16, 16, 10, 10}),
			peaRow<EaMode::AnIndex>({20, 20, 12, 12}),
			peaRow<EaMode::AbsW>({16, 16, 9, 9}),
			peaRow<EaMode::AbsL>({20, 20, 9, 9}),
			peaRow<EaMode::PcDisp>({16, 16, 10, 10}),
			peaRow<EaMode::PcIndex>({20, 20, 12, 12}),
			// LINK's A7 rows keep their own table entries; the general handler already pushes the
			// stack pointer from before the push.
			row(&op_Link<false>, 0xFFF8, 0x4E50, {16, 16, 5, 5}),
			row(&op_Link<false>, 0xFFFF, 0x4E57, {16, 16, 5, 5}),
			row(&op_Link<true>, 0xFFF8, 0x4808, {0, 0, 6, 6}),
			row(&op_Link<true>, 0xFFFF, 0x480F, {0, 0, 6, 6}),
			row(&op_Unlk, 0xFFF8, 0x4E58, {12, 12, 6, 6}),
			row(&op_UnlkA7, 0xFFFF, 0x4E5F, {12, 12, 6, 6}),
		}};
		return spanOf(rows);
	}
} // namespace cpu68k
