/*
 * Checks the opcode tables from the row lists up to running instructions. The first tests tally
 * the rows of each instruction family by mask and compare them with a hand-written table, which is
 * itself checked against group totals. The next ones feed small artificial row sets to the table
 * builder and the row generator, so that precedence and cycle arithmetic can be read off exact
 * values. The last ones execute single opcodes on flat RAM and check cycles, PC, stack and the
 * calls the core makes to its owner.
 */
#include "flatRamMc68k.h"

#include "mcu/cpu/opcodeRows.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

using namespace cpu68k;
using cpu68kTest::FlatRamMc68k;

namespace
{
	// Rows per mask group of every instruction family: general (0xF000, 0xF100, 0xF180,
	// 0xF1C0), 0xFF00, 0xF1F8, 0xFFF0, 0xF1FF, 0xFFF8, 0xFFFF.
	struct FamilyCounts
	{
		const char* name;
		uint32_t general, ff00, f1f8, fff0, f1ff, fff8, ffff;
	};

	// The names are lookup keys: they must equal the text of the built families' names exactly, or
	// the tests report an unknown or missing family. The numbers follow the field order of the
	// struct, so the first column is the general group.
	const FamilyCounts g_expectedFamilies[] = {
		{"line A, line F", 2, 0, 0, 0, 0, 0, 0},
		{"floating-point dispatch (0xF200, 0xF300)", 0, 2, 0, 0, 0, 0, 0},
		{"ADD, ADDA, ADDI, ADDQ, ADDX", 0, 0, 75, 0, 44, 19, 9},
		{"SUB, SUBA, SUBI, SUBQ, SUBX", 0, 0, 75, 0, 44, 19, 9},
		{"CMP, CMPA, CMPI, CMPM", 0, 0, 37, 0, 28, 19, 15},
		{"NEG, NEGX, CLR, NOT", 0, 0, 0, 0, 0, 72, 32},
		{"TST", 0, 0, 0, 0, 0, 20, 17},
		{"EXT, EXTB, SWAP, EXG", 0, 0, 3, 0, 0, 4, 0},
		{"AND, ANDI", 0, 0, 33, 0, 25, 18, 10},
		{"OR, ORI", 0, 0, 33, 0, 25, 18, 10},
		{"EOR, EORI", 0, 0, 18, 0, 8, 18, 10},
		{"BTST, BCHG, BCLR, BSET", 0, 0, 24, 0, 19, 24, 18},
		{"TAS", 0, 0, 0, 0, 0, 6, 4},
		{"Scc", 0, 0, 0, 0, 0, 96, 64},
		{"ASL, ASR, LSL, LSR, ROL, ROR, ROXL, ROXR", 0, 0, 48, 0, 0, 40, 16},
		{"MULS, MULU (16 and 32 bits)", 0, 0, 12, 0, 10, 6, 5},
		{"DIVS, DIVU (16 and 32 bits)", 0, 0, 12, 0, 10, 6, 5},
		{"ABCD, SBCD, NBCD, PACK, UNPK", 0, 0, 8, 0, 4, 10, 8},
		{"CHK", 0, 0, 12, 0, 10, 0, 0},
		{"MOVE, MOVEA", 0, 0, 134, 0, 112, 52, 48},
		{"MOVE to and from CCR, SR, USP", 0, 0, 0, 0, 0, 26, 14},
		{"MOVEQ", 1, 0, 0, 0, 0, 0, 0},
		{"MOVEM, MOVEP", 0, 0, 4, 0, 0, 16, 12},
		{"LEA, PEA, LINK, UNLK", 0, 0, 3, 0, 4, 6, 7},
		{"Bcc, BRA, BSR", 0, 16, 0, 0, 0, 0, 32},
		{"DBcc", 0, 0, 0, 0, 0, 16, 0},
		{"JMP, JSR", 0, 0, 0, 0, 0, 6, 8},
		{"RTS, RTR, RTE, RTD", 0, 0, 0, 0, 0, 0, 4},
		{"TRAP, TRAPV, TRAPcc", 0, 0, 0, 1, 0, 0, 49},
		{"NOP, ILLEGAL, BKPT, STOP, RESET", 0, 0, 0, 0, 0, 1, 4},
		{"CALLM, RTM", 0, 0, 0, 1, 0, 3, 4},
		{"bit-field instructions", 0, 0, 0, 0, 0, 32, 24},
		{"CAS, CAS2", 0, 0, 0, 0, 0, 15, 10},
		{"CHK2, CMP2", 0, 0, 0, 0, 0, 9, 12},
		{"MOVEC, MOVES", 0, 0, 0, 0, 0, 15, 10},
		{"coprocessor forms", 3, 0, 2, 0, 0, 0, 0},
		{"MOVE16", 0, 0, 0, 0, 0, 1, 0},
		{"PFLUSH", 0, 0, 0, 0, 0, 0, 1},
		{"TBL", 0, 0, 0, 0, 0, 0, 1},
	};

