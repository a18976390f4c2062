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
// output frames; a difference is reported and fails the run.
//
// The translator is measured only on a kernel whose instruction ids are all translated: an id
// still Pending produces no code, so a figure would be one of wrong code. Those ids are listed
// instead.
//
//   benchDspJit [--seconds=S | --instructions=N] [--kernel=synthesis|control|voices]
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

	// One engine on one kernel: a warm-up (every block compiled), then at least _seconds of
	// measurement. The input is the same for every run.
	bool g_printCode = false;

	// A measurement lasts _seconds of CPU time, or _instructions emulated instructions when not 0.
	Figures run(const std::vector<std::pair<TWord, TWord>>& _program, const JitFactory _engine, const double _seconds,
				const uint64_t _instructions)
	{
		asmjit::FileLogger codeLogger(stdout);
		Figures f;
		Memory memory;
		Peripherals56362 map;
		SkipCountingPeripherals periphX(map);
		PeripheralsNop periphY;
		DSP dsp(memory, &periphX, &periphY, _engine);
		map.setDSP(&dsp);
		for (const auto& [addr, word] : _program)
			dsp.memWriteP(addr, word);
		map.getEsaiClock().setPredefinedCyclesPerSample(InstructionsPerSample);

		auto* jit = dynamic_cast<Jit*>(&dsp.getJit());
		if (jit)
		{
			auto options = jit->getOptions();
			kxLib::DspUnit::chooseJitOptions(options);
			jit->setOptions(options);
			if (g_printCode)
				jit->setCodeLogger(&codeLogger);
		}

		auto& inputs = map.getEsai().getAudioInputs();
		auto& outputs = map.getEsai().getAudioOutputs();
		TWord sample = 0;
		double timed = 0;

		// One chunk of DSP time between refills of the rings, which the DSP would block on.
		auto chunk = [&](bool _timed)
		{
			while (inputs.size() < 1024)
				inputs.push_back({(sample += 0x12345) & 0xffffff, 0, 0, 0});
			while (!outputs.empty())
			{
				const auto frame = outputs.pop_front();
				if (f.outputs.size() < ComparedFrames)
					f.outputs.push_back(frame[0]);
			}
			const uint32_t start = dsp.reg.ictr;
			const auto t0 = std::chrono::steady_clock::now();
			const double cpu0 = threadCpuSeconds();
			if (_timed)
				ORVEK_BENCH_COLLECT();
			while (dsp.reg.ictr - start < ChunkInstructions)
				dsp.exec();
			if (_timed)
			{
				ORVEK_BENCH_COLLECT();
				timed += threadCpuSeconds() - cpu0;
				f.wallSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
			}
			return static_cast<uint64_t>(dsp.reg.ictr - start);
		};

		uint64_t warm = 0;
		while (warm < WarmUpInstructions)
			warm += chunk(false);
		if (f.outputs.empty())
		{
			f.error = "the kernel sent no audio";
			return f;
		}
		if (jit)
			f.compile = jit->getCompileStats();

		const uint64_t skippedBefore = periphX.skipped();
		if (_instructions)
		{
			while (f.emulated < _instructions)
				f.emulated += chunk(true);
		}
		else
		{
			while (timed < _seconds)
				f.emulated += chunk(true);
		}
		while (f.outputs.size() < ComparedFrames)
			chunk(false);

		f.seconds = timed;
		f.executed = f.emulated - (periphX.skipped() - skippedBefore);
		if (jit)
		{
			const auto after = jit->getCompileStats();
			if (after.blocks != f.compile.blocks)
				std::printf("  (the translator compiled %llu more blocks while measured)\n",
							static_cast<unsigned long long>(after.blocks - f.compile.blocks));
			f.compile = after;
		}
		f.ok = true;
		return f;
	}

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
	std::string only;
	std::string engine;
	for (int i = 1; i < _argc; ++i)
	{
		const std::string a = _argv[i];
		if (a.rfind("--seconds=", 0) == 0)
			seconds = std::atof(a.c_str() + 10);
		else if (a.rfind("--instructions=", 0) == 0)
			instructions = static_cast<uint64_t>(std::atof(a.c_str() + 15) * 1e6);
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
						 "usage: %s [--seconds=S | --instructions=MILLIONS] [--kernel=synthesis|control|voices] [--engine=jit|interpreter] "
						 "[--perf-map] [--code]\n",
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

		if (engine == "jit" && jitProgramUsage(program).runsOnTheTranslator())
		{
			const Figures jit = run(program, &createJit, seconds, instructions);
			if (jit.ok)
				printFigures("jit", jit);
			continue;
		}
		const Figures interp = run(program, &InterpreterJit::create, seconds, instructions);
		if (!interp.ok)
		{
			std::printf("  %-12s FAILED: %s\n", "interpreter", interp.error.c_str());
			++failures;
			continue;
		}
		printFigures("interpreter", interp);
		if (engine == "interpreter")
			continue;

		const auto usage = jitProgramUsage(program);
		if (!usage.runsOnTheTranslator())
		{
			std::printf("  %-12s not measured: %zu of the kernel's %zu ids are still Pending: %s\n", "jit", usage.pending.size(),
						usage.used.size(), usage.pendingNames().c_str());
			continue;
		}

		const Figures jit = run(program, &createJit, seconds, instructions);
		if (!jit.ok)
		{
			std::printf("  %-12s FAILED: %s\n", "jit", jit.error.c_str());
			++failures;
			continue;
		}
		printFigures("jit", jit);
		const double ratio = (static_cast<double>(jit.executed) / jit.seconds) / (static_cast<double>(interp.executed) / interp.seconds);
		std::printf("  %-12s %.1fx the interpreter (executed); %llu blocks, %llu code bytes, compile time %.2f ms (%.1f us per block)\n",
					"", ratio, static_cast<unsigned long long>(jit.compile.blocks), static_cast<unsigned long long>(jit.compile.codeBytes),
					static_cast<double>(jit.compile.nanoseconds) * 1e-6,
					jit.compile.blocks ? static_cast<double>(jit.compile.nanoseconds) * 1e-3 / static_cast<double>(jit.compile.blocks)
									   : 0.0);
		if (k.ratioGoal > 0)
			std::printf("  %-12s goal %.0fx the interpreter: %.2f of it\n", "", k.ratioGoal, ratio / k.ratioGoal);
		if (k.rateGoal > 0)
			std::printf("  %-12s goal %.0f M executed/s (on an idle core): %.2f of it\n", "", k.rateGoal / 1e6,
						static_cast<double>(jit.executed) / jit.seconds / k.rateGoal);

		size_t diff = 0;
		while (diff < ComparedFrames && interp.outputs[diff] == jit.outputs[diff])
			++diff;
		if (diff < ComparedFrames)
		{
			std::printf("  FAILED: the translator's output differs from the interpreter's at frame %zu: $%06x, expected $%06x\n", diff,
						jit.outputs[diff], interp.outputs[diff]);
			++failures;
		}
		else
		{
			std::printf("  both engines sent the same %zu output frames\n", ComparedFrames);
		}
	}
	return failures ? 1 : 0;
}
