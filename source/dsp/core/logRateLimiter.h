#pragma once

#include "dsp/core/logging.h"

#include <chrono>
#include <cstdint>
#include <string>

namespace dsp56k
{
	// Lets a message that can repeat at audio rate through at most once per interval, so the DSP
	// thread does not stall on the console; the first _burst lines pass at once. The lines held
	// back are counted and the count is handed to the next line that passes. One limiter per
	// message, used on one thread only.
	// Burst of the limiters of log lines a program can cause with every instruction it executes
	// (register writes, unmodelled registers, reads outside memory): more than any setup writes,
	// far fewer than a REP of such an instruction.
	constexpr uint32_t instructionLogBurst = 256;

	class LogRateLimiter
	{
	public:
		using Clock = std::chrono::steady_clock;

		explicit LogRateLimiter(Clock::duration _interval = std::chrono::seconds(1), uint32_t _burst = 1)
			: m_interval(_interval), m_burst(_burst)
		{
		}

		// True when a line may be written now; then _suppressed is the number of lines held back
		// since the last one that passed (and the count restarts).
		bool allow(uint64_t& _suppressed)
		{
			const auto now = Clock::now();
			if (m_passed >= m_burst && now - m_lastPassed < m_interval)
			{
				++m_suppressed;
				return false;
			}
			if (m_passed < m_burst)
				++m_passed;
			m_lastPassed = now;
			_suppressed = m_suppressed;
			m_suppressed = 0;
			return true;
		}

	private:
		Clock::duration m_interval;
		uint32_t m_burst;
		uint32_t m_passed = 0;
		Clock::time_point m_lastPassed{};
		uint64_t m_suppressed = 0;
	};
} // namespace dsp56k

// Appended to a rate-limited message: how many of its lines were held back before it.
#define LOG_REPEATS(n) ((n) ? " (" : "") << ((n) ? std::to_string(n) + " more since the last report)" : std::string())

// LOG_FIXED through a limiter, without the heap: printf's format and at least one argument.
#define LOG_FIXED_LIMITED(limiter, format, ...)                                                                                            \
	do                                                                                                                                     \
	{                                                                                                                                      \
		uint64_t logHeldBack_ = 0;                                                                                                         \
		if (!(limiter).allow(logHeldBack_))                                                                                                \
			break;                                                                                                                         \
		if (logHeldBack_)                                                                                                                  \
			LOG_FIXED(format " (%llu more since the last report)", __VA_ARGS__, static_cast<unsigned long long>(logHeldBack_));            \
		else                                                                                                                               \
			LOG_FIXED(format, __VA_ARGS__);                                                                                                \
	} while (false)

// LOG through a limiter: the message is built only when it passes, and then carries the count of
// the lines held back before it.
#define LOG_LIMITED(limiter, S)                                                                                                            \
	do                                                                                                                                     \
	{                                                                                                                                      \
		uint64_t logHeldBack_ = 0;                                                                                                         \
		if ((limiter).allow(logHeldBack_))                                                                                                 \
			LOG(S << LOG_REPEATS(logHeldBack_));                                                                                           \
	} while (false)
