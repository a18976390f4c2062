// Every opcode word, with fixed extension words, disassembled by us and by GNU objdump (built once,
// see CMakeLists.txt): instruction lengths and validity must agree, except for the reasoned
// differences of objdumpDifferences.md, which are recognised here by what they are, not by a list of
// opcodes.

#include "dasmSweepLayout.h"

#include "mcu/cpu/disasm/dasmRoutines.h"
#include "mcu/cpu/disasm/dasmTable.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace
{
	using namespace cpu68k;
	using namespace cpu68kTest;

	// One listing to compare against. The machine name and the model number must denote the same
	// processor, because nothing here checks that they match.
	struct Sweep
	{
		const char* cpu; // objdump's machine
		uint16_t extension;
		uint32_t model; // our model number for the same processor
	};

	// Recognises rows by their text routine, so a new coprocessor routine has to be added to this
	// list.
	bool isCoprocessorRow(const DasmOpcodeEntry& row)
	{
		for (DasmTextFn fn :
			 {dasmCpBcc16, dasmCpBcc32, dasmCpDbcc, dasmCpGen, dasmCpScc, dasmCpTrapcc, dasmCpTrapccImm, dasmCpRestore, dasmCpSave})
		{
			if (row.textFn == fn)
				return true;
		}
		return false;
	}

	bool isPmmuRow(const DasmOpcodeEntry& row)
	{
		// dasmNoOperand also serves rows outside the PMMU, so that one needs its match value as
		// well.
		return row.textFn == dasmPmmuGeneral || row.textFn == dasmPmmuBcc16 || row.textFn == dasmPmmuBcc32 || row.textFn == dasmPmmuDbcc ||
			   (row.textFn == dasmNoOperand && row.match == 0xF040);
	}

	// Extension-word bits that the architecture reserves (must be 0) in forms whose rows do not check them.
	uint32_t reservedExtensionBits(const DasmOpcodeEntry& row)
	{
		if (row.textFn == dasmBitfield)
			return 0xF000; // no register field
		if (row.textFn == dasmBitfieldToReg || row.textFn == dasmBitfieldFromReg)
			return 0x8000;
		// CAS2 keeps a register number in the top four bits, so those are reserved for CAS alone.
		if (row.textFn == dasmCas || row.textFn == dasmCas2)
			return 0x0E38 | (row.textFn == dasmCas ? 0xF000 : 0);
		if (row.textFn == dasmChk2Cmp2 || row.textFn == dasmMoves)
			return 0x07FF;
		if (row.textFn == dasmMull || row.textFn == dasmDivl)
			return 0x03F8;
		return 0;
	}

	// Returns the reason for a disagreement, or null if there is none. The first match wins. The
	// first four tests excuse any mismatch, length included; the later ones also require validity
	// to differ in a given direction.
	const char* knownDifference(uint32_t opcode, const Sweep& sweep, bool oursValid, bool theirsValid)
	{
		const DasmOpcodeEntry& row = dasmInstructionRow(opcode);
		if (isCoprocessorRow(row))
			return "coprocessor interface rows";
		if (isPmmuRow(row))
			return "PMMU rows";
		if (row.textFn == dasmFpu && sweep.model < 5)
			return "FPU general row below the 68030";
		if (opcode == 0x4AFC || opcode == 0x4AFD)
			return "ILLEGAL and objdump's switch-table pseudo-op";
		// The mask drops the count and the register number: 0x5309 becomes 0x5108.
		if (theirsValid && !oursValid && (opcode & 0xF1F8) == 0x5108)
			return "objdump accepts SUBQ.B to An";
		if (sweep.model == 1 && theirsValid && !oursValid && (opcode & 0xF0FF) == 0x60FF)
			return "short branch with displacement byte 0xFF on the 68000";
		// With 0x4E71 a plain bit field test qualifies, as 0x4E71 & 0xF000 is 0x4000; with an
		// extension of 0 nothing does.
		if (oursValid && !theirsValid && (sweep.extension & reservedExtensionBits(row)))
			return "reserved extension bits not checked";
		return nullptr;
	}

	class DasmObjdumpSweep : public testing::TestWithParam<Sweep>
	{
	};

	// Reads the listing line by line, disassembles the same opcode from a small buffer and sorts
	// each result into agreeing, known or unexplained.
	TEST_P(DasmObjdumpSweep, lengthsAndValidityAgree)
	{
		const Sweep& sweep = GetParam();
		char path[512];
		snprintf(path, sizeof(path), "%s/objdump_%s_%04x.txt", ORVEK_DASM_SWEEP_DIR, sweep.cpu, sweep.extension);
		std::ifstream listing(path);
		if (!listing)
			GTEST_SKIP() << "no objdump listing at " << path << " (m68k-linux-gnu-objdump not installed?)";

		uint8_t slot[2 * (1 + sweepExtensionWords)];
		for (uint32_t i = 1; i <= sweepExtensionWords; ++i)
		{
			// High byte first, as the 68000 family stores words. Word 0 is left for the opcode,
			// which changes with each line.
			slot[2 * i] = uint8_t(sweep.extension >> 8);
			slot[2 * i + 1] = uint8_t(sweep.extension);
		}

		std::map<std::string, int> known;
		int agreeing = 0;
		int unexplained = 0;
		int lines = 0;
		std::string line;
		while (std::getline(listing, line))
		{
			std::istringstream fields(line);
			uint32_t opcode = 0;
			uint32_t theirLength = 0;
			int theirValid = 0;
			fields >> std::hex >> opcode >> std::dec >> theirLength >> theirValid;
			std::string theirText;
			std::getline(fields, theirText);
			// Reading the text fails at the end of a line, so this rejects lines that stop after
			// the numbers or before them.
			ASSERT_FALSE(fields.fail() && theirText.empty()) << line;
			ASSERT_NE(theirLength, 0u) << "objdump out of step at opcode " << std::hex << opcode;
			++lines;

			slot[0] = uint8_t(opcode >> 8);
			slot[1] = uint8_t(opcode);
			char text[dasmTextCapacity];
			const uint32_t ourLength = disassembleRaw(text, opcode * sweepSlotBytes, slot, sizeof(slot), sweep.model);
			ASSERT_NE(ourLength, 0u);
			// Placeholder lines and unimplemented A-line and F-line opcodes all begin with dc.w.
			const bool ourValid = strncmp(text, "dc.w", 4) != 0;

			// Lengths count only if both sides accept the opcode.
			if (ourValid == (theirValid != 0) && (!ourValid || ourLength == theirLength))
			{
				++agreeing;
				continue;
			}
			if (const char* reason = knownDifference(opcode, sweep, ourValid, theirValid != 0))
			{
				++known[reason];
				continue;
			}
			// Reports the first 20 in full but keeps counting, so one broken row does not flood
			// the log.
			if (++unexplained <= 20)
			{
				ADD_FAILURE() << std::hex << "opcode " << opcode << std::dec << ": ours " << ourLength << " \"" << text << "\", objdump "
							  << theirLength << " \"" << theirText.substr(1) << "\"";
			}
		}
		// Catches a listing that was cut short, which would otherwise pass with fewer comparisons.
		EXPECT_EQ(lines, 0x10000);
		EXPECT_EQ(unexplained, 0);

		std::cout << "agreeing opcodes: " << agreeing << "\n";
		for (const auto& [reason, count] : known)
			std::cout << "known difference, " << reason << ": " << count << "\n";
	}

	std::string sweepName(const testing::TestParamInfo<Sweep>& info)
	{
		char name[64];
		snprintf(name, sizeof(name), "m%s_ext%04x", info.param.cpu, info.param.extension);
		return name;
	}

	// The zero extension leaves reserved bits clear, while 0x4E71 sets some of them, so the two
	// sweeps take different paths through knownDifference.
	INSTANTIATE_TEST_SUITE_P(AllOpcodes, DasmObjdumpSweep,
							 testing::Values(Sweep{"68020", 0x0000, 4}, Sweep{"68020", 0x4E71, 4}, Sweep{"68000", 0x0000, 1},
											 Sweep{"68000", 0x4E71, 1}),
							 sweepName);
} // namespace
