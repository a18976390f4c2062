#include "dsp/interpreter/interpreterJit.h"
#include "jitDspFixture.h"

// A write of an M register followed by a REP through the address register it set, on both
// engines, against results computed by hand from the instructions (programs/modeRepeat.asm):
// every Rn starts at $400 and Nn at 3, so M = 3 makes a ring of four words ($400-$403) in which
// each update steps one word back: $400, $403, $402, $401, $400, ... Linear addressing would go
// $400, $403, $406, ... instead.

namespace dsp56k::test
{
	namespace
	{
		struct Engine
		{
			const char* name;
			JitFactory factory;
		};
		const Engine engines[] = {{"translator", &createJit}, {"interpreter", &InterpreterJit::create}};

		constexpr TWord ring = 0x400;
		constexpr TWord ringWords[4] = {0x00000a, 0x000014, 0x00001e, 0x000028};

		class ModeRepeatDsp : public JitDsp
		{
		public:
			explicit ModeRepeatDsp(const Engine& _engine) : JitDsp(false, _engine.factory)
			{
				load(ORVEK_A56_MODE_REPEAT);
				// Where a case ends: the translator links nothing past it.
				if (_engine.factory == &createJit)
				{
					for (const auto& [name, address] : symbols)
					{
						if (name.rfind("done", 0) == 0)
							jit().getVolatileP().insert(address);
					}
				}
				auto& r = dsp->reg;
				for (uint32_t i = 0; i < 8; ++i)
				{
					r.r[i] = ring;
					r.n[i] = 3;
				}
				r.x = (TReg48{0x123456} << 24) | 0x400000; // X1, X0 = 0.5
				r.y = 0;
				r.a = 0;
				for (TWord i = 0; i < 4; ++i)
					dsp->memWrite(MemArea_Y, ring + i, ringWords[i]);
			}

			// Runs the case at "case<_name>" up to "done<_name>".
			void run(const std::string& _name)
			{
				dsp->reg.pc = at("case" + _name);
				EXPECT_TRUE(runUntil(at("done" + _name), 64)) << "PC " << std::hex << dsp->reg.pc;
			}

			TWord y1() const { return static_cast<TWord>(dsp->reg.y >> 24) & 0xffffff; }
			TWord y0() const { return static_cast<TWord>(dsp->reg.y) & 0xffffff; }
		};
	} // namespace

	// REP #3 of move y:(Rn)+Nn,y1 reads $400, $403, $402: Y1 = $1e, Rn = $401 (linear: Y1 = 0
	// from $406, Rn = $409), for each M and each form of MOVEC that writes one. The same with the
	// M write repeated itself, which translated code leaves to the interpreter: the moves after it
	// run with M6 = 3.
	TEST(JitModeRepeat, aRepeatedMoveGoesRoundTheRingItsMWriteSet)
	{
		const struct
		{
			const char* name;
			uint32_t n;
		} cases[] = {{"M0", 0}, {"M1", 1}, {"M2", 2}, {"M3", 3}, {"M4", 4}, {"M5", 5}, {"M6", 6}, {"M7", 7}, {"RepMovec", 6}};
		for (const auto& e : engines)
		{
			for (const auto& c : cases)
			{
				SCOPED_TRACE(std::string(e.name) + " " + c.name);
				ModeRepeatDsp d(e);
				d.run(c.name);
				EXPECT_EQ(3u, d.dsp->reg.m[c.n]);
				EXPECT_EQ(0x401u, d.dsp->reg.r[c.n]);
				EXPECT_EQ(0x00001eu, d.y1());
			}
		}
	}

	// REP #4 of mac x0,y0,a y:(r4)+n4,y0 with X0 = 0.5: each pass adds 0.5 * Y0 as it was before
	// the pass's move. Y0 takes $100000, $080000, $300000, $200000 (from $400, $403, $402, $401), so
	// A = 0.5 * ($000000 + $100000 + $080000 + $300000) = $240000 in A1, and R4 ends at $400
	// (linear: Y0 = 0, A1 = $0c0000, R4 = $40c).
	TEST(JitModeRepeat, aRepeatedMacReadsTheRing)
	{
		for (const auto& e : engines)
		{
			SCOPED_TRACE(e.name);
			ModeRepeatDsp d(e);
			const TWord fractions[4] = {0x100000, 0x200000, 0x300000, 0x080000};
			for (TWord i = 0; i < 4; ++i)
				d.dsp->memWrite(MemArea_Y, ring + i, fractions[i]);
			d.run("Mac");
			EXPECT_EQ(0x400u, d.dsp->reg.r[4]);
			EXPECT_EQ(0x200000u, d.y0());
			EXPECT_EQ(0x0000240000000000ull, d.dsp->reg.a);
		}
	}

	// REP #5 of move x1,x:(r5)+n5 (the loop form of the repeat): $400, $403, $402, $401, $400 get
	// X1 and R5 ends at $403; nothing outside the ring is written (linear: $400 ... $40c, R5 = $40f).
	TEST(JitModeRepeat, aRepeatedWriteFillsTheRingOnly)
	{
		for (const auto& e : engines)
		{
			SCOPED_TRACE(e.name);
			ModeRepeatDsp d(e);
			d.run("Write");
			EXPECT_EQ(0x403u, d.dsp->reg.r[5]);
			for (TWord a = ring; a < ring + 0x10; ++a)
				EXPECT_EQ(a < ring + 4 ? 0x123456u : 0u, d.dsp->memRead(MemArea_X, a)) << std::hex << a;
		}
	}
} // namespace dsp56k::test
