#include "../a56Output.h"
#include "jitDspFixture.h"

namespace dsp56k::test
{
	TEST(JitEngine, runsAProgramThroughTheStep)
	{
		JitDsp d;
		CapturedLog log;
		const auto symbols = readA56(ORVEK_A56_JIT_SMOKE, [&](TWord _a, TWord _w) { d.memory->p()[_a] = _w; });
		d.dsp->reg.pc = symbols.at("start");
		d.dsp->exec();
		const auto& r = d.dsp->reg;
		EXPECT_EQ(symbols.at("start"), r.pc);
		EXPECT_EQ(0x120000u, r.x & 0xffffff);
		EXPECT_EQ(0x0000120000000000ull, r.a);
		EXPECT_EQ(0x34u, r.r[0]);
		EXPECT_EQ(0x34u, r.n[0]);
		EXPECT_EQ(7u, r.ictr);
		EXPECT_EQ(0u, r.sr & (SR_Z | SR_N | SR_V | SR_E)) << std::hex << r.sr;
		EXPECT_TRUE(log.lines.empty()) << log.lines.front();
	}
} // namespace dsp56k::test
