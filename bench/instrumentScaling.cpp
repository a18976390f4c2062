// Instances that share a machine: N instruments on N processors against one on one, and 2N on N
// beside a normal-priority thread of the same process that wants a whole processor (the rest of
// the host). Every instance runs on a host thread of its own, booted there and pinned with the
// others to the chosen processors; all of them run their audio at once, as fast as they can.
// CPU time, not wall time: the instances' CPU seconds per audio second of one instance (the
// probe's own time taken out), the probe's CPU seconds per wall second.

#include "instrumentHost.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <map>
#include <mutex>
#include <sched.h>
#include <sstream>
#include <thread>
#include <vector>

namespace orvekBench
{
	namespace
	{
		// What the scheduler counted for the threads of one kind: the share of the cost that moves
		// when an instance's threads are spread over processors (wake-ups, spinning, migrations)
		// shows here in counts that do not depend on the machine's load as times do.
		struct ThreadCounts
		{
			double cpuSeconds = 0;
			double voluntary = 0;	// switches: the thread went to sleep
			double involuntary = 0; // switches: the thread was preempted
			double migrations = 0;

			ThreadCounts& operator+=(const ThreadCounts& _o)
			{
				cpuSeconds += _o.cpuSeconds;
				voluntary += _o.voluntary;
				involuntary += _o.involuntary;
				migrations += _o.migrations;
				return *this;
			}
			ThreadCounts scaled(const double _f) const { return {cpuSeconds * _f, voluntary * _f, involuntary * _f, migrations * _f}; }
		};

		enum ThreadKind
		{
			KindDsp,
			KindMc,
			KindHost, // the audio threads, and the rest of the process
			KindCount
		};
		constexpr const char* kindNames[KindCount] = {"DSP", "MC", "audio"};

		// Every thread of the process with its counts so far (/proc/self/task/*/sched).
		using Census = std::map<int, std::pair<ThreadKind, ThreadCounts>>;

		Census takeCensus()
		{
			Census census;
			DIR* dir = opendir("/proc/self/task");
			if (!dir)
				return census;
			while (const dirent* e = readdir(dir))
			{
				if (e->d_name[0] == '.')
					continue;
				const std::string task = std::string("/proc/self/task/") + e->d_name;
				std::string comm;
				std::getline(std::ifstream(task + "/comm"), comm);
				const ThreadKind kind = comm.rfind("DSP", 0) == 0 ? KindDsp : comm.rfind("MC68331", 0) == 0 ? KindMc : KindHost;
				ThreadCounts c;
				std::ifstream sched(task + "/sched");
				std::string line;
				while (std::getline(sched, line))
				{
					const auto colon = line.find(':');
					if (colon == std::string::npos)
						continue;
					std::istringstream name(line.substr(0, colon));
					std::string key;
					name >> key;
					const double value = std::atof(line.c_str() + colon + 1);
					if (key == "se.sum_exec_runtime")
						c.cpuSeconds = value * 1e-3;
					else if (key == "nr_voluntary_switches")
						c.voluntary = value;
					else if (key == "nr_involuntary_switches")
						c.involuntary = value;
					else if (key == "se.nr_migrations")
						c.migrations = value;
				}
				census[std::atoi(e->d_name)] = {kind, c};
			}
			closedir(dir);
			return census;
		}

		// What each kind of thread did between two censuses (threads started in between from zero).
		std::array<ThreadCounts, KindCount> since(const Census& _before, const Census& _after)
		{
			std::array<ThreadCounts, KindCount> sum{};
			for (const auto& [tid, entry] : _after)
			{
				const auto it = _before.find(tid);
				const ThreadCounts& b = it != _before.end() ? it->second.second : ThreadCounts{};
				const ThreadCounts& a = entry.second;
				sum[entry.first] +=
					{a.cpuSeconds - b.cpuSeconds, a.voluntary - b.voluntary, a.involuntary - b.involuntary, a.migrations - b.migrations};
			}
			return sum;
		}

		struct Window
		{
			double cpuPerAudioSecond = 0;				   // per audio second of one instance
			double probeShare = 0;						   // of one processor
			std::array<ThreadCounts, KindCount> threads{}; // per audio second of one instance
			std::string error;
		};

