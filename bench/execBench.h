#pragma once

// The measuring loop of the microcontroller benchmarks: one exec call per emulated instruction,
// in batches of 1000, for as long as the benchmark runs; reports emulated instructions and CPU
// clock cycles per second of one host core.

#include "mcu/peripherals/mc68k.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace orvekBench
{
	// False, with the benchmark's error set, when the program stopped (it took an exception). The
	// concrete type keeps the exec call as direct as its owner makes it.
	template <typename Microcontroller> bool measureExec(benchmark::State& _state, Microcontroller& _mc)
	{
		const uint64_t cyclesBefore = _mc.getCycles();
		constexpr int batch = 1000;
		uint64_t instructions = 0;
		for (auto _ : _state)
		{
			for (int i = 0; i < batch; ++i)
				_mc.exec();
			instructions += batch;
		}
		if (_mc.getCpuState().stopped)
		{
			_state.SkipWithError("the program took an exception");
			return false;
		}
		_state.counters["instructions/s"] = benchmark::Counter(static_cast<double>(instructions), benchmark::Counter::kIsRate);
		_state.counters["cycles/s"] = benchmark::Counter(static_cast<double>(_mc.getCycles() - cyclesBefore), benchmark::Counter::kIsRate);
		return true;
	}

	// The same for runs of instructions of _budget cycles each (Mc68k::run, as the board's
	// thread drives the microcontroller): CPU clock cycles per second only, as a run does not
	// count its instructions.
	template <typename Microcontroller> bool measureRuns(benchmark::State& _state, Microcontroller& _mc, int32_t _budget)
	{
		const uint64_t cyclesBefore = _mc.getCycles();
		constexpr int batch = 16;
		for (auto _ : _state)
		{
			for (int i = 0; i < batch; ++i)
				_mc.run(_budget);
		}
		if (_mc.getCpuState().stopped & 2)
		{
			_state.SkipWithError("the program took an exception");
			return false;
		}
		_state.counters["cycles/s"] = benchmark::Counter(static_cast<double>(_mc.getCycles() - cyclesBefore), benchmark::Counter::kIsRate);
		return true;
	}
} // namespace orvekBench
