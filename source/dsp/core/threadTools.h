#pragma once

#include <string>

namespace dsp56k
{
	// Helpers the emulation threads call when they start. Stateless; any thread.
	class ThreadTools
	{
	public:
		// Names the calling thread for debuggers and, when one is attached, the profiler.
		static void setCurrentThreadName(const std::string& _name);

		// The debugger-facing half of naming; always returns normally.
		static void raiseThreadNameException(const char* _name);

		// Raises the calling thread to time-critical priority (SCHED_FIFO at its maximum). Logs
		// "Failed to set thread priority to 15" and returns false when refused.
		static bool setCurrentThreadPriority();
	};
} // namespace dsp56k