		// Pins the calling thread, and the threads it starts, to _processors while it lives.
		class Pinned
		{
		public:
			explicit Pinned(const std::vector<uint32_t>& _processors)
			{
				sched_getaffinity(0, sizeof(m_old), &m_old);
				cpu_set_t set;
				CPU_ZERO(&set);
				for (const auto p : _processors)
					CPU_SET(p, &set);
				sched_setaffinity(0, sizeof(set), &set);
			}
			~Pinned() { sched_setaffinity(0, sizeof(m_old), &m_old); }

		private:
			cpu_set_t m_old{};
		};

		// A normal thread that wants a whole processor: what it gets is how responsive the host
		// stays.
		class Probe
		{
		public:
			Probe()
				: m_thread(
					  [this]
					  {
						  const double start = threadCpuSeconds();
						  volatile uint64_t x = 0;
						  while (!m_stop.load(std::memory_order_relaxed))
						  {
							  for (int i = 0; i < 100000; ++i)
								  x = x + static_cast<uint64_t>(i);
						  }
						  m_cpu = threadCpuSeconds() - start;
					  })
			{
			}
			// Its CPU seconds.
			double stop()
			{
				m_stop = true;
				m_thread.join();
				return m_cpu;
			}

		private:
			std::atomic<bool> m_stop{false};
			double m_cpu = 0;
			std::thread m_thread;
		};

		double probeAlone(const std::vector<uint32_t>& _processors, double _seconds)
		{
			Pinned pinned(_processors);
			const auto start = std::chrono::steady_clock::now();
			Probe probe;
			std::this_thread::sleep_for(std::chrono::duration<double>(_seconds));
			const double cpu = probe.stop();
			return cpu / std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
		}

		// _packed: instance i's DSP and microcontroller threads run on _processors[i] (they inherit
		// the mask of the audio thread that starts them; that one is set free again after the boot,
		// as the instrument could keep its own threads together but not the host's).
		Window runInstances(const ScalingOptions& _o, const uint32_t _instances, const std::vector<uint32_t>& _processors,
							const bool _probe, const bool _packed = false)
		{
			Pinned pinned(_processors);
			std::mutex mutex;
			std::condition_variable cv;
			uint32_t ready = 0, done = 0;
			bool go = false, release = false;
			std::vector<std::string> errors(_instances);
			const auto samples = static_cast<uint64_t>(_o.seconds * sampleRate);

			std::vector<std::thread> hosts;
			for (uint32_t i = 0; i < _instances; ++i)
			{
				hosts.emplace_back(
					[&, i]
					{
						std::unique_ptr<Pinned> own;
						if (_packed)
							own = std::make_unique<Pinned>(std::vector<uint32_t>{_processors[i % _processors.size()]});
						InstrumentHost host(_o.image, _o.engine.factory, _o.block);
						std::string error = host.boot(180);
						own.reset();
						{
							std::unique_lock lock(mutex);
							++ready;
							cv.notify_all();
							cv.wait(lock, [&] { return go; });
						}
						if (error.empty())
						{
							host.run(samples);
							error = host.check();
						}
						std::unique_lock lock(mutex);
						errors[i] = error;
						++done;
						cv.notify_all();
						// Torn down after the measurement: it costs time of its own.
						cv.wait(lock, [&] { return release; });
					});
			}

			Window w;
			{
				std::unique_lock lock(mutex);
				cv.wait(lock, [&] { return ready == _instances; });
			}
			const Census censusStart = takeCensus();
			const auto wallStart = std::chrono::steady_clock::now();
			const double cpuStart = processCpuSeconds();
			std::unique_ptr<Probe> probe = _probe ? std::make_unique<Probe>() : nullptr;
			{
				std::unique_lock lock(mutex);
				go = true;
				cv.notify_all();
				cv.wait(lock, [&] { return done == _instances; });
			}
			const double probeCpu = probe ? probe->stop() : 0.0;
			const double cpu = processCpuSeconds() - cpuStart - probeCpu;
			const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
			const auto threads = since(censusStart, takeCensus());
			{
				std::unique_lock lock(mutex);
				release = true;
				cv.notify_all();
			}
			for (auto& h : hosts)
				h.join();

			for (const auto& e : errors)
			{
				if (!e.empty())
					w.error = e;
			}
			w.cpuPerAudioSecond = cpu / (static_cast<double>(_instances) * static_cast<double>(samples) / sampleRate);
			w.probeShare = probeCpu / wall;
			const double perInstanceAudioSecond = 1.0 / (static_cast<double>(_instances) * static_cast<double>(samples) / sampleRate);
			for (size_t k = 0; k < KindCount; ++k)
				w.threads[k] = threads[k].scaled(perInstanceAudioSecond);
			return w;
		}

