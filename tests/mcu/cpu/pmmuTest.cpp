// The PMMU table walk and PMOVE, and the coprocessor interface rows.

#include "fpuFixture.h"

#include "mcu/cpu/opcodeRows.h"
#include "mcu/cpu/ops/opcodeFamilies.h"
#include "mcu/cpu/pmmu.h"

using namespace cpu68k;
using cpu68kTest::FpuFixture;

namespace
{
	constexpr uint32_t tableA = 0x10000;
	constexpr uint32_t tableB = 0x20000;
	constexpr uint32_t tableC = 0x30000;

	// tc fields: IS bits 19-16, TIA 15-12, TIB 11-8, TIC 7-4.
	constexpr uint32_t tcOf(uint32_t _is, uint32_t _tia, uint32_t _tib, uint32_t _tic)
	{
		return (_is << 16) | (_tia << 12) | (_tib << 8) | (_tic << 4);
	}

	// The descriptor type goes into the low bits of the upper long word and the table address into
	// the lower one. Type 2 announces a first table of 4-byte descriptors, type 3 one of 8-byte
	// descriptors.
	constexpr uint64_t rootPointer(uint32_t _type, uint32_t _table)
	{
		return (uint64_t{0x7FFF0000u | _type} << 32) | _table;
	}

	class Pmmu : public FpuFixture
	{
	};
} // namespace

TEST_F(Pmmu, TwoLevelWalkWithShortDescriptors)
{
	// Eight bits for A and twelve for B leave a 12-bit offset, so 0x12345678 splits into A index
	// 0x12, B index 0x345 and offset 0x678.
	cpu.tc = tcOf(0, 8, 12, 0);
	cpu.crp = rootPointer(2, tableA);
	// The low two bits say what follows: 2 is another table of short descriptors, 1 is a page and
	// ends the walk.
	mc.poke32(tableA + 4 * 0x12, tableB | 2);
	mc.poke32(tableB + 4 * 0x345, 0x00ABC001);
	EXPECT_EQ(pmmuTranslate(cpu, 0x12345678), 0x00ABC678u);

	// The page address keeps bits 11-8 and the offset is added, not ORed.
	mc.poke32(tableB + 4 * 0x345, 0x00ABCF01);
	// The sum carries into bit 12: 0x00ABCF00 + 0x678 is 0x00ABD578, where an OR would give
	// 0x00ABCF78.
	EXPECT_EQ(pmmuTranslate(cpu, 0x12345678), 0x00ABCF00u + 0x678);
	EXPECT_TRUE(log().empty());
}

TEST_F(Pmmu, ThreeLevelsWithLongDescriptorsAndEarlyTermination)
{
	// IS 4, TIA 4, TIB 4, TIC 8: the offset is the low 12 bits.
	cpu.tc = tcOf(4, 4, 4, 8);
	// Root type 3 makes the entries of level A eight bytes long, hence the index scale of 8 below.
	// In a long descriptor the first long word carries the type and the second the address.
	cpu.crp = rootPointer(3, tableA);
	const uint32_t logical = 0x0ABCD123;		   // A index 0xA, B index 0xB, C index 0xCD
	mc.poke32(tableA + 8 * 0xA, 0x00000003);	   // level B holds long descriptors
	mc.poke32(tableA + 8 * 0xA + 4, tableB | 0xF); // low bits of a table address are dropped
	mc.poke32(tableB + 8 * 0xB, 0x00000003);
	mc.poke32(tableB + 8 * 0xB + 4, tableC);
	mc.poke32(tableC + 8 * 0xCD, 0x00000001);
	mc.poke32(tableC + 8 * 0xCD + 4, 0x00777000);
	EXPECT_EQ(pmmuTranslate(cpu, logical), 0x00777123u);

	// A page descriptor at level A ends the walk there.
	mc.poke32(tableA + 8 * 0xA, 0x00000001);
	// With IS 4 and TIA 4 consumed, the remaining 24 bits are all offset, so the result is
	// 0x05000000 + 0x00BCD123 = 0x05BCD123.
	mc.poke32(tableA + 8 * 0xA + 4, 0x05000000);
	EXPECT_EQ(pmmuTranslate(cpu, logical), 0x05000000u + (logical & 0x00FFFFFF));
	EXPECT_TRUE(log().empty());
}

TEST_F(Pmmu, SupervisorRootPointerOnlyWithSreInTheSupervisorState)
{
	// Both root tables hold a page descriptor in entry 0 but point to different pages, so the
	// translated address alone tells which root pointer was used.
	cpu.crp = rootPointer(2, tableA);
	cpu.srp = rootPointer(2, tableB);
	mc.poke32(tableA, 0x00100001);
	mc.poke32(tableB, 0x00200001);
	const struct
	{
		bool sre, supervisor;
		uint32_t result;
	} cases[] = {{true, true, 0x00200042}, {true, false, 0x00100042}, {false, true, 0x00100042}, {false, false, 0x00100042}};
	for (const auto& c : cases)
	{
		// Bit 25 of tc is SRE. The supervisor state comes from bit 13 of SR, so 0x2700 and 0x0700
		// differ in nothing else.
		cpu.tc = tcOf(0, 8, 0, 0) | (c.sre ? 0x02000000u : 0);
		setSr(cpu, c.supervisor ? 0x2700 : 0x0700);
		EXPECT_EQ(pmmuTranslate(cpu, 0x00000042), c.result) << c.sre << c.supervisor;
	}
}

