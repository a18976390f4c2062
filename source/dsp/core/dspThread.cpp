/*
 * Steps the DSP in batches until join clears the running flag, measuring speed as it goes. The
 * constructor sets up the debugger link and the callback before it creates the thread, because the
 * loop uses them at once. Separate mutexes cover the batch with its callback, the debugger link
 * and the priority, so changing one does not wait for the others.
 */
#include "dsp/core/dspThread.h"

#include "dsp/core/dsp.h"
#include "dsp/core/logging.h"
#include "dsp/core/threadTools.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace dsp56k
{
	DSPThread::DSPThread(DSP& _dsp, std::shared_ptr<DebuggerInterface> _debugger)
		: m_dsp(_dsp), m_sharedDebugger(std::move(_debugger)), m_priorityReference(ThreadTools::getCurrentThreadPriority())
	{
		if (m_sharedDebugger)
			setDebugger(m_sharedDebugger.get());
		// The loop calls m_callback without testing it, and calling an empty std::function throws,
		// so a do-nothing callback is installed before the thread exists.
		setCallback({});
		try
		{
			m_thread = std::make_unique<std::thread>(&DSPThread::threadFunc, this);
		}
		catch (...)
		{
			// Leave no back reference to an object that was never built.
			setCurrentDebugger(nullptr);
			throw;
		}
	}

	DSPThread::~DSPThread()
	{
		join();
	}

	void DSPThread::setCallback(Callback _callback)
	{
		if (!_callback)
			_callback = [](uint32_t) {};
		// Waits for the batch in progress. The swap leaves the old callback in the parameter, so
		// its captures are destroyed after the mutex is released. Do not call this from the
		// callback, which already runs under this mutex.
		std::lock_guard lock(m_execMutex);
		std::swap(m_callback, _callback);
	}

	void DSPThread::setCurrentDebugger(DebuggerInterface* _debugger)
	{
		// The mutex is recursive because removeDebugger calls this method while holding it.
		std::lock_guard lock(m_debuggerMutex);
		if (m_currentDebugger)
			m_currentDebugger->setDspThread(nullptr);
		m_currentDebugger = _debugger;
		if (m_currentDebugger)
			m_currentDebugger->setDspThread(this);
	}

	void DSPThread::setDebugger(DebuggerInterface* _debugger)
	{
		setCurrentDebugger(_debugger);
	}

	void DSPThread::removeDebugger(DebuggerInterface* _debugger)
	{
		// The comparison and the removal share one lock, so a debugger set by another thread in
		// between cannot be removed by mistake.
		std::lock_guard lock(m_debuggerMutex);
		if (m_currentDebugger == _debugger)
			setCurrentDebugger(nullptr);
	}

	DebuggerInterface* DSPThread::getDebugger()
	{
		std::lock_guard lock(m_debuggerMutex);
		return m_currentDebugger;
	}

	void DSPThread::join()
	{
		if (!m_thread)
			return;

		if (m_sharedDebugger)
			removeDebugger(m_sharedDebugger.get());

		// Cleared before terminate, so that a step released by it leads to the loop's exit and not
		// to another batch.
		m_running.store(false, std::memory_order_release);

		// A step may be blocked on a peripheral ring; terminate releases it so that the batch
		// in progress can finish and the loop sees the stop.
		m_dsp.terminate();

		m_thread->join();
		m_thread.reset();
		m_sharedDebugger.reset();
	}

	void DSPThread::threadFunc()
	{
		{
			// Priority and thread id are set under one lock: followPriorityOf either replaces the
			// reference before it is used here, or finds the id and adjusts the running thread.
			std::lock_guard lock(m_priorityMutex);
			m_priority = ThreadTools::setThreadPriorityBelow(0, m_priorityReference);
			m_threadId.store(ThreadTools::getCurrentThreadId(), std::memory_order_release);
		}
		ThreadTools::setCurrentThreadName(m_name.empty() ? std::string("DSP") : "DSP " + m_name);

		using Clock = std::chrono::steady_clock;
		const auto start = Clock::now();
		auto last = start;
		uint64_t recent = 0;
		uint64_t total = 0;
		uint64_t steps = 0;

		while (m_running.load(std::memory_order_acquire))
		{
			{
				std::lock_guard lock(m_execMutex);
				const uint32_t before = m_dsp.reg.ictr;
				for (uint32_t i = 0; i < StepsPerBatch; ++i)
					m_dsp.exec();
				// The unsigned difference survives a wrap of the counter: from $fffffff0 to
				// $00000070 is 128. A counter that was set back counts by its distance, and
				// widening before abs keeps the most negative value representable.
				const auto n = static_cast<uint32_t>(std::abs(static_cast<int64_t>(static_cast<int32_t>(m_dsp.reg.ictr - before))));
				recent += n;
				total += n;
				m_callback(n);
			}

			steps += StepsPerBatch;
			// The test hits zero only because the batch size divides the report interval: 2^25 /
			// 128 is 262144 batches. Reporting happens outside the exec mutex, so setCallback does
			// not wait for it.
			if (steps % StepsPerReport == 0)
			{
				const auto now = Clock::now();
				report(recent, total, std::chrono::duration_cast<std::chrono::nanoseconds>(now - last).count(),
					   std::chrono::duration_cast<std::chrono::nanoseconds>(now - start).count());
				if (m_logReport.load(std::memory_order_relaxed))
					LOG(m_reportText);
				last = now;
				recent = 0;
			}
		}

		{
			// A kernel thread id is reused once the thread is gone.
			std::lock_guard lock(m_priorityMutex);
			m_threadId.store(0, std::memory_order_release);
		}
		std::lock_guard lock(m_debuggerMutex);
		// On its way out the thread hands the DSP whichever debugger is still current, or null if
		// there is none.
		m_dsp.setDebugger(m_currentDebugger);
	}

	void DSPThread::followPriorityOf(const ThreadPriority& _reference)
	{
		std::lock_guard lock(m_priorityMutex);
		if (_reference == m_priorityReference)
			return;
		m_priorityReference = _reference;
		// Before the thread has started it takes the reference itself.
		if (const int tid = m_threadId.load(std::memory_order_acquire))
			m_priority = ThreadTools::setThreadPriorityBelow(tid, _reference);
	}

	ThreadPriority DSPThread::getPriority()
	{
		std::lock_guard lock(m_priorityMutex);
		return m_priority;
	}

	void DSPThread::report(uint64_t _recent, uint64_t _total, uint64_t _sinceLastNs, uint64_t _sinceStartNs)
	{
		// Instructions per microsecond; under one microsecond the rate is left at 0.
		const uint64_t d1 = _sinceLastNs / 1000;
		const uint64_t d2 = _sinceStartNs / 1000;
		// For example, 50,000,000 instructions in 250,000,000 ns give 250,000 microseconds and a
		// rate of 200.
		m_currentMips = d1 ? static_cast<double>(_recent) / static_cast<double>(d1) : 0.0;
		m_averageMips = d2 ? static_cast<double>(_total) / static_cast<double>(d2) : 0.0;

		// A long name is cut off by snprintf, which keeps the text within the buffer and
		// terminated.
		char text[128];
		if (m_name.empty())
			std::snprintf(text, sizeof(text), "MIPS: %.6f (%.6f average)", m_currentMips, m_averageMips);
		else
			std::snprintf(text, sizeof(text), "[%s] MIPS: %.6f (%.6f average)", m_name.c_str(), m_currentMips, m_averageMips);
		m_reportText = text;

		if (m_printReport.load(std::memory_order_relaxed))
			std::printf("%s\n", text);
	}
} // namespace dsp56k
