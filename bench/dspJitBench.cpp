// The translator against the interpreter-backed engine, in one run, on three kernels:
//   synthesis  dspKernel.asm: 14 voices of a 64-tap MAC over modulo buffers per ESAI slot, a
//              REP DIV, a wait on the receive flag;
//   control    programs/controlKernel.asm: per ESAI frame the two waits on the frame sync that
//              the translator fast-forwards, 8 voices as subroutine calls, each nested DO loops
//              of MACs with bit-test jumps;
//   voices     programs/voicesKernel.asm: no polling at all: 12 voices (oscillator, two-pole
//              filter, mix) in a DO loop over and over, the audio moved by the ESAI's receive
//              interrupt, which the voice loop serves wherever it is.
// Per kernel and engine, per CPU second of the measuring thread (the machine may be shared; the
// wall-clock rate is printed beside): emulated DSP instructions per second (what ICTR advanced, which paces
// the peripherals), executed instructions per second (the same minus what the translator's
// fast-forward of the ESAI wait loops added to ICTR without running them), the real-time factor
// against the instrument's 101.6 M instructions/s, and for the translator the blocks compiled,
// their code bytes and the compile time. Both engines get the same input and must send the same
// output frames; a difference is reported and fails the run. The engines' timed chunks alternate
// (each sees the machine as the other does: its speed changes within seconds when shared), and
// --runs=N repeats the whole measurement with fresh DSPs and ends with min / median / max.
//
// The translator is measured only on a kernel whose instruction ids are all translated: an id
// still Pending produces no code, so a figure would be one of wrong code. Those ids are listed
// instead.
//
//   benchDspJit [--seconds=S | --instructions=N] [--runs=N] [--kernel=synthesis|control|voices]
//               [--engine=jit|interpreter] [--perf-map] [--code]
//
// One engine alone (for a profiler) prints its figures without the ratio and the comparison.
// --instructions=N measures N million emulated instructions (in whole chunks) instead of a time:
// the same work in every run, for counting host instructions. Under callgrind
// (valgrind --tool=callgrind --collect-atstart=no --smc-check=all-non-file) only the measured
// chunks are collected, so its total divided by the instructions printed is the host
// instructions per emulated (or executed) DSP instruction, independent of the machine's load.
// --code prints the x86 code of every block the translator compiles (to stdout, before the figures).
// --perf-map names every translated block for `perf record` (Linux perf reads
// /tmp/perf-<pid>.map); it attaches the JIT profiling interface, which also writes each block's
// source into the temporary folder.
//
// Configure the tree with -DORVEK_ASSERTS=OFF for figures: the checks cost the translator more
// than the interpreter.

#include "dsp/core/dsp.h"
#include "dsp/interpreter/interpreterJit.h"
#include "dsp/jit/jit.h"
#include "dsp/jit/jitProfilingApi.h"
#include "dsp/jitops/jitOps.h"
#include "dsp/jitops/jitOpsUsage.h"
#include "dsp/peripherals/peripherals56362.h"
#include "instrument/dspUnit.h"
#include "support/firmwareImage.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define ORVEK_BENCH_COLLECT() CALLGRIND_TOGGLE_COLLECT
#else
#define ORVEK_BENCH_COLLECT()
#endif

namespace
{
	using namespace dsp56k;

	constexpr double InstrumentInstructionsPerSecond = 101.6e6;
	constexpr uint32_t InstructionsPerSample = 1152;
	constexpr uint32_t ChunkInstructions = 64 * InstructionsPerSample;
	constexpr uint64_t WarmUpInstructions = 4'000'000;
	constexpr size_t ComparedFrames = 2000;

	// The X peripherals as the DSP sees them, passed through to the real map, adding up what reads
	// of X:$FFFFAC/$FFFFAD answer: the instructions the translator's ESAI wait fast-forward adds
	// to ICTR. Nothing else of a kernel reads those two registers.
	class SkipCountingPeripherals final : public IPeripherals
	{
	public:
		explicit SkipCountingPeripherals(Peripherals56362& _map) : m_map(_map) {}

		TWord read(const TWord _address, const uint32_t _instructionId) override
		{
			const TWord v = m_map.read(_address, _instructionId);
			if (_address == 0xffffac || _address == 0xffffad)
				m_skipped += v;
			return v;
		}
		TWord* getRegisterPointer(const TWord _address) override
		{
			return _address == 0xffffac || _address == 0xffffad ? nullptr : m_map.getRegisterPointer(_address);
		}
		DirectRead getDirectRead(const TWord _address) override
		{
			return _address == 0xffffac || _address == 0xffffad ? DirectRead{} : m_map.getDirectRead(_address);
		}
		void write(const TWord _address, const TWord _value) override { m_map.write(_address, _value); }
		void exec() override { m_map.exec(); }
		uint32_t getQuietInstructions() override { return m_map.getQuietInstructions(); }
		void catchUpQuietTicks(const uint32_t _lastTickIctr) override { m_map.catchUpQuietTicks(_lastTickIctr); }
		void reset() override { m_map.reset(); }
		void setSymbols(Disassembler& _disassembler) override { m_map.setSymbols(_disassembler); }
		void terminate() override { m_map.terminate(); }

