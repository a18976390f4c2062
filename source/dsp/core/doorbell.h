#pragma once

// Where one thread sleeps until another has changed what it waits for, without a lock. The
// sleeper announces itself before its last look at its condition; a waker changes the state,
// then looks for a sleeper (ring, or a fence of its own and ringIfSleeping). Either the sleeper
// sees the change or the waker sees the sleeper, so no wake-up is lost, and a wake-up costs a
// system call only while somebody really sleeps: a waker that finds nobody pays a fence and a
// load.
//
// Meant for one sleeping thread (any number of wakers); several sleepers are served too, each
// ring waking all of them. The sleeper's condition must read atomics only: it runs beside the
// wakers.

#include <atomic>
#include <chrono>
#include <cstdint>

#if defined(__SANITIZE_THREAD__)
#define DSP56K_DOORBELL_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define DSP56K_DOORBELL_TSAN 1
#endif
#endif

namespace dsp56k
{
	class Doorbell
	{
	public:
		using Clock = std::chrono::steady_clock;

		Doorbell() = default;
		Doorbell(const Doorbell&) = delete;
		Doorbell& operator=(const Doorbell&) = delete;

		// Sleeper: returns once _ready() holds. Blocks.
		template <typename Ready> void waitUntil(Ready&& _ready)
		{
			while (!_ready())
				sleepUnless(_ready, Clock::time_point::max());
		}

		// Sleeper: returns true once _ready() holds, false at _deadline (with _ready() false at
		// the last look). Blocks until one of them.
		template <typename Ready> bool waitUntil(Ready&& _ready, const Clock::time_point _deadline)
		{
			while (!_ready())
			{
				if (Clock::now() >= _deadline)
					return _ready();
				sleepUnless(_ready, _deadline);
			}
			return true;
		}

		// Sleeper: one sleep until the next ring or _timeout, for a wait whose condition no waker
		// announces (it is looked at again after each). Blocks.
		void waitOnce(std::chrono::nanoseconds _timeout);

		// Waker, after changing the state: wakes every sleeper. Any thread.
		void ring()
		{
			fence();
			ringIfSleeping();
		}

		// The same for a waker that has already called fence() between its state change and this
		// call (one fence may serve several doorbells).
		void ringIfSleeping()
		{
			if (m_sleepers.load(std::memory_order_relaxed) != 0)
				wake();
		}

		// A snapshot; after fence(), whether a ring would wake anybody.
		bool hasSleeper() const { return m_sleepers.load(std::memory_order_relaxed) != 0; }

		// Orders a waker's state change before its look for sleepers, and a sleeper's
		// announcement before its look at the state (sequentially consistent).
		static void fence()
		{
#if defined(DSP56K_DOORBELL_TSAN)
			// The thread sanitizer models no fences; a read-modify-write of one word that every
			// party shares orders the same way, and it sees that.
			s_fenceWord.fetch_add(0, std::memory_order_seq_cst);
#else
			std::atomic_thread_fence(std::memory_order_seq_cst);
#endif
		}

	private:
		template <typename Ready> void sleepUnless(Ready& _ready, const Clock::time_point _deadline)
		{
			const uint32_t seen = m_rings.load(std::memory_order_acquire);
			announce();
			if (!_ready())
				sleep(seen, _deadline);
			withdraw();
		}

		void announce()
		{
			m_sleepers.fetch_add(1, std::memory_order_relaxed);
			fence();
		}
		void withdraw()
		{
			m_sleepers.fetch_sub(1, std::memory_order_relaxed);
		}
		// Until m_rings differs from _seen or _deadline has passed; may return early.
		void sleep(uint32_t _seen, Clock::time_point _deadline);
		void wake();

		std::atomic<uint32_t> m_rings{0};
		std::atomic<uint32_t> m_sleepers{0};
#if defined(DSP56K_DOORBELL_TSAN)
		static inline std::atomic<uint32_t> s_fenceWord{0};
#endif
	};
} // namespace dsp56k
