// The display controller and the LED latch, driven through the port pins as the firmware does.

#include "instrument/lcd.h"
#include "instrument/leds.h"
#include "testHelpers.h"

#include <gtest/gtest.h>

#include <string>

using kxLib::LCD;
using kxLib::Leds;
using kxTest::drive;

namespace
{
	// These are port F pins. E, RW and RS control the display and STROBE clocks the LED latch, so
	// both devices can take their bytes from the same gp bus.
	constexpr uint8_t E = 0x08, RW = 0x04, RS = 0x02, STROBE = 0x80;

	struct PanelFixture : ::testing::Test
	{
		LCD lcd;
		Leds leds;
		mc68k::Port gp;
		mc68k::Port f;
		mc68k::Port e;
		int lcdChanges = 0;
		int ledChanges = 0;
		kxTest::LogCapture log;

		PanelFixture()
		{
			lcd.setChangeCallback([this] { ++lcdChanges; });
			leds.setChangeCallback([this] { ++ledChanges; });
			f.setDirection(0xFF);
		}

		// One bus cycle: E high with the control lines, then E low; true when the display acted.
		bool cycle(uint8_t _control, uint8_t _data, uint8_t _gpDirection = 0xFF)
		{
			// The bus is set before E moves because the display acts on the falling edge. A read
			// passes direction 0x00 so the display can drive the pins.
			drive(gp, _gpDirection, _data);
			f.write(static_cast<uint8_t>(_control | E));
			EXPECT_FALSE(lcd.exec(gp, f));
			f.write(_control);
			return lcd.exec(gp, f);
		}
		void command(uint8_t _b) { EXPECT_TRUE(cycle(0, _b)); }
		void data(uint8_t _b) { EXPECT_TRUE(cycle(RS, _b)); }
		void text(const std::string& _s)
		{
			for (const char c : _s)
				data(static_cast<uint8_t>(c));
		}
		// The text string holds the rows back to back, 20 characters each, so row 1 starts at
		// index 20.
		std::string line(int _n) const { return lcd.getTextString().substr(20 * static_cast<size_t>(_n), 20); }
		uint8_t readBack(uint8_t _control)
		{
			EXPECT_TRUE(cycle(_control | RW, 0, 0x00));
			return gp.getData();
		}

		bool latch(uint8_t _byte)
		{
			drive(gp, 0xFF, _byte);
			f.write(STROBE);
			const bool changed = leds.exec(f, gp, e);
			// The strobe goes low and the latch looks once more. Without that look the next call
			// would show it no rising edge.
			f.write(0);
			leds.exec(f, gp, e);
			return changed;
		}
		uint32_t ledMask() const
		{
			uint32_t m = 0;
			for (uint32_t i = 0; i < Leds::ledCount; ++i)
				m |= leds.getLedState(i) << i;
			return m;
		}
	};
} // namespace

TEST_F(PanelFixture, DisplayActsOnlyOnAFallingEdgeAfterAPortFWrite)
{
	command(0x01);
	EXPECT_EQ(lcdChanges, 1);

	// E held high, a repeated look without a new write, and a rising edge do nothing.
	drive(gp, 0xFF, 'X');
	f.write(RS | E);
	EXPECT_FALSE(lcd.exec(gp, f));
	EXPECT_FALSE(lcd.exec(gp, f));
	f.write(RS | E);
	EXPECT_FALSE(lcd.exec(gp, f));
	f.write(RS);
	EXPECT_TRUE(lcd.exec(gp, f));
	EXPECT_FALSE(lcd.exec(gp, f));
	EXPECT_EQ(line(0), "X                   ");

	// E as an input counts as low.
	f.write(RS | E);
	lcd.exec(gp, f);
	// 0xF7 makes only bit 3, the E pin, an input. The write below still has E set, yet the display
	// sees it fall.
	f.setDirection(0xF7);
	f.write(RS | E);
	EXPECT_TRUE(lcd.exec(gp, f));
}

