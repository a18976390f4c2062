// ABCD, SBCD and NBCD (one byte of two decimal digits, with extend) and the 68020 PACK and UNPK
// (packed byte <-> two unpacked digits plus an adjustment word).
//
// The register forms name Dy in bits 2-0 and Dx in bits 11-9; the memory forms use -(Ay) and
// -(Ax), with separate rows where A7 steps by 2 for a byte. Any byte value is accepted: invalid
// digits give the results the processor's corrections produce. The three decimal instructions
// only ever clear Z, so that a chain of them over a multi-byte number tests the whole number.

#include "mcu/cpu/exceptions.h"
#include "mcu/cpu/opcodeRows.h"
#include "mcu/cpu/ops/opcodeFamilies.h"

namespace cpu68k
{
	namespace
	{
		uint32_t extendBit(const CpuState& _cpu)
		{
			return (_cpu.xFlag >> 8) & 1;
		}

		void setExtendAndCarry(CpuState& _cpu, bool _set)
		{
			_cpu.xFlag = _cpu.cFlag = _set ? 0x100 : 0;
		}

		// The result, X, C and Z follow the processor: the digit corrections are decided on the
		// uncorrected binary sum or difference (a low-digit carry or a value beyond 0x99, a
		// borrow out of the low digit or of the whole byte), which differs from a digit-wise
		// decision only for bytes that are no valid decimal number. N and V, which the
		// processor leaves undefined, come from the digit-wise formulation: N is bit 7 of the
		// corrected value, V bit 7 of (corrected AND NOT low-digit result).
		struct Abcd
		{
			static uint32_t apply(CpuState& _cpu, uint32_t _s, uint32_t _d)
			{
				const uint32_t x = extendBit(_cpu);
				const uint32_t low = x + (_d & 0x0F) + (_s & 0x0F);
				const uint32_t binary = _d + _s + x;
				const bool carry = binary > 0x99;
				const uint32_t r = binary + (low > 9 ? 6 : 0) + (carry ? 0x60 : 0);
				setExtendAndCarry(_cpu, carry);
				_cpu.vFlag = r & ~low;
				_cpu.nFlag = r;
				_cpu.notZFlag |= r & 0xFF;
				return r & 0xFF;
			}
		};

		struct Sbcd
		{
			static uint32_t apply(CpuState& _cpu, uint32_t _s, uint32_t _d)
			{
				// Unsigned arithmetic: a borrow shows as a wrapped value.
				const uint32_t x = extendBit(_cpu);
				const uint32_t low = (_d & 0x0F) - x - (_s & 0x0F);
				const uint32_t binary = _d - _s - x;
				const bool binaryBorrow = binary > 0xFF;
				const uint32_t r = binary - (low > 0x0F ? 6 : 0) - (binaryBorrow ? 0x60 : 0);
				const uint32_t b = r & 0xFF;
				// The low-digit correction alone can borrow too (0x10 - 0x0F - 1).
				setExtendAndCarry(_cpu, r > 0xFF);
				_cpu.vFlag = b & ~low;
				_cpu.nFlag = b;
				_cpu.notZFlag |= b;
				return b;
			}
		};
	} // namespace

	// ABCD and SBCD. SrcM/DstM: Dn/Dn for the register form, else the predecrement modes (the
	// A7 variants step by 2).
	template <typename Op, EaMode SrcM, EaMode DstM> void op_DecimalPair(CpuState& _cpu)
	{
		const uint32_t y = _cpu.ir & 7;
		const uint32_t x = (_cpu.ir >> 9) & 7;
		if constexpr (SrcM == EaMode::Dn)
		{
			const uint32_t r = Op::apply(_cpu, _cpu.regs[y] & 0xFF, _cpu.regs[x] & 0xFF);
			writeDataRegister<Size::Byte>(_cpu, x, r);
		}
		else
		{
			const uint32_t s = read8(_cpu, Ea<SrcM, Size::Byte>::address(_cpu, y));
			const uint32_t dstAddr = Ea<DstM, Size::Byte>::address(_cpu, x);
			const uint32_t d = read8(_cpu, dstAddr);
			write8(_cpu, dstAddr, Op::apply(_cpu, s, d));
		}
	}

	template <EaMode M> void op_Nbcd(CpuState& _cpu)
	{
		const uint32_t reg = _cpu.ir & 7;
		uint32_t addr = 0;
		uint32_t v;
		if constexpr (M == EaMode::Dn)
			v = _cpu.regs[reg] & 0xFF;
		else
		{
			addr = Ea<M, Size::Byte>::address(_cpu, reg);
			v = read8(_cpu, addr);
		}

		// 0 - v - X as SBCD computes it; a decimal zero (v and X both 0) writes nothing and
		// leaves Z. N and V from the digit-wise formulation, as for ABCD and SBCD.
		const uint32_t x = extendBit(_cpu);
		const uint32_t t = (0x9A - x - v) & 0xFF;
		if (v == 0 && x == 0)
		{
			_cpu.vFlag = 0;
			setExtendAndCarry(_cpu, false);
			_cpu.nFlag = t;
			return;
		}
		const uint32_t low = 0u - x - (v & 0x0F);
		const uint32_t binary = 0u - v - x;
		const uint32_t r = (binary - (low > 0x0F ? 6 : 0) - 0x60) & 0xFF;
		const uint32_t digitwise = (t & 0x0F) == 0x0A ? ((t & 0xF0) + 0x10) & 0xFF : t;
		_cpu.vFlag = digitwise & ~t;
		_cpu.nFlag = digitwise;
		setExtendAndCarry(_cpu, true);
		_cpu.notZFlag |= r;
		if constexpr (M == EaMode::Dn)
			writeDataRegister<Size::Byte>(_cpu, reg, r);
		else
			write8(_cpu, addr, r);
	}

