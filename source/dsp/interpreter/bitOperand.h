#pragma once

// The operand of the single-bit instructions and of the bit-test branches and jumps: a memory
// word at an effective address (ea), at a short absolute address (aa), a peripheral register in
// the top 64 words (pp) or in the 64 words below them (qq), or a core register (S/D). Memory
// and peripheral space is X when the S bit (bit 6) is 0, Y when it is 1.
//
// Peripheral reads pass the reading instruction's id, so a bit test can look at a register
// without consuming it. DSP thread only.

#include "dsp/core/dsp.h"

namespace dsp56k::bitOperand
{
	enum class Form
	{
		Ea,
		Aa,
		Pp,
		Qq,
		Reg
	};

	constexpr TWord PeripheralBase = 0xffff80;

	template <Instruction Inst> uint32_t space(TWord _op)
	{
		return field<Inst, Field_S>(_op);
	}

	inline EMemArea memArea(uint32_t _space)
	{
		return _space ? MemArea_Y : MemArea_X;
	}

	template <Instruction Inst> TWord bitNumber(TWord _op)
	{
		return field<Inst, Field_bbbbb>(_op);
	}

	// Where an operand lives once its address has been formed; the address is formed only once,
	// so a read-modify-write updates an address register exactly once.
	struct Location
	{
		Form form;
		uint32_t space; // 0 X, 1 Y
		TWord address;	// memory or peripheral address, or the register code
		bool peripheral;
	};

	template <Instruction Inst, Form F> Location locate(DSP& _dsp, TWord _op)
	{
		if constexpr (F == Form::Reg)
		{
			return {F, 0, field<Inst, Field_DDDDDD>(_op), false};
		}
		else
		{
			const uint32_t s = space<Inst>(_op);
			if constexpr (F == Form::Ea)
			{
				const TWord ea = _dsp.decode_MMMRRR_read(field<Inst, Field_MMM>(_op), field<Inst, Field_RRR>(_op));
				return {F, s, ea, ea >= PeripheralBase};
			}
			else if constexpr (F == Form::Aa)
				return {F, s, field<Inst, Field_aaaaaa>(_op), false};
			else if constexpr (F == Form::Pp)
				return {F, s, 0xffffc0 | field<Inst, Field_pppppp>(_op), true};
			else
				return {F, s, PeripheralBase | field<Inst, Field_qqqqqq>(_op), true};
		}
	}

	template <Instruction Inst> TWord read(DSP& _dsp, const Location& _loc)
	{
		if (_loc.form == Form::Reg)
			return _dsp.decode_dddddd_read(_loc.address);
		if (_loc.peripheral)
			return _dsp.memReadPeriph(_loc.space, _loc.address, Inst);
		return _dsp.memRead(memArea(_loc.space), _loc.address);
	}

	inline void write(DSP& _dsp, const Location& _loc, TWord _value)
	{
		if (_loc.form == Form::Reg)
			_dsp.decode_dddddd_write(_loc.address, _value);
		else if (_loc.peripheral)
			_dsp.memWritePeriph(_loc.space, _loc.address, _value & WordMask);
		else
			_dsp.memWrite(memArea(_loc.space), _loc.address, _value);
	}

	// The ea forms' immediate encoding (MMMRRR = 110100): the operand is the extension word.
	template <Instruction Inst> bool isImmediate(TWord _op)
	{
		return field<Inst, Field_MMM>(_op) == 6 && field<Inst, Field_RRR>(_op) == 4;
	}

	// Bits 24-31 of a 24-bit word are always clear.
	inline bool testBit(TWord _value, TWord _bit)
	{
		return _bit < 32 && ((_value >> _bit) & 1) != 0;
	}
} // namespace dsp56k::bitOperand
