#pragma once

// Log capture for the tests of the microcontroller and the instrument.

#include "dsp/core/logging.h"

#include <mutex>
#include <string>
#include <vector>

namespace orvekTest
{
	// Collects the log lines written while it lives (the messages without the function prefix, and the full lines).
	class LogCapture
	{
	public:
		LogCapture()
		{
			dsp56k::setLogListener(
				[this](const std::string& _line)
				{
					std::lock_guard lock(m_mutex);
					const auto pos = _line.find(": ");
					m_lines.push_back(pos == std::string::npos ? _line : _line.substr(pos + 2));
					m_full.push_back(_line);
				});
		}
		~LogCapture() { dsp56k::setLogListener({}); }
		LogCapture(const LogCapture&) = delete;
		LogCapture& operator=(const LogCapture&) = delete;

		std::vector<std::string> lines()
		{
			std::lock_guard lock(m_mutex);
			return m_lines;
		}
		std::vector<std::string> fullLines()
		{
			std::lock_guard lock(m_mutex);
			return m_full;
		}
		void clear()
		{
			std::lock_guard lock(m_mutex);
			m_lines.clear();
			m_full.clear();
		}
		bool contains(const std::string& _text) { return count(_text) > 0; }
		size_t count(const std::string& _text)
		{
			size_t n = 0;
			for (const auto& l : lines())
				n += l.find(_text) != std::string::npos;
			return n;
		}

	private:
		std::mutex m_mutex;
		std::vector<std::string> m_lines;
		std::vector<std::string> m_full;
	};
} // namespace orvekTest
