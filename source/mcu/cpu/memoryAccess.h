#pragma once

// Instruction fetches, data accesses and stack pushes and pulls of the core. Every address is
// ANDed with addressMask before it reaches the owner; fetches go through the owner's readImm16,
// data through its read and write operations, or straight to the plain memory behind them where
// the owner has declared a memory window (Mc68k::fetch16, busRead8 ...).

#include "mcu/cpu/cpuState.h"
#include "mcu/peripherals/mc68k.h"

namespace cpu68k
{
	inline uint16_t readImm16(CpuState& _cpu)
	{
		const uint32_t addr = _cpu.pc & _cpu.addressMask;
		_cpu.pc += 2;
		return _cpu.owner->fetch16(addr);
	}

	// A byte immediate occupies a whole word; its low byte is the value.
	inline uint8_t readImm8(CpuState& _cpu)
	{
		return static_cast<uint8_t>(readImm16(_cpu));
	}

	inline uint32_t readImm32(CpuState& _cpu)
	{
		const uint32_t addr = _cpu.pc & _cpu.addressMask;
		_cpu.pc += 4;
		const uint32_t hi = _cpu.owner->fetch16(addr);
		const uint32_t lo = _cpu.owner->fetch16((addr + 2) & _cpu.addressMask);
		return (hi << 16) | lo;
	}

	inline uint32_t read8(CpuState& _cpu, uint32_t _addr)
	{
		return _cpu.owner->busRead8(_addr & _cpu.addressMask) & 0xFFu;
	}

	inline uint32_t read16(CpuState& _cpu, uint32_t _addr)
	{
		return _cpu.owner->busRead16(_addr & _cpu.addressMask) & 0xFFFFu;
	}

	inline uint32_t read32(CpuState& _cpu, uint32_t _addr)
	{
		return _cpu.owner->busRead32(_addr & _cpu.addressMask);
	}

	inline void write8(CpuState& _cpu, uint32_t _addr, uint32_t _value)
	{
		_cpu.owner->busWrite8(_addr & _cpu.addressMask, static_cast<uint8_t>(_value));
	}

	inline void write16(CpuState& _cpu, uint32_t _addr, uint32_t _value)
	{
		_cpu.owner->busWrite16(_addr & _cpu.addressMask, static_cast<uint16_t>(_value));
	}

	inline void write32(CpuState& _cpu, uint32_t _addr, uint32_t _value)
	{
		_cpu.owner->busWrite32(_addr & _cpu.addressMask, _value);
	}

	inline void push16(CpuState& _cpu, uint32_t _value)
	{
		_cpu.regs[15] -= 2;
		write16(_cpu, _cpu.regs[15], _value);
	}

	inline void push32(CpuState& _cpu, uint32_t _value)
	{
		_cpu.regs[15] -= 4;
		write32(_cpu, _cpu.regs[15], _value);
	}

	inline uint32_t pull16(CpuState& _cpu)
	{
		const uint32_t v = read16(_cpu, _cpu.regs[15]);
		_cpu.regs[15] += 2;
		return v;
	}

	inline uint32_t pull32(CpuState& _cpu)
	{
		const uint32_t v = read32(_cpu, _cpu.regs[15]);
		_cpu.regs[15] += 4;
		return v;
	}
} // namespace cpu68k