TEST_F(PanelFixture, WritesAtTheEndOfLineOneScrollIt)
{
	command(0x01);
	text("abcdefghijklmnopqrst");
	// Address 20 is one past the row. Each write there shifts the row left and leaves the address
	// alone, so A pushes out a and B pushes out b.
	command(0x80 | 20);
	text("AB");
	EXPECT_EQ(line(0), "cdefghijklmnopqrstAB");
	EXPECT_EQ(lcd.getDdramAddress(), 20u);
}

TEST_F(PanelFixture, LineTwoFillsAndThenScrolls)
{
	command(0x01);
	command(0x80 | 64);
	text("0123456789abcdefghij");
	EXPECT_EQ(line(1), "0123456789abcdefghij");
	EXPECT_EQ(lcd.getDdramAddress(), 84u);
	// The row covers addresses 64 to 83, so the address now rests at 84, where a write scrolls
	// instead of advancing.
	text("Z");
	EXPECT_EQ(line(1), "123456789abcdefghijZ");
	EXPECT_EQ(lcd.getDdramAddress(), 84u);
	EXPECT_EQ(line(0), std::string(20, ' '));
}

TEST_F(PanelFixture, DecrementingEntryModeRunsBelowZeroIntoLineTwoScroll)
{
	command(0x01);
	command(0x80 | 64);
	text("0123456789abcdefghij");
	command(0x04);
	command(0x80 | 0);
	text("A");
	EXPECT_EQ(lcd.getDdramAddress(), 0xFFFFFFFFu);
	// The address went from 0 to 0xFFFFFFFF by unsigned wrap. That counts as past the end of line
	// two, so B scrolls that row and line one keeps its A.
	text("B");
	EXPECT_EQ(line(0), "A                   ");
	EXPECT_EQ(line(1), "123456789abcdefghijB");
}

TEST_F(PanelFixture, OnlyVisibleChangesNotify)
{
	command(0x01);
	// A clear notifies even when the display is already blank.
	command(0x01);
	EXPECT_EQ(lcdChanges, 2);
	command(0x02);
	command(0x06);
	EXPECT_EQ(lcdChanges, 2);
	data('Q');
	EXPECT_EQ(lcdChanges, 3);
	command(0x80);
	data('Q'); // the same character again
	EXPECT_EQ(lcdChanges, 3);
}

TEST_F(PanelFixture, CommandsAreLoggedAndApplied)
{
	struct Case
	{
		uint8_t b;
		const char* line;
	};
	// The fields come straight from the bits: 0x1C has bits 3 and 2 set, giving scrl=3, and 0x3A
	// has bit 4 set and 10 in bits 3 and 2, giving dl=1 and ft=2.
	const Case cases[] = {
		{0x01, "LCD Clear Display"},
		{0x02, "LCD Return Home"},
		{0x05, "LCD Entry Mode Set, inc=0, shift=1"},
		{0x0E, "LCD Display ON/OFF, display=1, cursor=1, blinking=0"},
		{0x1C, "LCD Cursor/Display Shift, scrl=3"},
		{0x3A, "LCD Function Set, dl=1, ft=2"},
		{0x00, "LCD unknown command"},
		{0x03, "LCD unknown command"},
	};
	for (const auto& c : cases)
	{
		log.clear();
		command(c.b);
		ASSERT_EQ(log.lines().size(), 1u) << int(c.b);
		EXPECT_EQ(log.lines()[0], c.line);
		EXPECT_NE(log.fullLines()[0].find("kxLib::LCD::exec@"), std::string::npos);
	}
	EXPECT_TRUE(lcd.isCursorOn());
	EXPECT_FALSE(lcd.isBlinkOn());

	// Address commands log nothing.
	log.clear();
	command(0x80 | 5);
	command(0x40 | 9);
	EXPECT_TRUE(log.lines().empty());
	EXPECT_EQ(lcd.getDdramAddress(), 5u);
	EXPECT_EQ(lcd.getCgramAddress(), 9u);
}

