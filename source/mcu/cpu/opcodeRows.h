#pragma once

// Row generators for the instruction families. Everything here is constexpr: a family's rows
// are a `static constexpr` array, so a malformed row (match bits outside the mask, a mask that
// is no mask group) stops the build.
//
// Cycles follow the rule: the instruction's base cost per column plus the addend of its source
// or destination addressing mode. Rows that depart from the rule pass their cycles directly.

#include "mcu/cpu/effectiveAddress.h"
#include "mcu/cpu/opcodeTable.h"

#include <array>
#include <type_traits>
#include <utility>

namespace cpu68k
{
	struct Cycles
	{
		uint8_t c68000, c68010, c68020, c68040;
	};

	// Addend of an addressing mode per column. Dn and An add nothing; the indexed addends cover
	// the brief extension word (the full format charges at run time).
	constexpr uint32_t eaCycleAddend(EaMode _m, Size _s, CycleColumn _col)
	{
		const bool early = _col == column68000 || _col == column68010;
		const bool isLong = _s == Size::Long;
		switch (_m)
		{
		case EaMode::Dn:
		case EaMode::An:
			return 0;
		case EaMode::AnInd:
		case EaMode::AnPostInc:
		case EaMode::A7PostInc:
			return early ? (isLong ? 8 : 4) : 4;
		case EaMode::AnPreDec:
		case EaMode::A7PreDec:
			return early ? (isLong ? 10 : 6) : 5;
		case EaMode::AnDisp:
			return early ? (isLong ? 12 : 8) : 5;
		case EaMode::AnIndex:
			return early ? (isLong ? 14 : 10) : 7;
		case EaMode::AbsW:
			return early ? (isLong ? 12 : 8) : 4;
		case EaMode::AbsL:
			return early ? (isLong ? 16 : 12) : 4;
		case EaMode::PcDisp:
			return early ? (isLong ? 12 : 8) : 5;
		case EaMode::PcIndex:
			return early ? (isLong ? 14 : 10) : 7;
		case EaMode::Imm:
			return early ? (isLong ? 8 : 4) : (isLong ? 4 : 2);
		}
		return 0;
	}

	// A column value of 0 marks an instruction the model lacks and stays 0.
	constexpr Cycles withEaAddend(Cycles _base, EaMode _m, Size _s)
	{
		auto add = [&](uint8_t _c, CycleColumn _col) -> uint8_t
		{ return _c == 0 ? 0 : static_cast<uint8_t>(_c + eaCycleAddend(_m, _s, _col)); };
		return Cycles{add(_base.c68000, column68000), add(_base.c68010, column68010), add(_base.c68020, column68020),
					  add(_base.c68040, column68040)};
	}

	constexpr OpcodeHandlerEntry row(OpcodeHandler _handler, uint32_t _mask, uint32_t _match, Cycles _cycles)
	{
		if (maskGroupRank(_mask) < 0)
			throw "row mask is not one of the mask groups";
		if ((_match & ~_mask) != 0)
			throw "row match has bits outside its mask";
		return OpcodeHandlerEntry{_handler, _mask, _match, {_cycles.c68000, _cycles.c68010, _cycles.c68020, _cycles.c68040}};
	}

	// A list of addressing modes, as a type, for generating one row per mode.
	template <EaMode... Ms> struct EaModes
	{
	};

	template <EaMode M> using EaModeTag = std::integral_constant<EaMode, M>;

