#pragma once

// Storing a result of an operand size into the lazy condition codes: the sign lands in bit 7 of
// nFlag (bytes as they are, words shifted right by 8, longs by 24), notZFlag holds the result's
// bits only, carries are bit 8 of cFlag and xFlag.

#include "mcu/cpu/effectiveAddress.h"

namespace cpu68k
{
	template <Size S> constexpr uint32_t sizeBits()
	{
		return 8 * sizeBytes(S);
	}

	template <Size S> constexpr uint32_t signBit()
	{
		return 1u << (sizeBits<S>() - 1);
	}

	// N and Z from the result (cut to the size); V and C are not touched.
	template <Size S> inline void setNzFlags(CpuState& _cpu, uint32_t _result)
	{
		_result &= sizeMask(S);
		_cpu.nFlag = _result >> (sizeBits<S>() - 8);
		_cpu.notZFlag = _result;
	}

	// The flags of the logical instructions: N and Z from the result, V and C cleared, X kept.
	template <Size S> inline void setLogicalFlags(CpuState& _cpu, uint32_t _result)
	{
		setNzFlags<S>(_cpu, _result);
		_cpu.vFlag = 0;
		_cpu.cFlag = 0;
	}
} // namespace cpu68k
