#pragma once

// Building blocks the move handlers share: X and Y accesses with the peripheral rule, and the
// effective address of an MMMRRR field. Internal to the interpreter; called on the thread that
// steps the DSP (peripheral accesses are the maps' synchronous read and write).

#include "dsp/interpreter/aluCommon.h"

namespace dsp56k::move
{
	constexpr TWord PeripheralBase = 0xffff80;
	constexpr TWord ImmediateMode = 0x34; // MMMRRR of immediate data

	constexpr EMemArea dataArea(uint32_t _space)
	{
		return _space ? MemArea_Y : MemArea_X;
	}

	// X (0) or Y (1): the space's peripheral map at or above $ffff80 (reads pass the executing
	// instruction's id), memory below.
	inline TWord readXY(DSP& _dsp, uint32_t _space, TWord _addr, Instruction _id)
	{
		if (_addr >= PeripheralBase)
			return _dsp.memReadPeriph(_space, _addr, static_cast<uint32_t>(_id));
		return _dsp.memRead(dataArea(_space), _addr);
	}

	inline void writeXY(DSP& _dsp, uint32_t _space, TWord _addr, TWord _value)
	{
		if (_addr >= PeripheralBase)
			_dsp.memWritePeriph(_space, _addr, _value & WordMask);
		else
			_dsp.memWrite(dataArea(_space), _addr, _value);
	}

	template <Instruction I> constexpr TWord mmmrrr(TWord _op)
	{
		return field<I, Field_MMM, Field_RRR>(_op);
	}

	// The effective address of instruction I's MMMRRR field (consuming the extension word for
	// the absolute and immediate forms).
	template <Instruction I> TWord effectiveAddress(DSP& _dsp, TWord _op)
	{
		return _dsp.decode_MMMRRR_read(field<I, Field_MMM>(_op), field<I, Field_RRR>(_op));
	}

	// Memory word or immediate data at the effective address of I's MMMRRR field; peripheral
	// reads carry I.
	template <Instruction I> TWord readEaOrImmediate(DSP& _dsp, uint32_t _space, TWord _op)
	{
		const TWord ea = effectiveAddress<I>(_dsp, _op);
		return mmmrrr<I>(_op) == ImmediateMode ? ea : readXY(_dsp, _space, ea, I);
	}
} // namespace dsp56k::move
