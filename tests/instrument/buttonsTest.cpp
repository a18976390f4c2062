// The button and encoder matrix as the firmware scans it through ports E and GP.

#include "instrument/buttons.h"
#include "testHelpers.h"

#include <gtest/gtest.h>

using kxLib::Buttons;
using kxTest::drive;

namespace
{
	struct ButtonsFixture : ::testing::Test
	{
		Buttons buttons;
		mc68k::Port gp; // all inputs
		mc68k::Port e;

		// The firmware selects a row: port E's low nibble as outputs, bit 5 as an input.
		bool scan(uint8_t _select)
		{
			drive(e, 0x0F, _select);
			return buttons.processButtons(gp, e);
		}
	};
} // namespace

TEST_F(ButtonsFixture, ButtonRowsReadOnPortGp)
{
	buttons.setButton(0, 1);
	buttons.setButton(7, 1);
	buttons.setButton(15, 1);

	EXPECT_TRUE(scan(0xFB));
	EXPECT_EQ(gp.getData(), 0x81);
	EXPECT_TRUE(scan(0xF7));
	EXPECT_EQ(gp.getData(), 0x80);

	buttons.setButton(7, 0);
	buttons.toggleButton(1);
	EXPECT_TRUE(scan(0xFB));
	EXPECT_EQ(gp.getData(), 0x03);
}

TEST_F(ButtonsFixture, EncoderPositionReadsAsGrayCode)
{
	// Position 1 reads as 2 in bits 1..0; a negative turn counts the position up.
	buttons.rotate(0, -1);
	EXPECT_TRUE(scan(0xFE));
	EXPECT_EQ(buttons.getEncoderPosition(0), 1);
	EXPECT_EQ(gp.getData() & 3, 2);

	const uint8_t gray[] = {0, 2, 3, 1};
	for (uint8_t pos = 2; pos < 6; ++pos)
	{
		buttons.rotate(0, -1);
		scan(0xFE);
		EXPECT_EQ(gp.getData() & 3, gray[pos & 3]) << "position " << int(pos);
	}
}

TEST_F(ButtonsFixture, EncodersStepOncePerScanAfterAPortEWrite)
{
	buttons.rotate(2, 3);
	for (int i = 0; i < 5; ++i)
		EXPECT_TRUE(scan(0xFE));
	EXPECT_EQ(buttons.getEncoderPosition(2), 253);

	// Scans without a port E write in between move nothing.
	buttons.rotate(2, 2);
	scan(0xFE);
	EXPECT_EQ(buttons.getEncoderPosition(2), 252);
	buttons.processButtons(gp, e);
	buttons.processButtons(gp, e);
	EXPECT_EQ(buttons.getEncoderPosition(2), 252);
	EXPECT_EQ(gp.getData() >> 4 & 3, 0); // position 252: gray code 0
	scan(0xFE);
	EXPECT_EQ(buttons.getEncoderPosition(2), 251);
}

TEST_F(ButtonsFixture, SecondEncoderRowHoldsEncodersFourToSix)
{
	buttons.rotate(4, -1); // position 1: gray 2
	buttons.rotate(5, -2); // position 2: gray 3
	buttons.rotate(6, 1);  // position 255: gray 1
	// Encoders of the other row do not step while this one is scanned.
	buttons.rotate(1, 1);
	scan(0xFD);
	scan(0xFD);
	EXPECT_EQ(buttons.getEncoderPosition(1), 0);
	EXPECT_EQ(buttons.getEncoderPosition(5), 2);
	EXPECT_EQ(gp.getData() & 0x3F, 2 | (3 << 2) | (1 << 4));
}

TEST_F(ButtonsFixture, NoRowOrOutputBusLeavesThePortsAlone)
{
	buttons.setButton(0, 1);
	gp.setInputPins(0x5A);
	EXPECT_FALSE(scan(0xFF));
	EXPECT_EQ(gp.getData(), 0x5A);

	// With port GP all outputs nothing changes and port E's write count is not taken.
	buttons.rotate(0, -1);
	drive(gp, 0xFF, 0x33);
	EXPECT_FALSE(scan(0xFE));
	EXPECT_EQ(gp.getData(), 0x33);
	EXPECT_EQ(buttons.getEncoderPosition(0), 0);
	gp.setDirection(0x00);
	EXPECT_TRUE(buttons.processButtons(gp, e));
	EXPECT_EQ(buttons.getEncoderPosition(0), 1);
}

TEST_F(ButtonsFixture, PowerButtonDrivesPortEBitFive)
{
	buttons.setButton(Buttons::buttonPower, 1);
	scan(0xFF);
	EXPECT_TRUE(e.getData() & 0x20);
	buttons.setButton(Buttons::buttonPower, 0);
	scan(0xFF);
	EXPECT_FALSE(e.getData() & 0x20);

	// As an output the pin is the firmware's.
	buttons.setButton(Buttons::buttonPower, 1);
	drive(e, 0x2F, 0x0F);
	buttons.processButtons(gp, e);
	EXPECT_FALSE(e.getData() & 0x20);
}

TEST_F(ButtonsFixture, IndicesBeyondThePanelChangeNothing)
{
	buttons.setButton(Buttons::buttonCount, 1);
	buttons.rotate(Buttons::encoderCount, 5);
	EXPECT_EQ(buttons.getButtonState(Buttons::buttonCount), 0);
	EXPECT_EQ(buttons.getEncoderPosition(Buttons::encoderCount), 0);
	for (uint32_t i = 0; i < Buttons::buttonCount; ++i)
		EXPECT_EQ(buttons.getButtonState(i), 0);
}