TEST_F(Pmmu, UnsupportedDescriptorsLeaveTheAddressUntranslated)
{
	// Three 8-bit indices split 0x01020304 into entries 1, 2 and 3, the ones filled in the loop.
	// Each row carries valid descriptors only as far as the level it wants to reach; the last row
	// has a table descriptor even at level C, where only a page could end the walk.
	cpu.tc = tcOf(0, 8, 8, 8);
	const struct
	{
		uint32_t rootType, descA, descB, descC;
		const char* message;
	} cases[] = {
		{0, 0, 0, 0, "680x0 PMMU: Unhandled root mode"},
		{1, 0, 0, 0, "680x0 PMMU: Unhandled root mode"},
		{2, 0, 0, 0, "680x0 PMMU: Unhandled Table A mode 0 (addr_in 01020304)"},
		{2, tableB | 2, 0, 0, "680x0 PMMU: Unhandled Table B mode 0 (addr_in 01020304 PC 1234)"},
		{2, tableB | 2, tableC | 2, tableC | 2, "680x0 PMMU: Unhandled Table B mode 2 (addr_in 01020304 PC 1234)"},
	};
	for (const auto& c : cases)
	{
		cpu.crp = rootPointer(c.rootType, tableA);
		mc.poke32(tableA + 4 * 1, c.descA);
		mc.poke32(tableB + 4 * 2, c.descB);
		mc.poke32(tableC + 4 * 3, c.descC);
		// The log must be empty before each case because loggedOnce() looks for a single message.
		// The PC is set as well, since some of the messages print it.
		clearLog();
		cpu.pc = 0x1234;
		EXPECT_EQ(pmmuTranslate(cpu, 0x01020304), 0x01020304u);
		EXPECT_TRUE(loggedOnce(c.message)) << c.message;
	}
}

TEST_F(Pmmu, PmoveOfTheTranslationRegisters)
{
	cpu.regs[8] = 0x3000;
	mc.poke32(0x3000, 0x80C08C00);
	mc.poke32(0x3004, 0x00012340);
	// pmmuOp() takes the opcode from cpu.ir and expects the PC already past it, on the extension
	// word. It consumes that word, so every further call finds its own extension word two bytes
	// higher.
	cpu.pc = 0x1002;
	mc.poke16(0x1002, 0x4000); // pmove (a0),tc
	cpu.ir = 0xF010;
	pmmuOp(cpu);
	EXPECT_EQ(cpu.tc, 0x80C08C00u);
	EXPECT_EQ(cpu.pmmuEnabled, 1u);
	EXPECT_EQ(cpu.pc, 0x1004u);

	// Root pointers are 64 bits wide: the long word at 0x3000 becomes the upper half and the one
	// at 0x3004 the lower half.
	mc.poke16(0x1004, 0x4800); // pmove (a0),srp
	pmmuOp(cpu);
	EXPECT_EQ(cpu.srp, 0x80C08C0000012340ull);
	mc.poke16(0x1006, 0x4C00); // pmove (a0),crp
	pmmuOp(cpu);
	EXPECT_EQ(cpu.crp, 0x80C08C0000012340ull);

	cpu.mmusr = 0xBEEF;
	// mmusr moves as a long word here: a store writes 0 above the 16 bits, and a load keeps the
	// low half, 0x5678 of 0x12345678.
	mc.poke16(0x1008, 0x6200); // pmove mmusr,(a0)
	pmmuOp(cpu);
	EXPECT_EQ(mc.peek16(0x3000), 0x0000);
	EXPECT_EQ(mc.peek16(0x3002), 0xBEEF);
	mc.poke32(0x3000, 0x12345678);
	mc.poke16(0x100A, 0x6000); // pmove (a0),mmusr
	pmmuOp(cpu);
	EXPECT_EQ(cpu.mmusr, 0x5678);

	// Loading tc also updates pmmuEnabled, so a zero tc must switch translation off again.
	mc.poke32(0x3000, 0);
	mc.poke16(0x100C, 0x4000);
	pmmuOp(cpu);
	EXPECT_EQ(cpu.pmmuEnabled, 0u);

	cpu.tc = 0x00ABCDEF;
	cpu.regs[9] = 0x4008;
	// The predecrement is the size of a root pointer, 8 bytes, which takes A1 from 0x4008 to
	// 0x4000.
	cpu.ir = 0xF021;		   // -(a1)
	mc.poke16(0x100E, 0x4E00); // pmove crp,-(a1)
	pmmuOp(cpu);
	EXPECT_EQ(cpu.regs[9], 0x4000u);
	EXPECT_EQ(mc.peek32(0x4000), 0x80C08C00u);
	EXPECT_EQ(mc.peek32(0x4004), 0x00012340u);
	EXPECT_TRUE(log().empty());
}

