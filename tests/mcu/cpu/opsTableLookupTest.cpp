// The table lookup and interpolate at opcode 0xF839: results, the entries read, the extension
// words it refuses.

#include "opsFixture.h"

using namespace cpu68k;
using namespace cpu68kTest;

namespace
{
	constexpr uint32_t table = 0x4000;

	// lookup() hands run() four words: the opcode, the extension word with the register number
	// from bit 12 up (register 3 gives 0x3180), and the table address as a high and a low word.
	class TableLookup : public OpsFixture
	{
	protected:
		// TBLS.L (table).L,Dn with the extension word of Dn.
		int32_t lookup(uint32_t _reg) { return run({0xF839, static_cast<uint16_t>(0x0180 | (_reg << 12)), 0x0000, table}); }
	};
} // namespace

TEST_F(TableLookup, InterpolatesBetweenTwoEntries)
{
	const struct
	{
		const char* name;
		// Bits 15-8 choose the entry and bits 7-0 are a fraction in 256ths: 0x0380 is entry 3 plus
		// 128/256, so 100 and 200 give 100 + 100 * 128 / 256 = 150.
		uint32_t dn;
		int32_t y0, y1;
		uint32_t result;
	} cases[] = {
		{"halfway up", 0x0380, 100, 200, 150},
		{"halfway down", 0x0380, 200, 100, 150},
		{"rounds toward minus infinity", 0x0301, 0, -1, 0xFFFFFFFF},
		{"fraction 0 gives Y0", 0x0300, 77, 123456, 77},
		{"upper word takes no part", 0x12340305, 0, 256, 5},
		{"difference wraps in 32 bits", 0x0380, int32_t(0x80000000), 0x7FFFFFFF, 0x7FFFFFFF},
		{"largest fraction", 0x03FF, 0, 0x100, 0xFF},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.name);
		prepare(model68020);
		const uint32_t index = (c.dn >> 8) & 0xFF;
		mc.poke32(table + 4 * index, static_cast<uint32_t>(c.y0));
		mc.poke32(table + 4 * index + 4, static_cast<uint32_t>(c.y1));
		d(3) = c.dn;
		setCcr(mc.cpu(), ccrX | ccrZ | ccrC);
		EXPECT_EQ(lookup(3), 34);
		EXPECT_EQ(d(3), c.result);
		EXPECT_EQ(ccr(), ccrX | ccrZ | ccrC); // the condition codes are not changed
		// Four words from 0x1000 end at 0x1008.
		EXPECT_EQ(mc.cpu().pc, 0x1008u);
	}
}

TEST_F(TableLookup, ReadsTheTwoEntriesInOrderOnEveryModel)
{
	for (const uint32_t model : {model68000, model68020, model68040})
	{
		prepare(model);
		// Index 255 still interpolates towards entry 256, so a full table needs 257 entries.
		d(7) = 0xFF00; // index 255
		lookup(7);
		const std::vector<BusAccess> want = {{'r', 32, table + 1020, 0}, {'r', 32, table + 1024, 0}};
		EXPECT_EQ(mc.accesses, want);
		EXPECT_EQ(vectorTaken(), 0u);
	}
}

TEST_F(TableLookup, OtherExtensionWordsAreIllegal)
{
	// Each word differs from the accepted 0x0180 in at least one bit outside the register field.
	for (const uint16_t ext : {0x0980, 0x0580, 0x0380, 0x01C0, 0x0140, 0x8180, 0x0181})
	{
		SCOPED_TRACE(ext);
		prepare(model68020);
		d(0) = 0x0380;
		EXPECT_EQ(run({0xF839, ext, 0x0000, table}), 20); // the illegal-instruction exception's cycles
		EXPECT_EQ(vectorTaken(), vectorIllegal);
		// The stacked PC follows the SR word and is the address of the refused opcode itself.
		EXPECT_EQ(mc.peek32(a(7) + 2), 0x1000u);
		EXPECT_EQ(d(0), 0x0380u);
		EXPECT_EQ(mc.illegalCalls, 1);
		mc.illegalCalls = 0;
	}
}

TEST_F(TableLookup, NeighbouringFLineOpcodesAreNotTheLookup)
{
	prepare(model68000);
	run({0xF838, 0x0180, 0x0000, table});
	EXPECT_EQ(vectorTaken(), vectorLineF);
}
