// Builds the firmware image of the plug-in tests and the soak from the assembled programs:
//   makeTestImage <68k binary> <a56 output> <image out>
// The 68k program goes to its entry point 0x80130 (flash offset 0x130), the DSP program's host-port
// words to flash offset 0x10000 (their count, then one long each: word count, load address 0,
// the words from P:$0), a global dump to 0x18000 and the single the firmware starts with to 0x18400.

#include "firmwareImage.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace
{
	constexpr size_t imageSize = 524288;
	constexpr size_t globalDumpOffset = 0x18000;
	constexpr size_t singleOffset = 0x18400;

	std::vector<uint8_t> readBinary(const std::string& _path)
	{
		std::ifstream in(_path, std::ios::binary);
		return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
	}

	// The dump's 7-bit sum of bytes 4 up to size - 3, before its F7.
	void checksum(std::vector<uint8_t>& _dump)
	{
		uint8_t sum = 0;
		for (size_t i = 4; i + 2 < _dump.size(); ++i)
			sum = static_cast<uint8_t>(sum + _dump[i]);
		_dump[_dump.size() - 2] = sum & 0x7f;
	}

	std::vector<uint8_t> message(size_t _size, uint8_t _command)
	{
		std::vector<uint8_t> m(_size, 0);
		m[0] = 0xf0;
		m[1] = 0x3e;
		m[2] = 0x10;
		m[3] = 0x00;
		m[4] = _command;
		m.back() = 0xf7;
		return m;
	}
} // namespace

int main(int _argc, char** _argv)
{
	if (_argc != 4)
	{
		std::fprintf(stderr, "usage: makeTestImage <68k binary> <a56 output> <image>\n");
		return 1;
	}

	std::vector<uint8_t> image(imageSize, 0xff);

	const auto dsp = orvekTest::readA56Words(_argv[2]);
	if (dsp.empty() || !orvekTest::placeTwoChipFirmware(image, readBinary(_argv[1]), dsp))
	{
		std::fprintf(stderr, "makeTestImage: cannot place %s with %s\n", _argv[1], _argv[2]);
		return 1;
	}

	// Global parameter 0 = 0x31 marks the dump valid; the instrument is not in multi mode.
	auto global = message(207, 0x14);
	global[5] = 0x31;
	checksum(global);
	std::copy(global.begin(), global.end(), image.begin() + globalDumpOffset);

	// The edit buffer: version 1, then a pattern of printable values.
	auto single = message(392, 0x10);
	single[5] = 0x20;
	single[6] = 0x00;
	single[7] = 1;
	for (size_t i = 8; i < 390; ++i)
		single[i] = static_cast<uint8_t>(32 + (i * 7) % 90);
	checksum(single);
	std::copy(single.begin(), single.end(), image.begin() + singleOffset);

	std::ofstream out(_argv[3], std::ios::binary);
	out.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
	return out ? 0 : 1;
}
