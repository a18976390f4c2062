// The whole instrument against the wall clock: the board with both chips at the instrument's
// clocks (the DSP at 101.6 MHz, 2304 instructions per sample; the microcontroller at
// 16.78 MHz), a firmware that never rests (programs/firmwareMix.s: it boots the DSP over the
// host port, then scans the panel, writes the display, echoes MIDI and sends the DSP a word
// now and then) and a synthesis-like DSP program (programs/instrumentDsp.asm: 14 voices of a
// 64-tap MAC per ESAI slot). The host side is this program's main thread: blocks of 64 and 512
// samples of a sine, a note every 100 ms.
//
// Reported per block size, best of the runs: the real-time factor (emulated audio seconds per
// wall second), CPU seconds per audio second (with its ratio to the goal of 0.4), each thread's
// share of the process's CPU time ("MC68331" the microcontroller, "DSP" the DSP, the main thread
// the audio side) with its CPU seconds per audio second, and the peak resident memory.
//
//   benchInstrument [--engine=NAME] [--seconds=S] [--runs=N] [--blocks=64,512]
//                   [--scaling=1,2,4,8 [--responsiveness] [--packed] [--processors=0,1,...]]
//
// --engine chooses the DSP's execution engine by the factory the DSP is built with: "interpreter"
// the interpreter-backed engine, "jit" the translator (run only when every instruction id of the
// DSP program and the board's bootstrap is translated; else the ids still Pending are listed).
// --scaling measures instances that share the machine instead (instrumentScaling.cpp), for the
// first block size, on the first of the processors this process may use (or those listed).
// --packed adds N instances on N processors with every instance's DSP and microcontroller threads
// kept on a processor of their own (the audio threads free): what spreading those two over
// processors costs, apart from what N instances side by side cost each other.

#include "firmwareImage.h"
#include "dsp/interpreter/interpreterJit.h"
#include "dsp/jitops/jitOps.h"
#include "dsp/jitops/jitOpsUsage.h"
#include "instrument/dspUnit.h"
#include "instrument/instrument.h"
#include "instrumentHost.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fstream>
#include <map>
#include <sched.h>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
	using orvekBench::Engine;

	const std::vector<Engine>& engines()
	{
		static const std::vector<Engine> list = {
			{"interpreter", &dsp56k::InterpreterJit::create},
			{"jit", &dsp56k::createJit},
		};
		return list;
	}

	using orvekBench::sampleRate;
	constexpr double cpuGoal = 0.4;

	// CPU time of each thread of this process, in nanoseconds, keyed by thread id.
	struct ThreadTimes
	{
		std::map<int, std::pair<std::string, uint64_t>> threads;

		static ThreadTimes take()
		{
			ThreadTimes t;
			DIR* dir = opendir("/proc/self/task");
			if (!dir)
				return t;
			while (const dirent* e = readdir(dir))
			{
				if (e->d_name[0] == '.')
					continue;
				const std::string base = std::string("/proc/self/task/") + e->d_name;
				std::string name;
				std::ifstream(base + "/comm") >> name;
				uint64_t ns = 0;
				std::ifstream(base + "/schedstat") >> ns;
				t.threads[std::atoi(e->d_name)] = {name, ns};
			}
			closedir(dir);
			return t;
		}
	};

	double peakRssMiB()
	{
		rusage u{};
		getrusage(RUSAGE_SELF, &u);
		return static_cast<double>(u.ru_maxrss) / 1024.0;
	}

	struct Result
	{
		bool ok = false;
		std::string error;
		double realTimeFactor = 0;
		double cpuPerAudioSecond = 0;
		std::vector<std::pair<std::string, double>> shares; // thread name, share of the CPU time
	};

	Result runOnce(const Engine& _engine, const std::string& _image, uint32_t _block, double _seconds)
	{
		Result r;
		orvekBench::InstrumentHost host(_image, _engine.factory, _block);
		r.error = host.boot(60);
		if (!r.error.empty())
			return r;

		const auto threadsBefore = ThreadTimes::take();
		const double cpuBefore = orvekBench::processCpuSeconds();
		const auto wallBefore = std::chrono::steady_clock::now();

		const auto total = static_cast<uint64_t>(_seconds * sampleRate);
		host.run(total);

		const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
		const double cpu = orvekBench::processCpuSeconds() - cpuBefore;
		const auto threadsAfter = ThreadTimes::take();

		const double audio = static_cast<double>(total) / sampleRate;
		r.realTimeFactor = audio / wall;
		r.cpuPerAudioSecond = cpu / audio;
		for (const auto& [tid, after] : threadsAfter.threads)
		{
			const auto before = threadsBefore.threads.find(tid);
			const uint64_t ns = after.second - (before != threadsBefore.threads.end() ? before->second.second : 0);
			const std::string name = tid == getpid() ? "audio (main)" : after.first;
			if (ns > 0 && cpu > 0)
				r.shares.emplace_back(name, static_cast<double>(ns) * 1e-9 / cpu);
		}
		std::sort(r.shares.begin(), r.shares.end(), [](const auto& _a, const auto& _b) { return _a.second > _b.second; });
		r.error = host.check();
		r.ok = r.error.empty();
		return r;
	}

	std::vector<uint32_t> parseList(const std::string& _s)
	{
		std::vector<uint32_t> v;
		std::stringstream ss(_s);
		std::string item;
		while (std::getline(ss, item, ','))
			v.push_back(static_cast<uint32_t>(std::stoul(item)));
		return v;
	}
} // namespace

