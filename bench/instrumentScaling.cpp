// Instances that share a machine: N instruments on N processors against one on one, and 2N on N
// beside a normal-priority thread of the same process that wants a whole processor (the rest of
// the host). Every instance runs on a host thread of its own, booted there and pinned with the
// others to the chosen processors; all of them run their audio at once, as fast as they can.
// CPU time, not wall time: the instances' CPU seconds per audio second of one instance (the
// probe's own time taken out), the probe's CPU seconds per wall second.

#include "instrumentHost.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <sched.h>
#include <thread>
#include <vector>

namespace orvekBench
{
	namespace
	{
		struct Window
		{
			double cpuPerAudioSecond = 0; // per audio second of one instance
			double probeShare = 0;		  // of one processor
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

		Window runInstances(const ScalingOptions& _o, const uint32_t _instances, const std::vector<uint32_t>& _processors,
							const bool _probe)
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
						InstrumentHost host(_o.image, _o.engine.factory, _o.block);
						std::string error = host.boot(180);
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
				ratios[k].push_back(w.cpuPerAudioSecond / single.cpuPerAudioSecond);
				std::printf("; %u on %u: %.3f (total %.3f, %.3f of %u x single)", n, n, w.cpuPerAudioSecond, n * w.cpuPerAudioSecond,
							ratios[k].back(), n);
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
