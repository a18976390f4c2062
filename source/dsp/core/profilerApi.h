#pragma once

// The calls we make into an external JIT profiler. No profiler is packaged for this platform,
// so these do nothing unless one is attached; every call is safe without one.

#include <cstdint>

namespace dsp56k::profiler
{
	// True while a profiler is attached to the process.
	bool isAttached();

	void threadSetName(const char* _name);

	// Reports one compiled code block: its name, start address and size in bytes.
	void reportMethodLoad(const char* _name, const void* _code, uint32_t _size);
} // namespace dsp56k::profiler
