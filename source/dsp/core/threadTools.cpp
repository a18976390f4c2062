#include "dsp/core/threadTools.h"

#include "dsp/core/logging.h"
#include "dsp/core/profilerApi.h"

#include <cstring>

#include <pthread.h>
#include <sched.h>

namespace dsp56k
{
	void ThreadTools::setCurrentThreadName(const std::string& _name)
	{
		raiseThreadNameException(_name.c_str());
		profiler::threadSetName(_name.c_str());
	}

	void ThreadTools::raiseThreadNameException(const char* _name)
	{
		// Debuggers here read the kernel's thread name, limited to 15 characters.
		char shortName[16]{};
		std::strncpy(shortName, _name ? _name : "", sizeof(shortName) - 1);
		pthread_setname_np(pthread_self(), shortName);
	}

	bool ThreadTools::setCurrentThreadPriority()
	{
		// Time-critical is the system's highest real-time priority, which an unprivileged
		// process is normally refused.
		constexpr int timeCritical = 15;
		sched_param param{};
		param.sched_priority = sched_get_priority_max(SCHED_FIFO);
		if (param.sched_priority < 0 || pthread_setschedparam(pthread_self(), SCHED_FIFO, &param) != 0)
		{
			LOG("Failed to set thread priority to " << timeCritical);
			return false;
		}
		return true;
	}
} // namespace dsp56k
