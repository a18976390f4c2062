// CAS and CAS2: compare memory with a data register and store another one when they are equal.
//
// The core runs one instruction at a time on one thread, so the read, the compare and the write
// simply follow each other; nothing is locked.

#include "mcu/cpu/exceptions.h"
#include "mcu/cpu/opcodeRows.h"
#include "mcu/cpu/ops/opcodeFamilies.h"

namespace cpu68k
{
	namespace
	{
		// A successful compare-and-swap writes, and costs this much beyond its table count.
		constexpr int32_t casWriteCycles = 3;

		// The flags of CMP at the size: destination minus compare value, both zero-extended.
		template <Size S> void setCompareFlags(CpuState& _cpu, uint32_t _dst, uint32_t _src)
		{
			const uint32_t d = _dst - _src;
			const uint32_t overflow = (_dst ^ _src) & (_dst ^ d);
			if constexpr (S == Size::Byte)
			{
				_cpu.nFlag = d;
				_cpu.cFlag = d;
				_cpu.notZFlag = d & 0xFF;
				_cpu.vFlag = overflow;
			}
			else if constexpr (S == Size::Word)
			{
				_cpu.nFlag = d >> 8;
				_cpu.cFlag = d >> 8;
				_cpu.notZFlag = d & 0xFFFF;
				_cpu.vFlag = overflow >> 8;
			}
			else
			{
				_cpu.nFlag = d >> 24;
				_cpu.cFlag = _src > _dst ? 0x100 : 0;
				_cpu.notZFlag = d;
				_cpu.vFlag = overflow >> 24;
			}
		}
	} // namespace

	// CAS Dc,Du,<ea>. Extension word: Du in bits 8-6, Dc in bits 2-0.
	template <Size S, EaMode M> void op_Cas(CpuState& _cpu)
	{
		if (!(_cpu.cpuType & models020Up))
		{
			exceptionIllegal(_cpu);
			return;
		}
		const uint32_t ext = readImm16(_cpu);
		const uint32_t addr = Ea<M, S>::address(_cpu);
		const uint32_t dst = readMemory<S>(_cpu, addr);
		const uint32_t dc = ext & 7;
		setCompareFlags<S>(_cpu, dst, _cpu.regs[dc] & sizeMask(S));
		if (_cpu.notZFlag == 0)
		{
			_cpu.remainingCycles -= casWriteCycles;
			writeMemory<S>(_cpu, addr, _cpu.regs[(ext >> 6) & 7]);
		}
		else
			writeDataRegister<S>(_cpu, dc, dst);
	}

	// CAS2 Dc1:Dc2,Du1:Du2,(Rn1):(Rn2). Two extension words, one per operand: Rn in bits 15-12
	// (bit 15 set for an address register), Du in 8-6, Dc in 2-0.
	template <Size S> void op_Cas2(CpuState& _cpu)
	{
		if (!(_cpu.cpuType & models020Up))
		{
			exceptionIllegal(_cpu);
			return;
		}
		const uint32_t ext = readImm32(_cpu);
		const uint32_t ext1 = ext >> 16, ext2 = ext & 0xFFFF;
		const uint32_t addr1 = _cpu.regs[ext1 >> 12];
		const uint32_t addr2 = _cpu.regs[ext2 >> 12];
		const uint32_t dc1 = ext1 & 7, dc2 = ext2 & 7;

		const uint32_t op1 = readMemory<S>(_cpu, addr1);
		const uint32_t op2 = readMemory<S>(_cpu, addr2);

		setCompareFlags<S>(_cpu, op1, _cpu.regs[dc1] & sizeMask(S));
		if (_cpu.notZFlag == 0)
		{
			setCompareFlags<S>(_cpu, op2, _cpu.regs[dc2] & sizeMask(S));
			if (_cpu.notZFlag == 0)
			{
				_cpu.remainingCycles -= casWriteCycles;
				writeMemory<S>(_cpu, addr1, _cpu.regs[(ext1 >> 6) & 7]);
				writeMemory<S>(_cpu, addr2, _cpu.regs[(ext2 >> 6) & 7]);
				return;
			}
		}
		writeDataRegister<S>(_cpu, dc1, op1);
		writeDataRegister<S>(_cpu, dc2, op2);
	}

	namespace
	{
		constexpr Cycles casBase{0, 0, 12, 12};

		template <Size S> constexpr auto casRows(uint32_t _base)
		{
			return eaRows(
				ModesMemoryAlterable{}, [](auto _m) { return &op_Cas<S, decltype(_m)::value>; }, S, 0xFFC0, _base, casBase);
		}
	} // namespace

	RowSpan rowsCas()
	{
		static constexpr auto rows = joinRows(
			casRows<Size::Byte>(0x0AC0),
			eaRows(
				ModesA7Byte{}, [](auto _m) { return &op_Cas<Size::Byte, decltype(_m)::value>; }, Size::Byte, 0xFFC0, 0x0AC0, casBase),
			casRows<Size::Word>(0x0CC0), casRows<Size::Long>(0x0EC0),
			std::array<OpcodeHandlerEntry, 2>{{
				row(&op_Cas2<Size::Word>, 0xFFFF, 0x0CFC, casBase),
				row(&op_Cas2<Size::Long>, 0xFFFF, 0x0EFC, casBase),
			}});
		return spanOf(rows);
	}
} // namespace cpu68k
