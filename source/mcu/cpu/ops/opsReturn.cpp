// RTS, RTR, RTE and RTD.

#include "mcu/cpu/exceptions.h"
#include "mcu/cpu/memoryAccess.h"
#include "mcu/cpu/opcodeRows.h"
#include "mcu/cpu/ops/opcodeFamilies.h"
#include "mcu/cpu/statusRegister.h"

namespace cpu68k
{
	void op_Rts(CpuState& _cpu)
	{
		_cpu.pc = pull32(_cpu);
	}

	void op_Rtr(CpuState& _cpu)
	{
		setCcr(_cpu, pull16(_cpu));
		_cpu.pc = pull32(_cpu);
	}

	void op_Rtd(CpuState& _cpu)
	{
		if (!(_cpu.cpuType & models010Up))
		{
			exceptionIllegal(_cpu);
			return;
		}
		const uint32_t newPc = pull32(_cpu);
		_cpu.regs[15] += signExtend(Size::Word, readImm16(_cpu));
		_cpu.pc = newPc;
	}

	namespace
	{
		// Pulls SR and PC, skips the rest of a frame of the given size, then applies the SR.
		void returnThroughFrame(CpuState& _cpu, uint32_t _skip)
		{
			const uint32_t sr = pull16(_cpu);
			const uint32_t pc = pull32(_cpu);
			_cpu.regs[15] += _skip;
			_cpu.pc = pc;
			setSrAndCheckInterrupts(_cpu, sr);
		}
	} // namespace

	void op_Rte(CpuState& _cpu)
	{
		if (!_cpu.sFlag)
		{
			exceptionPrivilege(_cpu);
			return;
		}

		if (_cpu.cpuType == cpuType68000)
		{
			returnThroughFrame(_cpu, 0);
			return;
		}

		if (_cpu.cpuType == cpuType68010)
		{
			if (read16(_cpu, _cpu.regs[15] + 6) >> 12)
				exceptionFormatError(_cpu);
			else
				returnThroughFrame(_cpu, 2);
			return;
		}

		// An exception stacks at most one throwaway frame, so a valid stack holds a few at most;
		// a corrupt one could lead from throwaway frame to throwaway frame for ever.
		constexpr uint32_t maxThrowawayFrames = 16;
		for (uint32_t throwaway = 0;; ++throwaway)
		{
			const uint32_t format = read16(_cpu, _cpu.regs[15] + 6) >> 12;
			if (format == 1 && throwaway == maxThrowawayFrames)
			{
				exceptionFormatError(_cpu);
				return;
			}
			switch (format)
			{
			case 0:
				returnThroughFrame(_cpu, 2);
				return;
			case 1:
			{
				// Throwaway frame: take its SR (and with it the stack it names) and continue with
				// the frame found there.
				const uint32_t sr = read16(_cpu, _cpu.regs[15]);
				_cpu.regs[15] += 8;
				setSr(_cpu, sr);
				break;
			}
			case 2:
				returnThroughFrame(_cpu, 6);
				return;
			default:
				exceptionFormatError(_cpu);
				return;
			}
		}
	}

	RowSpan rowsReturn()
	{
		static constexpr std::array<OpcodeHandlerEntry, 4> rows = {{
			row(&op_Rts, 0xFFFF, 0x4E75, {16, 16, 10, 10}),
			row(&op_Rtr, 0xFFFF, 0x4E77, {20, 20, 14, 14}),
			row(&op_Rte, 0xFFFF, 0x4E73, {20, 24, 20, 20}),
			row(&op_Rtd, 0xFFFF, 0x4E74, {0, 16, 10, 10}),
		}};
		return spanOf(rows);
	}
} // namespace cpu68k