int main(int _argc, char** _argv)
{
	std::string engineName = "interpreter";
	double seconds = 5;
	int runs = 3;
	std::vector<uint32_t> blocks = {64, 512};
	std::vector<uint32_t> scaling;
	bool responsiveness = false;
	bool packed = false;
	std::vector<uint32_t> processors;

	for (int i = 1; i < _argc; ++i)
	{
		const std::string a = _argv[i];
		auto value = [&](const char* _key) -> const char* { return a.rfind(_key, 0) == 0 ? a.c_str() + std::strlen(_key) : nullptr; };
		if (const char* v = value("--engine="))
			engineName = v;
		else if (const char* v = value("--seconds="))
			seconds = std::atof(v);
		else if (const char* v = value("--runs="))
			runs = std::max(1, std::atoi(v));
		else if (const char* v = value("--blocks="))
			blocks = parseList(v);
		else if (const char* v = value("--scaling="))
			scaling = parseList(v);
		else if (a == "--responsiveness")
			responsiveness = true;
		else if (a == "--packed")
			packed = true;
		else if (const char* v = value("--processors="))
			processors = parseList(v);
		else
		{
			std::fprintf(stderr,
						 "usage: %s [--engine=NAME] [--seconds=S] [--runs=N] [--blocks=64,512] [--scaling=1,2,4,8 [--responsiveness] "
						 "[--packed] [--processors=0,1,...]]\n",
						 _argv[0]);
			return 2;
		}
	}

	const auto& list = engines();
	const auto engine = std::find_if(list.begin(), list.end(), [&](const Engine& _e) { return engineName == _e.name; });
	if (engine == list.end())
	{
		std::fprintf(stderr, "unknown engine '%s'; engines:", engineName.c_str());
		for (const auto& e : list)
			std::fprintf(stderr, " %s", e.name);
		std::fprintf(stderr, "\n");
		return 2;
	}

	const orvekBench::FirmwareImage image(FIRMWARE_MIX_PROGRAM, INSTRUMENT_DSP_PROGRAM);
	if (!image.error().empty())
	{
		std::fprintf(stderr, "%s\n", image.error().c_str());
		return 1;
	}

	if (engine->factory == &dsp56k::createJit)
	{
		std::vector<std::pair<dsp56k::TWord, dsp56k::TWord>> bootstrap;
		for (const auto w : kxLib::DspUnit::getBootstrapProgram())
			bootstrap.emplace_back(kxLib::DspUnit::bootstrapAddress + static_cast<dsp56k::TWord>(bootstrap.size()), w);
		const auto usage =
			dsp56k::merge(dsp56k::jitProgramUsage(bootstrap), dsp56k::jitProgramUsage(kxTest::readA56(INSTRUMENT_DSP_PROGRAM)));
		if (!usage.runsOnTheTranslator())
		{
			std::printf("engine jit not measured: %zu of the %zu ids of the DSP program and the bootstrap are still Pending: %s\n",
						usage.pending.size(), usage.used.size(), usage.pendingNames().c_str());
			return 1;
		}
	}

	if (!scaling.empty())
	{
		if (processors.empty())
		{
			cpu_set_t allowed;
			CPU_ZERO(&allowed);
			sched_getaffinity(0, sizeof(allowed), &allowed);
			for (uint32_t p = 0; p < CPU_SETSIZE; ++p)
			{
				if (CPU_ISSET(p, &allowed))
					processors.push_back(p);
			}
		}
		orvekBench::ScalingOptions options{*engine, image.path(), blocks.front(), seconds, runs, scaling, processors, packed};
		return orvekBench::runScaling(options, responsiveness) ? 1 : 0;
	}

	int failures = 0;
	for (const uint32_t blockSize : blocks)
	{
		Result best;
		std::vector<double> figures;
		const double loadBefore = orvekBench::loadAverage();
		for (int run = 0; run < runs; ++run)
		{
			const Result r = runOnce(*engine, image.path(), blockSize, seconds);
			std::printf("engine %s, block %u, run %d: ", engine->name, blockSize, run + 1);
			if (!r.ok)
			{
				std::printf("FAILED: %s\n", r.error.c_str());
				++failures;
				continue;
			}
			std::printf("real-time factor %.3f, %.3f CPU s per audio s\n", r.realTimeFactor, r.cpuPerAudioSecond);
			figures.push_back(r.cpuPerAudioSecond);
			if (r.realTimeFactor > best.realTimeFactor)
				best = r;
		}
		if (!best.ok)
			continue;
		std::sort(figures.begin(), figures.end());
		const size_t n = figures.size();
		const double median = n % 2 ? figures[n / 2] : (figures[n / 2 - 1] + figures[n / 2]) / 2;
		std::printf("== engine %s, block %u, %zu runs, load %.1f to %.1f: %.3f/%.3f/%.3f CPU s per audio s (min/median/max; goal <= "
					"%.2f: median %.2f of it)\n",
					engine->name, blockSize, n, loadBefore, orvekBench::loadAverage(), figures.front(), median, figures.back(), cpuGoal,
					median / cpuGoal);
		std::printf("== engine %s, block %u, best of %d (%.1f audio s each): real-time factor %.3f, %.3f CPU s per audio s, threads:",
					engine->name, blockSize, runs, seconds, best.realTimeFactor, best.cpuPerAudioSecond);
		for (const auto& [name, share] : best.shares)
		{
			if (share >= 0.001)
				std::printf(" %s %.1f%% (%.3f s)", name.c_str(), share * 100.0, share * best.cpuPerAudioSecond);
		}
		std::printf("\n");
	}
	std::printf("peak resident memory %.1f MiB\n", peakRssMiB());
	return failures ? 1 : 0;
}
