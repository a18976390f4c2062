// The system integration module: clock, periodic interrupt timer, ports E and F, chip selects.

#include "testBoard.h"

#include <gtest/gtest.h>

using mc68kTest::LogCapture;
using mc68kTest::TestBoard;

namespace
{
	// A stopped CPU under mask 7: every step costs exactly one cycle and no interrupt is taken,
	// so the queued vectors show every expiry.
	void stopAtMask7(TestBoard& _mc)
	{
		_mc.prepare(0x1000, 7);
		_mc.cpu().stopped = 1;
	}

	// Steps (1-based) within _steps at whose end the timer expired.
	std::vector<uint32_t> expirySteps(TestBoard& _mc, uint32_t _steps)
	{
		std::vector<uint32_t> steps;
		for (uint32_t s = 1; s <= _steps; ++s)
		{
			const int32_t before = _mc.getSim().getPitCountdown();
			_mc.exec();
			if (_mc.getSim().getPitCountdown() > before)
				steps.push_back(s);
		}
		return steps;
	}

	struct ClockCase
	{
		uint16_t syncr;
		uint32_t fsys;
	};
} // namespace

TEST(Sim, SyncrSetsTheSystemClock)
{
	constexpr ClockCase cases[] = {
		{0x3F00, 8388608}, {0x7F00, 16777216}, {0xBF00, 33554432}, {0xFF00, 67108864}, {0x0000, 131072}, {0x4000, 262144}, {0x0100, 262144},
	};
	TestBoard mc;
	for (const auto& c : cases)
	{
		mc.write16(0xFFA04, c.syncr);
		EXPECT_EQ(mc.getSim().getSystemClockHz(), c.fsys) << std::hex << c.syncr;
		EXPECT_EQ(mc.read16(0xFFA04), c.syncr | 0x0008); // always locked
	}
	mc.write8(0xFFA04, 0x3F); // the high byte alone recomputes too
	EXPECT_EQ(mc.getSim().getSystemClockHz(), 8388608u);
	EXPECT_EQ(mc.read8(0xFFA04), 0x3F);
	EXPECT_EQ(mc.read8(0xFFA05), 0x00); // byte reads show no lock bit
}

TEST(Sim, ConstructionLogsTheResetClock)
{
	LogCapture log;
	TestBoard mc;
	EXPECT_TRUE(log.contains("Fsys=8388608Hz / 8.38861MHz, Fext=32768Hz, SYNCR=$3f00, W=0, X=0, Y=3f"));
	EXPECT_EQ(mc.getSim().getSystemClockHz(), 8388608u);
	EXPECT_EQ(mc.getSim().getPitPeriod(), 0u);
	EXPECT_EQ(mc.read16(0xFFA22), 0x000F);
}

TEST(Sim, PeriodicTimerFirstExpiresAtTheEndOfTheFirstStep)
{
	TestBoard mc;
	stopAtMask7(mc);
	mc.write16(0xFFA24, 0x0001);
	mc.write16(0xFFA22, 0x0240);
	EXPECT_EQ(mc.getSim().getPitPeriod(), 1024u);
	EXPECT_EQ(expirySteps(mc, 3100), (std::vector<uint32_t>{1, 1024, 2048, 3072}));
	for (int i = 0; i < 4; ++i)
		EXPECT_EQ(mc.acknowledgeInterrupt(2), 0x40u);
	EXPECT_EQ(mc.acknowledgeInterrupt(2), 0xFFFFFFFFu);
}

TEST(Sim, PrescalerMultipliesThePeriod)
{
	TestBoard mc;
	mc.write16(0xFFA22, 0x0140);
	mc.write16(0xFFA24, 0x0101);
	EXPECT_EQ(mc.getSim().getPitPeriod(), 524288u); // 16 per emulated second
	mc.write16(0xFFA24, 0x0020);
	EXPECT_EQ(mc.getSim().getPitPeriod(), 32768u);
	mc.write16(0xFFA04, 0x7F00); // a faster clock: more cycles per reference period
	EXPECT_EQ(mc.getSim().getPitPeriod(), 65536u);
	mc.write16(0xFFA24, 0x0100); // PITM 0: off
	EXPECT_EQ(mc.getSim().getPitPeriod(), 0u);
}

