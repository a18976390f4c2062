// MOVE, MOVEA and MOVEQ.
//
// One handler per (size, source mode, destination mode). The source operand, with its extension
// words, is read completely before the destination's extension words are fetched, so a register
// stepped by the source is seen stepped by the destination.

#include "mcu/cpu/opcodeRows.h"
#include "mcu/cpu/ops/arithmeticFlags.h"
#include "mcu/cpu/ops/opcodeFamilies.h"

namespace cpu68k
{
	// The flags come from the same value that is stored and are set after the write. A data
	// register takes only the low S bits, while memory modes compute their address once and write
	// there.
	template <Size S, EaMode Src, EaMode Dst> void op_Move(CpuState& _cpu)
	{
		const uint32_t value = Ea<Src, S>::read(_cpu, _cpu.ir & 7);
		const uint32_t dstReg = (_cpu.ir >> 9) & 7;

		if constexpr (Dst == EaMode::Dn)
			writeDataRegister<S>(_cpu, dstReg, value);
		else if constexpr (S == Size::Long && Dst == EaMode::AnPreDec)
		{
			// The one long write that is split: low word (higher address) first.
			const uint32_t addr = Ea<Dst, S>::address(_cpu, dstReg);
			// With A0 = 0x1000 and value 0x12345678, addr is 0xFFC: 0x5678 goes to 0xFFE first,
			// then 0x1234 to 0xFFC.
			write16(_cpu, addr + 2, value);
			write16(_cpu, addr, value >> 16);
		}
		else
			writeMemory<S>(_cpu, Ea<Dst, S>::address(_cpu, dstReg), value);

		setValueFlags<S>(_cpu, value);
	}

	// A word source fills the whole address register by sign extension, so 0x8000 becomes
	// 0xFFFF8000. No flag is touched, unlike in op_Move.
	template <Size S, EaMode Src> void op_Movea(CpuState& _cpu)
	{
		const uint32_t value = signExtend(S, Ea<Src, S>::read(_cpu, _cpu.ir & 7));
		// Stored after the source has been read and stepped, so MOVEA.L (A0)+,A0 leaves the loaded
		// value in A0, not the incremented address.
		_cpu.regs[8 + ((_cpu.ir >> 9) & 7)] = value;
	}

	void op_Moveq(CpuState& _cpu)
	{
		// The immediate is the opcode's own low byte, so no extension word is fetched: 0x70FF puts
		// 0xFFFFFFFF in D0. The flags are then judged on all 32 bits.
		const uint32_t value = signExtend(Size::Byte, _cpu.ir);
		_cpu.regs[(_cpu.ir >> 9) & 7] = value;
		setValueFlags<Size::Long>(_cpu, value);
	}

	namespace
	{
		// Bits 11-6 of a MOVE destination: register in 11-9, mode in 8-6 (register 0 where the
		// row leaves it free).
		constexpr uint32_t moveDestinationField(EaMode _m)
		{
			const uint32_t f = modeField(_m);
			// A source field has the mode above the register; a destination has them swapped. For
			// abs.L the field 0x39 (mode 7, register 1) becomes 0x200 | 0x1C0 = 0x3C0.
			return ((f & 7) << 9) | ((f >> 3) << 6);
		}

		// The destination's share of a MOVE's cycles.
		constexpr uint32_t moveDestinationCycles(EaMode _m, Size _s, CycleColumn _col)
		{
			// These two columns take no account of the operand size; the 68000 and 68010 values
			// further down do.
			if (_col == column68020 || _col == column68040)
			{
				switch (_m)
				{
				case EaMode::Dn:
				case EaMode::An:
					return 2;
				case EaMode::AnInd:
				case EaMode::AnPostInc:
				case EaMode::A7PostInc:
				case EaMode::AbsW:
					return 4;
				case EaMode::AnPreDec:
				case EaMode::A7PreDec:
				case EaMode::AnDisp:
					return 5;
				case EaMode::AnIndex:
					return 7;
				// Any mode not listed gets the abs.L figure without complaint, so only destination
				// modes may be passed in.
				default:
					return 6; // abs.L
				}
			}
			const bool isLong = _s == Size::Long;
			switch (_m)
			{
			case EaMode::Dn:
			case EaMode::An:
				return 4;
			case EaMode::AnInd:
			case EaMode::AnPostInc:
			case EaMode::A7PostInc:
				return isLong ? 12 : 8;
			case EaMode::AnPreDec:
			case EaMode::A7PreDec:
				// Long predecrement is the one case here where the 68010 differs from the 68000.
				return isLong ? (_col == column68010 ? 14 : 12) : 8;
			case EaMode::AnDisp:
			case EaMode::AbsW:
				return isLong ? 16 : 12;
			case EaMode::AnIndex:
				return isLong ? 18 : 14;
			default:
				return isLong ? 20 : 16; // abs.L
			}
		}

