/*
 * Gives the disassembler readable names for one port's registers, for the bits within five of them
 * and for its interrupt vectors. The tables hold X addresses and bit masks once for both ports;
 * setSymbols picks the memory space from the port's area, moves the addresses for the Y copy and
 * puts the final names together.
 */
#include "dsp/core/disassembler.h"
#include "dsp/peripherals/esai.h"

#include <string>

// The names the serial audio interface gives its registers, register bits and vectors.

namespace dsp56k
{
	namespace
	{
		// The value is an address in the Registers table and a bit mask in the others.
		struct Name
		{
			const char* name;
			TWord value;
		};

		// Register name and X address; the ESAI_1 copy sits 0x20 lower in Y.
		constexpr Name Registers[] = {
			{"M_RSMB", 0xffffbc}, {"M_RSMA", 0xffffbb}, {"M_TSMB", 0xffffba}, {"M_TSMA", 0xffffb9}, {"M_RCCR", 0xffffb8},
			{"M_RCR", 0xffffb7},  {"M_TCCR", 0xffffb6}, {"M_TCR", 0xffffb5},  {"M_SAICR", 0xffffb4}, {"M_SAISR", 0xffffb3},
			{"M_RX3", 0xffffab},  {"M_RX2", 0xffffaa},  {"M_RX1", 0xffffa9},  {"M_RX0", 0xffffa8},  {"M_TSR", 0xffffa6},
			{"M_TX5", 0xffffa5},  {"M_TX4", 0xffffa4},  {"M_TX3", 0xffffa3},  {"M_TX2", 0xffffa2},  {"M_TX1", 0xffffa1},
			{"M_TX0", 0xffffa0},
		};
		// Subtracted from the X address: M_TCR at 0xffffb5 becomes 0xffff95 in Y.
		constexpr TWord Esai1Offset = 0x20;

		// The clock control bits; the receive table's names have R where the transmit ones have T.
		constexpr Name ClockControlBits[] = {
			{"HCKD", 0x800000}, {"FSD", 0x400000}, {"CKD", 0x200000}, {"HCKP", 0x100000}, {"FSP", 0x80000}, {"CKP", 0x40000},
			{"FP", 0x3c000},	{"FP3", 0x20000},  {"FP2", 0x10000},  {"FP1", 0x8000},	  {"FP0", 0x4000},	{"DC", 0x3e00},
			{"DC4", 0x2000},	{"DC3", 0x1000},   {"DC2", 0x800},	  {"DC1", 0x400},	  {"DC0", 0x200},	{"PSR", 0x100},
			{"PM", 0xff},		{"PM7", 0x80},	   {"PM6", 0x40},	  {"PM5", 0x20},	  {"PM4", 0x10},	{"PM3", 0x8},
			{"PM2", 0x4},		{"PM1", 0x2},	   {"PM0", 0x1},
		};

		// Fields stand beside their single bits: M_RSWS, 0x7c00, is the union of M_RSWS4 down to
		// M_RSWS0. The masks that Esai also declares, such as M_REM and M_RIE, must agree with its
		// constants.
		constexpr Name RcrBits[] = {
			{"M_RLIE", 0x800000}, {"M_RIE", 0x400000}, {"M_REDIE", 0x200000}, {"M_REIE", 0x100000}, {"M_RPR", 0x80000},
			{"M_RFSR", 0x10000},  {"M_RFSL", 0x8000},  {"M_RSWS", 0x7c00},	  {"M_RSWS4", 0x4000},	{"M_RSWS3", 0x2000},
			{"M_RSWS2", 0x1000},  {"M_RSWS1", 0x800},  {"M_RSWS0", 0x400},	  {"M_RMOD", 0x300},	{"M_RMOD1", 0x200},
			{"M_RMOD0", 0x100},	  {"M_RWA", 0x80},	   {"M_RSHFD", 0x40},	  {"M_REM", 0xf},		{"M_RE3", 0x8},
			{"M_RE2", 0x4},		  {"M_RE1", 0x2},	   {"M_RE0", 0x1},
		};

