// Which ids a program uses: what the benchmark and the engine comparison report as Pending.

#include "dsp/jitops/jitOpsState.h"
#include "dsp/jitops/jitOpsUsage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

using namespace dsp56k;

namespace
{
	std::set<std::string> names(const std::vector<Instruction>& _ids)
	{
		std::set<std::string> s;
		for (const auto i : _ids)
			s.insert(jitOpName(i));
		return s;
	}
} // namespace

TEST(JitProgramUsage, DecodesEachRunOfCodeInstructionByInstruction)
{
	// Out of order, in two runs. The extension words ($FFFFB3, $000200) would decode as
	// instructions of their own; the second run starts on its own first word.
	const std::vector<std::pair<TWord, TWord>> program = {
		{0x102, 0xFFFFB3},					  // extension of the MOVE below
		{0x100, 0xF098B2},					  // mac x0,y0,a x:(r0)+,x0 y:(r4)+,y0
		{0x101, 0x61F400},					  // move #$ffffb3,r1
		{0x200, 0x0AF080}, {0x201, 0x000200}, // jmp $200 (long form)
		{0x300, 0x000000},					  // nop
	};
	const auto usage = jitProgramUsage(program);
	EXPECT_EQ(names(usage.used), (std::set<std::string>{"Mac_S1S2", "Move_XY", "Move_Xea", "Jmp_ea", "Nop"}));

	for (const auto i : usage.used)
		EXPECT_EQ(std::count(usage.pending.begin(), usage.pending.end(), i) == 1, jitOpState(i) == JitOpState::Pending) << jitOpName(i);
	EXPECT_EQ(usage.runsOnTheTranslator(), usage.pending.empty());

	// Merging adds what the other part uses, once.
	const auto both = merge(usage, jitProgramUsage({{0, 0x0C0100}}));
	EXPECT_EQ(names(both.used).count("Jmp_xxx"), 1u);
	EXPECT_EQ(both.used.size(), usage.used.size() + 1);
}