		constexpr uint8_t moveCycles(EaMode _src, EaMode _dst, Size _s, CycleColumn _col)
		{
			return static_cast<uint8_t>(eaCycleAddend(_src, _s, _col) + moveDestinationCycles(_dst, _s, _col));
		}

		constexpr uint32_t moveSizeBits(Size _s)
		{
			// MOVE has its own size code in bits 13-12: 1 for byte, 3 for word, 2 for long, not
			// the 0, 1, 2 order that NEG or CLR use in bits 7-6.
			return _s == Size::Byte ? 0x1000 : _s == Size::Word ? 0x3000 : 0x2000;
		}

		constexpr OpcodeHandlerEntry moveRow(OpcodeHandler _handler, Size _s, EaMode _src, EaMode _dst)
		{
			// The base mask leaves both register fields free, bits 11-9 and 2-0. A mode without a
			// register uses those bits to tell itself apart, so they must be compared too: MOVE.B
			// #imm,abs.L gets mask 0xFFFF and match 0x13FC.
			const uint32_t mask = 0xF1F8 | (hasRegisterField(_src) ? 0 : 0x0007) | (hasRegisterField(_dst) ? 0 : 0x0E00);
			const uint32_t match = moveSizeBits(_s) | moveDestinationField(_dst) | modeField(_src);
			return row(_handler, mask, match,
					   {moveCycles(_src, _dst, _s, column68000), moveCycles(_src, _dst, _s, column68010),
						moveCycles(_src, _dst, _s, column68020), moveCycles(_src, _dst, _s, column68040)});
		}

		template <Size S, EaMode Src, EaMode... Dsts>
		constexpr std::array<OpcodeHandlerEntry, sizeof...(Dsts)> moveRowsFrom(EaModes<Dsts...>)
		{
			// Handler and row are expanded from the same mode pair, so a row's match and cycles
			// belong to the handler it points to.
			return {{moveRow(&op_Move<S, Src, Dsts>, S, Src, Dsts)...}};
		}

		template <Size S, EaMode... Srcs, typename Dsts> constexpr auto moveRows(EaModes<Srcs...>, Dsts _dsts)
		{
			// Expands over the sources, each giving one row per destination; the byte lists give
			// 13 x 10 = 130 rows.
			return joinRows(moveRowsFrom<S, Srcs>(_dsts)...);
		}

		template <Size S, EaMode... Srcs> constexpr std::array<OpcodeHandlerEntry, sizeof...(Srcs)> moveaRows(EaModes<Srcs...>)
		{
			// MOVEA is encoded as a MOVE whose destination mode is An, which moveDestinationField
			// turns into 0x40: MOVEA.W D0,A0 is 0x3040.
			return {{moveRow(&op_Movea<S, Srcs>, S, Srcs, EaMode::An)...}};
		}

		using ByteSources =
			EaModes<EaMode::Dn, EaMode::AnInd, EaMode::AnPostInc, EaMode::A7PostInc, EaMode::AnPreDec, EaMode::A7PreDec, EaMode::AnDisp,
					EaMode::AnIndex, EaMode::AbsW, EaMode::AbsL, EaMode::PcDisp, EaMode::PcIndex, EaMode::Imm>;
		using ByteDestinations = EaModes<EaMode::Dn, EaMode::AnInd, EaMode::AnPostInc, EaMode::A7PostInc, EaMode::AnPreDec,
										 EaMode::A7PreDec, EaMode::AnDisp, EaMode::AnIndex, EaMode::AbsW, EaMode::AbsL>;
	} // namespace

	RowSpan rowsMove()
	{
		// Bytes need their own lists: An is no byte operand, and A7 steps by 2 to stay even, hence
		// its separate modes. The array is static because the returned span refers to it.
		static constexpr auto rows = joinRows(
			moveRows<Size::Byte>(ByteSources{}, ByteDestinations{}), moveRows<Size::Word>(ModesAll{}, ModesDataAlterable{}),
			moveRows<Size::Long>(ModesAll{}, ModesDataAlterable{}), moveaRows<Size::Word>(ModesAll{}), moveaRows<Size::Long>(ModesAll{}));
		return spanOf(rows);
	}

	RowSpan rowsMoveq()
	{
		// Bit 8 must be 0; the register in bits 11-9 and the data in bits 7-0 stay free.
		static constexpr std::array<OpcodeHandlerEntry, 1> rows = {{row(&op_Moveq, 0xF100, 0x7000, {4, 4, 2, 2})}};
		return spanOf(rows);
	}
} // namespace cpu68k
