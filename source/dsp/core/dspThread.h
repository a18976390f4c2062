#pragma once

// Runs one DSP on a dedicated thread just below the priority of the thread it serves (see
// followPriorityOf): batches of 128 steps under the exec mutex, the instruction count of every
// batch handed to a callback, and a speed report ("MIPS: ...") every 2^25 steps. Other threads
// reach the DSP only through interrupt injection and the peripherals' rings, which may block this
// thread inside a step; join releases them through the peripherals' terminate.
//
// The owner builds and resets the DSP and its peripherals first (the thread starts stepping at
// once) and destroys the DSP after this object.

#include "dsp/core/threadTools.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace dsp56k
{
	class DSP;
	class DebuggerInterface;

	class DSPThread
	{
	public:
		// Runs on the DSP thread with the exec mutex held: the instructions of one batch.
		using Callback = std::function<void(uint32_t _instructions)>;

		static constexpr uint32_t StepsPerBatch = 128;
		static constexpr uint64_t StepsPerReport = 1ull << 25;

		// Starts the thread, which takes the priority just below the constructing thread's
		// (ThreadTools::priorityBelow); throws std::system_error when it cannot be created.
		explicit DSPThread(DSP& _dsp, std::shared_ptr<DebuggerInterface> _debugger = {});
		// Joins.
		~DSPThread();

		DSPThread(const DSPThread&) = delete;
		DSPThread& operator=(const DSPThread&) = delete;

		// Any thread; takes effect at the next batch. An empty callback does nothing.
		void setCallback(Callback _callback);

		// Any thread. The given debugger (or none) becomes the current one; the second form
		// removes _debugger only while it is the current one.
		void setDebugger(DebuggerInterface* _debugger);
		void removeDebugger(DebuggerInterface* _debugger);
		DebuggerInterface* getDebugger();

		// The owner's thread: stops the loop, releases a step blocked in the peripherals and waits
		// for the thread to end. Harmless when called again.
		void join();

		bool isRunning() const { return m_running.load(std::memory_order_acquire); }

		// The thread that the DSP thread serves (the host's audio thread) runs at _reference now:
		// the DSP thread takes the priority just below it when that differs from the last one.
		// Any thread while the DSP thread runs; a few system calls when it changed, a short lock
		// otherwise.
		void followPriorityOf(const ThreadPriority& _reference);
		// What the DSP thread got at the last change; its kernel thread id, 0 until it started.
		ThreadPriority getPriority();
		int getThreadId() const { return m_threadId.load(std::memory_order_acquire); }

		// Written by the DSP thread at each report; read them once it has been joined.
		double getCurrentMips() const { return m_currentMips; }
		double getAverageMips() const { return m_averageMips; }
		const std::string& getReportText() const { return m_reportText; }
		// Set before the first report: log it (default), print it to standard output (default off
		// here: this platform's standard output belongs to the host).
		void setLogReport(bool _log) { m_logReport = _log; }
		void setPrintReport(bool _print) { m_printReport = _print; }

		DSP& getDSP() const { return m_dsp; }

	private:
		void threadFunc();
		void report(uint64_t _recent, uint64_t _total, uint64_t _sinceLastNs, uint64_t _sinceStartNs);
		void setCurrentDebugger(DebuggerInterface* _debugger);

		DSP& m_dsp;
		std::string m_name;
		std::mutex m_execMutex;
		std::unique_ptr<std::thread> m_thread;
		std::atomic<bool> m_running{true};
		Callback m_callback;
		std::recursive_mutex m_debuggerMutex;
		DebuggerInterface* m_currentDebugger = nullptr;
		std::shared_ptr<DebuggerInterface> m_sharedDebugger;
		double m_currentMips = 0;
		double m_averageMips = 0;
		std::string m_reportText;
		std::atomic<bool> m_logReport{true};
		std::atomic<bool> m_printReport{false};
		std::mutex m_priorityMutex; // guards the three below
		ThreadPriority m_priorityReference;
		ThreadPriority m_priority;
		std::atomic<int> m_threadId{0};
	};
} // namespace dsp56k
