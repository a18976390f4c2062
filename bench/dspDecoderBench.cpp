// Time the DSP instruction decoder takes to tell which instruction (or which two halves of a
// parallel instruction) a word holds: the cost of every program-memory write, of the cold start
// and of every block the translator compiles. Reported as nanoseconds per word, over uniformly
// random 24-bit words and over the words of real programs (the synthesis-like kernels); the
// Time column is the time per word.

#include "dsp/core/opcodes.h"
#include "testHelpers.h" // of the instrument tests: the a56 output reader

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
	using namespace dsp56k;

	std::vector<TWord> randomWords()
	{
		std::vector<TWord> words(1 << 16);
		uint32_t x = 0x12345678;
		for (auto& w : words)
		{
			x = x * 1664525u + 1013904223u;
			w = (x >> 8) & 0xffffff;
		}
		return words;
	}

	// The P words of a56 outputs, in file order.
	std::vector<TWord> programWords()
	{
		std::vector<TWord> words;
		for (const char* file : {ORVEK_BENCH_DSP_KERNEL, ORVEK_BENCH_INSTRUMENT_DSP})
		{
			for (const auto& [addr, word] : kxTest::readA56(file))
				words.push_back(word);
		}
		return words;
	}

	// One word per iteration, so that the reported time is the time per word.
	void decode(benchmark::State& _state, const std::vector<TWord>& _words)
	{
		if (_words.empty())
		{
			_state.SkipWithError("no words to decode");
			return;
		}
		const Opcodes opcodes;
		size_t i = 0;
		for (auto _ : _state)
		{
			Instruction a, b;
			benchmark::DoNotOptimize(opcodes.getInstructionTypes(_words[i], a, b));
			benchmark::DoNotOptimize(a);
			benchmark::DoNotOptimize(b);
			if (++i == _words.size())
				i = 0;
		}
		_state.counters["words"] = static_cast<double>(_words.size());
	}

	void BM_decodeRandomWords(benchmark::State& _state)
	{
		static const auto words = randomWords();
		decode(_state, words);
	}
	BENCHMARK(BM_decodeRandomWords)->MinTime(1.0);

	void BM_decodeProgramWords(benchmark::State& _state)
	{
		static const auto words = programWords();
		decode(_state, words);
	}
	BENCHMARK(BM_decodeProgramWords)->MinTime(1.0);
} // namespace
