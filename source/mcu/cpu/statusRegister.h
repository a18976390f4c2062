#pragma once

// SR composition and decomposition, the stack-pointer bank switch and the sixteen condition
// tests over the lazy condition codes.

#include "mcu/cpu/cpuState.h"

namespace cpu68k
{
	// Bank slot of the current S/M state: 0 (USP) in user mode, 4 (ISP) supervisor, 6 (MSP)
	// supervisor with M set.
	inline uint32_t stackSlot(uint32_t _sFlag, uint32_t _mFlag)
	{
		return _sFlag | ((_sFlag >> 1) & _mFlag);
	}

	inline uint16_t getSr(const CpuState& _cpu)
	{
		return static_cast<uint16_t>(_cpu.t1Flag | _cpu.t0Flag | (_cpu.sFlag << 11) | (_cpu.mFlag << 11) | _cpu.intMask |
									 ((_cpu.xFlag >> 4) & 0x10) | ((_cpu.nFlag >> 4) & 0x08) | (_cpu.notZFlag == 0 ? 0x04 : 0) |
									 ((_cpu.vFlag >> 6) & 0x02) | ((_cpu.cFlag >> 8) & 0x01));
	}

	// Applies bits 4-0; the upper byte of the value is ignored.
	inline void setCcr(CpuState& _cpu, uint32_t _value)
	{
		_cpu.xFlag = (_value & 0x10) << 4;
		_cpu.nFlag = (_value & 0x08) << 4;
		_cpu.notZFlag = (_value & 0x04) ? 0 : 1;
		_cpu.vFlag = (_value & 0x02) << 6;
		_cpu.cFlag = (_value & 0x01) << 8;
	}

	// Switches the active stack: A7 goes to the slot of the current state, S and M take the
	// given values (4 and 2 or 0), A7 comes from the slot of the new state.
	inline void setSupervisorAndMaster(CpuState& _cpu, uint32_t _value)
	{
		_cpu.stackBank[stackSlot(_cpu.sFlag, _cpu.mFlag)] = _cpu.regs[15];
		_cpu.sFlag = _value & 4;
		_cpu.mFlag = _value & 2;
		_cpu.regs[15] = _cpu.stackBank[stackSlot(_cpu.sFlag, _cpu.mFlag)];
	}

	// Enters supervisor state; M is kept, so A7 becomes the MSP when it is set, else the ISP.
	inline void setSFlag(CpuState& _cpu)
	{
		setSupervisorAndMaster(_cpu, 4 | _cpu.mFlag);
	}

	// Keeps only the model's SR bits, then applies trace bits, mask, condition codes and S/M
	// with the stack switch. No interrupt check.
	inline void setSr(CpuState& _cpu, uint32_t _value)
	{
		_value &= _cpu.srMask;
		_cpu.t1Flag = _value & 0x8000;
		_cpu.t0Flag = _value & 0x4000;
		_cpu.intMask = _value & 0x700;
		setCcr(_cpu, _value);
		setSupervisorAndMaster(_cpu, (_value >> 11) & 6);
	}

	// setSr followed by checkInterrupts, so that a lowered mask lets a pending interrupt in
	// before the next instruction. Every whole-SR write of an instruction ends this way.
	void setSrAndCheckInterrupts(CpuState& _cpu, uint32_t _value);

	// Condition tests, cc = opcode bits 11-8.
	template <uint32_t Cc> inline bool testCondition(const CpuState& _cpu)
	{
		static_assert(Cc < 16, "condition field has four bits");
		const bool c = (_cpu.cFlag & 0x100) != 0;
		const bool z = _cpu.notZFlag == 0;
		const bool v = (_cpu.vFlag & 0x80) != 0;
		const bool n = (_cpu.nFlag & 0x80) != 0;
		const bool lt = ((_cpu.nFlag ^ _cpu.vFlag) & 0x80) != 0;
		switch (Cc)
		{
		case 0:
			return true;
		case 1:
			return false;
		case 2:
			return !c && !z;
		case 3:
			return c || z;
		case 4:
			return !c;
		case 5:
			return c;
		case 6:
			return !z;
		case 7:
			return z;
		case 8:
			return !v;
		case 9:
			return v;
		case 10:
			return !n;
		case 11:
			return n;
		case 12:
			return !lt;
		case 13:
			return lt;
		case 14:
			return !lt && !z;
		default:
			return lt || z;
		}
	}

	// The same test with the condition known only at run time.
	bool testCondition(const CpuState& _cpu, uint32_t _cc);
} // namespace cpu68k
