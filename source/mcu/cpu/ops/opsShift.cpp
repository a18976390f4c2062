// ASR, ASL, LSR, LSL, ROXR, ROXL, ROR and ROL: data registers by an immediate count of 1-8 or by
// a register count modulo 64, and words in memory by one bit.
//
// Counts reach 63 while operands are at most 32 bits wide: every shift below works on 64-bit
// values with amounts below 64, so no count has undefined behaviour on the host.

#include "mcu/cpu/ops/opcodeFamilies.h"
#include "mcu/cpu/ops/arithmeticFlags.h"
#include "mcu/cpu/ops/sizedRows.h"

namespace cpu68k
{
	namespace
	{
		template <Size S> constexpr uint32_t sizeBits()
		{
			return 8 * sizeBytes(S);
		}

		template <Size S> constexpr uint32_t signBit()
		{
			return 1u << (sizeBits<S>() - 1);
		}

		// Opcode bits 4-3 of the register forms (bits 10-9 of the memory forms).
		enum class ShiftKind : uint32_t
		{
			Arithmetic,
			Logical,
			RotateExtend,
			Rotate,
		};

		// Entry n: the n most significant bits of the size set, saturating at all ones.
		template <Size S> constexpr std::array<uint32_t, sizeBits<S>() + 1> makeTopBitMasks()
		{
			std::array<uint32_t, sizeBits<S>() + 1> t{};
			for (uint32_t n = 0; n <= sizeBits<S>(); ++n)
				t[n] = static_cast<uint32_t>((uint64_t{sizeMask(S)} << (sizeBits<S>() - n)) & sizeMask(S));
			return t;
		}

		template <Size S> constexpr auto g_topBits = makeTopBitMasks<S>();

		template <Size S> inline void storeShiftFlags(CpuState& _cpu, uint32_t _result, uint32_t _carry, bool _overflow, bool _setX)
		{
			setValueFlags<S>(_cpu, _result);
			_cpu.vFlag = _overflow ? 0x80 : 0;
			_cpu.cFlag = _carry << 8;
			if (_setX)
				_cpu.xFlag = _carry << 8;
		}

		// Shifts or rotates the operand _v (cut to the size) by _s, 1 to 63, sets the flags and
		// returns the result.
		template <ShiftKind K, bool Left, Size S> uint32_t shiftOperand(CpuState& _cpu, uint32_t _v, uint32_t _s)
		{
			constexpr uint32_t w = sizeBits<S>();
			constexpr uint64_t mask = sizeMask(S);
			const uint64_t v = _v;
			uint64_t result;
			uint32_t carry;

			if constexpr (K == ShiftKind::Arithmetic && !Left)
			{
				// The sign copied into bits w-63, so that shifting in from above fills with it.
				const uint64_t wide = (v & signBit<S>()) ? (v | ~mask) : v;
				result = (wide >> (_s < w ? _s : w)) & mask;
				carry = static_cast<uint32_t>(wide >> (_s - 1)) & 1;
				storeShiftFlags<S>(_cpu, static_cast<uint32_t>(result), carry, false, true);
			}
			else if constexpr (K == ShiftKind::Arithmetic || (K == ShiftKind::Logical && Left))
			{
				const uint64_t shifted = v << _s;
				result = shifted & mask;
				carry = static_cast<uint32_t>(shifted >> w) & 1;
				bool overflow = false;
				if constexpr (K == ShiftKind::Arithmetic)
				{
					// Overflow unless the bits shifted out and the new sign were all equal.
					if (_s < w)
					{
						const uint32_t m = g_topBits<S>[_s + 1];
						overflow = (_v & m) != 0 && (_v & m) != m;
					}
					else
						overflow = _v != 0;
				}
				storeShiftFlags<S>(_cpu, static_cast<uint32_t>(result), carry, overflow, true);
			}
			else if constexpr (K == ShiftKind::Logical)
			{
				result = v >> _s;
				carry = static_cast<uint32_t>(v >> (_s - 1)) & 1;
				storeShiftFlags<S>(_cpu, static_cast<uint32_t>(result), carry, false, true);
			}
			else if constexpr (K == ShiftKind::Rotate)
			{
				const uint32_t r = _s % w;
				if (r == 0)
					result = v;
				else if constexpr (Left)
					result = ((v << r) | (v >> (w - r))) & mask;
				else
					result = ((v >> r) | (v << (w - r))) & mask;
				// The last bit rotated out is where it landed: the bit 0 (left) or the sign (right).
				carry = Left ? static_cast<uint32_t>(result & 1) : static_cast<uint32_t>(result >> (w - 1)) & 1;
				storeShiftFlags<S>(_cpu, static_cast<uint32_t>(result), carry, false, false);
			}
			else
			{
				// A ring of w+1 bits with X above the most significant bit.
				constexpr uint64_t ringMask = (uint64_t{1} << (w + 1)) - 1;
				uint64_t ring = v | (uint64_t{(_cpu.xFlag >> 8) & 1} << w);
				const uint32_t r = _s % (w + 1);
				if (r != 0)
				{
					if constexpr (Left)
						ring = ((ring << r) | (ring >> (w + 1 - r))) & ringMask;
					else
						ring = ((ring >> r) | (ring << (w + 1 - r))) & ringMask;
				}
				result = ring & mask;
				carry = static_cast<uint32_t>(ring >> w) & 1;
				storeShiftFlags<S>(_cpu, static_cast<uint32_t>(result), carry, false, true);
			}
			return static_cast<uint32_t>(result);
		}