	// Common mode sets (byte forms use the A7 rows separately, see eaRows).
	using ModesAll = EaModes<EaMode::Dn, EaMode::An, EaMode::AnInd, EaMode::AnPostInc, EaMode::AnPreDec, EaMode::AnDisp, EaMode::AnIndex,
							 EaMode::AbsW, EaMode::AbsL, EaMode::PcDisp, EaMode::PcIndex, EaMode::Imm>;
	using ModesData = EaModes<EaMode::Dn, EaMode::AnInd, EaMode::AnPostInc, EaMode::AnPreDec, EaMode::AnDisp, EaMode::AnIndex, EaMode::AbsW,
							  EaMode::AbsL, EaMode::PcDisp, EaMode::PcIndex, EaMode::Imm>;
	using ModesDataAlterable = EaModes<EaMode::Dn, EaMode::AnInd, EaMode::AnPostInc, EaMode::AnPreDec, EaMode::AnDisp, EaMode::AnIndex,
									   EaMode::AbsW, EaMode::AbsL>;
	using ModesMemoryAlterable =
		EaModes<EaMode::AnInd, EaMode::AnPostInc, EaMode::AnPreDec, EaMode::AnDisp, EaMode::AnIndex, EaMode::AbsW, EaMode::AbsL>;
	using ModesControl =
		EaModes<EaMode::AnInd, EaMode::AnDisp, EaMode::AnIndex, EaMode::AbsW, EaMode::AbsL, EaMode::PcDisp, EaMode::PcIndex>;
	using ModesA7Byte = EaModes<EaMode::A7PostInc, EaMode::A7PreDec>;

	// One row for an instruction whose addressing mode sits in opcode bits 5-0. _mask and
	// _match describe the rest of the opcode (0xFFC0 for a fixed upper part, 0xF1C0 when bits
	// 11-9 hold a register that the handler reads); the mode adds its field bits.
	constexpr OpcodeHandlerEntry eaRow(OpcodeHandler _handler, EaMode _m, Size _s, uint32_t _mask, uint32_t _match, Cycles _base)
	{
		const uint32_t modeMask = hasRegisterField(_m) ? 0x38 : 0x3F;
		return row(_handler, _mask | modeMask, _match | modeField(_m), withEaAddend(_base, _m, _s));
	}

	// One row per mode of the list. _pick maps an EaModeTag to the handler of that mode, e.g.
	//   [](auto _m) { return &op_Tst<Size::Byte, decltype(_m)::value>; }
	template <EaMode... Ms, typename Pick>
	constexpr std::array<OpcodeHandlerEntry, sizeof...(Ms)> eaRows(EaModes<Ms...>, Pick _pick, Size _s, uint32_t _mask, uint32_t _match,
																   Cycles _base)
	{
		return {{eaRow(_pick(EaModeTag<Ms>{}), Ms, _s, _mask, _match, _base)...}};
	}

	template <uint32_t First, typename Pick, uint32_t... Is>
	constexpr std::array<OpcodeHandlerEntry, sizeof...(Is)> conditionRowsImpl(Pick _pick, uint32_t _mask, uint32_t _match, Cycles _cycles,
																			  std::integer_sequence<uint32_t, Is...>)
	{
		return {{row(_pick(std::integral_constant<uint32_t, First + Is>{}), _mask, _match + 0x100 * (First + Is), _cycles)...}};
	}

	// One row per condition cc in [First, Last], with the condition in opcode bits 11-8:
	// match + 0x100 x cc. _pick maps std::integral_constant<uint32_t, cc> to the handler.
	template <uint32_t First, uint32_t Last, typename Pick>
	constexpr std::array<OpcodeHandlerEntry, Last - First + 1> conditionRows(Pick _pick, uint32_t _mask, uint32_t _match, Cycles _cycles)
	{
		return conditionRowsImpl<First>(_pick, _mask, _match, _cycles, std::make_integer_sequence<uint32_t, Last - First + 1>{});
	}

	// Joins row arrays into one.
	template <size_t... Ns>
	constexpr std::array<OpcodeHandlerEntry, (Ns + ... + 0)> joinRows(const std::array<OpcodeHandlerEntry, Ns>&... _parts)
	{
		std::array<OpcodeHandlerEntry, (Ns + ... + 0)> out{};
		size_t i = 0;
		auto append = [&](const auto& _part)
		{
			for (const auto& r : _part)
				out[i++] = r;
		};
		(append(_parts), ...);
		return out;
	}

	template <size_t N> constexpr std::array<OpcodeHandlerEntry, N> rowsOf(const OpcodeHandlerEntry (&_rows)[N])
	{
		std::array<OpcodeHandlerEntry, N> out{};
		for (size_t i = 0; i < N; ++i)
			out[i] = _rows[i];
		return out;
	}

	template <size_t N> RowSpan spanOf(const std::array<OpcodeHandlerEntry, N>& _rows)
	{
		return RowSpan{_rows.data(), N};
	}
} // namespace cpu68k
