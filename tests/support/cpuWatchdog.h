#pragma once

// Ends the test program when a scope has spent more than its limit of processor time: a test whose
// threads spin for ever must fail rather than hold the run until the test driver's own limit.
// Processor time of the whole process, not wall time: on a machine whose other work holds the
// cores the test's threads get less of every second, and a wall limit failed tests that were only
// waiting for their turn. A hang in which every thread sleeps spends nothing; the test driver's
// limit ends that one.

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

#include <time.h>

namespace orvekTest
{
	inline double processCpuSeconds()
	{
		timespec ts{};
		clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
		return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
	}

	class CpuWatchdog
	{
	public:
		explicit CpuWatchdog(std::chrono::seconds _limit, std::string _what = "the test")
			: m_start(processCpuSeconds()),
			  m_thread(
				  [this, _limit, what = std::move(_what)]
				  {
					  std::unique_lock lock(m_mutex);
					  while (!m_cv.wait_for(lock, std::chrono::milliseconds(100), [this] { return m_done; }))
					  {
						  if (processCpuSeconds() - m_start > static_cast<double>(_limit.count()))
						  {
							  std::fprintf(stderr, "watchdog: %s hung, it did not end within %d s of processor time\n", what.c_str(),
										   static_cast<int>(_limit.count()));
							  std::abort();
						  }
					  }
				  })
		{
		}

		~CpuWatchdog()
		{
			{
				std::lock_guard lock(m_mutex);
				m_done = true;
			}
			m_cv.notify_one();
			m_thread.join();
		}

		CpuWatchdog(const CpuWatchdog&) = delete;
		CpuWatchdog& operator=(const CpuWatchdog&) = delete;

	private:
		const double m_start;
		std::mutex m_mutex;
		std::condition_variable m_cv;
		bool m_done = false;
		std::thread m_thread;
	};
} // namespace orvekTest
