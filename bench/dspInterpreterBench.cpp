// Emulated DSP instructions per second through the interpreter-backed engine, on a kernel shaped
// like the instrument's synthesis code (MAC loops over modulo buffers with parallel moves, a
// REP DIV, a wait for the serial port). The instrument's DSP runs 101.6 M instructions/s.

#include "dsp/core/dsp.h"
#include "dsp/interpreter/interpreterJit.h"
#include "dsp/peripherals/peripherals56362.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace
{
	using namespace dsp56k;

	constexpr double InstrumentInstructionsPerSecond = 101.6e6;
	constexpr uint32_t InstructionsPerSlot = 1152; // 44.1 kHz, two slots per sample

	void loadA56(DSP& _dsp, const char* _file)
	{
		std::ifstream in(_file);
		std::string line;
		while (std::getline(in, line))
		{
			std::stringstream ss(line);
			std::string kind;
			TWord addr = 0, word = 0;
			ss >> kind >> std::hex >> addr >> word;
			if (kind == "P")
				_dsp.memWriteP(addr, word);
		}
	}

	void BM_InterpreterSynthesisKernel(benchmark::State& _state)
	{
		Memory memory;
		auto map = std::make_unique<Peripherals56362>();
		PeripheralsNop periphY;
		DSP dsp(memory, map.get(), &periphY, &InterpreterJit::create);
		loadA56(dsp, ORVEK_BENCH_DSP_KERNEL);
		if (dsp.memRead(MemArea_P, 0x100) == 0)
		{
			_state.SkipWithError("kernel program not loaded");
			return;
		}
		map->getEsaiClock().setPredefinedCyclesPerSample(InstructionsPerSlot);

		auto& inputs = map->getEsai().getAudioInputs();
		auto& outputs = map->getEsai().getAudioOutputs();
		TWord sample = 0;

		uint64_t instructions = 0;
		for (auto _ : _state)
		{
			// The benchmark thread is also the audio side: keep the rings from blocking the DSP.
			_state.PauseTiming();
			while (inputs.size() < 1024)
				inputs.push_back({(sample += 0x1234) & 0x7fffff, 0, 0, 0});
			while (!outputs.empty())
				outputs.pop_front();
			_state.ResumeTiming();

			const uint32_t before = dsp.reg.ictr;
			for (int i = 0; i < 4096; ++i)
				dsp.exec();
			instructions += dsp.reg.ictr - before;
		}

		const auto n = static_cast<double>(instructions);
		_state.counters["MIPS"] = benchmark::Counter(n / 1e6, benchmark::Counter::kIsRate);
		_state.counters["xRealTime"] = benchmark::Counter(n / InstrumentInstructionsPerSecond, benchmark::Counter::kIsRate);
		_state.counters["instructions"] = n;
	}
	BENCHMARK(BM_InterpreterSynthesisKernel)->Unit(benchmark::kMillisecond)->MinTime(2.0);
} // namespace
