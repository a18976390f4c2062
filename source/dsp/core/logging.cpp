#include "dsp/core/logging.h"

#include "dsp/core/logRateLimiter.h"

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <condition_variable>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

#include <cerrno>

#include <csignal>

#include <limits.h>
#include <poll.h>
#include <pthread.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

namespace dsp56k
{
	namespace
	{
		std::mutex g_listenerMutex;
		LogListener g_listener;
		// Read without the mutex on every line: with no listener, logging takes no lock.
		std::atomic<bool> g_hasListener{false};
		// Lines, or their ends, that stderr could not take without waiting.
		std::atomic<uint64_t> g_droppedLines{0};

		// A write to a pipe whose reader has gone raises SIGPIPE, whose default action ends the
		// host. While alive, SIGPIPE is blocked for this thread; a SIGPIPE that the write raised
		// is taken out again before the old mask returns, one that was pending before is left.
		class SigpipeBlock
		{
		public:
			SigpipeBlock()
			{
				sigemptyset(&m_pipe);
				sigaddset(&m_pipe, SIGPIPE);
				pthread_sigmask(SIG_BLOCK, &m_pipe, &m_old);
				sigset_t pending;
				sigemptyset(&pending);
				m_wasPending = sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE);
			}
			~SigpipeBlock()
			{
				if (m_raised && !m_wasPending)
				{
					const timespec none{0, 0};
					while (sigtimedwait(&m_pipe, nullptr, &none) < 0 && errno == EINTR)
					{
					}
				}
				pthread_sigmask(SIG_SETMASK, &m_old, nullptr);
			}
			SigpipeBlock(const SigpipeBlock&) = delete;
			SigpipeBlock& operator=(const SigpipeBlock&) = delete;

			void noteEpipe() { m_raised = true; }

		private:
			sigset_t m_pipe;
			sigset_t m_old;
			bool m_wasPending = false;
			bool m_raised = false;
		};

		bool writeAll(const char* _data, const size_t _size, SigpipeBlock& _sigpipe)
		{
			size_t done = 0;
			while (done < _size)
			{
				iovec part{const_cast<char*>(_data + done), _size - done};
				ssize_t n = ::pwritev2(STDERR_FILENO, &part, 1, -1, RWF_NOWAIT);
				if (n < 0 && (errno == EOPNOTSUPP || errno == EINVAL || errno == ENOSYS))
				{
					// No per-call non-blocking write here (a regular file, a terminal, an older
					// kernel): write only when poll says it fits, a pipe's atomic size at a time.
					pollfd p{STDERR_FILENO, POLLOUT, 0};
					if (::poll(&p, 1, 0) != 1 || !(p.revents & POLLOUT))
						return false;
					struct stat st
					{
					};
					const bool regular = ::fstat(STDERR_FILENO, &st) == 0 && S_ISREG(st.st_mode);
					const size_t chunk = regular ? _size - done : std::min<size_t>(_size - done, PIPE_BUF);
					n = ::write(STDERR_FILENO, _data + done, chunk);
				}
				if (n < 0 && errno == EINTR)
					continue;
				if (n < 0 && errno == EPIPE)
					_sigpipe.noteEpipe();
				if (n <= 0)
					return false;
				done += static_cast<size_t>(n);
			}
			return true;
		}

		// Writes what stderr takes without waiting; true when everything went. A reader that
		// stopped reading (a full pipe) or a stopped terminal must not stall the caller, which
		// may be the DSP thread; a reader that has gone must not end the process.
		bool writeWithoutWaiting(const char* _data, size_t _size)
		{
			const int savedErrno = errno;
			SigpipeBlock sigpipe;
			const bool written = writeAll(_data, _size, sigpipe);
			errno = savedErrno;
			return written;
		}

		std::string makeLogFilename()
		{
			const std::time_t now = std::time(nullptr);
			std::tm local{};
			localtime_r(&now, &local);
			char buf[64];
			std::strftime(buf, sizeof(buf), "%Y-%m-%d-%H-%M-%S", &local);
			return std::string(buf) + ".log";
		}

