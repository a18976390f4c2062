// The emulator's own front-panel messages, answered from and applied to the panel.

#include "fakeInstrument.h"
#include "instrument/frontPanelRemote.h"

#include <gtest/gtest.h>

using kxLib::FrontPanelRemote;
using Bytes = std::vector<uint8_t>;

namespace
{
	// Each test gets a new panel and a remote wired to it, so button, LED and encoder state never
	// carries over between tests.
	struct RemoteFixture : ::testing::Test
	{
		kxTest::FakeInstrument instrument;
		// Must stay below instrument: members are constructed in declaration order, and the remote
		// is built on it.
		FrontPanelRemote remote{instrument};
		std::vector<synthLib::SMidiEvent> out;

		// The single answer of a message that must be taken.
		Bytes answer(const Bytes& _message)
		{
			out.clear();
			EXPECT_TRUE(remote.receive(out, _message));
			EXPECT_EQ(out.size(), 1u);
			// EXPECT does not stop the test, so a missing answer gives empty bytes instead of an
			// out-of-range read. The event stays in out for further checks.
			return out.empty() ? Bytes{} : Bytes(out[0].sysex.begin(), out[0].sysex.end());
		}
	};
} // namespace

TEST_F(RemoteFixture, LcdRequestWithAnyDeviceId)
{
	for (uint32_t i = 0; i < 40; ++i)
		instrument.lcd[i] = static_cast<char>(i < 20 ? 'A' + i : 0x80 + i);
	instrument.lcd[3] = 2; // a custom character code goes out as it is

	for (const uint8_t dev : {0x00, 0x10, 0x7F})
	{
		const Bytes msg = answer({0xF0, 0x3E, 0x10, dev, 0x50, 0xF7});
		// Five header bytes and 40 characters; the answer carries no closing 0xF7.
		ASSERT_EQ(msg.size(), 45u);
		EXPECT_EQ(Bytes(msg.begin(), msg.begin() + 5), (Bytes{0xF0, 0x3E, 0x10, 0x00, 0x50}));
		EXPECT_EQ(msg[5], 'A');
		EXPECT_EQ(msg[8], 2);
		// Character 39 is 0xA7: codes above 0x7F are sent unmasked.
		EXPECT_EQ(msg[44], 0x80 + 39);
		EXPECT_EQ(out[0].a, 0);
		EXPECT_EQ(out[0].offset, 0);
		EXPECT_EQ(out[0].source, 0);
	}
	// The remote answers by itself; the request must not reach the firmware.
	EXPECT_TRUE(instrument.sent.empty());
}

TEST_F(RemoteFixture, LedMask)
{
	// The mask is four bytes, highest LEDs first. LED 25 is bit 25 - 24 = 1 of the first byte, LED
	// 9 is bit 9 - 8 = 1 of the third, so both show as 0x02.
	const Bytes request{0xF0, 0x3E, 0x10, 0x00, 0x51, 0xF7};
	instrument.leds[0] = true;
	EXPECT_EQ(answer(request), (Bytes{0xF0, 0x3E, 0x10, 0x00, 0x51, 0x00, 0x00, 0x00, 0x01}));
	instrument.leds[0] = false;
	instrument.leds[25] = true;
	EXPECT_EQ(answer(request), (Bytes{0xF0, 0x3E, 0x10, 0x00, 0x51, 0x02, 0x00, 0x00, 0x00}));
	instrument.leds[9] = true;
	EXPECT_EQ(answer(request), (Bytes{0xF0, 0x3E, 0x10, 0x00, 0x51, 0x02, 0x00, 0x02, 0x00}));
}

TEST_F(RemoteFixture, ButtonsAreSetAndReported)
{
	// Three bytes, highest buttons first: button 16 is bit 0 of the first byte, button 15 bit 7 of
	// the second.
	instrument.panel.setButton(16, 1);
	EXPECT_EQ(answer({0xF0, 0x3E, 0x10, 0x00, 0x52, 0xF7}), (Bytes{0xF0, 0x3E, 0x10, 0x00, 0x52, 0x01, 0x00, 0x00}));

	out.clear();
	// With an index and a state after the command, 0x52 sets a button and sends no answer.
	EXPECT_TRUE(remote.receive(out, Bytes{0xF0, 0x3E, 0x10, 0x00, 0x52, 0x0F, 0x01, 0xF7}));
	EXPECT_TRUE(out.empty());
	EXPECT_TRUE(instrument.getButton(15));
	EXPECT_EQ(answer({0xF0, 0x3E, 0x10, 0x00, 0x52, 0xF7}), (Bytes{0xF0, 0x3E, 0x10, 0x00, 0x52, 0x01, 0x80, 0x00}));

	EXPECT_TRUE(remote.receive(out, Bytes{0xF0, 0x3E, 0x10, 0x00, 0x52, 0x0F, 0x00, 0xF7}));
	EXPECT_FALSE(instrument.getButton(15));

	// No button 17: taken, nothing changes.
	EXPECT_TRUE(remote.receive(out, Bytes{0xF0, 0x3E, 0x10, 0x00, 0x52, 0x11, 0x01, 0xF7}));
}