		uint64_t skipped() const { return m_skipped; }

	private:
		Peripherals56362& m_map;
		uint64_t m_skipped = 0;
	};

	// Every translated block as one line of Linux perf's map of JIT code.
	void attachPerfMap()
	{
		const std::string path = "/tmp/perf-" + std::to_string(getpid()) + ".map";
		std::FILE* f = std::fopen(path.c_str(), "w");
		if (!f)
			return;
		JitProfilingApi::attach(
			[f](const JitMethodLoad& _m)
			{
				std::fprintf(f, "%llx %x dsp_%s\n", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(_m.loadAddress)), _m.size,
							 _m.methodName.c_str());
				std::fflush(f);
			});
	}

	double threadCpuSeconds()
	{
		timespec ts{};
		clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
		return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
	}

	struct Kernel
	{
		const char* name;
		const char* file;
		// The goals (0: none): the translator's executed rate against the interpreter's in the same
		// run, and its executed instructions per CPU second on an idle core.
		double ratioGoal;
		double rateGoal;
	};

	struct Figures
	{
		bool ok = false;
		std::string error;
		double seconds = 0; // CPU time of the measuring thread
		double wallSeconds = 0;
		uint64_t emulated = 0;
		uint64_t executed = 0;
		JitCompileStats compile;
		std::vector<TWord> outputs; // TX0 of the first ComparedFrames frames
	};

	bool g_printCode = false;

	// One engine on one kernel, fed the same input in every run: a warm-up (every block compiled),
	// then timed chunks, each between refills of the rings the DSP would block on.
	class EngineRun
	{
	public:
		EngineRun(const std::vector<std::pair<TWord, TWord>>& _program, const JitFactory _engine)
			: m_codeLogger(stdout), m_periphX(m_map), m_dsp(m_memory, &m_periphX, &m_periphY, _engine)
		{
			m_map.setDSP(&m_dsp);
			for (const auto& [addr, word] : _program)
				m_dsp.memWriteP(addr, word);
			m_map.getEsaiClock().setPredefinedCyclesPerSample(InstructionsPerSample);
			m_jit = dynamic_cast<Jit*>(&m_dsp.getJit());
			if (m_jit)
			{
				auto options = m_jit->getOptions();
				kxLib::DspUnit::chooseJitOptions(options);
				m_jit->setOptions(options);
				if (g_printCode)
					m_jit->setCodeLogger(&m_codeLogger);
			}
		}

		// False, with the error, when the kernel sends nothing.
		bool warmUp()
		{
			uint64_t warm = 0;
			while (warm < WarmUpInstructions)
				warm += chunk(false);
			if (m_figures.outputs.empty())
			{
				m_figures.error = "the kernel sent no audio";
				return false;
			}
			if (m_jit)
				m_figures.compile = m_jit->getCompileStats();
			m_skippedBefore = m_periphX.skipped();
			return true;
		}

		void timedChunk() { m_figures.emulated += chunk(true); }
		double seconds() const { return m_figures.seconds; }
		uint64_t emulated() const { return m_figures.emulated; }

		const Figures& finish()
		{
			while (m_figures.outputs.size() < ComparedFrames)
				chunk(false);
			m_figures.executed = m_figures.emulated - (m_periphX.skipped() - m_skippedBefore);
			if (m_jit)
			{
				const auto after = m_jit->getCompileStats();
				if (after.blocks != m_figures.compile.blocks)
					std::printf("  (the translator compiled %llu more blocks while measured)\n",
								static_cast<unsigned long long>(after.blocks - m_figures.compile.blocks));
				m_figures.compile = after;
			}
			m_figures.ok = true;
			return m_figures;
		}

	private:
		uint64_t chunk(bool _timed)
		{
			auto& inputs = m_map.getEsai().getAudioInputs();
			auto& outputs = m_map.getEsai().getAudioOutputs();
			while (inputs.size() < 1024)
				inputs.push_back({(m_sample += 0x12345) & 0xffffff, 0, 0, 0});
			while (!outputs.empty())
			{
				const auto frame = outputs.pop_front();
				if (m_figures.outputs.size() < ComparedFrames)
					m_figures.outputs.push_back(frame[0]);
			}
			const uint32_t start = m_dsp.reg.ictr;
			const auto t0 = std::chrono::steady_clock::now();
			const double cpu0 = threadCpuSeconds();
			if (_timed)
				ORVEK_BENCH_COLLECT();
			while (m_dsp.reg.ictr - start < ChunkInstructions)
				m_dsp.exec();
			if (_timed)
			{
				ORVEK_BENCH_COLLECT();
				m_figures.seconds += threadCpuSeconds() - cpu0;
				m_figures.wallSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
			}
			return static_cast<uint64_t>(m_dsp.reg.ictr - start);
		}

		asmjit::FileLogger m_codeLogger;
		Memory m_memory;
		Peripherals56362 m_map;
		SkipCountingPeripherals m_periphX;
		PeripheralsNop m_periphY;
		DSP m_dsp;
		Jit* m_jit = nullptr;
		Figures m_figures;
		TWord m_sample = 0;
		uint64_t m_skippedBefore = 0;
	};

	// The engines' timed chunks alternate, so that each sees the machine as the others do (its
	// speed changes within seconds here), until every engine has had _seconds of CPU time, or
	// _instructions emulated instructions when not 0.
	void measure(const std::vector<EngineRun*>& _runs, const double _seconds, const uint64_t _instructions)
	{
		const auto done = [&](const EngineRun* _r) { return _instructions ? _r->emulated() >= _instructions : _r->seconds() >= _seconds; };
		while (std::any_of(_runs.begin(), _runs.end(), [&](const EngineRun* _r) { return !done(_r); }))
		{
			for (auto* r : _runs)
			{
				if (!done(r))
					r->timedChunk();
			}
		}
	}

	struct Spread
	{
		std::vector<double> values;
		void add(double _v) { values.push_back(_v); }
		// min / median / max
		std::string text(const char* _format) const
		{
			auto v = values;
			std::sort(v.begin(), v.end());
			char buf[128];
			const double median = v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
			std::string f = std::string(_format) + " / " + _format + " / " + _format;
			std::snprintf(buf, sizeof(buf), f.c_str(), v.front(), median, v.back());
			return buf;
		}
	};

	void printFigures(const char* _engine, const Figures& _f)
	{
		const double emulated = static_cast<double>(_f.emulated) / _f.seconds;
		const double executed = static_cast<double>(_f.executed) / _f.seconds;
		std::printf("  %-12s %8.1f M emulated/s %8.1f M executed/s  real-time factor %6.2f (executed %6.2f)  [wall: %.1f M emulated/s]\n",
					_engine, emulated / 1e6, executed / 1e6, emulated / InstrumentInstructionsPerSecond,
					executed / InstrumentInstructionsPerSecond, static_cast<double>(_f.emulated) / _f.wallSeconds / 1e6);
		std::printf("  %-12s measured %llu emulated, %llu executed instructions\n", "", static_cast<unsigned long long>(_f.emulated),
					static_cast<unsigned long long>(_f.executed));
	}
} // namespace

