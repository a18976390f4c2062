/*
 * Polls the registered slots from a background thread and ends the process when one has been in a
 * call too long. Driving threads stamp a start time in their slot, and run() compares it with the
 * clock. On the first overrun, fire() prints its report and aborts, so it never returns to the
 * loop.
 */
#include "soakWatchdog.h"

#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <sstream>

namespace orvekSoak
{
	// The thread starts here and uses the other members at once, so m_thread must stay the last
	// one declared.
	Watchdog::Watchdog(const double _limitSeconds) : m_limitMs(static_cast<int64_t>(_limitSeconds * 1000.0)), m_thread([this] { run(); }) {}

	Watchdog::~Watchdog()
	{
		// The loop sees the flag only after its sleep, so the join can take about 250 ms.
		m_stop = true;
		m_thread.join();
	}

	Watchdog::Slot& Watchdog::addSlot(const std::string& _name)
	{
		std::lock_guard lock(m_mutex);
		// Each slot has its own allocation, so returned references survive growth of the vector.
		m_slots.push_back(std::make_unique<Slot>(_name));
		return *m_slots.back();
	}

	void Watchdog::run()
	{
		while (!m_stop.load())
		{
			std::this_thread::sleep_for(std::chrono::milliseconds(250));
			const int64_t t = Slot::now();
			std::lock_guard lock(m_mutex);
			for (const auto& s : m_slots)
			{
				const int64_t since = s->m_since.load(std::memory_order_acquire);
				// Zero marks an idle slot. With a limit of 120 s, a call is caught once it passes
				// 120000 ms, at the next poll.
				if (since != 0 && t - since > m_limitMs)
					fire(*s, t - since);
			}
		}
	}

	// run() calls this with m_mutex held; locking it again here would deadlock.
	void Watchdog::fire(const Slot& _stuck, const int64_t _ms)
	{
		std::fprintf(stderr, "\nSOAK WATCHDOG: %s has been in '%s' for %.1f s (limit %.1f s)\n", _stuck.m_name.c_str(),
					 _stuck.m_what.load(), static_cast<double>(_ms) / 1000.0, static_cast<double>(m_limitMs) / 1000.0);

		const int64_t t = Slot::now();
		for (const auto& s : m_slots)
		{
			const int64_t since = s->m_since.load();
			std::fprintf(stderr, "  %s: %s%s", s->m_name.c_str(), since ? "in " : "idle", since ? s->m_what.load() : "");
			if (since)
				std::fprintf(stderr, " for %.1f s", static_cast<double>(t - since) / 1000.0);
			std::fprintf(stderr, "\n");
			std::lock_guard lock(s->m_mutex);
			for (const auto& a : s->m_actions)
				std::fprintf(stderr, "    %s\n", a.c_str());
		}

		// Each thread's name, scheduler state and the kernel function it sleeps in.
		std::fprintf(stderr, "  threads:\n");
		if (DIR* dir = opendir("/proc/self/task"))
		{
			while (const dirent* e = readdir(dir))
			{
				if (e->d_name[0] == '.')
					continue;
				const std::string base = std::string("/proc/self/task/") + e->d_name;
				std::string name, wchan, stat;
				std::getline(std::ifstream(base + "/comm"), name);
				std::getline(std::ifstream(base + "/wchan"), wchan);
				std::getline(std::ifstream(base + "/stat"), stat);
				// The state is the field after the parenthesised name.
				const auto close = stat.rfind(')');
				// Searching from the right copes with a name that itself contains ')': "7 (a) b) S
				// 1" yields 'S'.
				const char state = close != std::string::npos && close + 2 < stat.size() ? stat[close + 2] : '?';
				std::fprintf(stderr, "    %s %-16s %c %s\n", e->d_name, name.c_str(), state, wchan.c_str());
			}
			closedir(dir);
		}
		std::fflush(stderr);
		std::abort();
	}
} // namespace orvekSoak