TEST(Sim, APeriodChangeTakesEffectAfterTheRunningCountdown)
{
	TestBoard mc;
	stopAtMask7(mc);
	mc.write16(0xFFA24, 0x0001);
	mc.write16(0xFFA22, 0x0240);
	EXPECT_EQ(expirySteps(mc, 100), (std::vector<uint32_t>{1}));
	mc.write8(0xFFA25, 0x10); // PITM 16 while the timer runs
	EXPECT_EQ(mc.getSim().getPitPeriod(), 16384u);
	EXPECT_EQ(mc.getSim().getPitCountdown(), 1024 - 100);
	// The old countdown runs out first (step 1024 overall), then the new period applies.
	EXPECT_EQ(expirySteps(mc, 20000), (std::vector<uint32_t>{924, 924 + 16384}));
}

TEST(Sim, LevelZeroPausesAndTheCountdownResumes)
{
	TestBoard mc;
	stopAtMask7(mc);
	mc.write16(0xFFA24, 0x0001);
	mc.write16(0xFFA22, 0x0240);
	expirySteps(mc, 300);
	mc.write8(0xFFA22, 0x00);
	EXPECT_EQ(mc.getSim().getPitPeriod(), 0u);
	EXPECT_TRUE(expirySteps(mc, 5000).empty());
	EXPECT_EQ(mc.getSim().getPitCountdown(), 1024 - 300);
	mc.write8(0xFFA22, 0x02);
	EXPECT_EQ(expirySteps(mc, 1000), (std::vector<uint32_t>{724}));
}

TEST(Sim, OvershootIsCarriedAndBigOvershootsExpireOnConsecutiveSteps)
{
	TestBoard mc;
	mc.write16(0xFFA24, 0x0001);
	mc.write16(0xFFA22, 0x0240);
	auto& sim = mc.getSim();
	sim.exec(1500); // one expiry, 476 cycles into the next period
	EXPECT_EQ(sim.getPitCountdown(), 1024 - 1500);
	sim.exec(1); // still overdue: expires again
	EXPECT_EQ(sim.getPitCountdown(), 2048 - 1501);
	sim.exec(546);
	EXPECT_EQ(sim.getPitCountdown(), 1);
	sim.exec(1);
	EXPECT_EQ(sim.getPitCountdown(), 1024);
	int expiries = 0;
	while (mc.acknowledgeInterrupt(2) == 0x40u)
		++expiries;
	EXPECT_EQ(expiries, 3);
}

TEST(Sim, PortsEAndF)
{
	TestBoard mc;
	LogCapture log;
	auto& e = mc.getSim().getPortE();
	auto& f = mc.getSim().getPortF();

	mc.write8(0xFFA15, 0xF0);
	mc.write8(0xFFA11, 0xFF);
	e.setInputPins(0x05);
	EXPECT_EQ(mc.read8(0xFFA13), 0xF5); // both data addresses are the same port
	mc.write8(0xFFA13, 0x00);
	EXPECT_EQ(e.getData(), 0x05);
	EXPECT_EQ(e.getWriteCount(), 2u);

	mc.write8(0xFFA17, 0xFF); // every pin to the module
	EXPECT_EQ(e.getGpioMask(), 0x00);
	mc.write8(0xFFA11, 0xFF);
	e.setInputPins(0xFA);
	EXPECT_EQ(e.getData(), 0x05);

	int calls = 0;
	f.setDirectionChangeCallback([&](const mc68k::Port&) { ++calls; });
	mc.write8(0xFFA1D, 0x0F);
	mc.write8(0xFFA1D, 0x0F);
	EXPECT_EQ(calls, 1);
	mc.write8(0xFFA1B, 0xAA);
	EXPECT_EQ(mc.read8(0xFFA19), 0x0A);
	mc.write8(0xFFA1F, 0x0C);
	EXPECT_EQ(f.getGpioMask(), 0xF3);
	mc.write16(0xFFA18, 0x00FF); // word writes at port addresses only store
	EXPECT_EQ(f.getData(), 0x0A);

	EXPECT_TRUE(log.contains("Port E direction set to f0"));
	EXPECT_TRUE(log.contains("Port E Pin assignment set to ff"));
	EXPECT_TRUE(log.contains("Port F direction set to 0f"));
	EXPECT_TRUE(log.contains("Port F Pin assignment set to 0c"));
}

