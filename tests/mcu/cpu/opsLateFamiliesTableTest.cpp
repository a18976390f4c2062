// The rows of the bit-field, compare-and-swap, bounds, control-move and MOVE16 families in the
// built process-wide table: every opcode a row names reaches a handler of its family with the
// row's cycles, and no row is entirely overridden by another family's rows.

#include "flatRamMc68k.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

using namespace cpu68k;

TEST(LateFamiliesTable, EveryRowReachesItsHandlerWithItsCycles)
{
	cpu68kTest::FlatRamMc68k mc; // builds the tables
	const char* const names[] = {"bit-field instructions", "CAS, CAS2", "CHK2, CMP2", "MOVEC, MOVES", "MOVE16"};
	size_t familyCount = 0;
	const OpcodeFamily* families = opcodeFamilies(familyCount);
	for (const char* name : names)
	{
		SCOPED_TRACE(name);
		const OpcodeFamily* family = nullptr;
		for (size_t i = 0; i < familyCount; ++i)
			if (std::strcmp(families[i].name, name) == 0)
				family = &families[i];
		ASSERT_NE(family, nullptr);

		const RowSpan rows = family->rows();
		std::set<OpcodeHandler> handlers;
		for (size_t i = 0; i < rows.count; ++i)
			handlers.insert(rows.rows[i].handler);

		for (size_t i = 0; i < rows.count; ++i)
		{
			const OpcodeHandlerEntry& r = rows.rows[i];
			ASSERT_TRUE(r.mask == 0xFFF8 || r.mask == 0xFFFF) << std::hex << r.match;
			bool reached = false;
			for (uint32_t n = 0; n < (r.mask == 0xFFF8 ? 8u : 1u); ++n)
			{
				const uint32_t op = r.match | n;
				EXPECT_NE(opcodeHandlers[op], &op_Illegal) << std::hex << op;
				EXPECT_EQ(handlers.count(opcodeHandlers[op]), 1u) << "taken by another family: " << std::hex << op;
				if (opcodeHandlers[op] != r.handler)
					continue;
				reached = true;
				for (uint32_t c = 0; c < cycleColumnCount; ++c)
					EXPECT_EQ(instrCycleTables[c][op], r.cycles[c]) << std::hex << op << " column " << c;
			}
			EXPECT_TRUE(reached) << "row " << std::hex << r.match << " is overridden everywhere";
		}
	}
}