	// Sorts rows by mask alone and ignores match, handler and cycles, so a row with a wrong match
	// value but the right mask still counts as expected.
	FamilyCounts countRows(const char* _name, const RowSpan& _span)
	{
		FamilyCounts c{_name, 0, 0, 0, 0, 0, 0, 0};
		for (size_t i = 0; i < _span.count; ++i)
		{
			switch (_span.rows[i].mask)
			{
			case 0xFF00:
				++c.ff00;
				break;
			case 0xF1F8:
				++c.f1f8;
				break;
			case 0xFFF0:
				++c.fff0;
				break;
			case 0xF1FF:
				++c.f1ff;
				break;
			case 0xFFF8:
				++c.fff8;
				break;
			case 0xFFFF:
				++c.ffff;
				break;
			// Takes the four general masks, but also any mask no case names. A row with a mistyped
			// mask therefore shows up as a surplus in this group instead of going uncounted.
			default:
				++c.general;
				break;
			}
		}
		return c;
	}

	// The bodies are empty because the build test compares only the addresses stored in the table
	// and never runs them.
	void handlerA(CpuState&) {}
	void handlerB(CpuState&) {}
	void handlerC(CpuState&) {}

	template <Size S, EaMode M> void op_TestEa(CpuState&) {}
} // namespace

// Guards the expectation table against editing slips without looking at the core. Moving a count
// from one group to another fails here even when the overall sum stays the same.
TEST(OpcodeTable, FamilyTableAddsUpToTheGroupTotals)
{
	uint32_t totals[7] = {};
	for (const auto& f : g_expectedFamilies)
	{
		const uint32_t v[7] = {f.general, f.ff00, f.f1f8, f.fff0, f.f1ff, f.fff8, f.ffff};
		for (int i = 0; i < 7; ++i)
			totals[i] += v[i];
	}
	// These add up to 1967, the row count that the completeness test demands, so both must change
	// together when rows are added or removed.
	const uint32_t expected[7] = {6, 18, 533, 2, 343, 593, 472};
	for (int i = 0; i < 7; ++i)
		EXPECT_EQ(totals[i], expected[i]) << "group " << i;
}

// Walks the built families and looks each one up by name. A family that is expected but not built
// passes unnoticed here; the completeness test below catches that.
TEST(OpcodeTable, EveryBuiltFamilyHasItsRowsPerMaskGroup)
{
	std::map<std::string, const FamilyCounts*> expected;
	for (const auto& f : g_expectedFamilies)
		expected[f.name] = &f;

	size_t count = 0;
	const OpcodeFamily* families = opcodeFamilies(count);
	// An empty family list would skip the loop and let the test pass without checking anything.
	ASSERT_GT(count, 0u);
	for (size_t i = 0; i < count; ++i)
	{
		SCOPED_TRACE(families[i].name);
		const auto it = expected.find(families[i].name);
		ASSERT_NE(it, expected.end()) << "unknown family name";
		const FamilyCounts got = countRows(families[i].name, families[i].rows());
		const FamilyCounts& want = *it->second;
		EXPECT_EQ(got.general, want.general);
		EXPECT_EQ(got.ff00, want.ff00);
		EXPECT_EQ(got.f1f8, want.f1f8);
		EXPECT_EQ(got.fff0, want.fff0);
		EXPECT_EQ(got.f1ff, want.f1ff);
		EXPECT_EQ(got.fff8, want.fff8);
		EXPECT_EQ(got.ffff, want.ffff);
	}
}

