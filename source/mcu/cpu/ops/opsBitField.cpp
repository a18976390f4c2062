// Bit-field instructions: BFTST, BFEXTU, BFCHG, BFEXTS, BFCLR, BFFFO, BFSET, BFINS.
//
// A field of 1 to 32 bits starts at a bit offset counted from the most significant bit, either
// inside a data register (wrapping around within it) or in memory from the byte at the effective
// address on. The field is handled aligned at bit 31 under the mask M of its width; no shift
// here ever reaches 32 (a width of 32 shifts by 0).

#include "mcu/cpu/exceptions.h"
#include "mcu/cpu/opcodeRows.h"
#include "mcu/cpu/ops/opcodeFamilies.h"

namespace cpu68k
{
	namespace
	{
		// Order as in opcode bits 10-8.
		enum class BfOp : uint32_t
		{
			Tst,
			Extu,
			Chg,
			Exts,
			Clr,
			Ffo,
			Set,
			Ins,
		};

		constexpr bool writesField(BfOp _op)
		{
			return _op == BfOp::Chg || _op == BfOp::Clr || _op == BfOp::Set || _op == BfOp::Ins;
		}

		constexpr uint32_t rotateRight(uint32_t _v, uint32_t _n)
		{
			return _n == 0 ? _v : (_v >> _n) | (_v << (32 - _n));
		}

		constexpr uint32_t rotateLeft(uint32_t _v, uint32_t _n)
		{
			return _n == 0 ? _v : (_v << _n) | (_v >> (32 - _n));
		}

		// Leading zeros of a field aligned at bit 31 (the field's bits only; w for an empty one).
		uint32_t leadingZeros(uint32_t _field, uint32_t _width)
		{
			return _field == 0 ? _width : static_cast<uint32_t>(__builtin_clz(_field));
		}

		// The decoded bit-field extension word. The offset is the raw value: the immediate 0-31
		// or the offset register whole (the register forms reduce it mod 32).
		struct BitField
		{
			uint32_t reg; // extension bits 14-12
			uint32_t offset;
			uint32_t width; // 1-32
			uint32_t mask;	// the width's bits aligned at bit 31
		};

		BitField readBitField(CpuState& _cpu, uint32_t _ext)
		{
			BitField f;
			f.reg = (_ext >> 12) & 7;
			f.offset = (_ext & 0x800) ? _cpu.regs[(_ext >> 6) & 7] : (_ext >> 6) & 31;
			const uint32_t rawWidth = (_ext & 0x20) ? _cpu.regs[_ext & 7] : _ext;
			f.width = ((rawWidth - 1) & 31) + 1;
			f.mask = 0xFFFFFFFFu << (32 - f.width);
			return f;
		}

		void setFieldFlags(CpuState& _cpu, uint32_t _alignedValue, uint32_t _notZ)
		{
			_cpu.nFlag = _alignedValue >> 24;
			_cpu.notZFlag = _notZ;
			_cpu.vFlag = 0;
			_cpu.cFlag = 0;
		}

		// The value of the field aligned at bit 31, extracted as the instruction's result.
		template <BfOp Op> uint32_t extract(uint32_t _aligned, uint32_t _width)
		{
			if constexpr (Op == BfOp::Exts)
				return static_cast<uint32_t>(static_cast<int32_t>(_aligned) >> (32 - _width));
			else
				return _aligned >> (32 - _width);
		}
	} // namespace

	template <BfOp Op> void op_BfReg(CpuState& _cpu)
	{
		if (!(_cpu.cpuType & models020Up))
		{
			exceptionIllegal(_cpu);
			return;
		}
		const BitField f = readBitField(_cpu, readImm16(_cpu));
		const uint32_t o = f.offset & 31;
		uint32_t& dr = _cpu.regs[_cpu.ir & 7];
		const uint32_t r = rotateRight(f.mask, o); // the field's bits in the register

		if constexpr (Op == BfOp::Extu || Op == BfOp::Exts || Op == BfOp::Ffo)
		{
			const uint32_t v = rotateLeft(dr, o);
			if constexpr (Op == BfOp::Ffo)
			{
				const uint32_t field = v & f.mask;
				setFieldFlags(_cpu, v, field);
				_cpu.regs[f.reg] = o + leadingZeros(field, f.width);
			}
			else
			{
				const uint32_t result = extract<Op>(v, f.width);
				setFieldFlags(_cpu, v, result);
				_cpu.regs[f.reg] = result;
			}
		}
		else if constexpr (Op == BfOp::Ins)
		{
			const uint32_t i = _cpu.regs[f.reg] << (32 - f.width);
			setFieldFlags(_cpu, i, i);
			dr = (dr & ~r) | rotateRight(i, o);
		}
		else
		{
			setFieldFlags(_cpu, dr << o, dr & r);
			if constexpr (Op == BfOp::Chg)
				dr ^= r;
			else if constexpr (Op == BfOp::Clr)
				dr &= ~r;
			else if constexpr (Op == BfOp::Set)
				dr |= r;
		}
	}

