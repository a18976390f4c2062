#include "dsp/core/threadTools.h"

#include "dsp/core/logging.h"
#include "dsp/core/profilerApi.h"

#include <cstring>

#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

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
		// Time-critical priority 15 maps to the strongest nice value of this thread.
		constexpr int timeCritical = 15;
		const auto tid = static_cast<id_t>(::syscall(SYS_gettid));
		if (::setpriority(PRIO_PROCESS, tid, -20) != 0)
		{
			LOG("Failed to set thread priority to " << timeCritical);
			return false;
		}
		return true;
	}
}