// The configured core is complete: every family of the table is built, and no rows beyond them.
TEST(OpcodeTable, EveryFamilyIsBuiltWithAllRows)
{
	std::map<std::string, size_t> built;
	size_t count = 0;
	const OpcodeFamily* families = opcodeFamilies(count);
	size_t rows = 0;
	for (size_t i = 0; i < count; ++i)
	{
		// emplace leaves an existing key alone and returns false, which is how a duplicate name is
		// noticed; its rows still go into the sum.
		EXPECT_TRUE(built.emplace(families[i].name, i).second) << "family listed twice: " << families[i].name;
		rows += families[i].rows().count;
	}
	for (const auto& f : g_expectedFamilies)
		EXPECT_TRUE(built.count(f.name)) << "family not built: " << f.name;
	EXPECT_EQ(rows, 1967u);
}

// Three rows overlap at 0x6000 with ever narrower masks. 0x6000 fits all three and takes the
// 0xFFFF row, 0x6004 falls back to 0xFF00, 0x6100 fits only 0xF000, and 0x5000 fits none, so it
// gets the illegal handler and 0 cycles.
TEST(OpcodeTable, BuildAppliesGroupsInOrderAndALaterRowWins)
{
	auto handlers = std::make_unique<OpcodeHandler[]>(0x10000);
	auto cycles = std::make_unique<uint8_t[][0x10000]>(cycleColumnCount);
	// Given out of order on purpose: the build sorts by mask group.
	const OpcodeHandlerEntry rows[] = {
		row(&handlerC, 0xFFFF, 0x6000, {1, 1, 1, 1}), row(&handlerB, 0xFF00, 0x6000, {2, 2, 2, 2}),
		row(&handlerA, 0xF000, 0x6000, {3, 3, 3, 3}), row(&handlerA, 0xF1F8, 0xE108, {6, 6, 4, 4}), // LSL.B #n,Dn
		row(&handlerB, 0xF1F8, 0xE128, {7, 7, 5, 5}),												// LSL.B Dx,Dn: count in a register
	};
	buildTablesFromRows(rows, std::size(rows), handlers.get(), cycles.get());
	EXPECT_EQ(handlers[0x6000], &handlerC);
	EXPECT_EQ(handlers[0x6004], &handlerB);
	EXPECT_EQ(handlers[0x6100], &handlerA);
	EXPECT_EQ(handlers[0x5000], &op_Illegal);
	EXPECT_EQ(cycles[column68000][0x6000], 1);
	EXPECT_EQ(cycles[column68000][0x6100], 3);
	EXPECT_EQ(cycles[column68020][0x5000], 0);

	// Immediate-count shifts: 2 cycles per count on the 68000 and 68010, count 0 meaning 8.
	const uint16_t lsl2 = 0xE508, lsl8 = 0xE108;
	// Bits 11-9 hold the count. 0xE508 has 2 there, giving 6 + 2 x 2 = 10 cycles in the first two
	// columns; 0xE108 has 0, meaning 8, giving 6 + 2 x 8 = 22. The last two columns keep their 4.
	EXPECT_EQ(handlers[lsl2], &handlerA);
	const uint8_t want2[4] = {10, 10, 4, 4}, want8[4] = {22, 22, 4, 4};
	for (uint32_t c = 0; c < cycleColumnCount; ++c)
	{
		EXPECT_EQ(cycles[c][lsl2], want2[c]);
		EXPECT_EQ(cycles[c][lsl8], want8[c]);
	}
	// the register-count form (bit 5 set) keeps its table value
	EXPECT_EQ(cycles[column68000][0xE328], 7);
	EXPECT_EQ(cycles[column68020][0xE328], 5);
}