TEST_F(RemoteFixture, EncodersTurnAroundTheCenterValue)
{
	// The delta is the value minus 0x40, taken from the whole byte: 0x3E gives 62 - 64 = -2, and
	// 0xFF gives 255 - 64 = 191.
	const std::pair<uint8_t, int32_t> cases[] = {{0x41, 1}, {0x3E, -2}, {0x00, -64}, {0xFF, 191}};
	for (const auto& [value, delta] : cases)
	{
		instrument.rotations.clear();
		out.clear();
		EXPECT_TRUE(remote.receive(out, Bytes{0xF0, 0x3E, 0x10, 0x00, 0x53, 0x03, value, 0xF7}));
		ASSERT_EQ(instrument.rotations.size(), 1u) << int(value);
		EXPECT_EQ(instrument.rotations[0], std::make_pair(3u, delta));
		EXPECT_TRUE(out.empty());
	}

	instrument.rotations.clear();
	// The center value is a delta of 0 and index 7 is past the last encoder: both messages are
	// taken, but neither may reach rotateEncoder.
	EXPECT_TRUE(remote.receive(out, Bytes{0xF0, 0x3E, 0x10, 0x00, 0x53, 0x03, 0x40, 0xF7}));
	EXPECT_TRUE(remote.receive(out, Bytes{0xF0, 0x3E, 0x10, 0x00, 0x53, 0x07, 0x41, 0xF7}));
	EXPECT_TRUE(instrument.rotations.empty());
}

TEST_F(RemoteFixture, EncoderPositionsAreReported)
{
	// Pending steps show only once the firmware has scanned them.
	mc68k::Port gp, e;
	// Turning by -3 raises the reported position from 0 to 3.
	instrument.panel.rotate(1, -3);
	for (int i = 0; i < 3; ++i)
	{
		e.setDirection(0x0F);
		e.write(0xFE);
		instrument.panel.processButtons(gp, e);
	}
	// Turned after the last scan, so encoder 6 still reports 0.
	instrument.panel.rotate(6, 1);
	EXPECT_EQ(answer({0xF0, 0x3E, 0x10, 0x00, 0x53, 0xF7}), (Bytes{0xF0, 0x3E, 0x10, 0x00, 0x53, 0, 3, 0, 0, 0, 0, 0}));
}

TEST_F(RemoteFixture, ForeignMessagesAreNotTaken)
{
	// In turn: an unknown command, two wrong header bytes, a message cut off before its command,
	// and another unknown command.
	const Bytes cases[] = {
		{0xF0, 0x3E, 0x10, 0x00, 0x54, 0xF7},
		{0xF0, 0x41, 0x10, 0x00, 0x50, 0xF7},
		{0xF0, 0x3E, 0x11, 0x00, 0x50, 0xF7},
		{0xF0, 0x3E, 0x10, 0x00},
		{0xF0, 0x3E, 0x10, 0x00, 0x10, 0x00, 0x00, 0xF7},
	};
	for (const auto& c : cases)
		EXPECT_FALSE(remote.receive(out, c));
	EXPECT_TRUE(out.empty());
}

TEST_F(RemoteFixture, DirtyFlagsSendLcdBeforeLeds)
{
	// The order of the answers is fixed, whichever way the flags are combined.
	remote.sendDirty(out, FrontPanelRemote::dirtyLeds | FrontPanelRemote::dirtyLcd);
	ASSERT_EQ(out.size(), 2u);
	EXPECT_EQ(out[0].sysex[4], 0x50);
	EXPECT_EQ(out[1].sysex[4], 0x51);

	out.clear();
	remote.sendDirty(out, FrontPanelRemote::dirtyLeds);
	ASSERT_EQ(out.size(), 1u);
	EXPECT_EQ(out[0].sysex[4], 0x51);
	out.clear();
	remote.sendDirty(out, 0);
	EXPECT_TRUE(out.empty());

	// Starts with seven old bytes to show that writeHeader replaces the content and does not
	// append to it.
	synthLib::SysexBytes header{1, 2, 3, 4, 5, 6, 7};
	FrontPanelRemote::writeHeader(header, 0x52);
	EXPECT_EQ(header, (Bytes{0xF0, 0x3E, 0x10, 0x00, 0x52}));
}