		// Fixed when the module loads (touched below), as the name must not change during a run.
		const std::string& logFilename()
		{
			static const std::string name = makeLogFilename();
			return name;
		}
		[[maybe_unused]] const bool g_logFilenameFixed = !logFilename().empty();

		// The file sink: one writer for the module, started by the first queued line while
		// diagnostics are on, and drained and joined when the module goes away, so unloading
		// neither hangs nor aborts. Lines that no file will take are not kept.
		class FileSink
		{
		public:
			~FileSink()
			{
				{
					std::lock_guard lock(m_mutex);
					m_stop = true;
				}
				m_cv.notify_all();
				if (m_thread.joinable())
					m_thread.join();
			}

			void add(const std::string& _line)
			{
				uint64_t dropped = 0;
				uint64_t more = 0;
				bool report = false;
				{
					std::lock_guard lock(m_mutex);
					if (m_failed)
						return;
					if (!m_thread.joinable())
					{
						const std::string folder = getDiagnosticsFolder();
						if (folder.empty())
							return;
						m_path = folder + "/" + logFilename();
						m_thread = std::thread([this] { run(); });
					}
					// A writer that cannot keep up (or waits on its file) must not let the queue
					// take all memory.
					if (m_pending.size() >= LogFilePendingLimit)
					{
						m_pending.pop_front();
						dropped = m_dropped.fetch_add(1, std::memory_order_relaxed) + 1;
						report = m_droppedLog.allow(more);
					}
					m_pending.push_back(_line);
				}
				if (report)
					LOG("Log file writer behind: the oldest queued line dropped, " << dropped << " so far" << LOG_REPEATS(more));
			}

			uint64_t dropped() const { return m_dropped.load(std::memory_order_relaxed); }

		private:
			void run()
			{
				std::ofstream file(m_path, std::ios::out | std::ios::app);
				if (!file.is_open())
				{
					std::lock_guard lock(m_mutex);
					m_failed = true;
					m_pending.clear();
					return;
				}

				std::deque<std::string> lines;
				for (;;)
				{
					bool stop;
					{
						std::unique_lock lock(m_mutex);
						if (m_pending.empty() && !m_stop)
							m_cv.wait_for(lock, std::chrono::milliseconds(500));
						lines.swap(m_pending);
						stop = m_stop;
					}
					for (const auto& line : lines)
					{
						file << line << '\n';
						file.flush();
					}
					if (!lines.empty())
						file.flush();
					lines.clear();
					if (stop)
						return;
				}
			}

			std::string m_path; // set before the writer starts
			bool m_failed = false;
			std::mutex m_mutex;
			std::condition_variable m_cv;
			std::deque<std::string> m_pending;
			std::atomic<uint64_t> m_dropped{0};
			LogRateLimiter m_droppedLog; // under m_mutex
			std::thread m_thread;
			bool m_stop = false;
		};

