#include "dsp/core/logging.h"

#include <benchmark/benchmark.h>

#include <filesystem>

// The instruction trace logs once per emulated instruction: the producer must only pay for a
// copy and a short lock, never for the disk.
static void BM_logToFileProducer(benchmark::State& _state)
{
	const auto dir = std::filesystem::temp_directory_path() / "orvek-bench-log";
	std::filesystem::create_directories(dir);
	std::filesystem::current_path(dir);

	const std::string line = "p:000123 0a7086 move #$7f,x0 a=00:000000:000000 b=00:000000:000000";
	for (auto _ : _state)
		dsp56k::logToFile(line);
	_state.SetItemsProcessed(_state.iterations());
}
BENCHMARK(BM_logToFileProducer)->Threads(1)->Threads(4);