TEST_F(Pmmu, OtherPmmuInstructionsAreOnlyReported)
{
	const struct
	{
		uint16_t ir, ext;
		const char* message;
		// Bytes taken after the opcode: 2 once the extension word has been fetched, 0 when the
		// opcode is reported without advancing the PC. The messages that print a PC show 1004
		// because they are issued after that fetch.
		uint32_t consumed;
	} cases[] = {
		{0xF080, 0x0000, "680x0: unhandled PBcc", 0},
		{0xF0C1, 0x0000, "680x0: unhandled PBcc", 0},
		{0xF210, 0x4000, "680x0: unknown PMMU instruction group 1", 0},
		{0xF010, 0x2010, "680x0: unhandled PLOAD", 2},
		{0xF010, 0x3010, "680x0: unhandled PFLUSH PC=1004", 2},
		{0xF010, 0xA000, "680x0: unhandled PFLUSHR", 2},
		// The PFLUSH test comes first and also takes the PVALID encodings.
		{0xF010, 0x2800, "680x0: unhandled PFLUSH PC=1004", 2},
		{0xF010, 0x2C01, "680x0: unhandled PFLUSH PC=1004", 2},
		{0xF010, 0x8210, "680x0: unhandled PTEST", 2},
		{0xF010, 0x4400, "680x0: PMOVE to unknown MMU register 1, PC 1004", 2},
		{0xF010, 0x4600, "680x0: PMOVE from unknown MMU register 1, PC 1004", 2},
		{0xF010, 0xE000, "680x0: unknown PMOVE mode 7 (modes e000) (PC 1004)", 2},
	};
	for (const auto& c : cases)
	{
		clearLog();
		cpu.ir = c.ir;
		cpu.pc = 0x1002;
		// A recognisable value in tc shows that none of these forms, the PMOVEs to and from
		// unknown registers included, writes to it.
		cpu.tc = 0x1234;
		mc.poke16(0x1002, c.ext);
		pmmuOp(cpu);
		EXPECT_TRUE(loggedOnce(c.message)) << c.message;
		EXPECT_EQ(cpu.pc, 0x1002u + c.consumed) << c.message;
		EXPECT_EQ(cpu.tc, 0x1234u);
	}
}

TEST_F(Pmmu, CoprocessorFormsConsumeOnlyTheOpcode)
{
	for (const uint16_t opcode : {0xF000, 0xF03F, 0xF040, 0xF048, 0xF078, 0xF080, 0xF0FF, 0xF4C0, 0xFE00})
	{
		for (const uint32_t model : {model68020, model68040})
		{
			setCpuType(cpu, model);
			cpu.pc = codeAddress;
			cpu.regs[15] = 0x8000;
			// The PC stops right after the opcode, so the 0x4E71 behind it is not swallowed as an
			// extension word. The 68020 charges 4 cycles, the 68040 none.
			EXPECT_EQ(run({opcode, 0x4E71}), model == model68020 ? 4 : 0) << std::hex << opcode;
			EXPECT_EQ(cpu.pc, codeAddress + 2) << std::hex << opcode;
		}
		// On the 68000 the same opcodes take the line F exception instead of being consumed.
		setCpuType(cpu, model68000);
		cpu.pc = codeAddress;
		run({opcode});
		EXPECT_EQ(cpu.pc, lineFHandler) << std::hex << opcode;
	}
	// The save and restore forms of every coprocessor but the unit stay line F.
	setCpuType(cpu, model68040);
	cpu.pc = codeAddress;
	run({0xF100});
	EXPECT_EQ(cpu.pc, lineFHandler);
}

TEST_F(Pmmu, PflushaOnlyOnThe040Models)
{
	EXPECT_EQ(instrCycleTables[column68020][0xF518], 0);
	EXPECT_EQ(instrCycleTables[column68040][0xF518], 4);
	for (const uint32_t model : {model68020, model68030, model68EC040, model68LC040, model68040})
	{
		setCpuType(cpu, model);
		cpu.pc = codeAddress;
		// Models without the instruction take an exception that pushes a frame, so A7 is set again
		// for each model.
		cpu.regs[15] = 0x8000;
		run({0xF518, 0x4E71});
		// The expectation follows the models040 mask, which covers the EC and LC variants too, and
		// not a comparison with one model.
		const bool is040 = (cpu.cpuType & models040) != 0;
		EXPECT_EQ(cpu.pc, is040 ? codeAddress + 2 : lineFHandler) << model;
	}
}
