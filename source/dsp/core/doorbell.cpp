#include "dsp/core/doorbell.h"

#include <climits>
#include <ctime>

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace dsp56k
{
	namespace
	{
		static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t) && std::atomic<uint32_t>::is_always_lock_free,
					  "the kernel waits on the atomic's own word");

		uint32_t* word(std::atomic<uint32_t>& _a)
		{
			return reinterpret_cast<uint32_t*>(&_a);
		}
	} // namespace

	void Doorbell::waitOnce(const std::chrono::nanoseconds _timeout)
	{
		const uint32_t seen = m_rings.load(std::memory_order_acquire);
		announce();
		sleep(seen, Clock::now() + _timeout);
		withdraw();
	}

	void Doorbell::sleep(const uint32_t _seen, const Clock::time_point _deadline)
	{
		timespec relative{};
		const timespec* timeout = nullptr;
		if (_deadline != Clock::time_point::max())
		{
			const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(_deadline - Clock::now()).count();
			if (left <= 0)
				return;
			relative.tv_sec = static_cast<time_t>(left / 1000000000);
			relative.tv_nsec = static_cast<long>(left % 1000000000);
			timeout = &relative;
		}
		// Returns at once when a ring came after _seen was read, on a wake, a signal or the
		// time-out; the caller looks at its condition again in every case.
		syscall(SYS_futex, word(m_rings), FUTEX_WAIT_PRIVATE, _seen, timeout, nullptr, 0);
	}

	void Doorbell::wake()
	{
		m_rings.fetch_add(1, std::memory_order_release);
		syscall(SYS_futex, word(m_rings), FUTEX_WAKE_PRIVATE, INT_MAX, nullptr, nullptr, 0);
	}
} // namespace dsp56k
