// Ports and the general-purpose timer.

#include "testBoard.h"

#include <gtest/gtest.h>

using mc68k::Port;
using mc68kTest::LogCapture;
using mc68kTest::TestBoard;

TEST(Port, OutputsFollowTheFirmwareAndInputsTheOutside)
{
	Port p;
	p.setDirection(0xF0);
	p.write(0xFF);
	// Only bits whose direction is 1 take the written value, and input pins read 0 until set: 0xFF
	// & 0xF0 = 0xF0.
	EXPECT_EQ(p.read(), 0xF0);
	p.setInputPins(0xFF);
	EXPECT_EQ(p.read(), 0xFF);
	p.write(0x0F); // outputs low, inputs keep their level
	EXPECT_EQ(p.read(), 0x0F);
	p.setInputPins(0x00);
	EXPECT_EQ(p.read(), 0x00);
	EXPECT_EQ(p.getWriteCount(), 2u); // counted even when nothing changes
	p.write(0x00);
	EXPECT_EQ(p.getWriteCount(), 3u);
}

TEST(Port, ModulePinsKeepTheirLevel)
{
	Port p;
	p.setDirection(0xF0);
	p.write(0xFF);
	p.setInputPins(0xFF);
	p.setGpioMask(0x3C); // pins 0, 1, 6, 7 go to the module
	p.write(0x00);
	p.setInputPins(0x00);
	// Both levels were 0xFF when the mask was set, so the later zeros reach only bits 2 to 5: 0xFF
	// & ~0x3C = 0xC3.
	EXPECT_EQ(p.read(), 0xC3);
}

TEST(Port, DirectionCallbackRunsOnceAfterARealChange)
{
	Port p;
	std::vector<uint8_t> seen;
	p.setDirectionChangeCallback([&](const Port& _p) { seen.push_back(_p.getDirection()); });
	p.setDirection(0x00); // unchanged
	p.setDirection(0x81);
	p.setDirection(0x81);
	// Three calls leave one entry, and its value shows that the callback already sees the new
	// direction.
	EXPECT_EQ(seen, (std::vector<uint8_t>{0x81}));
	p.setDirectionChangeCallback({}); // the no-op again, not an empty function
	p.setDirection(0x00);
	EXPECT_EQ(seen.size(), 1u);
}

TEST(Gpt, PortGpWordAccessIsDirectionThenData)
{
	TestBoard mc;
	// The direction byte has to take effect before the data byte: 0xA5 & 0xF0 = 0xA0. In the
	// opposite order every pin would still be an input and the data would be lost.
	mc.write16(0xFF906, 0xF0A5);
	const Port& gp = mc.getGpt().getPortGP();
	EXPECT_EQ(gp.getDirection(), 0xF0);
	EXPECT_EQ(gp.getData(), 0xA0);
	EXPECT_EQ(gp.getWriteCount(), 1u);
	EXPECT_EQ(mc.read16(0xFF906) >> 8, 0xF0);
	mc.getGpt().getPortGP().setInputPins(0x0C);
	EXPECT_EQ(mc.read8(0xFF907), 0xAC);
	EXPECT_EQ(mc.read16(0xFF906), 0xF0AC);
	mc.write8(0xFF906, 0x0F); // byte accesses reach the same port
	mc.write8(0xFF907, 0x33);
	EXPECT_EQ(gp.getDirection(), 0x0F);
	// The low nibble, now output, takes 3 from 0x33; the high nibble, now input, keeps the A it
	// had.
	EXPECT_EQ(gp.getData(), 0xA3);
}

TEST(Gpt, TcntIsTheCycleCountOverFour)
{
	TestBoard mc;
	mc.prepare(0x1000, 7);
	mc.cpu().stopped = 1; // one cycle per step
	// 1028 / 4 = 257 = 0x0101, large enough to make the high byte nonzero as well.
	mc.run(1028);
	EXPECT_EQ(mc.read8(0xFF90B), 0x01);
	EXPECT_EQ(mc.read8(0xFF90A), 0x01);
	EXPECT_EQ(mc.read16(0xFF90A), 0x0101);
	// 0x40000 / 4 = 0x10000, one more than 16 bits hold.
	mc.run(0x40000 - 1028);
	EXPECT_EQ(mc.getCycles(), 0x40000u);
	EXPECT_EQ(mc.read16(0xFF90A), 0x0000); // wrapped
	// The division truncates: 7 / 4 = 1.
	mc.run(7);
	EXPECT_EQ(mc.read16(0xFF90A), 0x0001);
}

TEST(Gpt, PolledTcntLogsAtMostOncePerInterval)
{
	TestBoard mc;
	mc.prepare(0x1234, 7);
	mc.cpu().stopped = 1;
	LogCapture log;
	// Reads do not advance the cycle count, so all 100 fall into one interval: the first is logged
	// and 99 are held back.
	for (int i = 0; i < 100; ++i)
		mc.read16(0xFF90A);
	EXPECT_EQ(log.lines(), (std::vector<std::string>{"Read TCNT=0000 at PC=1234"}));
	// With one cycle per step, this runs exactly one interval. The 0000 expected below also needs
	// the interval to bring the 16-bit count back to zero.
	mc.run(mc68k::Gpt::tcntLogIntervalCycles);
	mc.read16(0xFF90A);
	ASSERT_EQ(log.lines().size(), 2u);
	EXPECT_EQ(log.lines()[1], "Read TCNT=0000 at PC=1234 (99 reads not logged)");
}

TEST(Gpt, OtherRegistersAreLoggedStorage)
{
	TestBoard mc;
	// Created after the board, so that lines logged during construction stay out of the exact
	// comparison below.
	LogCapture log;
	mc.write8(0xFF900, 0x12);
	mc.write16(0xFF904, 0xBEEF);
	EXPECT_EQ(mc.read8(0xFF900), 0x12);
	EXPECT_EQ(mc.read16(0xFF904), 0xBEEF);
	mc.write16(0xFF906, 0x0102);
	EXPECT_EQ(log.lines(), (std::vector<std::string>{"write8 addr=000ff900, val=12", "write16 addr=000ff904, val=beef",
													 "read8 addr=000ff900", "read16 addr=000ff904", "write16 addr=000ff906, val=0102"}));
	// The function names of the log lines are the module's.
	EXPECT_EQ(log.fullLines()[0].rfind("mc68k::Gpt::write8@", 0), 0u) << log.fullLines()[0];
}
