// The firmware image: raw images by size, updates rebuilt from their 7-bit packets.

#include "instrument/rom.h"
#include "testHelpers.h"

#include <gtest/gtest.h>

using kxLib::Rom;
using kxTest::TempFile;

namespace
{
	// One update packet of _size bytes (F0 ... checksum F7) numbered _number whose groups encode
	// the image bytes starting at _firstImageByte, where image byte i is (i * 7 + 3) & 0xFF.
	std::vector<uint8_t> updatePacket(uint16_t _number, size_t _size, uint32_t _firstImageByte)
	{
		std::vector<uint8_t> p(_size, 0);
		p[0] = 0xF0;
		p[1] = 0x3E;
		// The number is split into two 7-bit halves, high half first, since no byte inside a
		// system-exclusive message may have its top bit set: 1600 becomes 12 and 64.
		p[6] = static_cast<uint8_t>((_number >> 7) & 0x7F);
		p[7] = static_cast<uint8_t>(_number & 0x7F);
		uint32_t image = _firstImageByte;
		// Groups of five bytes start at byte 10. A size of 252 or 262 leaves exactly two bytes
		// after the last group, for the checksum and the F7.
		for (size_t i = 10; i + 5 < _size; i += 5)
		{
			uint8_t m = 0;
			for (size_t k = 0; k < 4; ++k)
			{
				// Image bytes 0 to 3 are 3, 10, 17 and 24. Their low bits 1, 0, 1, 0 give a first
				// byte of 0x05, and their upper seven bits follow as 1, 5, 8 and 12.
				const auto b = static_cast<uint8_t>(image++ * 7 + 3);
				m |= static_cast<uint8_t>((b & 1) << k);
				p[i + 1 + k] = static_cast<uint8_t>(b >> 1);
			}
			p[i] = m;
		}
		p[_size - 2] = 0x11; // checksum, not read
		p[_size - 1] = 0xF7;
		return p;
	}

	// (252 - 10 - 2) / 5 = 48 groups of four image bytes. Tests advance _firstImageByte by this
	// much per packet so that the pattern runs on without a seam.
	constexpr size_t bytesPer252Packet = 192;
} // namespace

TEST(Rom, ImageOfExactSizeIsUsedWhateverItsExtension)
{
	std::vector<uint8_t> image(Rom::imageSize);
	// Mixing in the next higher byte makes neighbouring 256-byte pages differ, so data displaced
	// by one page would not compare equal.
	for (size_t i = 0; i < image.size(); ++i)
		image[i] = static_cast<uint8_t>(i ^ (i >> 8));
	const TempFile file("firmware.mid", image);

	const Rom rom(file.path());
	ASSERT_TRUE(rom.isValid());
	ASSERT_EQ(rom.getSize(), Rom::imageSize);
	EXPECT_TRUE(std::equal(image.begin(), image.end(), rom.getData()));
}

TEST(Rom, NoImageFromMissingEmptyOrForeignFiles)
{
	// Has to exist before the first Rom is built; the check at the end asks only that at least one
	// of the failures was logged.
	kxTest::LogCapture log;
	EXPECT_FALSE(Rom("").isValid());
	EXPECT_EQ(Rom("").getData(), nullptr);
	EXPECT_FALSE(Rom("/nonexistent/firmware.bin").isValid());

	const TempFile empty("empty.bin", {});
	EXPECT_FALSE(Rom(empty.path()).isValid());

	// One byte short of an image: not a MIDI file either.
	const TempFile shortImage("short.bin", std::vector<uint8_t>(Rom::imageSize - 1, 0x4E));
	EXPECT_FALSE(Rom(shortImage.path()).isValid());
	EXPECT_FALSE(log.lines().empty());
}