		// Laid out like the receive bits, except for M_PADC, which has no counterpart there, and
		// M_TEM, which is six bits wide for six transmitters.
		constexpr Name TcrBits[] = {
			{"M_TLIE", 0x800000}, {"M_TIE", 0x400000}, {"M_TEDIE", 0x200000}, {"M_TEIE", 0x100000}, {"M_TPR", 0x80000},
			{"M_PADC", 0x20000},  {"M_TFSR", 0x10000}, {"M_TFSL", 0x8000},	  {"M_TSWS", 0x7c00},	{"M_TSWS4", 0x4000},
			{"M_TSWS3", 0x2000},  {"M_TSWS2", 0x1000}, {"M_TSWS1", 0x800},	  {"M_TSWS0", 0x400},	{"M_TMOD", 0x300},
			{"M_TMOD1", 0x200},	  {"M_TMOD0", 0x100},  {"M_TWA", 0x80},		  {"M_TSHFD", 0x40},	{"M_TEM", 0x3f},
			{"M_TE5", 0x20},	  {"M_TE4", 0x10},	   {"M_TE3", 0x8},		  {"M_TE2", 0x4},		{"M_TE1", 0x2},
			{"M_TE0", 0x1},
		};

		// The slot functions of Esai work with five of these: TDE, TUE, TFS, RDF and ROE.
		constexpr Name SaisrBits[] = {
			{"M_TODE", 0x20000}, {"M_TEDE", 0x10000}, {"M_TDE", 0x8000}, {"M_TUE", 0x4000}, {"M_TFS", 0x2000},
			{"M_RODF", 0x400},	 {"M_REDF", 0x200},	  {"M_RDF", 0x100},	 {"M_ROE", 0x80},	{"M_RFS", 0x40},
			{"M_IF2", 0x4},		 {"M_IF1", 0x2},	  {"M_IF0", 0x1},
		};

		// The order is that of the vectors, two addresses apart, so moving an entry would misname
		// vectors. Entry 4, TransmitData, lands on 0x30 + 8 = 0x38, and on 0x78 for the ESAI_1.
		constexpr const char* VectorNames[] = {"ReceiveData",  "ReceiveEvenData",  "ReceiveDataException",  "ReceiveLastSlot",
											   "TransmitData", "TransmitEvenData", "TransmitDataException", "TransmitLastSlot"};
	}

	void Esai::setSymbols(Disassembler& _disassembler) const
	{
		// Any area but Y counts as X, the same choice the constructor makes for the vector offset.
		const bool x = m_area != MemArea_Y;
		const auto space = x ? Disassembler::SymbolX : Disassembler::SymbolY;
		const TWord offset = x ? 0 : Esai1Offset;

		for (const auto& r : Registers)
			_disassembler.addSymbol(space, r.value - offset, x ? std::string(r.name) : std::string(r.name) + "_1");

		// Bits are registered under their register's address, so one mask can have a different
		// name in each register. They get no "_1" in Y, unlike the register names: space and
		// address already tell the ports apart.
		auto equates = [&](const TWord _register, const auto& _names, const char* _prefix)
		{
			for (const auto& n : _names)
				_disassembler.addEquate(space, _register - offset, n.value, std::string(_prefix) + n.name);
		};
		// The prefix completes the shared names: HCKD becomes M_RHCKD here and M_THCKD for the
		// transmit register. The other tables hold full names and pass an empty prefix.
		equates(0xffffb8, ClockControlBits, "M_R");
		equates(0xffffb6, ClockControlBits, "M_T");
		equates(0xffffb7, RcrBits, "");
		equates(0xffffb5, TcrBits, "");
		equates(0xffffb3, SaisrBits, "");

		const std::string prefix = x ? "int_ESAI_" : "int_ESAI1_";
		for (uint32_t i = 0; i < 8; ++i)
			_disassembler.addSymbol(Disassembler::SymbolP, VecReceiveData + 2 * i + m_vectorOffset, prefix + VectorNames[i]);
	}
}
