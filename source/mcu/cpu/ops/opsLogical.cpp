// AND, OR and EOR, their immediate forms ANDI, ORI and EORI, and the immediate forms on CCR and
// SR. NOT is built with negate and clear.

#include "mcu/cpu/exceptions.h"
#include "mcu/cpu/ops/opcodeFamilies.h"
#include "mcu/cpu/ops/arithmeticFlags.h"
#include "mcu/cpu/ops/sizedRows.h"
#include "mcu/cpu/statusRegister.h"

namespace cpu68k
{
	namespace
	{
		enum class LogicOp
		{
			And,
			Or,
			Eor,
		};

		template <LogicOp Op> constexpr uint32_t combine(uint32_t _dst, uint32_t _src)
		{
			if constexpr (Op == LogicOp::And)
				return _dst & _src;
			else if constexpr (Op == LogicOp::Or)
				return _dst | _src;
			else
				return _dst ^ _src;
		}

		// Combines the source into the operand of opcode bits 5-0: the low bits of a data
		// register, or a read-modify-write of one memory address computed once.
		template <LogicOp Op, Size S, EaMode M> void combineIntoEa(CpuState& _cpu, uint32_t _src)
		{
			if constexpr (M == EaMode::Dn)
			{
				const uint32_t reg = _cpu.ir & 7;
				const uint32_t r = combine<Op>(_cpu.regs[reg], _src) & sizeMask(S);
				writeDataRegister<S>(_cpu, reg, r);
				setValueFlags<S>(_cpu, r);
			}
			else
			{
				const uint32_t addr = Ea<M, S>::address(_cpu);
				const uint32_t r = combine<Op>(readMemory<S>(_cpu, addr), _src) & sizeMask(S);
				setValueFlags<S>(_cpu, r);
				writeMemory<S>(_cpu, addr, r);
			}
		}

		// AND <ea>,Dd and OR <ea>,Dd.
		template <LogicOp Op, Size S, EaMode M> void op_LogicEaToDn(CpuState& _cpu)
		{
			const uint32_t src = Ea<M, S>::read(_cpu);
			const uint32_t reg = (_cpu.ir >> 9) & 7;
			const uint32_t r = combine<Op>(_cpu.regs[reg], src) & sizeMask(S);
			writeDataRegister<S>(_cpu, reg, r);
			setValueFlags<S>(_cpu, r);
		}

		// AND Dd,<ea>, OR Dd,<ea> and EOR Dd,<ea>.
		template <LogicOp Op, Size S, EaMode M> void op_LogicDnToEa(CpuState& _cpu)
		{
			combineIntoEa<Op, S, M>(_cpu, _cpu.regs[(_cpu.ir >> 9) & 7]);
		}

		// ANDI, ORI and EORI: the immediate comes before the destination's extension words.
		template <LogicOp Op, Size S, EaMode M> void op_LogicImm(CpuState& _cpu)
		{
			const uint32_t imm = readImmediate<S>(_cpu);
			combineIntoEa<Op, S, M>(_cpu, imm);
		}

		// ANDI, ORI and EORI to CCR: allowed in user state; only the immediate's low byte counts
		// and bits 7-5 of the result are dropped.
		template <LogicOp Op> void op_LogicImmToCcr(CpuState& _cpu)
		{
			const uint32_t imm = readImm16(_cpu) & 0xFF;
			setCcr(_cpu, combine<Op>(getSr(_cpu) & 0x1F, imm));
		}

		// ANDI, ORI and EORI to SR: privileged, and a lowered mask lets a pending interrupt in
		// before the next instruction.
		template <LogicOp Op> void op_LogicImmToSr(CpuState& _cpu)
		{
			if (!_cpu.sFlag)
			{
				exceptionPrivilege(_cpu);
				return;
			}
			const uint32_t imm = readImm16(_cpu);
			setSrAndCheckInterrupts(_cpu, combine<Op>(getSr(_cpu), imm) & 0xFFFF);
		}

		constexpr Cycles ccrSrCycles{20, 16, 12, 12};