TEST(OpcodeTable, EaRowGeneratorAppliesTheCycleRule)
{
	// A TST-like instruction: base 4, 4, 2, 2 at 0x4A00 (byte size).
	constexpr auto rows = eaRows(ModesDataAlterable{}, [](auto _m) { return &op_TestEa<Size::Byte, decltype(_m)::value>; }, Size::Byte,
								 0xFFC0, 0x4A00, {4, 4, 2, 2});
	static_assert(rows.size() == 8);
	// Row 5 is (d8,An,Xn). Its mode bits 0x30 are added to 0x4A00, and the mask grows from 0xFFC0
	// to 0xFFF8 because only the register number stays free.
	const OpcodeHandlerEntry& indexed = rows[5];
	EXPECT_EQ(indexed.mask, 0xFFF8u);
	EXPECT_EQ(indexed.match, 0x4A30u);
	EXPECT_EQ(indexed.handler, (&op_TestEa<Size::Byte, EaMode::AnIndex>));
	// The base plus the indexed addend of a byte operand: 4 + 10 in the first two columns, 2 + 7
	// in the last two.
	const uint8_t want[4] = {14, 14, 9, 9};
	for (int c = 0; c < 4; ++c)
		EXPECT_EQ(indexed.cycles[c], want[c]);

	// Byte (A7)+ and -(A7) step by two and need handlers of their own. Their masks are therefore
	// complete, 0xFFFF, so that they win over the 0xFFF8 rows that also cover register 7.
	constexpr auto a7 = eaRows(ModesA7Byte{}, [](auto _m) { return &op_TestEa<Size::Byte, decltype(_m)::value>; }, Size::Byte, 0xFFC0,
							   0x4A00, {4, 4, 2, 2});
	EXPECT_EQ(a7[0].mask, 0xFFFFu);
	EXPECT_EQ(a7[0].match, 0x4A1Fu);
	EXPECT_EQ(a7[1].match, 0x4A27u);
	EXPECT_EQ(a7[1].cycles[0], 10);

	// Long immediates and absolute longs take the long addends.
	constexpr auto imm = eaRows(EaModes<EaMode::AbsL, EaMode::Imm>{}, [](auto _m) { return &op_TestEa<Size::Long, decltype(_m)::value>; },
								Size::Long, 0xFFC0, 0x4A80, {4, 4, 2, 0});
	// Absolute long costs 4 + 16 = 20 in the first column and 2 + 4 = 6 in the third; the long
	// immediate costs 4 + 8 = 12 and 2 + 4 = 6.
	EXPECT_EQ(imm[0].cycles[0], 20);
	EXPECT_EQ(imm[0].cycles[2], 6);
	EXPECT_EQ(imm[1].cycles[0], 12);
	EXPECT_EQ(imm[1].cycles[2], 6);
	EXPECT_EQ(imm[1].cycles[3], 0); // a model without the instruction stays 0
}

TEST(OpcodeTable, UncoveredOpcodesAndIllegalTakeTheIllegalException)
{
	// 0x4AFC is ILLEGAL itself. 0x4AFB would be TAS with a PC-relative indexed operand, which TAS
	// does not accept because it writes its operand.
	for (const uint16_t op : {uint16_t{0x4AFC}, uint16_t{0x4AFB}})
	{
		FlatRamMc68k mc;
		auto& cpu = mc.cpu();
		setCpuType(cpu, model68000);
		mc.poke32(16, 0x7000);
		// Slot 4 is the interrupt stack. The processor is in user state here, so the exception
		// loads A7 from this slot before it pushes the frame.
		cpu.stackBank[4] = 0x2000;
		cpu.pc = 0x1000;
		mc.poke16(0x1000, op);
		EXPECT_EQ(execute(cpu, 1), 34) << std::hex << op;
		EXPECT_EQ(cpu.pc, 0x7000u);
		EXPECT_EQ(mc.illegalCalls, 1);
	}
}

