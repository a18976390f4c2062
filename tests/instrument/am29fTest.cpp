// The flash chip's command sequences.

#include "instrument/am29f.h"
#include "testHelpers.h"

#include <gtest/gtest.h>

namespace
{
	struct FlashFixture : ::testing::Test
	{
		std::vector<uint8_t> flash = std::vector<uint8_t>(0x80000, 0x5A);
		Am29f chip{flash.data(), static_cast<uint32_t>(flash.size())};
		kxTest::LogCapture log;

		void sectorErase(uint32_t _offset)
		{
			for (const auto& c : {std::pair{0xAAA, 0xAA}, {0x554, 0x55}, {0xAAA, 0x80}, {0xAAA, 0xAA}, {0x554, 0x55}})
				chip.write(static_cast<uint32_t>(c.first), static_cast<uint16_t>(c.second));
			chip.write(_offset, 0x30);
		}

		size_t countByte(uint8_t _b, uint32_t _from, uint32_t _to) const
		{
			return static_cast<size_t>(std::count(flash.begin() + _from, flash.begin() + _to, _b));
		}
	};
} // namespace

TEST_F(FlashFixture, ProgramCanOnlyClearBits)
{
	chip.write(0xAAA, 0xAA);
	chip.write(0x554, 0x55);
	chip.write(0xAAA, 0xA0);
	chip.write(0x1234, 0x00FF);
	EXPECT_EQ(flash[0x1234], 0x00);
	EXPECT_EQ(flash[0x1235], 0x5A);

	chip.write(0xAAA, 0xAA);
	chip.write(0x554, 0x55);
	chip.write(0xAAA, 0xA0);
	chip.write(0x2000, 0xF00F);
	EXPECT_EQ(flash[0x2000], 0x50);
	EXPECT_EQ(flash[0x2001], 0x0A);
	ASSERT_FALSE(log.lines().empty());
	EXPECT_EQ(log.lines().back(), "Programming word at 002000, value f00f");
	EXPECT_NE(log.fullLines().back().find("Am29f::execCommand@"), std::string::npos);
}

TEST_F(FlashFixture, WritesOutsideACommandChangeNothing)
{
	chip.write(0x1000, 0x0000);
	chip.write(0xAAA, 0xAA);
	chip.write(0x554, 0x77); // breaks the sequence
	chip.write(0xAAA, 0xA0);
	chip.write(0x1000, 0x0000);
	EXPECT_EQ(countByte(0x5A, 0, 0x80000), 0x80000u);

	// A program command at the last byte would reach beyond the flash.
	chip.write(0xAAA, 0xAA);
	chip.write(0x554, 0x55);
	chip.write(0xAAA, 0xA0);
	chip.write(0x7FFFF, 0x0000);
	EXPECT_EQ(flash[0x7FFFF], 0x5A);
}

TEST_F(FlashFixture, SectorEraseFillsTheAddressedSector)
{
	struct Case
	{
		uint32_t offset, start, size;
		const char* line;
	};
	const Case cases[] = {
		{0x00000, 0x00000, 0x4000, "Erasing Sector at 000000, size 004000"},
		{0x06000, 0x06000, 0x2000, "Erasing Sector at 006000, size 002000"},
		{0x08000, 0x08000, 0x8000, "Erasing Sector at 008000, size 008000"},
		{0x30000, 0x30000, 0x10000, "Erasing Sector at 030000, size 010000"},
		{0x7A000, 0x70000, 0x10000, "Erasing Sector at 070000, size 010000"},
	};
	for (const auto& c : cases)
	{
		std::fill(flash.begin(), flash.end(), 0x00);
		log.clear();
		sectorErase(c.offset);
		EXPECT_EQ(countByte(0xFF, 0, 0x80000), c.size) << c.line;
		EXPECT_EQ(countByte(0xFF, c.start, c.start + c.size), c.size) << c.line;
		ASSERT_EQ(log.lines().size(), 1u);
		EXPECT_EQ(log.lines()[0], c.line);
	}
}

TEST_F(FlashFixture, SectorEraseOffTheLayoutIsRefused)
{
	sectorErase(0x12000);
	EXPECT_EQ(countByte(0x5A, 0, 0x80000), 0x80000u);
	ASSERT_EQ(log.lines().size(), 1u);
	EXPECT_EQ(log.lines()[0], "Unable to erase sector at 012000, out of bounds!");
}

TEST_F(FlashFixture, ChipEraseChangesNothing)
{
	for (const auto& c : {std::pair{0xAAA, 0xAA}, {0x554, 0x55}, {0xAAA, 0x80}, {0xAAA, 0xAA}, {0x554, 0x55}, {0xAAA, 0x10}})
		chip.write(static_cast<uint32_t>(c.first), static_cast<uint16_t>(c.second));
	chip.write(0, 0);
	EXPECT_EQ(countByte(0x5A, 0, 0x80000), 0x80000u);
	// The chip is back in its idle state: a program command works.
	chip.write(0xAAA, 0xAA);
	chip.write(0x554, 0x55);
	chip.write(0xAAA, 0xA0);
	chip.write(0x10, 0x0000);
	EXPECT_EQ(flash[0x10], 0);
}
