#include "dsp/core/logging.h"
#include "dsp/core/threadTools.h"
#include "../../support/diagnosticsFolder.h"
#include "../../support/slowMachine.h"

#include <gtest/gtest.h>

#include <linux/capability.h>
#include <pthread.h>
#include <sched.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace dsp56k
{
	namespace
	{
		struct CapturedLog
		{
			CapturedLog()
			{
				setLogListener([this](const std::string& _line) { lines.push_back(_line); });
			}
			~CapturedLog() { setLogListener({}); }
			std::vector<std::string> lines;
		};

		struct Sample
		{
			int report()
			{
				LOG("value " << 42 << " hex " << HEXN(0xab, 6));
				return __LINE__ - 1;
			}
			int reportFixed(const char* _text)
			{
				LOG_FIXED("value %d hex %06x %s", 42, 0xab, _text);
				return __LINE__ - 1;
			}
		};
	} // namespace

	TEST(Logging, QualifiedFunctionNames)
	{
		struct Case
		{
			const char* pretty;
			const char* expected;
		};
		const Case cases[] = {
			{"void dsp56k::Memory::get(int)", "dsp56k::Memory::get"},
			{"dsp56k::TWord dsp56k::DSP::readReg(dsp56k::EReg) const", "dsp56k::DSP::readReg"},
			{"int main()", "main"},
			{"static void dsp56k::ThreadTools::setCurrentThreadName(const string&)", "dsp56k::ThreadTools::setCurrentThreadName"},
			{"std::vector<int, std::allocator<int> > ns::make(std::pair<int, int>)", "ns::make"},
			{"void ns::A::operator()(int)", "ns::A::operator()"},
			{"const char* ns::B<int, float>::name() const", "ns::B<int, float>::name"},
		};
		for (const auto& c : cases)
			EXPECT_EQ(qualifiedFunctionName(c.pretty), c.expected) << c.pretty;
	}

	TEST(Logging, LineFormatIsFunctionAtLineColonMessage)
	{
		CapturedLog log;
		const int line = Sample().report();
		ASSERT_EQ(log.lines.size(), 1u);
		EXPECT_EQ(log.lines[0], "dsp56k::{anonymous}::Sample::report@" + std::to_string(line) + ": value 42 hex 0000ab");
	}

	// The line of a thread that must not allocate reads as LOG's would; one longer than its buffer
	// is cut there and still ends in one newline.
	TEST(Logging, AFixedBufferLineReadsAsALogLineAndIsCutAtItsSize)
	{
		CapturedLog log;
		testing::internal::CaptureStderr();
		const int line = Sample().reportFixed("end");
		const std::string longText(2 * LogFixedLineBytes, 'x');
		Sample().reportFixed(longText.c_str());
		const auto err = testing::internal::GetCapturedStderr();

		ASSERT_EQ(log.lines.size(), 2u);
		const std::string expected = "dsp56k::{anonymous}::Sample::reportFixed@" + std::to_string(line) + ": value 42 hex 0000ab end";
		EXPECT_EQ(log.lines[0], expected);
		EXPECT_EQ(log.lines[1].size(), LogFixedLineBytes - 2);
		EXPECT_EQ(log.lines[1].compare(0, expected.size() - 3, expected.substr(0, expected.size() - 3)), 0);
		EXPECT_EQ(err, log.lines[0] + "\n" + log.lines[1] + "\n");
	}

	TEST(Logging, ConsoleSinkAddsNothingButTheNewline)
	{
		CapturedLog log;
		testing::internal::CaptureStderr();
		logToConsole("");
		logToConsole("ends\n");
		const auto err = testing::internal::GetCapturedStderr();
		EXPECT_EQ(err, "\nends\n\n");
		ASSERT_EQ(log.lines.size(), 2u);
		EXPECT_EQ(log.lines[1], "ends\n");
	}

	// stderr is a pipe that nobody reads any more, and full: a line must not wait for it (the
	// DSP thread logs); it is dropped, and the next line that gets through says how many were.
	TEST(Logging, AFullStderrDropsLinesInsteadOfWaiting)
	{
		int pipeFds[2];
		ASSERT_EQ(::pipe(pipeFds), 0);
		const int savedStderr = ::dup(STDERR_FILENO);
		ASSERT_GE(savedStderr, 0);
		std::fflush(stderr);
		ASSERT_GE(::dup2(pipeFds[1], STDERR_FILENO), 0);

		// Filled through the write end made non-blocking for a moment, then blocking again, as
		// a pipe normally is.
		const int flags = ::fcntl(pipeFds[1], F_GETFL);
		::fcntl(pipeFds[1], F_SETFL, flags | O_NONBLOCK);
		const std::string filler(4096, 'x');
		while (::write(pipeFds[1], filler.data(), filler.size()) > 0)
		{
		}
		::fcntl(pipeFds[1], F_SETFL, flags);

		auto logged = std::async(std::launch::async,
								 []
								 {
									 for (int i = 0; i < 3; ++i)
										 logToConsole("held back");
								 });
		const bool returned = logged.wait_for(orvekTest::slowMachineLimit) == std::future_status::ready;

		// Drain, so that a blocked writer comes free, then one more line.
		::fcntl(pipeFds[0], F_SETFL, ::fcntl(pipeFds[0], F_GETFL) | O_NONBLOCK);
		std::string seen;
		char buf[4096];
		for (ssize_t n; (n = ::read(pipeFds[0], buf, sizeof(buf))) > 0;)
		{
		}
		logged.wait();
		logToConsole("through");
		for (ssize_t n; (n = ::read(pipeFds[0], buf, sizeof(buf))) > 0;)
			seen.append(buf, static_cast<size_t>(n));

		::dup2(savedStderr, STDERR_FILENO);
		::close(savedStderr);
		::close(pipeFds[0]);
		::close(pipeFds[1]);

		EXPECT_TRUE(returned) << "logging waited for a full stderr";
		EXPECT_EQ(seen, "through\n3 log lines dropped: the console would have blocked\n");
	}

	namespace
	{
		bool sigpipePending()
		{
			sigset_t pending;
			sigemptyset(&pending);
			return sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE);
		}

		bool sigpipeBlocked()
		{
			sigset_t mask;
			pthread_sigmask(SIG_BLOCK, nullptr, &mask);
			return sigismember(&mask, SIGPIPE);
		}

		// Runs in a fresh process with SIGPIPE's default action, which ends the process: stderr
		// is a pipe whose reader has gone. Exit codes: 0 fine, 4 the mask changed, 5 the SIGPIPE
		// that was pending before the lines is gone, 6 a SIGPIPE of the sink's own was left.
		void logIntoAWidowedPipe(const bool _pendingBefore)
		{
			std::signal(SIGPIPE, SIG_DFL);
			int fds[2];
			if (::pipe(fds) != 0 || ::dup2(fds[1], STDERR_FILENO) < 0)
				std::exit(3);
			::close(fds[0]);
			if (_pendingBefore)
			{
				sigset_t pipe;
				sigemptyset(&pipe);
				sigaddset(&pipe, SIGPIPE);
				pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
				std::raise(SIGPIPE);
			}
			for (int i = 0; i < 3; ++i)
				logToConsole("nobody reads this");
			if (sigpipeBlocked() != _pendingBefore)
				std::exit(4);
			if (_pendingBefore && !sigpipePending())
				std::exit(5);
			if (!_pendingBefore && sigpipePending())
				std::exit(6);
			std::exit(0);
		}
	} // namespace

	// A host whose stderr reader has gone (a closed pipe) must not be ended by a log line.
	TEST(Logging, AStderrWithoutReaderDoesNotEndTheProcess)
	{
		GTEST_FLAG_SET(death_test_style, "threadsafe");
		for (const bool pendingBefore : {false, true})
			EXPECT_EXIT(logIntoAWidowedPipe(pendingBefore), testing::ExitedWithCode(0), "") << "pending before: " << pendingBefore;
	}

	TEST(Logging, FileNameIsLocalTimeAndFixed)
	{
		const auto name = getLogFilename();
		ASSERT_EQ(name.size(), 19u + 4u);
		EXPECT_EQ(name.substr(19), ".log");
		for (size_t i : {4u, 7u, 10u, 13u, 16u})
			EXPECT_EQ(name[i], '-') << name;
		EXPECT_EQ(getLogFilename(), name);
	}

	TEST(Logging, FileSinkWritesQueuedLinesInOrder)
	{
		namespace fs = std::filesystem;
		orvekTest::ScopedDiagnostics diagnostics("logOrder");
		const auto dir = diagnostics.folder();

		std::vector<std::thread> producers;
		for (int t = 0; t < 4; ++t)
			producers.emplace_back(
				[t]
				{
					for (int i = 0; i < 100; ++i)
						logToFile("t" + std::to_string(t) + " " + std::to_string(i));
				});
		for (auto& p : producers)
			p.join();

		// The writer wakes at least every 500 ms; on a loaded machine it may take longer to get
		// through the lines.
		const auto file = dir / getLogFilename();
		std::vector<std::string> lines;
		orvekTest::waitUntil([&] { return lines.size() >= 400; },
							 [&]
							 {
								 std::this_thread::sleep_for(std::chrono::milliseconds(50));
								 lines.clear();
								 std::ifstream in(file);
								 for (std::string l; std::getline(in, l);)
									 lines.push_back(l);
							 });

		ASSERT_EQ(lines.size(), 400u);
		int next[4] = {};
		for (const auto& l : lines)
		{
			const int t = l[1] - '0';
			EXPECT_EQ(l, "t" + std::to_string(t) + " " + std::to_string(next[t]));
			++next[t];
		}
	}

	TEST(ThreadTools, NamingWithoutDebuggerReturnsNormally)
	{
		std::thread(
			[]
			{
				ThreadTools::setCurrentThreadName("a thread name longer than fifteen");
				char name[32]{};
				pthread_getname_np(pthread_self(), name, sizeof(name));
				EXPECT_STREQ(name, "a thread name l");
			})
			.join();
	}

	TEST(ThreadTools, ThePriorityBelowAReferenceNeverOutranksIt)
	{
		struct Case
		{
			ThreadPriority reference;
			ThreadPriority expected;
		};
		const Case cases[] = {
			{{SCHED_FIFO, 80, 0}, {SCHED_FIFO, 79, 0}},
			{{SCHED_RR, 50, 0}, {SCHED_RR, 49, 0}},
			{{SCHED_FIFO, 99, 0}, {SCHED_FIFO, 98, 0}},
			{{SCHED_FIFO, 2, 0}, {SCHED_FIFO, 1, 0}},
			// No real-time priority lies below the lowest one.
			{{SCHED_FIFO, 1, -3}, {SCHED_OTHER, 0, -3}},
			// A normal reference gets its equal, never more.
			{{SCHED_OTHER, 0, 0}, {SCHED_OTHER, 0, 0}},
			{{SCHED_OTHER, 0, -10}, {SCHED_OTHER, 0, -10}},
			{{SCHED_BATCH, 0, 5}, {SCHED_BATCH, 0, 5}},
			{{SCHED_IDLE, 0, 0}, {SCHED_IDLE, 0, 0}},
			// Outranks every real-time priority.
			{{SCHED_DEADLINE, 0, 0}, {SCHED_FIFO, 99, 0}},
		};
		for (const auto& c : cases)
		{
			const auto below = ThreadTools::priorityBelow(c.reference);
			EXPECT_EQ(below, c.expected) << c.reference.toString() << " gave " << below.toString();
		}
		EXPECT_EQ((ThreadPriority{SCHED_FIFO, 79, 0}).toString(), "SCHED_FIFO 79");
		EXPECT_EQ((ThreadPriority{SCHED_OTHER, 0, -5}).toString(), "SCHED_OTHER nice -5");
	}

	namespace
	{
		// The calling thread gives up the privilege to take any real-time priority (capabilities
		// are per thread), as an unprivileged host process has none.
		void dropCurrentThreadsNicePrivilege()
		{
			__user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
			__user_cap_data_struct data[2]{};
			ASSERT_EQ(syscall(SYS_capget, &header, data), 0);
			data[CAP_SYS_NICE / 32].effective &= ~(1u << (CAP_SYS_NICE % 32));
			ASSERT_EQ(syscall(SYS_capset, &header, data), 0);
		}

		// Sets the process's real-time priority limit while it lives.
		struct RtPriorityLimit
		{
			explicit RtPriorityLimit(rlim_t _soft)
			{
				getrlimit(RLIMIT_RTPRIO, &old);
				rlimit l = old;
				l.rlim_cur = _soft;
				// Raising the hard limit takes a privilege of its own.
				l.rlim_max = std::max(old.rlim_max, _soft);
				ok = setrlimit(RLIMIT_RTPRIO, &l) == 0;
			}
			~RtPriorityLimit() { setrlimit(RLIMIT_RTPRIO, &old); }
			rlimit old{};
			bool ok = false;
		};
	} // namespace

	namespace
	{
		// Asks for just below FIFO 40 on a thread without the privilege, under the process's
		// real-time priority limit: what the thread got, what it runs at and the log lines.
		struct Refusal
		{
			ThreadPriority got, seen;
			std::vector<std::string> lines;
		};
		Refusal askBelowFifo40()
		{
			Refusal r;
			CapturedLog log;
			std::thread(
				[&]
				{
					dropCurrentThreadsNicePrivilege();
					r.got = ThreadTools::setThreadPriorityBelow(0, {SCHED_FIFO, 40, 0});
					r.seen = ThreadTools::getCurrentThreadPriority();
				})
				.join();
			r.lines = log.lines;
			return r;
		}

		void expectFailureLineFor39(const std::vector<std::string>& _lines)
		{
			ASSERT_EQ(_lines.size(), 1u);
			const auto& l = _lines[0];
			EXPECT_EQ(l.substr(0, l.find('@')), "dsp56k::ThreadTools::setThreadPriority");
			EXPECT_EQ(l.substr(l.find(": ") + 2), "Failed to set thread priority to SCHED_FIFO 39");
		}
	} // namespace

	TEST(ThreadTools, ARefusedRealTimePriorityIsLoggedAndTheThreadStaysNormal)
	{
		RtPriorityLimit none(0);
		ASSERT_TRUE(none.ok) << "lowering a limit needs no privilege";
		const auto r = askBelowFifo40();
		EXPECT_EQ(r.got, (ThreadPriority{SCHED_OTHER, 0, 0})) << r.got.toString();
		EXPECT_EQ(r.seen, r.got) << r.seen.toString();
		expectFailureLineFor39(r.lines);
	}

	TEST(ThreadTools, WithinItsRealTimeLimitAThreadTakesTheHighestAllowedPriority)
	{
		struct Case
		{
			rlim_t limit;
			ThreadPriority expected;
			bool refused;
		};
		const Case cases[] = {
			{10, {SCHED_FIFO, 10, 0}, true},
			{60, {SCHED_FIFO, 39, 0}, false},
		};
		for (const auto& c : cases)
		{
			RtPriorityLimit limit(c.limit);
			if (!limit.ok)
				GTEST_SKIP() << "this process may not raise its real-time priority limit (hard limit " << limit.old.rlim_max << ")";
			const auto r = askBelowFifo40();
			EXPECT_EQ(r.got, c.expected) << "limit " << c.limit << ": got " << r.got.toString();
			EXPECT_EQ(r.seen, c.expected) << "limit " << c.limit << ": the thread runs at " << r.seen.toString();
			if (c.refused)
				expectFailureLineFor39(r.lines);
			else
				EXPECT_TRUE(r.lines.empty()) << "limit " << c.limit;
		}
	}

	namespace
	{
		// Runs in a fresh process: no log file before the first line, then lines queued just
		// before a normal exit must reach the file when the module goes away.
		void logThenExit(const std::filesystem::path& _dir)
		{
			if (std::filesystem::exists(_dir))
				std::exit(3);
			for (int i = 0; i < 50; ++i)
				logToFile("line " + std::to_string(i));
			std::exit(0);
		}

		// Runs in a fresh process with diagnostics off: the lines go nowhere, and the writer,
		// had it started, would have written within its 500 ms.
		void logWithDiagnosticsOff(const std::filesystem::path& _workingDirectory)
		{
			std::filesystem::current_path(_workingDirectory);
			for (int i = 0; i < 50; ++i)
				logToFile("line " + std::to_string(i));
			std::this_thread::sleep_for(std::chrono::milliseconds(700));
			std::exit(0);
		}
	} // namespace

	TEST(Logging, FileWriterStartsOnFirstLineAndDrainsAtExit)
	{
		namespace fs = std::filesystem;
		// The child process runs this body again, so the folder must not depend on the process.
		orvekTest::ScopedDiagnostics diagnostics("logExit");
		const auto dir = diagnostics.folder();

		GTEST_FLAG_SET(death_test_style, "threadsafe");
		EXPECT_EXIT(logThenExit(dir), testing::ExitedWithCode(0), "");

		std::vector<std::string> lines;
		int files = 0;
		for (const auto& e : fs::directory_iterator(dir))
		{
			++files;
			EXPECT_EQ(e.path().extension(), ".log");
			std::ifstream in(e.path());
			for (std::string l; std::getline(in, l);)
				lines.push_back(l);
		}
		EXPECT_EQ(files, 1);
		ASSERT_EQ(lines.size(), 50u);
		for (int i = 0; i < 50; ++i)
			EXPECT_EQ(lines[i], "line " + std::to_string(i));
		fs::remove_all(dir);
	}

	namespace
	{
		// Runs in a fresh process: the log file is a FIFO that nobody reads yet, so the writer
		// waits on it while the lines pile up. Exit codes: 0 fine, 3 set-up, 4 the drop count,
		// 5 the console note, 6 what the writer wrote first.
		void logWhileTheWriterWaits()
		{
			std::mutex mutex;
			size_t notes = 0;
			setLogListener(
				[&](const std::string& _line)
				{
					std::lock_guard lock(mutex);
					notes += _line.find("Log file writer behind") != std::string::npos;
				});
			const auto folder = getDiagnosticsFolder();
			const auto path = folder + "/" + getLogFilename();
			if (folder.empty() || ::mkfifo(path.c_str(), 0600) != 0)
				std::_Exit(3);

			const size_t extra = 10;
			for (size_t i = 0; i < LogFilePendingLimit + extra; ++i)
				logToFile("line " + std::to_string(i));
			if (getDroppedLogFileLines() != extra)
				std::_Exit(4);
			{
				std::lock_guard lock(mutex);
				if (notes != 1)
					std::_Exit(5);
			}

			// Now the writer gets its file: the first line it writes is the oldest one kept.
			const int fd = ::open(path.c_str(), O_RDONLY);
			std::string first;
			char c;
			while (fd >= 0 && ::read(fd, &c, 1) == 1 && c != '\n')
				first.push_back(c);
			std::_Exit(first == "line " + std::to_string(extra) ? 0 : 6);
		}
	} // namespace

	TEST(Logging, AWriterThatFallsBehindDropsTheOldestLines)
	{
		orvekTest::ScopedDiagnostics diagnostics("logBehind");
		GTEST_FLAG_SET(death_test_style, "threadsafe");
		EXPECT_EXIT(logWhileTheWriterWaits(), testing::ExitedWithCode(0), "");
	}

	// Off by default: no log file anywhere, least of all in the host's working directory.
	TEST(Logging, WithoutTheDiagnosticsSwitchThereIsNoLogFile)
	{
		namespace fs = std::filesystem;
		orvekTest::ScopedDiagnostics diagnostics("logOff", false);
		const auto workingDirectory = diagnostics.cache() / "cwd";
		fs::create_directories(workingDirectory);

		GTEST_FLAG_SET(death_test_style, "threadsafe");
		EXPECT_EXIT(logWithDiagnosticsOff(workingDirectory), testing::ExitedWithCode(0), "");

		EXPECT_TRUE(fs::is_empty(workingDirectory));
		EXPECT_FALSE(fs::exists(diagnostics.cache() / "orvekfx"));
		EXPECT_EQ(getDiagnosticsFolder(), "");
	}
} // namespace dsp56k
