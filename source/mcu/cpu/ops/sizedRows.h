#pragma once

// Row generation for families whose forms run over a list of addressing modes with one handler
// per mode, and over the byte, word and long sizes of opcode bits 7-6.

#include "mcu/cpu/opcodeRows.h"

namespace cpu68k
{
	// Opcode bits 7-6 of the three sizes.
	constexpr uint32_t sizeField(Size _s)
	{
		return _s == Size::Byte ? 0x00 : _s == Size::Word ? 0x40 : 0x80;
	}

	// One row per mode of the list, and for a byte operand also the (A7)+ and -(A7) rows, which
	// step A7 by 2. _base maps a mode to its base cycles (the mode's addend is added to them).
	// The list is expected to hold (An)+ and -(An) whenever the operand is a byte.
	template <Size S, EaMode... Ms, typename Pick, typename Base>
	constexpr auto modeRows(EaModes<Ms...>, Pick _pick, Base _base, uint32_t _mask, uint32_t _match)
	{
		const std::array<OpcodeHandlerEntry, sizeof...(Ms)> rows = {{eaRow(_pick(EaModeTag<Ms>{}), Ms, S, _mask, _match, _base(Ms))...}};
		if constexpr (S == Size::Byte)
		{
			const std::array<OpcodeHandlerEntry, 2> a7 = {{
				eaRow(_pick(EaModeTag<EaMode::A7PostInc>{}), EaMode::A7PostInc, S, _mask, _match, _base(EaMode::A7PostInc)),
				eaRow(_pick(EaModeTag<EaMode::A7PreDec>{}), EaMode::A7PreDec, S, _mask, _match, _base(EaMode::A7PreDec)),
			}};
			return joinRows(rows, a7);
		}
		else
			return rows;
	}

	// The same with the size in opcode bits 7-6.
	template <Size S, typename Modes, typename Pick, typename Base>
	constexpr auto sizedRows(Modes _modes, Pick _pick, Base _base, uint32_t _mask, uint32_t _match)
	{
		return modeRows<S>(_modes, _pick, _base, _mask, _match | sizeField(S));
	}

	// A base for the register form and one for every memory form.
	constexpr auto registerOrMemory(Cycles _register, Cycles _memory)
	{
		return [=](EaMode _m) { return _m == EaMode::Dn ? _register : _memory; };
	}
} // namespace cpu68k
