// TRAP #n, TRAPV and TRAPcc.

#include "mcu/cpu/exceptions.h"
#include "mcu/cpu/opcodeRows.h"
#include "mcu/cpu/ops/opcodeFamilies.h"
#include "mcu/cpu/statusRegister.h"

namespace cpu68k
{
	void op_Trap(CpuState& _cpu)
	{
		exceptionTrap(_cpu, vectorTrapBase + (_cpu.ir & 15));
	}

	void op_Trapv(CpuState& _cpu)
	{
		if (_cpu.vFlag & 0x80)
			exceptionInstructionTrap(_cpu, vectorTrapv);
	}

	// OperandWords: 0 (no operand), 1 (.W) or 2 (.L). The operand is skipped unread, so the
	// frame's PC is the next instruction.
	template <uint32_t Cc, uint32_t OperandWords> void op_Trapcc(CpuState& _cpu)
	{
		if (!(_cpu.cpuType & models020Up))
		{
			exceptionIllegal(_cpu);
			return;
		}
		_cpu.pc += 2 * OperandWords;
		if (testCondition<Cc>(_cpu))
			exceptionInstructionTrap(_cpu, vectorTrapv);
	}

	RowSpan rowsTrap()
	{
		static constexpr auto rows =
			joinRows(std::array<OpcodeHandlerEntry, 2>{{
						 row(&op_Trap, 0xFFF0, 0x4E40, {4, 4, 4, 4}),
						 row(&op_Trapv, 0xFFFF, 0x4E76, {4, 4, 4, 4}),
					 }},
					 conditionRows<0, 15>([](auto _cc) { return &op_Trapcc<decltype(_cc)::value, 0>; }, 0xFFFF, 0x50FC, {0, 0, 4, 4}),
					 conditionRows<0, 15>([](auto _cc) { return &op_Trapcc<decltype(_cc)::value, 1>; }, 0xFFFF, 0x50FA, {0, 0, 6, 6}),
					 conditionRows<0, 15>([](auto _cc) { return &op_Trapcc<decltype(_cc)::value, 2>; }, 0xFFFF, 0x50FB, {0, 0, 8, 8}));
		return spanOf(rows);
	}
} // namespace cpu68k