	template <BfOp Op, EaMode M> void op_BfMem(CpuState& _cpu)
	{
		if (!(_cpu.cpuType & models020Up))
		{
			exceptionIllegal(_cpu);
			return;
		}
		const uint32_t ext = readImm16(_cpu);
		const uint32_t ea = Ea<M, Size::Long>::address(_cpu);
		const BitField f = readBitField(_cpu, ext);

		// A memory offset is signed: a negative one reaches bytes before the effective address.
		const uint32_t a = ea + static_cast<uint32_t>(static_cast<int32_t>(f.offset) >> 3);
		const uint32_t b = f.offset & 7;
		const bool fiveBytes = b + f.width > 32;
		const uint32_t s = b + f.width - 32;							  // field bits in the fifth byte
		const uint32_t fifthMask = fiveBytes ? (0xFF00u >> s) & 0xFF : 0; // its s top bits
		const uint32_t longMask = f.mask >> b;

		const uint32_t lv = read32(_cpu, a);

		if constexpr (!writesField(Op))
		{
			const uint32_t fifth = fiveBytes ? read8(_cpu, a + 4) : 0;
			const uint32_t v = (lv << b) | (fiveBytes ? fifth >> (8 - b) : 0);
			if constexpr (Op == BfOp::Tst)
				setFieldFlags(_cpu, v, v & f.mask);
			else if constexpr (Op == BfOp::Ffo)
			{
				const uint32_t field = v & f.mask;
				setFieldFlags(_cpu, v, field);
				_cpu.regs[f.reg] = f.offset + leadingZeros(field, f.width);
			}
			else
			{
				const uint32_t result = extract<Op>(v, f.width);
				setFieldFlags(_cpu, v, result);
				_cpu.regs[f.reg] = result;
			}
		}
		else
		{
			uint32_t newLong;
			uint32_t insert = 0;
			if constexpr (Op == BfOp::Ins)
			{
				insert = _cpu.regs[f.reg] << (32 - f.width);
				newLong = (lv & ~longMask) | (insert >> b);
			}
			else if constexpr (Op == BfOp::Chg)
				newLong = lv ^ longMask;
			else if constexpr (Op == BfOp::Clr)
				newLong = lv & ~longMask;
			else
				newLong = lv | longMask;
			write32(_cpu, a, newLong);

			// The long goes back before the fifth byte is read.
			uint32_t fifthField = 0;
			if (fiveBytes)
			{
				const uint32_t fifth = read8(_cpu, a + 4);
				fifthField = fifth & fifthMask;
				uint32_t newFifth;
				if constexpr (Op == BfOp::Ins)
					newFifth = (fifth & ~fifthMask) | ((_cpu.regs[f.reg] << (8 - s)) & fifthMask);
				else if constexpr (Op == BfOp::Chg)
					newFifth = fifth ^ fifthMask;
				else if constexpr (Op == BfOp::Clr)
					newFifth = fifth & ~fifthMask;
				else
					newFifth = fifth | fifthMask;
				write8(_cpu, a + 4, newFifth);
			}

			if constexpr (Op == BfOp::Ins)
				setFieldFlags(_cpu, insert, insert);
			else
				setFieldFlags(_cpu, lv << b, (lv & longMask) | fifthField);
		}
	}

	namespace
	{
		struct BfTiming
		{
			uint8_t reg, memoryBase;
		};

		// Register-form count and memory base per instruction; the 68000 and 68010 lack them.
		constexpr BfTiming bfTiming(BfOp _op)
		{
			switch (_op)
			{
			case BfOp::Tst:
				return {6, 13};
			case BfOp::Extu:
			case BfOp::Exts:
				return {8, 15};
			case BfOp::Ffo:
				return {18, 28};
			case BfOp::Ins:
				return {10, 17};
			default:
				return {12, 20};
			}
		}

		using ModesBfRead =
			EaModes<EaMode::AnInd, EaMode::AnDisp, EaMode::AnIndex, EaMode::AbsW, EaMode::AbsL, EaMode::PcDisp, EaMode::PcIndex>;
		using ModesBfWrite = EaModes<EaMode::AnInd, EaMode::AnDisp, EaMode::AnIndex, EaMode::AbsW, EaMode::AbsL>;

		template <BfOp Op> constexpr auto bfRows()
		{
			constexpr uint32_t base = 0xE8C0 + 0x100 * static_cast<uint32_t>(Op);
			constexpr BfTiming t = bfTiming(Op);
			using Modes = std::conditional_t<writesField(Op), ModesBfWrite, ModesBfRead>;
			return joinRows(std::array<OpcodeHandlerEntry, 1>{{row(&op_BfReg<Op>, 0xFFF8, base, {0, 0, t.reg, t.reg})}},
							eaRows(Modes{}, [](auto _m) { return &op_BfMem<Op, decltype(_m)::value>; }, Size::Long, 0xFFC0, base,
								   {0, 0, t.memoryBase, t.memoryBase}));
		}
	} // namespace

	RowSpan rowsBitField()
	{
		static constexpr auto rows = joinRows(bfRows<BfOp::Tst>(), bfRows<BfOp::Extu>(), bfRows<BfOp::Chg>(), bfRows<BfOp::Exts>(),
											  bfRows<BfOp::Clr>(), bfRows<BfOp::Ffo>(), bfRows<BfOp::Set>(), bfRows<BfOp::Ins>());
		return spanOf(rows);
	}
} // namespace cpu68k
