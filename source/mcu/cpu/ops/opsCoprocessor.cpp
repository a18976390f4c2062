// The coprocessor interface forms (cpGEN, cpScc, cpDBcc, cpTRAPcc, cpBcc) of every coprocessor
// identifier that no more specific row claims, and the 68040 PFLUSHA. On the models that accept
// them they consume only the opcode word; elsewhere they are line-F opcodes.

#include "mcu/cpu/exceptions.h"
#include "mcu/cpu/opcodeRows.h"
#include "mcu/cpu/ops/opcodeFamilies.h"

namespace cpu68k
{
	template <uint32_t Models> void op_CoprocessorNop(CpuState& _cpu)
	{
		if (!(_cpu.cpuType & Models))
			exception1111(_cpu);
	}

	RowSpan rowsCoprocessor()
	{
		constexpr Cycles cp{0, 0, 4, 0};
		static constexpr std::array<OpcodeHandlerEntry, 5> rows = {{
			row(&op_CoprocessorNop<models020Up>, 0xF1C0, 0xF000, cp), // cpGEN
			row(&op_CoprocessorNop<models020Up>, 0xF1C0, 0xF040, cp), // cpScc
			row(&op_CoprocessorNop<models020Up>, 0xF1F8, 0xF048, cp), // cpDBcc
			row(&op_CoprocessorNop<models020Up>, 0xF1F8, 0xF078, cp), // cpTRAPcc
			row(&op_CoprocessorNop<models020Up>, 0xF180, 0xF080, cp), // cpBcc.W, cpBcc.L
		}};
		return spanOf(rows);
	}

	RowSpan rowsPflush040()
	{
		static constexpr std::array<OpcodeHandlerEntry, 1> rows = {{
			row(&op_CoprocessorNop<models040>, 0xFFFF, 0xF518, {0, 0, 0, 4}), // PFLUSHA
		}};
		return spanOf(rows);
	}
} // namespace cpu68k
