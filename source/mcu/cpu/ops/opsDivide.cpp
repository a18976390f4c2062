// DIVU and DIVS: the 32 / 16 forms of every model and the 68020 long forms (32 or 64 bits by 32,
// registers named by an extension word). A zero divisor raises the zero-divide exception; a
// quotient too wide for its register sets V and changes nothing else.
//
// The host division never sees a quotient it cannot represent: the one signed case that would
// overflow it (the most negative dividend by -1) is decided before dividing.

#include "mcu/cpu/exceptions.h"
#include "mcu/cpu/opcodeRows.h"
#include "mcu/cpu/ops/opcodeFamilies.h"

#include <cstdint>
#include <limits>

namespace cpu68k
{
	namespace
	{
		void setQuotientFlags(CpuState& _cpu, uint32_t _nBits, uint32_t _quotient)
		{
			_cpu.nFlag = _nBits;
			_cpu.notZFlag = _quotient;
			_cpu.vFlag = 0;
			_cpu.cFlag = 0;
		}

		void setOverflow(CpuState& _cpu)
		{
			_cpu.vFlag = 0x80;
		}
	} // namespace

	// Dn in opcode bits 11-9: the 32-bit dividend, then remainder (high word) and quotient (low).
	template <bool Signed, EaMode M> void op_DivW(CpuState& _cpu)
	{
		const uint32_t s = Ea<M, Size::Word>::read(_cpu);
		if (s == 0)
		{
			exceptionInstructionTrap(_cpu, vectorZeroDivide);
			return;
		}
		uint32_t& dn = _cpu.regs[(_cpu.ir >> 9) & 7];
		uint32_t q, r;
		if constexpr (Signed)
		{
			const int32_t dividend = static_cast<int32_t>(dn);
			const int32_t divisor = static_cast<int16_t>(s);
			if (dividend == std::numeric_limits<int32_t>::min() && divisor == -1)
			{
				// Reported as a zero result, not as an overflow.
				dn = 0;
				setQuotientFlags(_cpu, 0, 0);
				return;
			}
			const int32_t sq = dividend / divisor;
			if (sq < -32768 || sq > 32767)
			{
				setOverflow(_cpu);
				return;
			}
			q = static_cast<uint32_t>(sq);
			r = static_cast<uint32_t>(dividend % divisor);
		}
		else
		{
			q = dn / s;
			if (q > 0xFFFF)
			{
				setOverflow(_cpu);
				return;
			}
			r = dn % s;
		}
		dn = (r << 16) | (q & 0xFFFF);
		setQuotientFlags(_cpu, q >> 8, q & 0xFFFF);
	}

	// Extension word: Dq in bits 14-12, signed in bit 11, 64-bit dividend Dr:Dq in bit 10, Dr in
	// bits 2-0.
	template <EaMode M> void op_DivL(CpuState& _cpu)
	{
		if (!(_cpu.cpuType & models020Up))
		{
			exceptionIllegal(_cpu);
			return;
		}
		const uint32_t ext = readImm16(_cpu);
		const uint32_t divisor = Ea<M, Size::Long>::read(_cpu);
		if (divisor == 0)
		{
			exceptionInstructionTrap(_cpu, vectorZeroDivide);
			return;
		}
		const uint32_t dq = (ext >> 12) & 7;
		const uint32_t dr = ext & 7;
		const bool wide = (ext & 0x400) != 0;

		uint32_t q, r;
		if (ext & 0x800)
		{
			const int64_t dividend = wide ? static_cast<int64_t>((uint64_t{_cpu.regs[dr]} << 32) | _cpu.regs[dq])
										  : static_cast<int64_t>(static_cast<int32_t>(_cpu.regs[dq]));
			const int64_t sdivisor = static_cast<int32_t>(divisor);
			if (dividend == std::numeric_limits<int64_t>::min() && sdivisor == -1)
			{
				setOverflow(_cpu);
				return;
			}
			const int64_t sq = dividend / sdivisor;
			if (sq < std::numeric_limits<int32_t>::min() || sq > std::numeric_limits<int32_t>::max())
			{
				setOverflow(_cpu);
				return;
			}
			q = static_cast<uint32_t>(sq);
			r = static_cast<uint32_t>(dividend % sdivisor);
		}
		else
		{
			const uint64_t dividend = wide ? (uint64_t{_cpu.regs[dr]} << 32) | _cpu.regs[dq] : uint64_t{_cpu.regs[dq]};
			const uint64_t uq = dividend / divisor;
			if (uq > 0xFFFFFFFFu)
			{
				setOverflow(_cpu);
				return;
			}
			q = static_cast<uint32_t>(uq);
			r = static_cast<uint32_t>(dividend % divisor);
		}
		// Remainder first: with Dr = Dq the register keeps the quotient.
		_cpu.regs[dr] = r;
		_cpu.regs[dq] = q;
		setQuotientFlags(_cpu, q >> 24, q);
	}

	RowSpan rowsDivide()
	{
		static constexpr auto rows = joinRows(
			eaRows(ModesData{}, [](auto _m) { return &op_DivW<false, decltype(_m)::value>; }, Size::Word, 0xF1C0, 0x80C0,
				   {140, 108, 44, 44}),
			eaRows(ModesData{}, [](auto _m) { return &op_DivW<true, decltype(_m)::value>; }, Size::Word, 0xF1C0, 0x81C0,
				   {158, 122, 56, 56}),
			eaRows(ModesData{}, [](auto _m) { return &op_DivL<decltype(_m)::value>; }, Size::Long, 0xFFC0, 0x4C40, {0, 0, 84, 84}));
		return spanOf(rows);
	}
} // namespace cpu68k