	namespace
	{
		uint32_t packDigits(uint32_t _v)
		{
			return ((_v >> 4) & 0xF0) | (_v & 0x0F);
		}

		uint32_t unpackDigits(uint32_t _p, uint32_t _adjustment)
		{
			return ((((_p & 0xF0) << 4) | (_p & 0x0F)) + _adjustment) & 0xFFFF;
		}
	} // namespace

	// In memory the byte at the higher address is the high-order byte of the unpacked word, for
	// PACK's source and UNPK's destination alike, so that UNPK followed by PACK with the negated
	// adjustment returns the byte it started from.
	template <EaMode SrcM, EaMode DstM> void op_Pack(CpuState& _cpu)
	{
		if (!(_cpu.cpuType & models020Up))
		{
			exceptionIllegal(_cpu);
			return;
		}
		const uint32_t y = _cpu.ir & 7;
		const uint32_t x = (_cpu.ir >> 9) & 7;
		if constexpr (SrcM == EaMode::Dn)
		{
			const uint32_t adjustment = readImm16(_cpu);
			writeDataRegister<Size::Byte>(_cpu, x, packDigits(_cpu.regs[y] + adjustment));
		}
		else
		{
			const uint32_t h = read8(_cpu, Ea<SrcM, Size::Byte>::address(_cpu, y));
			const uint32_t l = read8(_cpu, Ea<SrcM, Size::Byte>::address(_cpu, y));
			const uint32_t adjustment = readImm16(_cpu);
			const uint32_t v = ((h << 8) | l) + adjustment;
			write8(_cpu, Ea<DstM, Size::Byte>::address(_cpu, x), packDigits(v));
		}
	}

	template <EaMode SrcM, EaMode DstM> void op_Unpk(CpuState& _cpu)
	{
		if (!(_cpu.cpuType & models020Up))
		{
			exceptionIllegal(_cpu);
			return;
		}
		const uint32_t y = _cpu.ir & 7;
		const uint32_t x = (_cpu.ir >> 9) & 7;
		if constexpr (SrcM == EaMode::Dn)
		{
			const uint32_t adjustment = readImm16(_cpu);
			writeDataRegister<Size::Word>(_cpu, x, unpackDigits(_cpu.regs[y], adjustment));
		}
		else
		{
			const uint32_t p = read8(_cpu, Ea<SrcM, Size::Byte>::address(_cpu, y));
			const uint32_t adjustment = readImm16(_cpu);
			const uint32_t v = unpackDigits(p, adjustment);
			write8(_cpu, Ea<DstM, Size::Byte>::address(_cpu, x), v >> 8);
			write8(_cpu, Ea<DstM, Size::Byte>::address(_cpu, x), v);
		}
	}

	namespace
	{
		// The five rows of a two-operand decimal instruction: Dy,Dx; -(Ay),-(Ax); -(Ay),-(A7);
		// -(A7),-(Ax); -(A7),-(A7). Pick maps (source mode, destination mode) tags to the handler.
		template <typename Pick> constexpr std::array<OpcodeHandlerEntry, 5> pairRows(Pick _pick, uint32_t _base, Cycles _reg, Cycles _mem)
		{
			using D = EaModeTag<EaMode::Dn>;
			using P = EaModeTag<EaMode::AnPreDec>;
			using P7 = EaModeTag<EaMode::A7PreDec>;
			return {{
				row(_pick(D{}, D{}), 0xF1F8, _base, _reg),
				row(_pick(P{}, P{}), 0xF1F8, _base | 0x08, _mem),
				row(_pick(P{}, P7{}), 0xFFF8, _base | 0x0E08, _mem),
				row(_pick(P7{}, P{}), 0xF1FF, _base | 0x0F, _mem),
				row(_pick(P7{}, P7{}), 0xFFFF, _base | 0x0E0F, _mem),
			}};
		}
	} // namespace

	RowSpan rowsDecimal()
	{
		static constexpr auto rows = joinRows(
			pairRows([](auto _s, auto _d) { return &op_DecimalPair<Abcd, decltype(_s)::value, decltype(_d)::value>; }, 0xC100, {6, 6, 4, 4},
					 {18, 18, 16, 16}),
			pairRows([](auto _s, auto _d) { return &op_DecimalPair<Sbcd, decltype(_s)::value, decltype(_d)::value>; }, 0x8100, {6, 6, 4, 4},
					 {18, 18, 16, 16}),
			pairRows([](auto _s, auto _d) { return &op_Pack<decltype(_s)::value, decltype(_d)::value>; }, 0x8140, {0, 0, 6, 6},
					 {0, 0, 13, 13}),
			pairRows([](auto _s, auto _d) { return &op_Unpk<decltype(_s)::value, decltype(_d)::value>; }, 0x8180, {0, 0, 8, 8},
					 {0, 0, 13, 13}),
			eaRows(EaModes<EaMode::Dn>{}, [](auto _m) { return &op_Nbcd<decltype(_m)::value>; }, Size::Byte, 0xFFC0, 0x4800, {6, 6, 6, 6}),
			eaRows(EaModes<EaMode::AnInd, EaMode::AnPostInc, EaMode::AnPreDec, EaMode::AnDisp, EaMode::AnIndex, EaMode::AbsW, EaMode::AbsL,
						   EaMode::A7PostInc, EaMode::A7PreDec>{},
				   [](auto _m) { return &op_Nbcd<decltype(_m)::value>; }, Size::Byte, 0xFFC0, 0x4800, {8, 8, 6, 6}));
		return spanOf(rows);
	}
} // namespace cpu68k
