#pragma once

// Lazy condition codes of the integer arithmetic, compare, negate and move families.
//
// Operands are zero-extended from the operand size; the raw result r is formed in 32 bits and
// not truncated, so that bit 8 (byte) or bit 16 (word) carries the carry or borrow. Only bit 7 of
// nFlag and vFlag and bit 8 of cFlag and xFlag are ever read; notZFlag is zero exactly when the
// truncated result is.

#include "mcu/cpu/effectiveAddress.h"

namespace cpu68k
{
	// The shift that brings the sign bit of the size to bit 7.
	constexpr uint32_t signShift(Size _s)
	{
		return _s == Size::Byte ? 0 : _s == Size::Word ? 8 : 24;
	}

	// N and Z from the value, V and C cleared, X kept: MOVE, TST, CLR, NOT, EXT, SWAP.
	template <Size S> inline void setValueFlags(CpuState& _cpu, uint32_t _value)
	{
		_value &= sizeMask(S);
		_cpu.nFlag = _value >> signShift(S);
		_cpu.notZFlag = _value;
		_cpu.vFlag = 0;
		_cpu.cFlag = 0;
	}

	// Carry out of and overflow of d + s (+ X) into the fields; no Z, no X.
	template <Size S> inline void setAddNvc(CpuState& _cpu, uint32_t _s, uint32_t _d, uint32_t _r)
	{
		if constexpr (S == Size::Long)
		{
			_cpu.cFlag = ((_s & _d) | (~_r & (_s | _d))) >> 23;
			_cpu.vFlag = ((_s ^ _r) & (_d ^ _r)) >> 24;
		}
		else
		{
			_cpu.cFlag = _r >> signShift(S);
			_cpu.vFlag = ((_s ^ _r) & (_d ^ _r)) >> signShift(S);
		}
		_cpu.nFlag = _r >> signShift(S);
	}

	// Borrow into and overflow of d - s (- X).
	template <Size S> inline void setSubNvc(CpuState& _cpu, uint32_t _s, uint32_t _d, uint32_t _r)
	{
		if constexpr (S == Size::Long)
		{
			_cpu.cFlag = ((_s & _r) | (~_d & (_s | _r))) >> 23;
			_cpu.vFlag = ((_s ^ _d) & (_r ^ _d)) >> 24;
		}
		else
		{
			_cpu.cFlag = _r >> signShift(S);
			_cpu.vFlag = ((_s ^ _d) & (_r ^ _d)) >> signShift(S);
		}
		_cpu.nFlag = _r >> signShift(S);
	}

	// The two operations of the ADD and SUB families, with their flags. X (0 or 1) is the extend
	// input of ADDX/SUBX and 0 otherwise.
	struct AddOp
	{
		static uint32_t apply(uint32_t _d, uint32_t _s, uint32_t _x) { return _d + _s + _x; }
		template <Size S> static void flags(CpuState& _cpu, uint32_t _s, uint32_t _d, uint32_t _r) { setAddNvc<S>(_cpu, _s, _d, _r); }
	};

	struct SubOp
	{
		static uint32_t apply(uint32_t _d, uint32_t _s, uint32_t _x) { return _d - _s - _x; }
		template <Size S> static void flags(CpuState& _cpu, uint32_t _s, uint32_t _d, uint32_t _r) { setSubNvc<S>(_cpu, _s, _d, _r); }
	};

	// All five flags of an ADD or SUB; returns the truncated result.
	template <typename Op, Size S> inline uint32_t arithmetic(CpuState& _cpu, uint32_t _d, uint32_t _s)
	{
		const uint32_t r = Op::apply(_d, _s, 0);
		Op::template flags<S>(_cpu, _s, _d, r);
		_cpu.xFlag = _cpu.cFlag;
		_cpu.notZFlag = r & sizeMask(S);
		return r & sizeMask(S);
	}

	// ADDX, SUBX and NEGX: X taken in, Z only ever cleared.
	template <typename Op, Size S> inline uint32_t arithmeticExtended(CpuState& _cpu, uint32_t _d, uint32_t _s)
	{
		const uint32_t r = Op::apply(_d, _s, (_cpu.xFlag >> 8) & 1);
		Op::template flags<S>(_cpu, _s, _d, r);
		_cpu.xFlag = _cpu.cFlag;
		_cpu.notZFlag |= r & sizeMask(S);
		return r & sizeMask(S);
	}

	// CMP, CMPI, CMPM: the flags of d - s without X.
	template <Size S> inline void compare(CpuState& _cpu, uint32_t _d, uint32_t _s)
	{
		const uint32_t r = _d - _s;
		setSubNvc<S>(_cpu, _s, _d, r);
		_cpu.notZFlag = r & sizeMask(S);
	}
} // namespace cpu68k