		FileSink& fileSink()
		{
			static FileSink sink;
			return sink;
		}

	} // namespace

	namespace
	{
		// One write per line keeps lines of different threads apart. What stderr cannot take now
		// is dropped, counted, and reported with the next line that gets through. _line ends in
		// its newline; without the heap.
		void writeConsoleLine(const char* _line, const size_t _size)
		{
			if (!writeWithoutWaiting(_line, _size))
				g_droppedLines.fetch_add(1, std::memory_order_relaxed);
			else if (const uint64_t dropped = g_droppedLines.exchange(0, std::memory_order_relaxed))
			{
				char note[96];
				const int n = std::snprintf(note, sizeof(note), "%llu log lines dropped: the console would have blocked\n",
											static_cast<unsigned long long>(dropped));
				if (!writeWithoutWaiting(note, static_cast<size_t>(n)))
					g_droppedLines.fetch_add(dropped, std::memory_order_relaxed);
			}
		}

		void tellListener(const char* _line, const size_t _size)
		{
			if (!g_hasListener.load(std::memory_order_acquire))
				return;
			std::lock_guard lock(g_listenerMutex);
			if (g_listener)
				g_listener(std::string(_line, _size));
		}

		// The "ns::Class::function" part of __PRETTY_FUNCTION__: no return type, no parameters.
		std::string_view qualifiedName(const std::string_view _s)
		{
			// The parameter list starts at the first '(' outside of template brackets.
			int depth = 0;
			size_t paren = _s.size();
			for (size_t i = 0; i < _s.size(); ++i)
			{
				const char c = _s[i];
				if (c == '<')
					++depth;
				else if (c == '>')
					--depth;
				else if (c == '(' && depth == 0)
				{
					// "operator()" keeps its own parentheses.
					if (i >= 8 && _s.compare(i - 8, 8, "operator") == 0 && i + 1 < _s.size() && _s[i + 1] == ')')
					{
						++i;
						continue;
					}
					paren = i;
					break;
				}
			}

			// The name starts after the last blank before it that is outside template brackets.
			depth = 0;
			size_t start = 0;
			for (size_t i = paren; i-- > 0;)
			{
				const char c = _s[i];
				if (c == '>')
					++depth;
				else if (c == '<')
					--depth;
				else if ((c == ' ' || c == '*' || c == '&') && depth == 0)
				{
					start = i + 1;
					break;
				}
			}
			return _s.substr(start, paren - start);
		}
	} // namespace

	void logToConsole(const std::string& _line)
	{
		std::string line = _line;
		line.push_back('\n');
		writeConsoleLine(line.data(), line.size());
		tellListener(_line.data(), _line.size());
	}

	void logFixed(const char* _prettyFunction, const int _sourceLine, const char* _format, ...)
	{
		char line[LogFixedLineBytes];
		const auto name = qualifiedName(_prettyFunction);
		int size = std::snprintf(line, sizeof(line) - 1, "%.*s@%d: ", static_cast<int>(name.size()), name.data(), _sourceLine);
		size = std::clamp(size, 0, static_cast<int>(sizeof(line)) - 2);
		va_list args;
		va_start(args, _format);
		const int message = std::vsnprintf(line + size, sizeof(line) - 1 - static_cast<size_t>(size), _format, args);
		va_end(args);
		size = std::clamp(size + std::max(message, 0), 0, static_cast<int>(sizeof(line)) - 2);
		line[size] = '\n';
		writeConsoleLine(line, static_cast<size_t>(size) + 1);
		tellListener(line, static_cast<size_t>(size));
	}

	void logToFile(const std::string& _line)
	{
		fileSink().add(_line);
	}

	uint64_t getDroppedLogFileLines()
	{
		return fileSink().dropped();
	}

	std::string getLogFilename()
	{
		return logFilename();
	}

	bool isDiagnosticsEnabled()
	{
		const char* enabled = std::getenv(DiagnosticsEnvironmentVariable);
		return enabled && *enabled && std::string(enabled) != "0";
	}

	std::string getDiagnosticsFolder()
	{
		if (!isDiagnosticsEnabled())
			return {};

		std::filesystem::path base;
		if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && xdg[0] == '/')
			base = xdg;
		else if (const char* home = std::getenv("HOME"); home && home[0] == '/')
			base = std::filesystem::path(home) / ".cache";
		else
		{
			passwd entry{};
			passwd* found = nullptr;
			char buf[4096];
			if (::getpwuid_r(::getuid(), &entry, buf, sizeof(buf), &found) != 0 || !found || !found->pw_dir)
				return {};
			base = std::filesystem::path(found->pw_dir) / ".cache";
		}

		const auto folder = base / "orvekfx" / "diagnostics";
		std::error_code ec;
		std::filesystem::create_directories(folder, ec);
		if (ec || !std::filesystem::is_directory(folder, ec))
			return {};
		return folder.string();
	}

	std::string qualifiedFunctionName(const char* _prettyFunction)
	{
		return std::string(qualifiedName(_prettyFunction));
	}

	void setLogListener(LogListener _listener)
	{
		std::lock_guard lock(g_listenerMutex);
		g_listener = std::move(_listener);
		g_hasListener.store(static_cast<bool>(g_listener), std::memory_order_release);
	}
} // namespace dsp56k