TEST_F(PanelFixture, CharacterGeneratorAndReads)
{
	command(0x06);
	// Each character has eight rows, so address 56 is row 0 of character 7, the last one.
	command(0x40 | 56);
	const uint8_t rows[8] = {1, 2, 3, 4, 5, 6, 7, 0x1F};
	for (const uint8_t r : rows)
		data(r);
	EXPECT_EQ(lcdChanges, 0);

	uint8_t out[8] = {};
	ASSERT_TRUE(lcd.getCgData(7, out));
	EXPECT_TRUE(std::equal(std::begin(rows), std::end(rows), out));
	EXPECT_FALSE(lcd.getCgData(8, out));

	// The address has run to 64; it wraps inside the character generator.
	EXPECT_EQ(readBack(0), 64);
	data(0x11);
	ASSERT_TRUE(lcd.getCgData(0, out));
	EXPECT_EQ(out[0], 0x11);

	command(0x40 | 57);
	EXPECT_EQ(readBack(RS), 2);
	EXPECT_EQ(lcd.getCgramAddress(), 57u); // reads do not move the address

	command(0x01);
	command(0x80 | 65);
	data('k');
	// The write moved the address on to 66, so it is set again before reading back.
	command(0x80 | 65);
	EXPECT_EQ(readBack(RS), 'k');
	EXPECT_EQ(readBack(0), 65);
}

TEST_F(PanelFixture, ReadsDriveOnlyGeneralPurposeInputs)
{
	command(0x80 | 0x45);
	drive(gp, 0x0F, 0x0A); // low nibble outputs
	f.write(RW | E);
	lcd.exec(gp, f);
	f.write(RW);
	EXPECT_TRUE(lcd.exec(gp, f));
	// The address 0x45 supplies the high nibble, and the output pins keep their own A.
	EXPECT_EQ(gp.getData(), 0x4A);
}

TEST_F(PanelFixture, LatchByteSelectsAColumn)
{
	// The top three bits hold the column plus one and the low five bits the rows. LED number is
	// row * 5 + column, so 0x3F lights 0, 5, 10, 15 and 20.
	EXPECT_TRUE(latch(0x3F)); // column 0, every row
	EXPECT_EQ(ledMask(), 0x108421u);
	EXPECT_TRUE(latch(0x25));
	EXPECT_EQ(ledMask(), (1u << 0) | (1u << 10));
	EXPECT_EQ(ledChanges, 2);

	// Column fields 0 (0x1F) and 6 (0xC5) select nothing.
	EXPECT_FALSE(latch(0x1F));
	EXPECT_FALSE(latch(0xC5));
	EXPECT_FALSE(latch(0x25)); // no change
	EXPECT_EQ(ledMask(), (1u << 0) | (1u << 10));

	EXPECT_TRUE(latch(0xBF)); // column 4
	EXPECT_EQ(ledMask() >> 4 & 0x108421u, 0x108421u);
}

TEST_F(PanelFixture, LatchNeedsARisingStrobeAndAnOutputBus)
{
	drive(gp, 0xFF, 0x3F);
	f.write(STROBE);
	EXPECT_TRUE(leds.exec(f, gp, e));
	// Had this byte been latched, it would have cleared column 0.
	drive(gp, 0xFF, 0x20); // strobe still high: no new edge
	EXPECT_FALSE(leds.exec(f, gp, e));

	f.write(0);
	leds.exec(f, gp, e);
	// One gp pin as an input is enough for the latch to ignore a real rising edge.
	gp.setDirection(0x7F);
	f.write(STROBE);
	EXPECT_FALSE(leds.exec(f, gp, e));
	EXPECT_EQ(ledMask(), 0x108421u);
}

TEST_F(PanelFixture, PortEPinSixDrivesLed25)
{
	// LED 25 lies outside the five by five matrix and follows the pin's level, with no strobe
	// needed.
	drive(e, 0x40, 0x40);
	EXPECT_TRUE(leds.exec(f, gp, e));
	EXPECT_EQ(leds.getLedState(25), 1u);
	EXPECT_FALSE(leds.exec(f, gp, e));
	e.write(0);
	EXPECT_TRUE(leds.exec(f, gp, e));
	EXPECT_EQ(ledMask(), 0u);
	EXPECT_EQ(leds.getLedState(26), 0u);
}
