#pragma once

// The image of the two-chip tests: the firmware of programs/board.s at the entry point, and at
// flash offset 0x10000 the host-port words it sends to the DSP's bootstrap (the number of words,
// then one long each: word count, load address 0, the DSP program of programs/boardEcho.asm from
// P:$0 with gaps as 0). Plus a watchdog for the threaded tests.

#include "instrument/kxMc.h"
#include "instrument/rom.h"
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
	inline std::vector<uint8_t> twoChipImage()
	{
		using kxLib::KxMc;
		std::vector<uint8_t> image(kxLib::Rom::imageSize, 0xFF);
		const auto program = readBinary(BOARD_PROGRAM);
		EXPECT_FALSE(program.empty()) << "cannot read " << BOARD_PROGRAM;
		std::copy(program.begin(), program.end(), image.begin() + (KxMc::entryPoint - KxMc::flashBase));

		const auto dsp = readA56(BOARD_DSP_PROGRAM);
		EXPECT_FALSE(dsp.empty()) << "cannot read " << BOARD_DSP_PROGRAM;
		uint32_t end = 0;
		for (const auto& [addr, word] : dsp)
			end = std::max(end, addr + 1);
		std::vector<uint32_t> words = {end, 0};
		words.resize(2 + end, 0);
		for (const auto& [addr, word] : dsp)
			words[2 + addr] = word;

		size_t o = 0x10000;
		auto put = [&](uint32_t _v)
		{
			for (int s = 24; s >= 0; s -= 8)
				image[o++] = static_cast<uint8_t>(_v >> s);
		};
		put(static_cast<uint32_t>(words.size()));
		for (const auto w : words)
			put(w);
		return image;
	}

	// Ends the process when the test body takes longer than its limit: a hung wait between the
	// threads would otherwise stall the whole run.
	class Watchdog
	{
	public:
		explicit Watchdog(std::chrono::seconds _limit)
			: m_thread(
				  [this, _limit]
				  {
					  std::unique_lock lock(m_mutex);
					  if (!m_cv.wait_for(lock, _limit, [this] { return m_done; }))
					  {
						  std::fprintf(stderr, "watchdog: test hung\n");
						  std::_Exit(3);
					  }
				  })
		{
		}
		~Watchdog()
		{
			{
				std::lock_guard lock(m_mutex);
				m_done = true;
			}
			m_cv.notify_one();
			m_thread.join();
		}

	private:
		std::mutex m_mutex;
		std::condition_variable m_cv;
		bool m_done = false;
		std::thread m_thread;
	};

} // namespace kxTest
