#pragma once

// The image of the two-chip tests: the firmware of programs/board.s at the entry point, and at
// flash offset 0x10000 the host-port words it sends to the DSP's bootstrap (the number of words,
// then one long each: word count, load address 0, the DSP program of programs/boardEcho.asm from
// P:$0 with gaps as 0); at flash offset 0x18000 the global dump the firmware answers requests with. Plus a watchdog for the threaded tests.

#include "instrument/kxMc.h"
#include "instrument/rom.h"
#include "instrument/state.h"
#include "../support/cpuWatchdog.h"
#include "../support/firmwareImage.h"
#include "testHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

namespace kxTest
{
	inline std::vector<uint8_t> globalDump()
	{
		std::vector<uint8_t> dump(kxLib::State::dumpOf(kxLib::State::DumpType::Global).dumpSize, 0);
		dump[0] = 0xF0;
		dump[1] = 0x3E;
		dump[2] = 0x10;
		dump[3] = 0x00;
		dump[4] = 0x14;
		dump[5] = 0x31;
		for (size_t i = 6; i + 2 < dump.size(); ++i)
			dump[i] = static_cast<uint8_t>(i & 0x3F);
		dump.back() = 0xF7;
		kxLib::State::updateChecksum(dump.data(), dump.size());
		return dump;
	}

	// _dspProgram: the a56 output of the DSP program the firmware boots.
	inline std::vector<uint8_t> twoChipImage(const char* _dspProgram = BOARD_DSP_PROGRAM)
	{
		static_assert(kxLib::KxMc::entryPoint - kxLib::KxMc::flashBase == orvekTest::firmwareEntryOffset);
		std::vector<uint8_t> image(kxLib::Rom::imageSize, 0xFF);
		const auto program = readBinary(BOARD_PROGRAM);
		const auto dsp = readA56(_dspProgram);
		EXPECT_FALSE(dsp.empty()) << "cannot read " << _dspProgram;
		EXPECT_TRUE(orvekTest::placeTwoChipFirmware(image, program, dsp)) << "cannot place " << BOARD_PROGRAM;

		// The global dump the firmware answers a request with: parameter 0 = 0x31 marks it valid.
		const auto dump = globalDump();
		std::copy(dump.begin(), dump.end(), image.begin() + 0x18000);
		return image;
	}

	// A test body that spins for ever ends the process instead of stalling the whole run.
	using Watchdog = orvekTest::CpuWatchdog;

} // namespace kxTest
