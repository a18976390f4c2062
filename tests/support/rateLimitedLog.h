#pragma once

// For tests of log lines that a limiter lets through once a second: a loop that takes a fraction
// of a second on an idle machine can span seconds on a loaded one (or under a sanitizer), and the
// limiter then rightly lets a line more through for each second begun.

#include <chrono>
#include <cstddef>

namespace orvekTest
{
	// Measures from construction: allowedLines() is the most a once-a-second limiter may have
	// let through since then, counting the first line that passes at once.
	class RateLimitWindow
	{
	public:
		size_t allowedLines() const
		{
			return 1 + static_cast<size_t>((std::chrono::steady_clock::now() - m_start) / std::chrono::seconds(1));
		}

	private:
		const std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
	};
} // namespace orvekTest
