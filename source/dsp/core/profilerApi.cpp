#include "dsp/core/profilerApi.h"

#include <cstdlib>

namespace dsp56k::profiler
{
	// A profiler announces itself through these variables; none ships for this platform, so
	// being attached only ever means the variable is set, and the calls still have no target.
	bool isAttached()
	{
		static const bool attached = std::getenv("INTEL_JIT_PROFILER64") || std::getenv("VS_PROFILER");
		return attached;
	}

	void threadSetName(const char*) {}

	void reportMethodLoad(const char*, const void*, uint32_t) {}
} // namespace dsp56k::profiler