		struct Spread
		{
			double min = 0, median = 0, max = 0;
		};

		Spread spread(std::vector<double> _v)
		{
			if (_v.empty())
				return {};
			std::sort(_v.begin(), _v.end());
			const size_t n = _v.size();
			const double median = n % 2 ? _v[n / 2] : (_v[n / 2 - 1] + _v[n / 2]) / 2;
			return {_v.front(), median, _v.back()};
		}

		// The median of each count over the runs, per kind of thread, on one line.
		void printThreads(const char* _label, const std::vector<std::array<ThreadCounts, KindCount>>& _runs)
		{
			if (_runs.empty())
				return;
			std::printf("   %s threads per instance and audio s (medians): ", _label);
			for (size_t k = 0; k < KindCount; ++k)
			{
				std::vector<double> cpu, vol, invol, migr;
				for (const auto& r : _runs)
				{
					cpu.push_back(r[k].cpuSeconds);
					vol.push_back(r[k].voluntary);
					invol.push_back(r[k].involuntary);
					migr.push_back(r[k].migrations);
				}
				std::printf("%s%s %.3f CPU s, %.0f sleeps, %.0f preempted, %.0f migrations", k ? "; " : "", kindNames[k],
							spread(cpu).median, spread(vol).median, spread(invol).median, spread(migr).median);
			}
			std::printf("\n");
		}

		std::vector<uint32_t> firstProcessors(const std::vector<uint32_t>& _all, uint32_t _n)
		{
			return {_all.begin(), _all.begin() + std::min<size_t>(_n, _all.size())};
		}
	} // namespace