		// Data register Dy (bits 2-0), count from bits 11-9: 1-8 (0 meaning 8) or Dx modulo 64.
		template <ShiftKind K, bool Left, Size S, bool CountInRegister> void op_ShiftReg(CpuState& _cpu)
		{
			const uint32_t dy = _cpu.ir & 7;
			uint32_t count;
			if constexpr (CountInRegister)
				count = _cpu.regs[(_cpu.ir >> 9) & 7] & 63;
			else
			{
				count = (_cpu.ir >> 9) & 7;
				if (count == 0)
					count = 8;
			}
			const uint32_t v = _cpu.regs[dy] & sizeMask(S);

			if constexpr (CountInRegister)
			{
				if (count == 0)
				{
					setValueFlags<S>(_cpu, v);
					if constexpr (K == ShiftKind::RotateExtend)
						_cpu.cFlag = _cpu.xFlag;
					return;
				}
				// Charged for the whole count, also where a rotate reduces it or a shift saturates.
				_cpu.remainingCycles -= static_cast<int32_t>(count << _cpu.shiftCountCycleShift);
			}

			writeDataRegister<S>(_cpu, dy, shiftOperand<K, Left, S>(_cpu, v, count));
		}

		// A word in memory by one bit.
		template <ShiftKind K, bool Left, EaMode M> void op_ShiftMem(CpuState& _cpu)
		{
			const uint32_t addr = Ea<M, Size::Word>::address(_cpu);
			const uint32_t v = read16(_cpu, addr);
			write16(_cpu, addr, shiftOperand<K, Left, Size::Word>(_cpu, v, 1));
		}

		// 68020 and 68040 cycles of the register forms by count source, and of the memory base.
		struct LaterCycles
		{
			uint8_t immediate, registerCount, memory;
		};

		constexpr LaterCycles laterCycles(ShiftKind _k, bool _left)
		{
			switch (_k)
			{
			case ShiftKind::Arithmetic:
				return _left ? LaterCycles{8, 8, 6} : LaterCycles{6, 6, 5};
			case ShiftKind::Logical:
				return LaterCycles{4, 6, 5};
			case ShiftKind::RotateExtend:
				return LaterCycles{12, 12, 5};
			default:
				return LaterCycles{8, 8, 7};
			}
		}

		template <ShiftKind K, bool Left, Size S, bool CountInRegister> constexpr OpcodeHandlerEntry registerRow()
		{
			constexpr LaterCycles later = laterCycles(K, Left);
			constexpr uint8_t early = S == Size::Long ? 8 : 6;
			constexpr uint8_t c020 = CountInRegister ? later.registerCount : later.immediate;
			constexpr uint32_t match =
				0xE000 | (Left ? 0x100 : 0) | sizeField(S) | (CountInRegister ? 0x20 : 0) | (static_cast<uint32_t>(K) << 3);
			return row(&op_ShiftReg<K, Left, S, CountInRegister>, 0xF1F8, match, {early, early, c020, c020});
		}

		template <ShiftKind K, bool Left> constexpr auto shiftRowsOf()
		{
			constexpr LaterCycles later = laterCycles(K, Left);
			const std::array<OpcodeHandlerEntry, 6> registerRows = {{
				registerRow<K, Left, Size::Byte, false>(),
				registerRow<K, Left, Size::Word, false>(),
				registerRow<K, Left, Size::Long, false>(),
				registerRow<K, Left, Size::Byte, true>(),
				registerRow<K, Left, Size::Word, true>(),
				registerRow<K, Left, Size::Long, true>(),
			}};
			return joinRows(registerRows, eaRows(ModesMemoryAlterable{}, [](auto _m) { return &op_ShiftMem<K, Left, decltype(_m)::value>; },
												 Size::Word, 0xFFC0, 0xE0C0 | (static_cast<uint32_t>(K) << 9) | (Left ? 0x100 : 0),
												 {8, 8, later.memory, later.memory}));
		}
	} // namespace

	RowSpan rowsShift()
	{
		static constexpr auto rows = joinRows(shiftRowsOf<ShiftKind::Arithmetic, false>(), shiftRowsOf<ShiftKind::Arithmetic, true>(),
											  shiftRowsOf<ShiftKind::Logical, false>(), shiftRowsOf<ShiftKind::Logical, true>(),
											  shiftRowsOf<ShiftKind::RotateExtend, false>(), shiftRowsOf<ShiftKind::RotateExtend, true>(),
											  shiftRowsOf<ShiftKind::Rotate, false>(), shiftRowsOf<ShiftKind::Rotate, true>());
		return spanOf(rows);
	}
} // namespace cpu68k