		// ANDI, ORI, EORI #imm,<ea> of one size.
		template <LogicOp Op, Size S> constexpr auto immediateRows(uint32_t _match)
		{
			constexpr bool isLong = S == Size::Long;
			return sizedRows<S>(
				ModesDataAlterable{}, [](auto _m) { return &op_LogicImm<Op, S, decltype(_m)::value>; },
				registerOrMemory(isLong ? Cycles{16, 14, 2, 2} : Cycles{8, 8, 2, 2}, isLong ? Cycles{20, 20, 4, 4} : Cycles{12, 12, 4, 4}),
				0xFFC0, _match);
		}

		template <LogicOp Op> constexpr auto immediateRowsAllSizes(uint32_t _match)
		{
			return joinRows(immediateRows<Op, Size::Byte>(_match), immediateRows<Op, Size::Word>(_match),
							immediateRows<Op, Size::Long>(_match),
							std::array<OpcodeHandlerEntry, 2>{{
								row(&op_LogicImmToCcr<Op>, 0xFFFF, _match | 0x3C, ccrSrCycles),
								row(&op_LogicImmToSr<Op>, 0xFFFF, _match | 0x7C, ccrSrCycles),
							}});
		}

		// AND and OR between Dd and <ea>, both directions, of one size.
		template <LogicOp Op, Size S> constexpr auto andOrRows(uint32_t _match)
		{
			constexpr bool isLong = S == Size::Long;
			// The long Dn and #imm sources cost 2 more than the other long sources on the 68000.
			constexpr auto toDnBase = [](EaMode _m)
			{
				if (!isLong)
					return Cycles{4, 4, 2, 2};
				return (_m == EaMode::Dn || _m == EaMode::Imm) ? Cycles{8, 6, 2, 2} : Cycles{6, 6, 2, 2};
			};
			constexpr Cycles toEaBase = isLong ? Cycles{12, 12, 4, 4} : Cycles{8, 8, 4, 4};
			return joinRows(sizedRows<S>(
								ModesData{}, [](auto _m) { return &op_LogicEaToDn<Op, S, decltype(_m)::value>; }, toDnBase, 0xF1C0, _match),
							sizedRows<S>(
								ModesMemoryAlterable{}, [](auto _m) { return &op_LogicDnToEa<Op, S, decltype(_m)::value>; },
								registerOrMemory(toEaBase, toEaBase), 0xF1C0, _match | 0x100));
		}

		template <Size S> constexpr auto eorRows()
		{
			constexpr bool isLong = S == Size::Long;
			return sizedRows<S>(
				ModesDataAlterable{}, [](auto _m) { return &op_LogicDnToEa<LogicOp::Eor, S, decltype(_m)::value>; },
				registerOrMemory(isLong ? Cycles{8, 6, 2, 2} : Cycles{4, 4, 2, 2}, isLong ? Cycles{12, 12, 4, 4} : Cycles{8, 8, 4, 4}),
				0xF1C0, 0xB100);
		}
	} // namespace

	RowSpan rowsAnd()
	{
		static constexpr auto rows = joinRows(andOrRows<LogicOp::And, Size::Byte>(0xC000), andOrRows<LogicOp::And, Size::Word>(0xC000),
											  andOrRows<LogicOp::And, Size::Long>(0xC000), immediateRowsAllSizes<LogicOp::And>(0x0200));
		return spanOf(rows);
	}

	RowSpan rowsOr()
	{
		static constexpr auto rows = joinRows(andOrRows<LogicOp::Or, Size::Byte>(0x8000), andOrRows<LogicOp::Or, Size::Word>(0x8000),
											  andOrRows<LogicOp::Or, Size::Long>(0x8000), immediateRowsAllSizes<LogicOp::Or>(0x0000));
		return spanOf(rows);
	}

	RowSpan rowsEor()
	{
		static constexpr auto rows =
			joinRows(eorRows<Size::Byte>(), eorRows<Size::Word>(), eorRows<Size::Long>(), immediateRowsAllSizes<LogicOp::Eor>(0x0A00));
		return spanOf(rows);
	}
} // namespace cpu68k