int main(int _argc, char** _argv)
{
	double seconds = 3;
	uint64_t instructions = 0;
	int runs = 1;
	std::string only;
	std::string engine;
	for (int i = 1; i < _argc; ++i)
	{
		const std::string a = _argv[i];
		if (a.rfind("--seconds=", 0) == 0)
			seconds = std::atof(a.c_str() + 10);
		else if (a.rfind("--instructions=", 0) == 0)
			instructions = static_cast<uint64_t>(std::atof(a.c_str() + 15) * 1e6);
		else if (a.rfind("--runs=", 0) == 0)
			runs = std::max(1, std::atoi(a.c_str() + 7));
		else if (a == "--perf-map")
			attachPerfMap();
		else if (a.rfind("--kernel=", 0) == 0)
			only = a.substr(9);
		else if (a == "--engine=jit" || a == "--engine=interpreter")
			engine = a.substr(9);
		else if (a == "--code")
			g_printCode = true;
		else
		{
			std::fprintf(stderr,
						 "usage: %s [--seconds=S | --instructions=MILLIONS] [--runs=N] [--kernel=synthesis|control|voices] "
						 "[--engine=jit|interpreter] [--perf-map] [--code]\n",
						 _argv[0]);
			return 2;
		}
	}

	const Kernel kernels[] = {{"synthesis", ORVEK_BENCH_DSP_KERNEL, 10, 400e6},
							  {"control", ORVEK_BENCH_CONTROL_KERNEL, 5, 0},
							  {"voices", ORVEK_BENCH_VOICES_KERNEL, 0, 0}};
	int failures = 0;
	for (const auto& k : kernels)
	{
		if (!only.empty() && only != k.name)
			continue;
		const auto program = orvekTest::readA56Words(k.file);
		if (program.empty())
		{
			std::printf("kernel %s: cannot read %s\n", k.name, k.file);
			++failures;
			continue;
		}
		std::printf("kernel %s (%zu words)\n", k.name, program.size());

		const auto usage = jitProgramUsage(program);
		const bool translator = engine != "interpreter" && usage.runsOnTheTranslator();
		const bool interpreter = engine != "jit";
		if (engine != "interpreter" && !usage.runsOnTheTranslator())
			std::printf("  %-12s not measured: %zu of the kernel's %zu ids are still Pending: %s\n", "jit", usage.pending.size(),
						usage.used.size(), usage.pendingNames().c_str());

		Spread jitRates, interpRates, ratios;
		for (int run = 0; run < runs; ++run)
		{
			if (runs > 1)
				std::printf(" run %d\n", run + 1);
			std::unique_ptr<EngineRun> interp, jit;
			std::vector<EngineRun*> measured;
			if (interpreter)
			{
				interp = std::make_unique<EngineRun>(program, &InterpreterJit::create);
				measured.push_back(interp.get());
			}
			if (translator)
			{
				jit = std::make_unique<EngineRun>(program, &createJit);
				measured.push_back(jit.get());
			}
			bool ok = true;
			for (auto* r : measured)
			{
				if (!r->warmUp())
				{
					std::printf("  %-12s FAILED: %s\n", r == interp.get() ? "interpreter" : "jit", r->finish().error.c_str());
					ok = false;
				}
			}
			if (!ok)
			{
				++failures;
				break;
			}
			measure(measured, seconds, instructions);

			const Figures* fi = interp ? &interp->finish() : nullptr;
			const Figures* fj = jit ? &jit->finish() : nullptr;
			if (fi)
			{
				printFigures("interpreter", *fi);
				interpRates.add(static_cast<double>(fi->executed) / fi->seconds);
			}
			if (fj)
			{
				printFigures("jit", *fj);
				jitRates.add(static_cast<double>(fj->executed) / fj->seconds);
			}
			if (!fi || !fj)
				continue;

			const double ratio = (static_cast<double>(fj->executed) / fj->seconds) / (static_cast<double>(fi->executed) / fi->seconds);
			ratios.add(ratio);
			std::printf(
				"  %-12s %.1fx the interpreter (executed); %llu blocks, %llu code bytes, compile time %.2f ms (%.1f us per block)\n", "",
				ratio, static_cast<unsigned long long>(fj->compile.blocks), static_cast<unsigned long long>(fj->compile.codeBytes),
				static_cast<double>(fj->compile.nanoseconds) * 1e-6,
				fj->compile.blocks ? static_cast<double>(fj->compile.nanoseconds) * 1e-3 / static_cast<double>(fj->compile.blocks) : 0.0);

			size_t diff = 0;
			while (diff < ComparedFrames && fi->outputs[diff] == fj->outputs[diff])
				++diff;
			if (diff < ComparedFrames)
			{
				std::printf("  FAILED: the translator's output differs from the interpreter's at frame %zu: $%06x, expected $%06x\n", diff,
							fj->outputs[diff], fi->outputs[diff]);
				++failures;
			}
			else
			{
				std::printf("  both engines sent the same %zu output frames\n", ComparedFrames);
			}
		}

		if (!ratios.values.empty() || !jitRates.values.empty())
		{
			std::printf("  summary over %d run(s), min / median / max:\n", runs);
			if (!interpRates.values.empty())
				std::printf("  %-12s %s M executed/s\n", "interpreter",
							[&]
							{
								Spread m;
								for (double v : interpRates.values)
									m.add(v / 1e6);
								return m.text("%.1f");
							}()
								.c_str());
			if (!jitRates.values.empty())
				std::printf("  %-12s %s M executed/s\n", "jit",
							[&]
							{
								Spread m;
								for (double v : jitRates.values)
									m.add(v / 1e6);
								return m.text("%.1f");
							}()
								.c_str());
			if (!ratios.values.empty())
			{
				std::printf("  %-12s %sx the interpreter (executed)\n", "ratio", ratios.text("%.2f").c_str());
				if (k.ratioGoal > 0)
				{
					Spread g;
					for (double v : ratios.values)
						g.add(v / k.ratioGoal);
					std::printf("  %-12s goal %.0fx the interpreter: %s of it\n", "", k.ratioGoal, g.text("%.2f").c_str());
				}
			}
			if (k.rateGoal > 0 && !jitRates.values.empty())
			{
				Spread g;
				for (double v : jitRates.values)
					g.add(v / k.rateGoal);
				std::printf("  %-12s goal %.0f M executed/s (on an idle core): %s of it\n", "", k.rateGoal / 1e6, g.text("%.2f").c_str());
			}
		}
	}
	return failures ? 1 : 0;
}
