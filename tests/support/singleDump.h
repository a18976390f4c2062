#pragma once

// A whole single dump of the edit buffer's single for part 1, every data byte the same, with a
// valid checksum: what a host or a patch librarian sends to set the sound at once.

#include "instrument/state.h"

#include <cstdint>
#include <vector>

namespace orvekTest
{
	inline std::vector<uint8_t> editBufferSingleDump(const uint8_t _fill)
	{
		std::vector<uint8_t> dump(kxLib::State::dumpOf(kxLib::State::DumpType::Single).dumpSize, _fill);
		dump[0] = 0xF0;
		dump[1] = 0x3E;
		dump[2] = 0x10;
		dump[4] = 0x10;
		dump[5] = 0x20;
		dump[6] = 0x00;
		dump[7] = 0x01; // present
		dump.back() = 0xF7;
		kxLib::State::updateChecksum(dump.data(), dump.size());
		return dump;
	}
} // namespace orvekTest
