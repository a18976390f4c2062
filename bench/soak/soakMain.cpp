// The soak: the instrument device with the plug-in core and the test firmware, driven for a long
// stretch of emulated audio by random host input (see soakInput.h and soakInstance.h), one or
// several instances at once in this process. It fails loudly on a hang (the watchdog aborts), a
// crash, non-finite or out-of-range audio, malformed MIDI output, a state round trip that loses
// or invents data, or resident memory that grows after the warm-up. It reports the resident
// memory at the end of the warm-up, its peak after it and at the end, and, with --same-input,
// whether every instance produced the same output as the first.
//
//   benchSoak [--seconds=S] [--instances=N] [--seed=N] [--same-input] [--midi=all|short|none]
//             [--rebuild=S] [--state=S] [--watchdog=S] [--boot=S] [--warmup=S] [--rss-slack=MiB]
//             [--prepare=RATE,BLOCK[,LATENCYBLOCKS]] [--record=DIR] [--firmware=FILE] [--descriptions=FILE]
//
// --seconds is emulated host time per instance; --rebuild the mean emulated time between an
// instance's teardowns (0 never; by default 120 with several instances); --record writes each
// instance's output and input (interleaved stereo float at the host rate) and a log of its blocks;
// --prepare pins the host's set-up (every block of that size) instead of changing it at random.

#include "soakInput.h"
#include "soakInstance.h"
#include "soakWatchdog.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
	using namespace orvekSoak;

	double residentMiB()
	{
		std::ifstream statm("/proc/self/statm");
		uint64_t size = 0, resident = 0;
		statm >> size >> resident;
		return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
	}

	bool parseOptions(int _argc, char** _argv, Options& _o)
	{
		for (int i = 1; i < _argc; ++i)
		{
			const std::string a = _argv[i];
			auto value = [&](const char* _key) -> const char* { return a.rfind(_key, 0) == 0 ? a.c_str() + std::strlen(_key) : nullptr; };
			if (const char* v = value("--seconds="))
				_o.seconds = std::atof(v);
			else if (const char* v = value("--instances="))
				_o.instances = static_cast<uint32_t>(std::max(1, std::atoi(v)));
			else if (const char* v = value("--seed="))
				_o.seed = std::strtoull(v, nullptr, 0);
			else if (a == "--same-input")
				_o.sameInput = true;
			else if (const char* v = value("--midi="))
			{
				const std::string m = v;
				if (m == "all")
					_o.midi = MidiMix::All;
				else if (m == "short")
					_o.midi = MidiMix::Short;
				else if (m == "none")
					_o.midi = MidiMix::None;
				else
					return false;
			}
			else if (const char* v = value("--rebuild="))
				_o.rebuildSeconds = std::atof(v);
			else if (const char* v = value("--state="))
				_o.stateSeconds = std::atof(v);
			else if (const char* v = value("--watchdog="))
				_o.watchdogSeconds = std::atof(v);
			else if (const char* v = value("--boot="))
				_o.bootSeconds = std::atof(v);
			else if (const char* v = value("--warmup="))
				_o.warmupSeconds = std::atof(v);
			else if (const char* v = value("--rss-slack="))
				_o.rssSlackMiB = std::atof(v);
			else if (const char* v = value("--prepare="))
			{
				auto& p = _o.pinnedPreparation;
				float rate = 0;
				unsigned block = 0;
				int latency = -1;
				if (std::sscanf(v, "%f,%u,%d", &rate, &block, &latency) < 2 || rate <= 0 || block == 0)
					return false;
				p = {rate, block, true, latency};
				_o.pinned = true;
			}
			else if (const char* v = value("--record="))
				_o.recordDir = v;
			else if (const char* v = value("--firmware="))
				_o.firmware = v;
			else if (const char* v = value("--descriptions="))
				_o.descriptions = v;
			else
				return false;
		}
		return _o.seconds > 0;
	}

	// Instance 0's blocks against every other's; true when all are identical.
	bool compareOutputs(const std::vector<std::unique_ptr<Instance>>& _instances, const double _rate0)
	{
		bool same = true;
		const auto& first = _instances.front()->blockHashes();
		for (size_t i = 1; i < _instances.size(); ++i)
		{
			const auto& other = _instances[i]->blockHashes();
			const size_t n = std::min(first.size(), other.size());
			size_t differing = 0, firstDiff = n;
			uint64_t framesBefore = 0;
			for (size_t b = 0; b < n; ++b)
			{
				if (first[b] != other[b])
				{
					if (firstDiff == n)
						firstDiff = b;
					++differing;
				}
				else if (firstDiff == n)
					framesBefore += first[b].second;
			}
			if (differing == 0 && first.size() == other.size())
			{
				std::printf("determinism: instance %zu's output is identical to instance 0's (%zu blocks)\n", i, n);
				continue;
			}
			same = false;
			std::printf("determinism: instance %zu differs from instance 0 in %zu of %zu blocks; the first is block %zu, after %llu host "
						"frames (about %.3f s at the first rate, %.0f Hz)\n",
						i, differing, n, firstDiff, static_cast<unsigned long long>(framesBefore),
						static_cast<double>(framesBefore) / _rate0, _rate0);
		}
		return same;
	}
} // namespace

