// JMP, JSR, CALLM and RTM.

#include "mcu/cpu/exceptions.h"
#include "mcu/cpu/opcodeRows.h"
#include "mcu/cpu/ops/idleLoop.h"
#include "mcu/cpu/ops/opcodeFamilies.h"

namespace cpu68k
{
	template <EaMode M> void op_Jmp(CpuState& _cpu)
	{
		// The size argument has no effect on a jump target, as no control mode steps a register.
		_cpu.pc = Ea<M, Size::Long>::address(_cpu);
		applyIdleLoopRule(_cpu);
	}

	// The target is computed with the registers as they are before the push.
	template <EaMode M> void op_Jsr(CpuState& _cpu)
	{
		const uint32_t target = Ea<M, Size::Long>::address(_cpu);
		// Computing the target has already moved pc past the extension words, so pc is now the
		// return address. JSR (d16,An) at 0x1000 pushes 0x1004.
		push32(_cpu, _cpu.pc);
		_cpu.pc = target;
	}

	// No module call is made: CALLM only steps over its words (the argument-count word and the
	// operand's extension words).
	template <EaMode M> void op_Callm(CpuState& _cpu)
	{
		if (!(_cpu.cpuType & models020Only))
		{
			exceptionIllegal(_cpu);
			return;
		}
		// These reads serve to advance pc; their results are dropped. (An) has no extension word
		// and matches no branch.
		if constexpr (M == EaMode::AnDisp || M == EaMode::AbsW || M == EaMode::PcDisp)
			readImm16(_cpu);
		else if constexpr (M == EaMode::AbsL)
			readImm32(_cpu);
		else if constexpr (M == EaMode::AnIndex)
			getEaIndexed(_cpu, _cpu.regs[8 + (_cpu.ir & 7)]);
		else if constexpr (M == EaMode::PcIndex)
			getEaPcIndexed(_cpu);
		// Accounts for the argument-count word: with abs.L, pc ends 4 + 2 = 6 bytes past the
		// opcode word.
		_cpu.pc += 2;
	}

	// On the 68020 the opcode is accepted without any effect on registers, memory or flags.
	void op_Rtm(CpuState& _cpu)
	{
		if (!(_cpu.cpuType & models020Only))
			exceptionIllegal(_cpu);
	}

	namespace
	{
		// Cycles by control mode in the order of ModesControl: (An), (d16,An), (d8,An,Xn), abs.W,
		// abs.L, (d16,PC), (d8,PC,Xn).
		struct ModeCycles
		{
			// The tables below fill these by position, so reordering them would silently shift the
			// costs.
			Cycles an, anDisp, anIndex, absW, absL, pcDisp, pcIndex;

			constexpr Cycles of(EaMode _m) const
			{
				switch (_m)
				{
				case EaMode::AnInd:
					return an;
				case EaMode::AnDisp:
					return anDisp;
				case EaMode::AnIndex:
					return anIndex;
				case EaMode::AbsW:
					return absW;
				case EaMode::AbsL:
					return absL;
				case EaMode::PcDisp:
					return pcDisp;
				// Stands for (d8,PC,Xn), but a mode outside ModesControl would also end up here.
				default:
					return pcIndex;
				}
			}
		};

		constexpr ModeCycles jmpCycles{{8, 8, 4, 4},   {10, 10, 5, 5}, {14, 14, 7, 7}, {10, 10, 4, 4},
									   {12, 12, 4, 4}, {10, 10, 5, 5}, {14, 14, 7, 7}};
		// In the first two columns each entry is the JMP cost plus 8 for pushing the return
		// address; the other two equal JMP.
		constexpr ModeCycles jsrCycles{{16, 16, 4, 4}, {18, 18, 5, 5}, {22, 22, 7, 7}, {18, 18, 4, 4},
									   {20, 20, 4, 4}, {18, 18, 5, 5}, {22, 22, 7, 7}};
		constexpr ModeCycles callmCycles{{0, 0, 64, 64}, {0, 0, 65, 65}, {0, 0, 67, 67}, {0, 0, 64, 64},
										 {0, 0, 64, 64}, {0, 0, 65, 65}, {0, 0, 67, 67}};

		template <EaMode... Ms, typename Pick>
		constexpr std::array<OpcodeHandlerEntry, sizeof...(Ms)> controlRows(EaModes<Ms...>, Pick _pick, uint32_t _match,
																			const ModeCycles& _cycles)
		{
			// Modes with a register field leave bits 2-0 open, so JMP (d16,An) covers
			// 0x4EE8-0x4EEF, while abs.W matches 0x4EF8 alone.
			return {{row(_pick(EaModeTag<Ms>{}), hasRegisterField(Ms) ? 0xFFF8 : 0xFFFF, _match | modeField(Ms), _cycles.of(Ms))...}};
		}
	} // namespace

	RowSpan rowsJump()
	{
		static constexpr auto rows = joinRows(controlRows(
												  ModesControl{}, [](auto _m) { return &op_Jmp<decltype(_m)::value>; }, 0x4EC0, jmpCycles),
											  controlRows(
												  ModesControl{}, [](auto _m) { return &op_Jsr<decltype(_m)::value>; }, 0x4E80, jsrCycles));
		return spanOf(rows);
	}

	RowSpan rowsCallm()
	{
		// RTM takes 0x06C0-0x06CF, a register number in four bits. CALLM starts at 0x06D0 with
		// (An), so the two never overlap.
		static constexpr auto rows =
			joinRows(controlRows(
						 ModesControl{}, [](auto _m) { return &op_Callm<decltype(_m)::value>; }, 0x06C0, callmCycles),
					 std::array<OpcodeHandlerEntry, 1>{{row(&op_Rtm, 0xFFF0, 0x06C0, {0, 0, 19, 19})}});
		return spanOf(rows);
	}
} // namespace cpu68k
