#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace dsp56k
{
	// A counting semaphore whose fast path is one atomic add. The count goes negative while
	// threads wait; each notify that finds waiters hands out exactly one wake-up token, so any
	// number of waiters is served (at shutdown a second party joins the ring's producer or
	// consumer) and no wake-up is lost or stolen.
	class Semaphore
	{
	public:
		explicit Semaphore(int32_t _initialCount = 0) : m_count(_initialCount) {}

		Semaphore(const Semaphore&) = delete;
		Semaphore& operator=(const Semaphore&) = delete;

		// Takes one unit; blocks while none is available. Any thread.
		void wait()
		{
			if (m_count.fetch_sub(1, std::memory_order_acquire) > 0)
				return;
			std::unique_lock lock(m_mutex);
			m_cv.wait(lock, [this] { return m_wakeups > 0; });
			--m_wakeups;
		}

		// Returns one unit, waking one waiter if there is one. Any thread; never blocks for long.
		void notify()
		{
			if (m_count.fetch_add(1, std::memory_order_release) >= 0)
				return;
			{
				std::lock_guard lock(m_mutex);
				++m_wakeups;
			}
			m_cv.notify_one();
		}

		// Units available (negative: minus the number of waiters). A snapshot.
		int32_t count() const { return m_count.load(std::memory_order_relaxed); }

	private:
		std::atomic<int32_t> m_count;
		std::mutex m_mutex;
		std::condition_variable m_cv;
		int32_t m_wakeups = 0; // guarded by m_mutex
	};
} // namespace dsp56k