TEST(OpcodeTable, LineAAndLineF)
{
	const struct
	{
		uint16_t opcode;
		uint32_t vector;
	} cases[] = {{0xA000, 10}, {0xAFFF, 10}, {0xF100, 11}, {0xFFC0, 11}}; // 0xF000 is the coprocessor general form
	for (const auto& c : cases)
	{
		FlatRamMc68k mc;
		auto& cpu = mc.cpu();
		mc.poke32(4 * c.vector, 0x7000);
		cpu.stackBank[4] = 0x2000;
		cpu.pc = 0x1000;
		mc.poke16(0x1000, c.opcode);
		EXPECT_EQ(execute(cpu, 1), 20);
		EXPECT_EQ(cpu.pc, 0x7000u) << std::hex << c.opcode;
		// The frame starts with the SR word, so the PC lies 2 bytes above A7. It is the address of
		// the opcode itself, not of the next instruction, which lets a handler decode and emulate
		// it.
		EXPECT_EQ(mc.peek32(cpu.regs[15] + 2), 0x1000u);
		EXPECT_EQ(mc.illegalCalls, 0);
	}
}

TEST(OpcodeTable, ResetInstructionCallsTheOwner)
{
	FlatRamMc68k mc;
	auto& cpu = mc.cpu();
	// RESET is privileged; in user state it would take an exception instead of calling the owner.
	setSr(cpu, 0x2700);
	cpu.pc = 0x1000;
	mc.poke16(0x1000, 0x4E70);
	EXPECT_EQ(execute(cpu, 1), 518);
	EXPECT_EQ(mc.resetCalls, 1);
	EXPECT_EQ(cpu.pc, 0x1002u);
}

// The steps form one chain: each return lands where the next opcode is placed and leaves A7 at the
// next operand, so they cannot be reordered. A7 goes 0x2000, 0x2004 after RTS, 0x200A after RTR,
// then 0x200E + 8 after RTD.
TEST(OpcodeTable, ReturnInstructions)
{
	FlatRamMc68k mc;
	auto& cpu = mc.cpu();
	cpu.regs[15] = 0x2000;
	mc.poke32(0x2000, 0x3000);
	mc.poke16(0x1000, 0x4E75); // RTS
	cpu.pc = 0x1000;
	EXPECT_EQ(execute(cpu, 1), 10);
	EXPECT_EQ(cpu.pc, 0x3000u);
	EXPECT_EQ(cpu.regs[15], 0x2004u);

	mc.poke16(0x2004, 0xFF1F); // RTR: the upper byte is ignored
	mc.poke32(0x2006, 0x3100);
	mc.poke16(0x3000, 0x4E77);
	EXPECT_EQ(execute(cpu, 1), 14);
	// All five condition codes come from the popped 0x1F, while the 0xFF above them must not
	// switch to supervisor state.
	EXPECT_EQ(getSr(cpu), 0x001F);
	EXPECT_EQ(cpu.pc, 0x3100u);

	mc.poke32(0x200A, 0x3200); // RTD #8
	mc.pokeWords(0x3100, {0x4E74, 0x0008});
	EXPECT_EQ(execute(cpu, 1), 10);
	EXPECT_EQ(cpu.pc, 0x3200u);
	EXPECT_EQ(cpu.regs[15], 0x200Eu + 8);

	setCpuType(cpu, model68000); // no RTD before the 68010
	mc.poke32(16, 0x7000);
	cpu.stackBank[4] = 0x2800;
	mc.poke16(0x3200, 0x4E74);
	EXPECT_EQ(execute(cpu, 1), 34);
	EXPECT_EQ(cpu.pc, 0x7000u);
}
