/*
 * Records dsp56k log lines so a test can search them.
 */
#pragma once

#include "dsp/core/logging.h"

#include <mutex>
#include <string>
#include <vector>

namespace pluginLib::test
{
	// Collects every log line while alive.
	class LogCapture
	{
	public:
		LogCapture()
		{
			dsp56k::setLogListener(
				[this](const std::string& _line)
				{
					std::lock_guard lock(m_mutex);
					m_lines.push_back(_line);
				});
		}
		// The listener holds this, so it has to be replaced before the members go.
		~LogCapture() { dsp56k::setLogListener({}); }

		// Ends each line with '\n', so a search text can pin a line's end or span two lines.
		std::string all() const
		{
			std::lock_guard lock(m_mutex);
			std::string s;
			for (const auto& l : m_lines)
				s += l + '\n';
			return s;
		}

		// all() takes the mutex, which isn't recursive, so it must not be held here.
		bool contains(const std::string& _text) const { return all().find(_text) != std::string::npos; }

		bool empty() const
		{
			std::lock_guard lock(m_mutex);
			return m_lines.empty();
		}

		void clear()
		{
			std::lock_guard lock(m_mutex);
			m_lines.clear();
		}

	private:
		mutable std::mutex m_mutex;
		std::vector<std::string> m_lines;
	};
} // namespace pluginLib::test