int main(int _argc, char** _argv)
{
	Options o;
	o.firmware = SOAK_FIRMWARE;
	o.descriptions = SOAK_DESCRIPTIONS;
	if (!parseOptions(_argc, _argv, o))
	{
		std::fprintf(
			stderr,
			"usage: %s [--seconds=S] [--instances=N] [--seed=N] [--same-input] [--midi=all|short|none] [--rebuild=S] [--state=S]\n"
			"       [--watchdog=S] [--boot=S] [--warmup=S] [--rss-slack=MiB] [--prepare=RATE,BLOCK[,LATENCYBLOCKS]] [--record=DIR]\n"
			"       [--firmware=FILE] [--descriptions=FILE]\n",
			_argv[0]);
		return 2;
	}
	o.warmupSeconds = std::min(o.warmupSeconds, o.seconds * 0.5);

	const Packets packets(o.descriptions);
	if (!packets.error().empty())
	{
		std::fprintf(stderr, "%s\n", packets.error().c_str());
		return 1;
	}

	std::printf("soak: %u instance(s), %.0f emulated s each, seed %llu%s, midi %s, %zu packet layouts, firmware %s\n", o.instances,
				o.seconds, static_cast<unsigned long long>(o.seed), o.sameInput ? ", same input for all" : "",
				o.midi == MidiMix::All	   ? "all"
				: o.midi == MidiMix::Short ? "short"
										   : "none",
				packets.count(), o.firmware.c_str());
	std::fflush(stdout);

	const auto wallStart = std::chrono::steady_clock::now();
	auto wallSeconds = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count(); };

	Watchdog watchdog(o.watchdogSeconds);
	std::vector<std::unique_ptr<Instance>> instances;
	for (uint32_t i = 0; i < o.instances; ++i)
		instances.push_back(std::make_unique<Instance>(i, o, packets, watchdog));

	const double rssBefore = residentMiB();
	for (auto& inst : instances)
		inst->start();

	double rssStart = -1, rssPeak = 0, rssEnd = 0;
	double nextReport = 30;
	while (true)
	{
		std::this_thread::sleep_for(std::chrono::milliseconds(200));
		const bool done = std::all_of(instances.begin(), instances.end(), [](const auto& _i) { return _i->finished(); });
		const double least =
			(*std::min_element(instances.begin(), instances.end(),
							   [](const auto& _a, const auto& _b) { return _a->emulatedSeconds() < _b->emulatedSeconds(); }))
				->emulatedSeconds();
		const double rss = residentMiB();
		if (rssStart < 0 && least >= o.warmupSeconds)
			rssStart = rss;
		if (rssStart >= 0 && !done)
		{
			rssPeak = std::max(rssPeak, rss);
			rssEnd = rss;
		}
		if (done)
			break;
		if (wallSeconds() >= nextReport)
		{
			nextReport += 30;
			std::printf("[%6.0f s wall] resident %.1f MiB, emulated s:", wallSeconds(), rss);
			for (const auto& inst : instances)
				std::printf(" %.1f", inst->emulatedSeconds());
			std::printf("\n");
			std::fflush(stdout);
		}
	}
	const double wall = wallSeconds();
	for (auto& inst : instances)
		inst->join();
	const double rssAfter = residentMiB();

	uint64_t faults = 0;
	double emulated = 0;
	std::printf("\nsoak finished after %.0f s of wall time\n", wall);
	for (size_t i = 0; i < instances.size(); ++i)
	{
		const auto& inst = *instances[i];
		const auto& f = inst.figures();
		const auto& in = inst.inputCounts();
		emulated += inst.emulatedSeconds();
		faults += inst.faultCount();
		std::printf("instance %zu: %.1f emulated s in %llu blocks (%llu frames), %llu short events, %llu valid and %llu invalid sysex "
					"(%llu bytes), %llu editor events; out: %llu MIDI events (%llu sysex bytes), peak %.3f; %llu state saves (%llu empty), "
					"%llu restores (%llu refused), %llu prepares, %llu rebuilds; longest block %.3f s wall\n",
					i, inst.emulatedSeconds(), static_cast<unsigned long long>(f.blocks), static_cast<unsigned long long>(f.hostFrames),
					static_cast<unsigned long long>(in.shortEvents), static_cast<unsigned long long>(in.sysexValid),
					static_cast<unsigned long long>(in.sysexInvalid), static_cast<unsigned long long>(in.sysexBytes),
					static_cast<unsigned long long>(f.editorEvents), static_cast<unsigned long long>(f.midiOutEvents),
					static_cast<unsigned long long>(f.midiOutSysexBytes), f.peakOutput, static_cast<unsigned long long>(f.stateSaves),
					static_cast<unsigned long long>(f.emptyStateSaves), static_cast<unsigned long long>(f.restores),
					static_cast<unsigned long long>(f.restoresRefused), static_cast<unsigned long long>(f.prepares),
					static_cast<unsigned long long>(f.rebuilds), f.maxBlockWallSeconds);
		std::printf("  faults: %llu non-finite, %llu out of range, %llu malformed MIDI out, %llu state, %llu boot\n",
					static_cast<unsigned long long>(f.nonFinite), static_cast<unsigned long long>(f.outOfRange),
					static_cast<unsigned long long>(f.badMidiOut), static_cast<unsigned long long>(f.stateFaults),
					static_cast<unsigned long long>(f.bootFailures));
		for (const auto& t : inst.faultTexts())
			std::printf("  %s\n", t.c_str());
		// The test firmware sounds a tone while a note is held: a silent run lost its audio.
		if (o.midi != MidiMix::None && in.shortEvents > 0 && f.peakOutput == 0.0)
		{
			std::printf("  FAULT: the instrument made no sound at all\n");
			++faults;
		}
	}

	std::printf("emulated %.1f s in all (%.1f s per instance), %.0f s wall: %.3f emulated s per wall s per instance\n", emulated,
				emulated / static_cast<double>(instances.size()), wall, emulated / static_cast<double>(instances.size()) / wall);
	std::printf("resident memory: %.1f MiB before the start, %.1f MiB after the warm-up (%.0f emulated s), peak %.1f MiB, %.1f MiB at "
				"the end, %.1f MiB after teardown\n",
				rssBefore, rssStart, o.warmupSeconds, rssPeak, rssEnd, rssAfter);

	bool ok = faults == 0;
	if (rssStart >= 0 && rssEnd - rssStart > o.rssSlackMiB)
	{
		std::printf("FAULT: resident memory grew by %.1f MiB after the warm-up (slack %.1f MiB)\n", rssEnd - rssStart, o.rssSlackMiB);
		ok = false;
	}
	if (o.sameInput && instances.size() > 1)
		compareOutputs(instances, 44100.0);

	std::printf(ok ? "SOAK PASSED\n" : "SOAK FAILED\n");
	return ok ? 0 : 1;
}
