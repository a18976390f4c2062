// An assembled program with a counted loop, nested subroutine calls and table lookups, checked
// against the sum computed here from the table in the loaded image.

#include "flatRamMc68k.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace cpu68k;
using cpu68kTest::FlatRamMc68k;

TEST(FlowProgram, LoopCallsAndTableLookupsGiveTheComputedSum)
{
	constexpr uint32_t table = 0x800, result = 0x900, idle = 0x424;
	FlatRamMc68k mc;
	ASSERT_GE(mc.loadFile(LOOP_CALL_TABLE_PROGRAM, 0), table + 44);

	// index 9 down to 0, fraction 0x40: |y0 + floor((y1 - y0) * 0x40 / 256)|, summed in 32 bits
	uint32_t expected = 0;
	for (uint32_t i = 0; i < 10; ++i)
	{
		const uint32_t y0 = mc.peek32(table + 4 * i), y1 = mc.peek32(table + 4 * i + 4);
		const int64_t delta = static_cast<int32_t>(y1 - y0);
		const int64_t scaled = delta * 0x40;
		const int64_t step = scaled >= 0 ? scaled / 256 : -((-scaled + 255) / 256);
		const int32_t y = static_cast<int32_t>(y0 + static_cast<uint32_t>(step));
		expected += static_cast<uint32_t>(y < 0 ? -static_cast<int64_t>(y) : y);
	}

	mc.reset();
	auto& cpu = mc.cpu();
	for (int slice = 0; slice < 100 && cpu.pc != idle; ++slice)
		execute(cpu, 1000);
	ASSERT_EQ(cpu.pc, idle);
	EXPECT_EQ(mc.peek32(result), expected);
	EXPECT_EQ(mc.peek32(result + 4), 10u);
	EXPECT_EQ(cpu.regs[15], 0x2000u); // every call returned
	EXPECT_EQ(mc.illegalCalls, 0);

	// Idling: a whole slice passes at once, on the same instruction.
	EXPECT_EQ(execute(cpu, 1000), 1010);
	EXPECT_EQ(cpu.pc, idle);
}