TEST(Rom, GroupDecodingTakesLowBitsFromTheFirstByte)
{
	std::vector<uint8_t> packet(252, 0);
	packet[0] = 0xF0;
	packet[7] = 1;
	// 0x05 has bits 0 and 2 set, so the first and third bytes get a low 1: 0x7F gives 0xFF, 0x00
	// gives 0x00, 0x40 gives 0x81, 0x01 gives 0x02.
	const uint8_t group[] = {0x05, 0x7F, 0x00, 0x40, 0x01};
	std::copy(std::begin(group), std::end(group), packet.begin() + 10);
	packet[251] = 0xF7;

	std::vector<uint8_t> out;
	ASSERT_TRUE(Rom::convertUpdate(out, {packet}));
	ASSERT_EQ(out.size(), Rom::imageSize);
	EXPECT_EQ(out[0], 0xFF);
	EXPECT_EQ(out[1], 0x00);
	EXPECT_EQ(out[2], 0x81);
	EXPECT_EQ(out[3], 0x02);
}

TEST(Rom, UpdateFileIsRebuiltAndPadded)
{
	// Short packets between data packets are skipped and take no packet number.
	const std::vector<uint8_t> shortPacket = {0xF0, 0x3E, 0x10, 0x00, 0x40, 0x00, 0x00, 0x05, 0xF7};
	const auto file = kxTest::smfWithSysex({shortPacket, updatePacket(1, 252, 0), shortPacket, updatePacket(2, 252, bytesPer252Packet),
											updatePacket(3, 262, 2 * bytesPer252Packet)});
	const TempFile mid("update.mid", file);

	const Rom rom(mid.path());
	ASSERT_TRUE(rom.isValid());
	ASSERT_EQ(rom.getSize(), Rom::imageSize);

	// 48 groups in each 252-byte packet, 50 in the 262-byte one.
	const size_t converted = 2 * bytesPer252Packet + 50 * 4;
	for (size_t i = 0; i < converted; ++i)
		ASSERT_EQ(rom.getData()[i], static_cast<uint8_t>(i * 7 + 3)) << "image byte " << i;
	for (size_t i = converted; i < Rom::imageSize; ++i)
		ASSERT_EQ(rom.getData()[i], 0xFF) << "padding byte " << i;
}

TEST(Rom, UpdateWithAGapInItsPacketNumbersGivesNoImage)
{
	// The numbers jump from 2 to 4. All three packets carry the same image bytes, as only the
	// numbering matters here.
	const auto file = kxTest::smfWithSysex({updatePacket(1, 252, 0), updatePacket(2, 252, 0), updatePacket(4, 252, 0)});
	const TempFile mid("gap.mid", file);
	kxTest::LogCapture log;
	EXPECT_FALSE(Rom(mid.path()).isValid());

	std::vector<uint8_t> out;
	EXPECT_FALSE(Rom::loadFromMidi(out, mid.path()));
}

TEST(Rom, UpdateWithoutDataPacketsGivesNoImage)
{
	kxTest::LogCapture log;
	const TempFile noData("nodata.mid", kxTest::smfWithSysex({{0xF0, 0x3E, 0x10, 0x00, 0x04, 0xF7}}));
	EXPECT_FALSE(Rom(noData.path()).isValid());
	const TempFile noSysex("nosysex.mid", kxTest::smfWithSysex({}));
	EXPECT_FALSE(Rom(noSysex.path()).isValid());
}

TEST(Rom, LargeUpdateIsPaddedToTheImageSize)
{
	// 1600 packets of 252 bytes give 307200 image bytes.
	std::vector<std::vector<uint8_t>> packets;
	// Numbers above 127 also exercise the high half of the packet number. The last packet starts
	// at image byte 1599 * 192 = 307008 and ends at 307199.
	for (uint16_t n = 1; n <= 1600; ++n)
		packets.push_back(updatePacket(n, 252, (n - 1u) * bytesPer252Packet));
	std::vector<uint8_t> out;
	ASSERT_TRUE(Rom::convertUpdate(out, packets));
	ASSERT_EQ(out.size(), Rom::imageSize);
	// The pattern gives 0xFC here, which differs from the 0xFF padding, so the end of the data and
	// the start of the padding can be told apart.
	EXPECT_EQ(out[307199], static_cast<uint8_t>(307199 * 7 + 3));
	EXPECT_EQ(out[307200], 0xFF);
	EXPECT_EQ(out[Rom::imageSize - 1], 0xFF);
}