	int runScaling(const ScalingOptions& _o, const bool _responsiveness)
	{
		constexpr double scalingGoal = 1.15;
		constexpr double probeGoal = 0.25;
		int failures = 0;
		const uint32_t most = *std::max_element(_o.counts.begin(), _o.counts.end());
		if (_o.processors.size() < most)
		{
			std::printf("scaling needs %u processors, %zu are allowed\n", most, _o.processors.size());
			return 1;
		}

		std::vector<double> loads;
		std::vector<std::vector<double>> ratios(_o.counts.size()), figures(_o.counts.size()), probes(_o.counts.size()),
			alone(_o.counts.size()), crowded(_o.counts.size());
		std::vector<double> singles;
		std::vector<std::array<ThreadCounts, KindCount>> singleThreads;
		std::vector<std::vector<std::array<ThreadCounts, KindCount>>> threads(_o.counts.size()), packedThreads(_o.counts.size());
		std::vector<std::vector<double>> packedRatios(_o.counts.size()), packedFigures(_o.counts.size());
		for (int run = 0; run < _o.runs; ++run)
		{
			loads.push_back(loadAverage());
			const Window single = runInstances(_o, 1, firstProcessors(_o.processors, 1), false);
			if (!single.error.empty())
			{
				std::printf("scaling run %d: one instance FAILED: %s\n", run + 1, single.error.c_str());
				++failures;
				continue;
			}
			singles.push_back(single.cpuPerAudioSecond);
			singleThreads.push_back(single.threads);
			std::printf("scaling run %d, engine %s, block %u, load %.1f: 1 on 1: %.3f CPU s per audio s", run + 1, _o.engine.name, _o.block,
						loads.back(), single.cpuPerAudioSecond);
			for (size_t k = 0; k < _o.counts.size(); ++k)
			{
				const uint32_t n = _o.counts[k];
				if (n == 1)
					continue;
				const Window w = runInstances(_o, n, firstProcessors(_o.processors, n), false);
				if (!w.error.empty())
				{
					std::printf("; %u on %u FAILED: %s", n, n, w.error.c_str());
					++failures;
					continue;
				}
				figures[k].push_back(w.cpuPerAudioSecond);
				threads[k].push_back(w.threads);
				ratios[k].push_back(w.cpuPerAudioSecond / single.cpuPerAudioSecond);
				std::printf("; %u on %u: %.3f (total %.3f, %.3f of %u x single)", n, n, w.cpuPerAudioSecond, n * w.cpuPerAudioSecond,
							ratios[k].back(), n);
				if (!_o.packed)
					continue;
				const Window p = runInstances(_o, n, firstProcessors(_o.processors, n), false, true);
				if (!p.error.empty())
				{
					std::printf("; %u packed on %u FAILED: %s", n, n, p.error.c_str());
					++failures;
					continue;
				}
				packedFigures[k].push_back(p.cpuPerAudioSecond);
				packedRatios[k].push_back(p.cpuPerAudioSecond / single.cpuPerAudioSecond);
				packedThreads[k].push_back(p.threads);
				std::printf("; %u packed on %u: %.3f (%.3f of single)", n, n, p.cpuPerAudioSecond, packedRatios[k].back());
			}
			std::printf("\n");

			if (!_responsiveness)
				continue;
			std::printf("responsiveness run %d, load %.1f", run + 1, loadAverage());
			for (size_t k = 0; k < _o.counts.size(); ++k)
			{
				const uint32_t n = _o.counts[k];
				const auto processors = firstProcessors(_o.processors, n);
				const double free = probeAlone(processors, 1.0);
				const Window w = runInstances(_o, 2 * n, processors, true);
				if (!w.error.empty())
				{
					std::printf(": %u on %u FAILED: %s", 2 * n, n, w.error.c_str());
					++failures;
					continue;
				}
				alone[k].push_back(free);
				probes[k].push_back(w.probeShare);
				crowded[k].push_back(w.cpuPerAudioSecond);
				std::printf(": %u on %u: the probe %.3f of a processor (%.3f alone), instances %.3f CPU s per audio s", 2 * n, n,
							w.probeShare, free, w.cpuPerAudioSecond);
			}
			std::printf("\n");
			std::fflush(stdout);
		}

		const Spread l = spread(loads);
		const Spread s = spread(singles);
		std::printf("== scaling, engine %s, block %u, %d runs of %.1f audio s per instance, load %.1f/%.1f/%.1f (min/median/max)\n",
					_o.engine.name, _o.block, _o.runs, _o.seconds, l.min, l.median, l.max);
		std::printf("   1 on 1: %.3f/%.3f/%.3f CPU s per audio s\n", s.min, s.median, s.max);
		printThreads("1 on 1:", singleThreads);
		for (size_t k = 0; k < _o.counts.size(); ++k)
		{
			const uint32_t n = _o.counts[k];
			if (n != 1 && !ratios[k].empty())
			{
				const Spread f = spread(figures[k]);
				const Spread r = spread(ratios[k]);
				std::printf("   %u on %u: %.3f/%.3f/%.3f CPU s per audio s per instance; to %u x single %.3f/%.3f/%.3f (goal <= %.2f: "
							"median %.2f of it)\n",
							n, n, f.min, f.median, f.max, n, r.min, r.median, r.max, scalingGoal, r.median / scalingGoal);
				const std::string label = std::to_string(n) + " on " + std::to_string(n) + ":";
				printThreads(label.c_str(), threads[k]);
				if (!packedRatios[k].empty())
				{
					const Spread pf = spread(packedFigures[k]);
					const Spread pr = spread(packedRatios[k]);
					std::printf("   %u packed on %u (each instance's DSP and microcontroller on one processor): %.3f/%.3f/%.3f CPU s per "
								"audio s per instance; to "
								"single %.3f/%.3f/%.3f\n",
								n, n, pf.min, pf.median, pf.max, pr.min, pr.median, pr.max);
					const std::string packedLabel = std::to_string(n) + " packed on " + std::to_string(n) + ":";
					printThreads(packedLabel.c_str(), packedThreads[k]);
				}
			}
			if (!probes[k].empty())
			{
				std::vector<double> kept;
				for (size_t i = 0; i < probes[k].size(); ++i)
					kept.push_back(alone[k][i] > 0 ? probes[k][i] / alone[k][i] : 0);
				const Spread p = spread(probes[k]);
				const Spread a = spread(alone[k]);
				const Spread r = spread(kept);
				const Spread c = spread(crowded[k]);
				std::printf("   %u on %u: the probe %.3f/%.3f/%.3f of a processor (goal >= %.2f: median %.2f of it); alone on those "
							"processors %.3f/%.3f/%.3f, so it kept %.2f/%.2f/%.2f of that; instances %.3f/%.3f/%.3f CPU s per audio s\n",
							2 * n, n, p.min, p.median, p.max, probeGoal, p.median / probeGoal, a.min, a.median, a.max, r.min, r.median,
							r.max, c.min, c.median, c.max);
			}
		}
		return failures;
	}
} // namespace orvekBench
