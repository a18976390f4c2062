#pragma once

// Captures every console log line while it lives; for the DSP tests of all subsystems.

#include "dsp/core/logging.h"

#include <mutex>
#include <string>
#include <vector>

namespace dsp56k::test
{
	struct CapturedLog
	{
		CapturedLog()
		{
			setLogListener(
				[this](const std::string& _line)
				{
					std::lock_guard lock(mutex);
					lines.push_back(_line);
				});
		}
		~CapturedLog() { setLogListener({}); }
		CapturedLog(const CapturedLog&) = delete;
		CapturedLog& operator=(const CapturedLog&) = delete;

		// Lines that contain _text.
		size_t count(const std::string& _text)
		{
			std::lock_guard lock(mutex);
			size_t n = 0;
			for (const auto& l : lines)
				n += l.find(_text) != std::string::npos;
			return n;
		}
		bool contains(const std::string& _text) { return count(_text) > 0; }

		std::vector<std::string> take()
		{
			std::lock_guard lock(mutex);
			return std::move(lines);
		}
		void clear()
		{
			std::lock_guard lock(mutex);
			lines.clear();
		}

		std::mutex mutex;
		std::vector<std::string> lines;
	};
} // namespace dsp56k::test
