#include "dsp/core/threadTools.h"

#include "dsp/core/logging.h"
#include "dsp/core/profilerApi.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace dsp56k
{
	namespace
	{
		ThreadPriority getThreadPriority(const int _tid)
		{
			ThreadPriority p;
			const int policy = sched_getscheduler(_tid);
			if (policy >= 0)
				p.policy = policy & ~SCHED_RESET_ON_FORK;
			sched_param param{};
			if (p.isRealTime() && sched_getparam(_tid, &param) == 0)
				p.priority = param.sched_priority;
			errno = 0;
			const int nice = getpriority(PRIO_PROCESS, static_cast<id_t>(_tid));
			if (errno == 0)
				p.nice = nice;
			return p;
		}
	} // namespace

	bool ThreadPriority::isRealTime() const
	{
		return policy == SCHED_FIFO || policy == SCHED_RR || policy == SCHED_DEADLINE;
	}

	bool ThreadPriority::operator==(const ThreadPriority& _other) const
	{
		// A real-time thread's nice value has no effect, a normal one's priority is always 0.
		if (policy != _other.policy)
			return false;
		return isRealTime() ? priority == _other.priority : nice == _other.nice;
	}

	std::string ThreadPriority::toString() const
	{
		const char* name = nullptr;
		switch (policy)
		{
		case SCHED_OTHER:
			name = "SCHED_OTHER";
			break;
		case SCHED_FIFO:
			name = "SCHED_FIFO";
			break;
		case SCHED_RR:
			name = "SCHED_RR";
			break;
		case SCHED_BATCH:
			name = "SCHED_BATCH";
			break;
		case SCHED_IDLE:
			name = "SCHED_IDLE";
			break;
		case SCHED_DEADLINE:
			return "SCHED_DEADLINE";
		default:
			return "policy " + std::to_string(policy);
		}
		return isRealTime() ? std::string(name) + " " + std::to_string(priority) : std::string(name) + " nice " + std::to_string(nice);
	}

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

	int ThreadTools::getCurrentThreadId()
	{
		return static_cast<int>(syscall(SYS_gettid));
	}

	ThreadPriority ThreadTools::getCurrentThreadPriority()
	{
		return getThreadPriority(0);
	}

	ThreadPriority ThreadTools::priorityBelow(const ThreadPriority& _reference)
	{
		// The host's audio thread waits for this one: just below it, nothing else of the
		// system's is outranked for its sake. A normal reference gets its equal, which shares
		// the processor with it fairly and takes nothing from the rest of the host.
		constexpr int lowest = 1;
		constexpr int highest = 99;
		if (_reference.policy == SCHED_DEADLINE)
			return {SCHED_FIFO, highest, _reference.nice};
		if (_reference.isRealTime() && _reference.priority > lowest)
			return {_reference.policy, std::min(_reference.priority, highest + 1) - 1, _reference.nice};
		if (_reference.isRealTime())
			return {SCHED_OTHER, 0, _reference.nice};
		return {_reference.policy, 0, _reference.nice};
	}

	bool ThreadTools::setThreadPriority(const int _tid, const ThreadPriority& _priority)
	{
		sched_param param{};
		param.sched_priority = _priority.isRealTime() ? _priority.priority : 0;
		bool ok = sched_setscheduler(_tid, _priority.policy, &param) == 0;
		if (ok && !_priority.isRealTime())
			ok = setpriority(PRIO_PROCESS, static_cast<id_t>(_tid), _priority.nice) == 0;
		if (!ok)
			LOG("Failed to set thread priority to " << _priority.toString());
		return ok;
	}

	ThreadPriority ThreadTools::setThreadPriorityBelow(const int _tid, const ThreadPriority& _reference)
	{
		const ThreadPriority wish = priorityBelow(_reference);
		if (setThreadPriority(_tid, wish))
			return wish;

		if (wish.isRealTime())
		{
			// Without the privilege, a process may take real-time priorities up to its limit.
			rlimit limit{};
			if (getrlimit(RLIMIT_RTPRIO, &limit) == 0 && limit.rlim_cur >= 1 && limit.rlim_cur < static_cast<rlim_t>(wish.priority))
			{
				const ThreadPriority allowed{wish.policy, static_cast<int>(limit.rlim_cur), wish.nice};
				if (setThreadPriority(_tid, allowed))
					return allowed;
			}
			const ThreadPriority normal{SCHED_OTHER, 0, _reference.nice};
			if (setThreadPriority(_tid, normal))
				return normal;
		}
		return getThreadPriority(_tid);
	}
} // namespace dsp56k
