#pragma once

// The one log sink of every emulator subsystem and of the plug-in layers.
//
// A log line is "<qualified function>@<line>: <message>". Callers build it with LOG(), which
// composes the message by stream insertion. The console sink writes each line with one
// trailing newline to the debugger output (stderr on this platform) in a single write, so
// lines of different threads never interleave; it takes no lock while no listener is set and
// never waits for stderr: what stderr cannot take at once (a full pipe nobody reads, a stopped
// terminal) is dropped and counted, and the count is reported with the next line that passes.
// The file sink queues lines for a background writer; producers pay one copy and one short lock.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iomanip>
#include <sstream>
#include <string>

namespace dsp56k
{
	// Any thread; never blocks on I/O; never fails.
	void logToConsole(const std::string& _line);

	// The same for a line printf-formatted into a buffer on the stack, behind the usual prefix of
	// _prettyFunction and _sourceLine (LOG_FIXED): for threads that must not wait on the heap, such
	// as the audio thread's reports of lost messages. Cut at LogFixedLineBytes. Only a listener,
	// when one is set, gets the line as a std::string.
	constexpr size_t LogFixedLineBytes = 512;
	void logFixed(const char* _prettyFunction, int _sourceLine, const char* _format, ...) __attribute__((format(printf, 3, 4)));

	// Any thread; appends to the pending queue and starts the writer thread on first use. Only
	// while diagnostics are on (getDiagnosticsFolder): otherwise, or when the file cannot be
	// opened, the line is dropped.
	void logToFile(const std::string& _line);
	// While the writer is behind, at most this many lines wait: the oldest then make room, are
	// counted, and a console line says so (once a second at most).
	constexpr size_t LogFilePendingLimit = size_t{1} << 18;
	// Lines dropped that way since the module was loaded. Any thread.
	uint64_t getDroppedLogFileLines();

	// The name of the log file: local time "%Y-%m-%d-%H-%M-%S" plus ".log", fixed once per module.
	// The file lies in the diagnostics folder.
	std::string getLogFilename();

	// Diagnostic files (the log file, the memory dumps written on firmware events) are opt-in:
	// written only while this environment variable is set to anything but "" or "0", and never
	// into the host's working directory.
	constexpr const char* DiagnosticsEnvironmentVariable = "ORVEKFX_DIAGNOSTICS";
	// Whether they are on; reads only the environment. Any thread.
	bool isDiagnosticsEnabled();
	// The per-user folder for them, created on demand: $XDG_CACHE_HOME/orvekfx/diagnostics, else
	// ~/.cache/orvekfx/diagnostics. Empty while diagnostics are off or when it cannot be made.
	// Any thread; reads the environment each time.
	std::string getDiagnosticsFolder();

	// Turns __PRETTY_FUNCTION__ into "ns::Class::function": no return type, no parameters.
	std::string qualifiedFunctionName(const char* _prettyFunction);

	// An observer that sees every console line (without the newline), the equivalent of an
	// attached debugger; tests use it to check what was reported. Pass an empty function to
	// remove it. Called on the logging thread, under a lock: keep it short.
	using LogListener = std::function<void(const std::string&)>;
	void setLogListener(LogListener _listener);
} // namespace dsp56k

#define LOGLINE_PREFIX ::dsp56k::qualifiedFunctionName(__PRETTY_FUNCTION__) << '@' << __LINE__ << ": "

#define LOG(S)                                                                                                                             \
	do                                                                                                                                     \
	{                                                                                                                                      \
		std::stringstream logStream_;                                                                                                      \
		logStream_ << LOGLINE_PREFIX << S;                                                                                                 \
		::dsp56k::logToConsole(logStream_.str());                                                                                          \
	} while (false)

// LOG without the heap: LOG_FIXED("%d messages", n), printf's format and arguments.
#define LOG_FIXED(...) ::dsp56k::logFixed(__PRETTY_FUNCTION__, __LINE__, __VA_ARGS__)

#define LOGFILE(S)                                                                                                                         \
	do                                                                                                                                     \
	{                                                                                                                                      \
		std::stringstream logStream_;                                                                                                      \
		logStream_ << S;                                                                                                                   \
		::dsp56k::logToFile(logStream_.str());                                                                                             \
	} while (false)

// Hexadecimal helpers for log messages: HEX(v) as lowercase digits, HEXN(v, n) with n digits.
#define HEX(v) std::hex << (v) << std::dec
#define HEXN(v, n) std::hex << std::setw(n) << std::setfill('0') << (v) << std::setfill(' ') << std::dec
