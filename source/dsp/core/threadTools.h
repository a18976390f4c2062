#pragma once

#include <string>

namespace dsp56k
{
	// How the scheduler treats a thread: a real-time policy (SCHED_FIFO, SCHED_RR, SCHED_DEADLINE)
	// with its priority, 1 lowest to 99, or a normal one (SCHED_OTHER, SCHED_BATCH, SCHED_IDLE)
	// with its nice value, -20 highest to 19.
	struct ThreadPriority
	{
		int policy = 0; // SCHED_OTHER
		int priority = 0;
		int nice = 0;

		bool isRealTime() const;
		bool operator==(const ThreadPriority& _other) const;
		bool operator!=(const ThreadPriority& _other) const { return !(*this == _other); }
		// "SCHED_FIFO 79", "SCHED_OTHER nice -5".
		std::string toString() const;
	};

	// Helpers the emulation threads call when they start. Stateless; any thread.
	class ThreadTools
	{
	public:
		// Names the calling thread for debuggers and, when one is attached, the profiler.
		static void setCurrentThreadName(const std::string& _name);

		// The debugger-facing half of naming; always returns normally.
		static void raiseThreadNameException(const char* _name);

		// The calling thread's kernel id and scheduling.
		static int getCurrentThreadId();
		static ThreadPriority getCurrentThreadPriority();

		// The closest thing to a time-critical thread that never outranks one that runs at
		// _reference (the host's audio thread): one real-time priority below a real-time
		// reference (the highest for SCHED_DEADLINE, which outranks them all); the reference's
		// own normal policy and nice value when it is normal or already at the lowest real-time
		// priority. Pure.
		static ThreadPriority priorityBelow(const ThreadPriority& _reference);

		// Gives thread _tid (a kernel thread id, 0 the calling thread) priorityBelow(_reference).
		// Where the real-time priority is refused, the highest one this process may take
		// (RLIMIT_RTPRIO) when that is lower, else the normal policy. Every refusal logs "Failed
		// to set thread priority to " and the priority asked for. Returns what the thread got.
		// Any thread; a few system calls.
		static ThreadPriority setThreadPriorityBelow(int _tid, const ThreadPriority& _reference);

		// Gives thread _tid exactly _priority; logs "Failed to set thread priority to " and the
		// priority and returns false when refused.
		static bool setThreadPriority(int _tid, const ThreadPriority& _priority);
	};
} // namespace dsp56k
