// MULU and MULS: the 16 x 16 -> 32 forms of every model and the 68020 long forms
// (32 x 32 -> 32 or 64, registers named by an extension word).

#include "mcu/cpu/exceptions.h"
#include "mcu/cpu/opcodeRows.h"
#include "mcu/cpu/ops/opcodeFamilies.h"

namespace cpu68k
{
	// Dn in opcode bits 11-9 holds the multiplicand and takes the whole 32-bit product.
	template <bool Signed, EaMode M> void op_MulW(CpuState& _cpu)
	{
		const uint32_t s = Ea<M, Size::Word>::read(_cpu);
		uint32_t& dn = _cpu.regs[(_cpu.ir >> 9) & 7];
		uint32_t p;
		if constexpr (Signed)
		{
			// Two 16-bit factors cannot overflow 32 bits, -32768 squared included.
			p = static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(dn)) * static_cast<int32_t>(static_cast<int16_t>(s)));
		}
		else
			p = (dn & 0xFFFF) * s;
		dn = p;
		_cpu.nFlag = p >> 24;
		_cpu.notZFlag = p;
		_cpu.vFlag = 0;
		_cpu.cFlag = 0;
	}

	// Extension word: Dl in bits 14-12, signed in bit 11, 64-bit result in bit 10, Dh in bits 2-0.
	template <EaMode M> void op_MulL(CpuState& _cpu)
	{
		if (!(_cpu.cpuType & models020Up))
		{
			exceptionIllegal(_cpu);
			return;
		}
		const uint32_t ext = readImm16(_cpu);
		const uint32_t s = Ea<M, Size::Long>::read(_cpu);
		const uint32_t dl = (ext >> 12) & 7;
		const uint32_t dh = ext & 7;
		const bool isSigned = (ext & 0x800) != 0;

		// Exact products: the signed one lies within +-2^62 and the unsigned one below 2^64.
		uint64_t p;
		if (isSigned)
			p = static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(_cpu.regs[dl])) *
									  static_cast<int64_t>(static_cast<int32_t>(s)));
		else
			p = static_cast<uint64_t>(_cpu.regs[dl]) * s;

		const uint32_t lo = static_cast<uint32_t>(p);
		const uint32_t hi = static_cast<uint32_t>(p >> 32);
		_cpu.cFlag = 0;
		if (ext & 0x400)
		{
			_cpu.vFlag = 0;
			_cpu.notZFlag = hi | lo;
			_cpu.nFlag = hi >> 24;
			// High half first: with Dh = Dl the register keeps the low half.
			_cpu.regs[dh] = hi;
			_cpu.regs[dl] = lo;
			return;
		}
		const bool fits = isSigned ? hi == (static_cast<int32_t>(lo) < 0 ? 0xFFFFFFFFu : 0u) : hi == 0;
		_cpu.vFlag = fits ? 0 : 0x80;
		_cpu.notZFlag = lo;
		_cpu.nFlag = lo >> 24;
		_cpu.regs[dl] = lo;
	}

	RowSpan rowsMultiply()
	{
		static constexpr auto rows = joinRows(
			eaRows(ModesData{}, [](auto _m) { return &op_MulW<false, decltype(_m)::value>; }, Size::Word, 0xF1C0, 0xC0C0, {54, 30, 27, 27}),
			eaRows(ModesData{}, [](auto _m) { return &op_MulW<true, decltype(_m)::value>; }, Size::Word, 0xF1C0, 0xC1C0, {54, 32, 27, 27}),
			eaRows(ModesData{}, [](auto _m) { return &op_MulL<decltype(_m)::value>; }, Size::Long, 0xFFC0, 0x4C00, {0, 0, 43, 43}));
		return spanOf(rows);
	}
} // namespace cpu68k
