// MOVE from and to CCR and SR, MOVE An,USP and MOVE USP,An.
//
// The privilege or model test comes first: a failing one takes its exception before any
// extension word is fetched or register stepped, so the frame shows the instruction's start.

#include "mcu/cpu/exceptions.h"
#include "mcu/cpu/ops/opcodeFamilies.h"
#include "mcu/cpu/ops/sizedRows.h"
#include "mcu/cpu/statusRegister.h"

namespace cpu68k
{
	namespace
	{
		// A word destination written without a read first; Dn keeps bits 31-16.
		template <EaMode M> void writeStatusWord(CpuState& _cpu, uint32_t _value)
		{
			if constexpr (M == EaMode::Dn)
				writeDataRegister<Size::Word>(_cpu, _cpu.ir & 7, _value);
			else
				write16(_cpu, Ea<M, Size::Word>::address(_cpu), _value);
		}

		// The 68000 has no MOVE from CCR.
		template <EaMode M> void op_MoveFromCcr(CpuState& _cpu)
		{
			if (!(_cpu.cpuType & models010Up))
			{
				exceptionIllegal(_cpu);
				return;
			}
			writeStatusWord<M>(_cpu, getSr(_cpu) & 0x1F);
		}

		// Any mode; only the operand's low byte counts and the upper byte of SR stays.
		template <EaMode M> void op_MoveToCcr(CpuState& _cpu)
		{
			setCcr(_cpu, Ea<M, Size::Word>::read(_cpu));
		}

		// Privileged from the 68010 on; the 68000 lets user state read SR.
		template <EaMode M> void op_MoveFromSr(CpuState& _cpu)
		{
			if (_cpu.cpuType != cpuType68000 && !_cpu.sFlag)
			{
				exceptionPrivilege(_cpu);
				return;
			}
			writeStatusWord<M>(_cpu, getSr(_cpu));
		}

		// A lowered mask lets a pending interrupt in at the end of the instruction; a cleared S
		// switches A7 to the user stack pointer within it.
		template <EaMode M> void op_MoveToSr(CpuState& _cpu)
		{
			if (!_cpu.sFlag)
			{
				exceptionPrivilege(_cpu);
				return;
			}
			setSrAndCheckInterrupts(_cpu, Ea<M, Size::Word>::read(_cpu));
		}

		// In supervisor state the user stack pointer is the bank's slot 0.
		void op_MoveToUsp(CpuState& _cpu)
		{
			if (!_cpu.sFlag)
			{
				exceptionPrivilege(_cpu);
				return;
			}
			_cpu.stackBank[0] = _cpu.regs[8 + (_cpu.ir & 7)];
		}

		// MOVE USP,A7 overwrites the active supervisor stack pointer.
		void op_MoveFromUsp(CpuState& _cpu)
		{
			if (!_cpu.sFlag)
			{
				exceptionPrivilege(_cpu);
				return;
			}
			_cpu.regs[8 + (_cpu.ir & 7)] = _cpu.stackBank[0];
		}
	} // namespace

	RowSpan rowsStatusMoves()
	{
		static constexpr auto rows = joinRows(
			modeRows<Size::Word>(
				ModesDataAlterable{}, [](auto _m) { return &op_MoveFromSr<decltype(_m)::value>; },
				registerOrMemory({6, 4, 8, 8}, {8, 8, 8, 8}), 0xFFC0, 0x40C0),
			modeRows<Size::Word>(
				ModesDataAlterable{}, [](auto _m) { return &op_MoveFromCcr<decltype(_m)::value>; },
				registerOrMemory({0, 4, 4, 4}, {0, 8, 4, 4}), 0xFFC0, 0x42C0),
			eaRows(ModesData{}, [](auto _m) { return &op_MoveToCcr<decltype(_m)::value>; }, Size::Word, 0xFFC0, 0x44C0, {12, 12, 4, 4}),
			eaRows(ModesData{}, [](auto _m) { return &op_MoveToSr<decltype(_m)::value>; }, Size::Word, 0xFFC0, 0x46C0, {12, 12, 8, 8}),
			std::array<OpcodeHandlerEntry, 2>{{
				row(&op_MoveToUsp, 0xFFF8, 0x4E60, {4, 6, 2, 2}),
				row(&op_MoveFromUsp, 0xFFF8, 0x4E68, {4, 6, 2, 2}),
			}});
		return spanOf(rows);
	}
} // namespace cpu68k