TEST(Sim, ChipSelectRegistersAreDecodedIntoLogLines)
{
	TestBoard mc;
	LogCapture log;
	mc.write16(0xFFA4A, 0x0003); // CSORBT
	mc.write16(0xFFA76, 0xFFFF); // CSOR10
	mc.write16(0xFFA4E, 0x0380); // CSOR0
	mc.write16(0xFFA4C, 0x0003); // CSBAR0
	mc.write16(0xFFA60, 0xFFFF); // CSBAR5
	mc.write16(0xFFA48, 0x0406); // CSBARBT
	const std::vector<std::string> expected = {
		"write16 addr=000ffa4a, val=0003",
		"CSORBT: AVEC=On, IPL=Priority 1, SPACE=CPU SP, DSACK=0 Wait, STRB=AS, R/W=Reserved, BYTE=Disable, MODE=Async",
		"write16 addr=000ffa76, val=ffff",
		"CSOR10: AVEC=On, IPL=Priority 7, SPACE=S/U SP, DSACK=External, STRB=DS, R/W=R&W, BYTE=Both, MODE=Sync",
		"write16 addr=000ffa4e, val=0380",
		"CSOR0: AVEC=Off, IPL=All, SPACE=CPU SP, DSACK=F term, STRB=AS, R/W=Reserved, BYTE=Disable, MODE=Async",
		"write16 addr=000ffa4c, val=0003",
		"CSBAR0, baseAddr=$0, blockSize=$10000",
		"write16 addr=000ffa60, val=ffff",
		"CSBAR5, baseAddr=$fff800, blockSize=$100000",
		"write16 addr=000ffa48, val=0406",
		"CSBARBT, baseAddr=$40000, blockSize=$80000",
	};
	EXPECT_EQ(log.lines(), expected);
}

TEST(Sim, ChipSelectPinAssignmentsNameEveryPin)
{
	TestBoard mc;
	LogCapture log;
	mc.write16(0xFFA44, 0x24E4);
	mc.write16(0xFFA46, 0x03E4);
	const std::vector<std::string> expected = {
		"write16 addr=000ffa44, val=24e4", "CSPAR0: CSBOOT = -",	  "CSPAR0: CSPA0[1] = BR",	   "CSPAR0: CSPA0[2] = CS1",
		"CSPAR0: CSPA0[3] = CS2",		   "CSPAR0: CSPA0[4] = PC0",  "CSPAR0: CSPA0[5] = FC1",	   "CSPAR0: CSPA0[6] = CS5",
		"write16 addr=000ffa46, val=03e4", "CSPAR1: CSPA1[0] = PC3",  "CSPAR1: CSPA1[1] = ADDR20", "CSPAR1: CSPA1[2] = CS8",
		"CSPAR1: CSPA1[3] = CS9",		   "CSPAR1: CSPA1[4] = CS10",
	};
	EXPECT_EQ(log.lines(), expected);
}

TEST(Sim, OtherRegistersAreLoggedStorage)
{
	TestBoard mc;
	LogCapture log;
	mc.write8(0xFFA05, 0x80); // SYNCR's low byte: stored, logged, no new clock
	mc.write8(0xFFA23, 0x55); // PICR's vector byte
	EXPECT_EQ(mc.read8(0xFFA23), 0x55);
	EXPECT_EQ(mc.read16(0xFFA22), 0x0055);
	EXPECT_EQ(log.lines(), (std::vector<std::string>{"write8 addr=000ffa05, val=80", "write8 addr=000ffa23, val=55", "read8 addr=000ffa23",
													 "read16 addr=000ffa22"}));
}
