#include "dsp/core/logging.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

#include <fcntl.h>
#include <unistd.h>

namespace
{
	// The log file is opt-in: switched on once, into a cache folder of the benchmark's own.
	const bool g_diagnosticsOn = []
	{
		const auto dir = std::filesystem::temp_directory_path() / "orvek-bench-log";
		std::filesystem::create_directories(dir);
		::setenv("XDG_CACHE_HOME", dir.c_str(), 1);
		::setenv(dsp56k::DiagnosticsEnvironmentVariable, "1", 1);
		return true;
	}();
} // namespace

// The instruction trace logs once per emulated instruction: the producer must only pay for a
// copy and a short lock, never for the disk.
static void BM_logToFileProducer(benchmark::State& _state)
{
	benchmark::DoNotOptimize(g_diagnosticsOn);
	const std::string line = "p:000123 0a7086 move #$7f,x0 a=00:000000:000000 b=00:000000:000000";
	for (auto _ : _state)
		dsp56k::logToFile(line);
	_state.SetItemsProcessed(_state.iterations());
}
BENCHMARK(BM_logToFileProducer)->Threads(1)->Threads(4);

// A console line with no listener set: no lock, one write that never waits (stderr goes to
// /dev/null here).
static void BM_logToConsoleWithoutListener(benchmark::State& _state)
{
	const int saved = ::dup(STDERR_FILENO);
	const int null = ::open("/dev/null", O_WRONLY);
	::dup2(null, STDERR_FILENO);
	const std::string line = "dsp56k::Peripherals56362::readUnmodelled@242: Periph read @ ffff90: returning (0x000000)";
	for (auto _ : _state)
		dsp56k::logToConsole(line);
	::dup2(saved, STDERR_FILENO);
	::close(null);
	::close(saved);
	_state.SetItemsProcessed(_state.iterations());
}
BENCHMARK(BM_logToConsoleWithoutListener);
