/*
 * Keeps one process-wide listener behind a mutex, with an atomic flag that lets callers skip the
 * lock while nothing is attached.
 */
#include "dsp/jit/jitProfilingApi.h"

#include <atomic>
#include <mutex>

namespace dsp56k
{
	namespace
	{
		std::mutex g_mutex;
		JitProfilingApi::Listener g_listener;
		std::atomic<bool> g_active{false};
		std::atomic<uint32_t> g_nextId{1};
	} // namespace

	bool JitProfilingApi::isProfilingActive()
	{
		return g_active.load(std::memory_order_acquire);
	}

	uint32_t JitProfilingApi::getNewMethodId()
	{
		return isProfilingActive() ? g_nextId.fetch_add(1) : 0;
	}

	void JitProfilingApi::notifyMethodLoadFinished(const JitMethodLoad& _method)
	{
		if (!isProfilingActive())
			return;
		// The listener runs with this mutex held, so it must not call attach or report a block
		// itself.
		std::lock_guard lock(g_mutex);
		if (g_listener)
			g_listener(_method);
	}

	void JitProfilingApi::attach(Listener _listener)
	{
		std::lock_guard lock(g_mutex);
		g_listener = std::move(_listener);
		g_active.store(static_cast<bool>(g_listener), std::memory_order_release);
	}
} // namespace dsp56k
