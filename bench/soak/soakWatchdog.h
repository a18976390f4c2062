#pragma once

// The soak's watchdog: every thread that drives the plug-in registers a slot and marks what it is
// doing before each call. A slot that stays in one call for longer than the limit ends the
// process loudly: what each slot was doing, its last actions, every thread's kernel state, then
// abort() (a core file where the system keeps them).
//
// Threads: slots are written by their own thread only; the watchdog's thread reads them.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace orvekSoak
{
	class Watchdog
	{
	public:
		class Slot
		{
		public:
			explicit Slot(std::string _name) : m_name(std::move(_name)) {}

			// Starts a call that must end within the limit; _what must be a string literal.
			void enter(const char* _what)
			{
				m_what.store(_what, std::memory_order_relaxed);
				m_since.store(now(), std::memory_order_release);
			}
			// Waiting for work: no limit.
			void idle() { m_since.store(0, std::memory_order_release); }

			// The last actions, for the report.
			void note(std::string _action)
			{
				std::lock_guard lock(m_mutex);
				m_actions.push_back(std::move(_action));
				if (m_actions.size() > 24)
					m_actions.pop_front();
			}

		private:
			friend class Watchdog;
			static int64_t now()
			{
				return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
			}

			const std::string m_name;
			std::atomic<const char*> m_what{"start"};
			std::atomic<int64_t> m_since{0};
			std::mutex m_mutex;
			std::deque<std::string> m_actions;
		};

		explicit Watchdog(double _limitSeconds);
		~Watchdog();

		Watchdog(const Watchdog&) = delete;
		Watchdog& operator=(const Watchdog&) = delete;

		// Any thread; the slot lives as long as the watchdog.
		Slot& addSlot(const std::string& _name);

	private:
		void run();
		[[noreturn]] void fire(const Slot& _stuck, int64_t _ms);

		const int64_t m_limitMs;
		std::mutex m_mutex;
		std::vector<std::unique_ptr<Slot>> m_slots;
		std::atomic<bool> m_stop{false};
		std::thread m_thread;
	};
} // namespace orvekSoak
