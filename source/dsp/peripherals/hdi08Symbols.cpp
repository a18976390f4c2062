/*
 * Hands the disassembler readable names for the host port's part of X space. setSymbols walks two
 * constant tables, adding one symbol per register address and one equate per register and mask
 * pair.
 */
#include "dsp/core/disassembler.h"
#include "dsp/peripherals/hdi08.h"

// The names the host port gives its registers and register bits.

namespace dsp56k
{
	namespace
	{
		struct Name
		{
			const char* name;
			TWord value;
		};

		constexpr Name Registers[] = {
			{"M_HCR", 0xffffc2},  {"M_HSR", 0xffffc3},	{"M_HPCR", 0xffffc4}, {"M_HBAR", 0xffffc5},
			{"M_HORX", 0xffffc6}, {"M_HOTX", 0xffffc7}, {"M_HDDR", 0xffffc8}, {"M_HDR", 0xffffc9},
		};

		struct Bit
		{
			TWord reg;
			TWord mask;
			const char* name;
		};

		// The second value is a mask, not a bit number: 128 stands for bit 7. Masks repeat between
		// registers, so 1 is HSR_HRDF in 0xffffc3 but HCR_HRIE in 0xffffc2.
		constexpr Bit Bits[] = {
			{0xffffc3, 1, "HSR_HRDF"},	 {0xffffc3, 2, "HSR_HTDE"},	 {0xffffc3, 4, "HSR_HCP"},	 {0xffffc3, 8, "HSR_HF0"},
			{0xffffc3, 16, "HSR_HF1"},	 {0xffffc3, 128, "HSR_DMA"}, {0xffffc4, 64, "HPCR_HEN"}, {0xffffc2, 1, "HCR_HRIE"},
			{0xffffc2, 2, "HCR_HTIE"},	 {0xffffc2, 4, "HCR_HCIE"},	 {0xffffc2, 8, "HCR_HF2"},	 {0xffffc2, 16, "HCR_HF3"},
			{0xffffc2, 32, "HCR_HDM0"},	 {0xffffc2, 64, "HCR_HDM1"}, {0xffffc2, 128, "HCR_HDM2"},
		};
	}

	void HDI08::setSymbols(Disassembler& _disassembler) const
	{
		for (const auto& r : Registers)
			_disassembler.addSymbol(Disassembler::SymbolX, r.value, r.name);
		for (const auto& b : Bits)
			_disassembler.addEquate(Disassembler::SymbolX, b.reg, b.mask, b.name);
	}
}
