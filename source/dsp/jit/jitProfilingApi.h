#pragma once

// The calls an external JIT profiler takes: whether one is attached, a method id per compiled
// block, and the report of a block's code with its line table. No profiling library is available
// to this build, so the layer has no profiler of its own behind it: without a listener it reports
// profiling as inactive and every call does nothing. A listener (a test, or a later profiler
// binding) stands for an attached profiler. Thread-safe; the listener is called on the DSP thread.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace dsp56k
{
	struct JitMethodLoad
	{
		uint32_t methodId = 0;
		std::string methodName;
		const void* loadAddress = nullptr;
		uint32_t size = 0;
		std::vector<std::pair<uint32_t, uint32_t>> lineTable; // (code offset, source line)
		std::string classFileName;
		std::string sourceFileName;
	};

	struct JitProfilingApi
	{
		using Listener = std::function<void(const JitMethodLoad&)>;

		static bool isProfilingActive();
		static uint32_t getNewMethodId();
		static void notifyMethodLoadFinished(const JitMethodLoad& _method);

		// Stands for an attached profiler until detached (empty listener).
		static void attach(Listener _listener);
	};
} // namespace dsp56k
