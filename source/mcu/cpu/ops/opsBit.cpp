// BTST, BCHG, BCLR and BSET with the bit number in a data register or an immediate word, and TAS.

#include "mcu/cpu/ops/opcodeFamilies.h"
#include "mcu/cpu/ops/arithmeticFlags.h"
#include "mcu/cpu/ops/sizedRows.h"

namespace cpu68k
{
	namespace
	{
		// Opcode bits 7-6.
		enum class BitOp : uint32_t
		{
			Tst,
			Chg,
			Clr,
			Set,
		};

		template <BitOp Op> constexpr uint32_t changeBit(uint32_t _v, uint32_t _mask)
		{
			if constexpr (Op == BitOp::Chg)
				return _v ^ _mask;
			else if constexpr (Op == BitOp::Clr)
				return _v & ~_mask;
			else if constexpr (Op == BitOp::Set)
				return _v | _mask;
			else
				return _v;
		}

		// Z reports the bit as it was; a register holds 32 bits, a memory operand is one byte,
		// and the bit number counts modulo the width.
		template <BitOp Op, EaMode M> void applyBit(CpuState& _cpu, uint32_t _bitNumber)
		{
			if constexpr (M == EaMode::Dn)
			{
				uint32_t& dy = _cpu.regs[_cpu.ir & 7];
				const uint32_t mask = 1u << (_bitNumber & 31);
				_cpu.notZFlag = dy & mask;
				dy = changeBit<Op>(dy, mask);
			}
			else if constexpr (M == EaMode::Imm)
			{
				static_assert(Op == BitOp::Tst, "only BTST takes an immediate operand");
				_cpu.notZFlag = readImm8(_cpu) & (1u << (_bitNumber & 7));
			}
			else
			{
				const uint32_t addr = Ea<M, Size::Byte>::address(_cpu);
				const uint32_t v = read8(_cpu, addr);
				const uint32_t mask = 1u << (_bitNumber & 7);
				_cpu.notZFlag = v & mask;
				if constexpr (Op != BitOp::Tst)
					write8(_cpu, addr, changeBit<Op>(v, mask));
			}
		}

		// Bit number from Dd (opcode bits 11-9), all 32 bits of it.
		template <BitOp Op, EaMode M> void op_BitDynamic(CpuState& _cpu)
		{
			applyBit<Op, M>(_cpu, _cpu.regs[(_cpu.ir >> 9) & 7]);
		}

		// Bit number from the word after the opcode, before the operand's extension words.
		template <BitOp Op, EaMode M> void op_BitStatic(CpuState& _cpu)
		{
			const uint32_t bitNumber = readImm16(_cpu);
			applyBit<Op, M>(_cpu, bitNumber);
		}

		// N and Z from the byte before bit 7 is set; the write always happens, as an ordinary
		// byte write after an ordinary byte read.
		template <EaMode M> void op_Tas(CpuState& _cpu)
		{
			if constexpr (M == EaMode::Dn)
			{
				uint32_t& dn = _cpu.regs[_cpu.ir & 7];
				setValueFlags<Size::Byte>(_cpu, dn);
				dn |= 0x80;
			}
			else
			{
				const uint32_t addr = Ea<M, Size::Byte>::address(_cpu);
				const uint32_t v = read8(_cpu, addr);
				setValueFlags<Size::Byte>(_cpu, v);
				write8(_cpu, addr, v | 0x80);
			}
		}

		using ModesBtstDynamic = EaModes<EaMode::Dn, EaMode::AnInd, EaMode::AnPostInc, EaMode::AnPreDec, EaMode::AnDisp, EaMode::AnIndex,
										 EaMode::AbsW, EaMode::AbsL, EaMode::PcDisp, EaMode::PcIndex, EaMode::Imm>;
		using ModesBtstStatic = EaModes<EaMode::Dn, EaMode::AnInd, EaMode::AnPostInc, EaMode::AnPreDec, EaMode::AnDisp, EaMode::AnIndex,
										EaMode::AbsW, EaMode::AbsL, EaMode::PcDisp, EaMode::PcIndex>;

		template <BitOp Op> using BitModes = std::conditional_t<Op == BitOp::Tst, ModesBtstDynamic, ModesDataAlterable>;
		template <BitOp Op> using StaticBitModes = std::conditional_t<Op == BitOp::Tst, ModesBtstStatic, ModesDataAlterable>;

		template <BitOp Op> constexpr auto bitRows(Cycles _dynReg, Cycles _dynMem, Cycles _statReg, Cycles _statMem)
		{
			constexpr uint32_t opField = static_cast<uint32_t>(Op) << 6;
			return joinRows(modeRows<Size::Byte>(
								BitModes<Op>{}, [](auto _m) { return &op_BitDynamic<Op, decltype(_m)::value>; },
								registerOrMemory(_dynReg, _dynMem), 0xF1C0, 0x0100 | opField),
							modeRows<Size::Byte>(
								StaticBitModes<Op>{}, [](auto _m) { return &op_BitStatic<Op, decltype(_m)::value>; },
								registerOrMemory(_statReg, _statMem), 0xFFC0, 0x0800 | opField));
		}
	} // namespace

	RowSpan rowsBit()
	{
		static constexpr auto rows = joinRows(bitRows<BitOp::Tst>({6, 6, 4, 4}, {4, 4, 4, 4}, {10, 10, 4, 4}, {8, 8, 4, 4}),
											  bitRows<BitOp::Chg>({8, 8, 4, 4}, {8, 8, 4, 4}, {12, 12, 4, 4}, {12, 12, 4, 4}),
											  bitRows<BitOp::Clr>({10, 10, 4, 4}, {8, 10, 4, 4}, {14, 14, 4, 4}, {12, 12, 4, 4}),
											  bitRows<BitOp::Set>({8, 8, 4, 4}, {8, 8, 4, 4}, {12, 12, 4, 4}, {12, 12, 4, 4}));
		return spanOf(rows);
	}

	RowSpan rowsTas()
	{
		static constexpr auto rows = modeRows<Size::Byte>(
			ModesDataAlterable{}, [](auto _m) { return &op_Tas<decltype(_m)::value>; }, registerOrMemory({4, 4, 4, 4}, {14, 14, 12, 12}),
			0xFFC0, 0x4AC0);
		return spanOf(rows);
	}
} // namespace cpu68k
