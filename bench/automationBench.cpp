// The plug-in under host automation and big states: the real processor (AudioPluginAudioProcessor)
// on the plug-in tests' firmware, whose note-on turns the DSP's tone on, so that "a note sounds"
// is the first loud output sample. This program's main thread is the message thread (the
// controller's timers run there), a second thread is the host's audio thread: blocks of 256
// samples at 44100 Hz, each one preceded by a setValue of every automated parameter.
//
// Per run and per number of automated parameters (none, 8, 64, 512, all), after --seconds of the
// instrument's time of automation:
// - note: the instrument's time from a note-on to its sound (goal: within 10 ms);
// - setValue: the mean cost of one call on the audio thread in wall time (goal: under 1 us; its
//   CPU time beside it, with warm caches, and, with 8 and 512 parameters, what the same loop of
//   getValue calls costs: a host touching a parameter at all pays its cache misses), and the
//   worst block's calls together against the block period (goal: under a quarter of it), in wall
//   time, in CPU time and at the 99th percentile of the blocks; on a loaded machine the worst
//   wall time is a thread put aside, so the thread switches during the calls are counted, and the
//   mean and the worst of the blocks without any are given as well (with few parameters a few
//   put-aside blocks make the mean). With 8 and 512 parameters, a loop that reads one field of
//   each object: the least any host's call costs with the caches the block left, and what the
//   host's touching the objects at all costs its next processBlock;
// - processBlock: the audio thread's own CPU time per block (mean, median) and its wall time
//   (median), and their ratios to the same run without automation (goal with 512 parameters: no
//   slower, a ratio of 1 or less). Blocks are paced at the host's rate, as a host plays them: run
//   back to back, a block after a slow one would find the DSP ahead and look fast. With 512
//   parameters also against a host that only reads them (getValue) every block: the same loop
//   over the same objects, so that what the host's own loop costs the block is told apart from
//   what automation costs it.
// Then a 4 MB state (single dumps) is restored and a note played at once: its instrument time to
// sound (goal: within 1 s). Each figure is printed with its ratio to the goal; the summary gives
// min / median / max over the runs and the machine's load.
//
// Last in each run, with 512 parameters (--paired), the same processBlock comparisons on one
// processor whose host turns automation on and off (paired): what separate processors cannot
// tell apart from where their threads ran. There also the user-space instructions the audio
// thread retires inside processBlock, counted by the processor's own counter (perf_event_open):
// they do not depend on the machine's load, so that a few per cent show where the times cannot.
// A machine without the counter (a virtual one) counts under
// valgrind --tool=callgrind --collect-atstart=no: there only the counted blocks' processBlock is
// collected, and each segment's blocks are dumped on their own ("paired <kind> segment <n>,
// <blocks> blocks"), to be divided by their number.
//
//   benchAutomation [--seconds=S] [--runs=N] [--counts=0,8,64,512,all] [--controls=read,touch] [--paired=512]
//
// --controls=none leaves out the host loops that only read, --paired=0 the paired comparison (for
// a profile of one kind of run).
//
// The firmware image must lie beside this program (the build puts it there). Settings go to a
// temporary folder.

#include "kxJucePlugin/pluginProcessor.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <pthread.h>
#include <linux/perf_event.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define RUNNING_ON_VALGRIND 0
#define CALLGRIND_TOGGLE_COLLECT
#define CALLGRIND_DUMP_STATS_AT(_name) ((void)(_name))
#endif
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <time.h>
#include <vector>

namespace
{
	using Clock = std::chrono::steady_clock;

	constexpr double sampleRate = 44100.0;
	constexpr int blockSize = 256;
	constexpr double blockPeriodUs = 1e6 * blockSize / sampleRate;
	constexpr float loud = 0.1f;
	// Where a note that never sounds stops being waited for, in the instrument's time.
	constexpr double noteGiveUpSeconds = 60.0;

	double microseconds(Clock::duration _d)
	{
		return std::chrono::duration<double, std::micro>(_d).count();
	}

	// The calling thread's CPU time: what a call costs it, without the time the machine gave to
	// others meanwhile.
	double threadCpuMicroseconds()
	{
		timespec t{};
		clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
		return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
	}

	// What reading the thread's CPU clock twice costs by itself (a system call, counted in the
	// window it measures): the median of many back-to-back pairs, taken off each measurement.
	double measureCpuClockCost()
	{
		std::vector<double> d;
		for (int i = 0; i < 1001; ++i)
		{
			const double a = threadCpuMicroseconds();
			d.push_back(threadCpuMicroseconds() - a);
		}
		std::sort(d.begin(), d.end());
		return d[d.size() / 2];
	}
	double cpuClockCostUs = 0.0;

	// How often the calling thread was put aside so far, by the scheduler or by its own wait.
	long threadSwitches()
	{
		rusage u{};
		getrusage(RUSAGE_THREAD, &u);
		return u.ru_nvcsw + u.ru_nivcsw;
	}

	// The calling thread's retired user-space instructions, from its creation on. Not available
	// (a kernel that forbids it, a virtual machine without the counter): valid() is false.
	class InstructionCounter
	{
	public:
		InstructionCounter()
		{
			perf_event_attr a{};
			a.type = PERF_TYPE_HARDWARE;
			a.size = sizeof(a);
			a.config = PERF_COUNT_HW_INSTRUCTIONS;
			a.exclude_kernel = 1;
			a.exclude_hv = 1;
			m_fd = static_cast<int>(syscall(SYS_perf_event_open, &a, 0, -1, -1, 0));
		}
		~InstructionCounter()
		{
			if (m_fd >= 0)
				close(m_fd);
		}
		InstructionCounter(const InstructionCounter&) = delete;
		InstructionCounter& operator=(const InstructionCounter&) = delete;

		bool valid() const { return m_fd >= 0; }
		uint64_t read() const
		{
			uint64_t v = 0;
			if (m_fd < 0 || ::read(m_fd, &v, sizeof(v)) != sizeof(v))
				return 0;
			return v;
		}

	private:
		int m_fd = -1;
	};

	double median(std::vector<double> _v)
	{
		if (_v.empty())
			return 0.0;
		std::sort(_v.begin(), _v.end());
		const size_t n = _v.size();
		return n & 1 ? _v[n / 2] : 0.5 * (_v[n / 2 - 1] + _v[n / 2]);
	}

	double mean(const std::vector<double>& _v)
	{
		double s = 0.0;
		for (const double x : _v)
			s += x;
		return _v.empty() ? 0.0 : s / static_cast<double>(_v.size());
	}

	std::string loadAverage()
	{
		double load[3] = {};
		if (getloadavg(load, 3) != 3)
			return "unknown";
		char text[64];
		std::snprintf(text, sizeof(text), "%.1f %.1f %.1f", load[0], load[1], load[2]);
		return text;
	}

	// Runs _work on a thread of its own (the host's audio thread) while this thread, the message
	// thread, dispatches messages.
	// Returns the share of a processor the message thread used meanwhile (CPU time / wall time).
	double onAudioThread(const std::function<void()>& _work)
	{
		const double cpuStart = threadCpuMicroseconds();
		const auto wallStart = Clock::now();
		std::atomic<bool> done{false};
		std::thread audio(
			[&]
			{
				pthread_setname_np(pthread_self(), "host audio");
				_work();
				done = true;
			});
		while (!done)
			juce::MessageManager::getInstance()->runDispatchLoopUntil(2);
		audio.join();
		const double wallUs = microseconds(Clock::now() - wallStart);
		return wallUs > 0.0 ? (threadCpuMicroseconds() - cpuStart) / wallUs : 0.0;
	}

	struct Host
	{
		std::unique_ptr<AudioPluginAudioProcessor> p = std::make_unique<AudioPluginAudioProcessor>();
		juce::AudioBuffer<float> buffer{2, blockSize};

		Host()
		{
			p->setPlayConfigDetails(2, 2, sampleRate, blockSize);
			p->prepareToPlay(sampleRate, blockSize);
		}

		// One block of silence; returns its processBlock time.
		Clock::duration run(const juce::MidiBuffer& _in = {})
		{
			buffer.clear();
			juce::MidiBuffer midi = _in;
			const auto start = Clock::now();
			p->processBlock(buffer, midi);
			return Clock::now() - start;
		}

		// Audio thread: a note-on at the start of the next block, then blocks until it sounds;
		// the instrument's time in ms, or a negative number when it did not sound in time.
		double noteDelayMs()
		{
			juce::MidiBuffer on;
			on.addEvent(juce::MidiMessage::noteOn(1, 60, uint8_t(100)), 0);
			double result = -1.0;
			for (int b = 0; result < 0.0 && b * blockSize < noteGiveUpSeconds * sampleRate; ++b)
			{
				run(b == 0 ? on : juce::MidiBuffer());
				for (int i = 0; i < blockSize; ++i)
				{
					if (std::abs(buffer.getSample(0, i)) > loud)
					{
						result = 1000.0 * (b * blockSize + i) / sampleRate;
						break;
					}
				}
			}
			juce::MidiBuffer off;
			off.addEvent(juce::MidiMessage::noteOff(1, 60), 0);
			run(off);
			return result;
		}
	};

	// The start-up's requests and dumps, answered before anything is measured.
	void settle(Host& _h)
	{
		onAudioThread(
			[&]
			{
				for (int b = 0; b < 80; ++b)
				{
					_h.run();
					std::this_thread::sleep_for(std::chrono::milliseconds(1));
				}
			});
	}

	struct AutomationResult
	{
		size_t params = 0;
		double noteMs = -1.0;
		double setValueMeanNs = 0.0;			// wall time per call inside the automation loop
		double setValueCpuMeanNs = 0.0;			// CPU time per call there, the CPU clock's own cost taken off
		double firstCallNs = 0.0;				// wall time of a block's first call, of those blocks
		double otherCallsNs = 0.0;				// and of each of the others
		double setValueUnswitchedMeanNs = 0.0;	// wall time per call, of the blocks whose calls ran without a thread switch
		double setValueHotNs = 0.0;				// per call, back to back with nothing between
		double worstBlockSetValueUs = 0.0;		// wall time
		double p99BlockSetValueUs = 0.0;		// wall time, the 99th percentile of the blocks
		double worstBlockSetValueCpuUs = 0.0;	// CPU time
		double worstWholeBlockSetValueUs = 0.0; // wall time, of the blocks whose calls ran without a switch
		long worstBlockSwitches = 0;			// thread switches during the worst block's calls
		int switchedBlocks = 0;					// blocks whose calls were put aside at least once
		double processCpuMeanUs = 0.0;			// the audio thread's own CPU time per processBlock
		double processCpuMedianUs = 0.0;
		double processWallMedianUs = 0.0;
		double messageThreadShare = 0.0; // of a processor, while the host played
	};

	// What the host does to every parameter before each block.
	enum class HostLoop
	{
		Set,  // setValue: automation
		Read, // getValue: the same loop over the same objects, no automation
		Touch // one field of the object's own (its index): the least a host's call costs
	};

	// Sets every parameter once per block, blocks paced at the host's rate (a block that is late
	// starts at once), for _seconds of the instrument's time; then a note.
	AutomationResult automate(size_t _count, double _seconds, HostLoop _loop = HostLoop::Set)
	{
		Host h;
		settle(h);
		const auto& all = h.p->getParameters();
		std::vector<juce::AudioProcessorParameter*> params(all.begin(), all.begin() + std::min<size_t>(_count, all.size()));

		AutomationResult r;
		r.params = params.size();
		const int blocks = static_cast<int>(_seconds * sampleRate / blockSize);
		std::vector<double> processCpuUs, processWallUs, blockSetValueUs;
		processCpuUs.reserve(static_cast<size_t>(blocks));
		processWallUs.reserve(static_cast<size_t>(blocks));
		double setValueUs = 0.0;
		double setValueCpuUs = 0.0;
		double unswitchedUs = 0.0;
		double firstCallUs = 0.0; // of the unswitched blocks
		int unswitchedBlocks = 0;
		uint32_t seed = 12345;
		float sink = 0.0f;
		// The block's first call is timed apart: it meets the code and the shared data cold.
		Clock::time_point firstDone;
		auto automateAll = [&]
		{
			for (auto* p : params)
			{
				if (p == params[1 % params.size()])
					firstDone = Clock::now();
				seed = seed * 1664525u + 1013904223u;
				if (_loop == HostLoop::Read)
					sink += p->getValue();
				else if (_loop == HostLoop::Touch)
					sink += static_cast<float>(p->getParameterIndex());
				else
					p->setValue(static_cast<float>(seed >> 8) * (1.0f / 16777216.0f));
			}
		};

		r.messageThreadShare = onAudioThread(
			[&]
			{
				const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(blockSize / sampleRate));
				auto due = Clock::now();
				for (int b = 0; b < blocks; ++b)
				{
					std::this_thread::sleep_until(due);
					due += period;
					const long switchesBefore = threadSwitches();
					const double cpuStart = threadCpuMicroseconds();
					const auto start = Clock::now();
					automateAll();
					const double us = microseconds(Clock::now() - start);
					const double cpuMid = threadCpuMicroseconds();
					const long switches = threadSwitches() - switchesBefore;
					const double cpuUs = std::max(0.0, cpuMid - cpuStart - cpuClockCostUs);
					setValueCpuUs += cpuUs;
					r.worstBlockSetValueCpuUs = std::max(r.worstBlockSetValueCpuUs, cpuUs);
					setValueUs += us;
					if (us > r.worstBlockSetValueUs)
					{
						r.worstBlockSetValueUs = us;
						r.worstBlockSwitches = switches;
					}
					if (switches)
					{
						++r.switchedBlocks;
					}
					else
					{
						r.worstWholeBlockSetValueUs = std::max(r.worstWholeBlockSetValueUs, us);
						unswitchedUs += us;
						++unswitchedBlocks;
						firstCallUs += microseconds(firstDone - start);
					}
					blockSetValueUs.push_back(us);
					processWallUs.push_back(microseconds(h.run()));
					processCpuUs.push_back(threadCpuMicroseconds() - cpuMid);
				}
				r.noteMs = h.noteDelayMs();

				// The calls alone, caches warm: what one costs by itself.
				if (!params.empty())
				{
					constexpr int rounds = 20;
					const auto start = Clock::now();
					for (int i = 0; i < rounds; ++i)
						automateAll();
					r.setValueHotNs = 1000.0 * microseconds(Clock::now() - start) / (static_cast<double>(params.size()) * rounds);
				}
			});

		if (sink < 0.0f)
			std::printf("?");
		const double calls = static_cast<double>(params.size()) * blocks;
		r.setValueMeanNs = calls > 0 ? 1000.0 * setValueUs / calls : 0.0;
		r.setValueCpuMeanNs = calls > 0 ? 1000.0 * setValueCpuUs / calls : 0.0;
		const double unswitchedCalls = static_cast<double>(params.size()) * unswitchedBlocks;
		r.setValueUnswitchedMeanNs = unswitchedCalls > 0 ? 1000.0 * unswitchedUs / unswitchedCalls : 0.0;
		if (unswitchedBlocks && params.size() > 1)
		{
			r.firstCallNs = 1000.0 * firstCallUs / unswitchedBlocks;
			r.otherCallsNs = 1000.0 * (unswitchedUs - firstCallUs) / (unswitchedCalls - unswitchedBlocks);
		}
		if (!blockSetValueUs.empty())
		{
			std::sort(blockSetValueUs.begin(), blockSetValueUs.end());
			r.p99BlockSetValueUs = blockSetValueUs[blockSetValueUs.size() * 99 / 100];
		}
		r.processCpuMeanUs = mean(processCpuUs);
		r.processCpuMedianUs = median(processCpuUs);
		r.processWallMedianUs = median(processWallUs);
		return r;
	}

	// processBlock of one processor whose host turns automation on and off: segments of automated
	// blocks, of blocks without a host loop and of blocks whose host only reads the same
	// parameters, in turn, each kind for _seconds in all, its second halves counted: in the first
	// the changes still waiting in the controller reach the instrument. Separate processors
	// (automate) differ by more than automation costs: where the kernel puts their threads, how
	// fast the machine's cores run meanwhile.
	struct PairedResult
	{
		double setCpuMeanUs = 0.0, noneCpuMeanUs = 0.0, readCpuMeanUs = 0.0;
		double setCpuMedianUs = 0.0, noneCpuMedianUs = 0.0, readCpuMedianUs = 0.0;
		// User-space instructions per processBlock; 0 without a counter.
		double setInstructionsMean = 0.0, noneInstructionsMean = 0.0, readInstructionsMean = 0.0;
		double setInstructionsMedian = 0.0, noneInstructionsMedian = 0.0, readInstructionsMedian = 0.0;
	};

	PairedResult paired(size_t _count, double _seconds)
	{
		constexpr double segmentSeconds = 2.5;
		Host h;
		settle(h);
		const auto& all = h.p->getParameters();
		std::vector<juce::AudioProcessorParameter*> params(all.begin(), all.begin() + std::min<size_t>(_count, all.size()));
		const int segmentBlocks = static_cast<int>(segmentSeconds * sampleRate / blockSize);
		const int segmentsPerKind = std::max(1, static_cast<int>(std::ceil(_seconds / segmentSeconds)));
		std::vector<double> cpu[3]; // by kind: automated, no host loop, read only
		std::vector<double> instructions[3];
		uint32_t seed = 12345;
		float sink = 0.0f;
		onAudioThread(
			[&]
			{
				const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(blockSize / sampleRate));
				auto due = Clock::now();
				const InstructionCounter counter;
				const bool underCallgrind = RUNNING_ON_VALGRIND != 0;
				for (int segment = 0; segment < 3 * segmentsPerKind; ++segment)
				{
					const int kind = segment % 3; // 0 automated, 1 no host loop, 2 read only
					for (int b = 0; b < segmentBlocks; ++b)
					{
						std::this_thread::sleep_until(due);
						due += period;
						for (auto* p : params)
						{
							seed = seed * 1664525u + 1013904223u;
							if (kind == 0)
								p->setValue(static_cast<float>(seed >> 8) * (1.0f / 16777216.0f));
							else if (kind == 2)
								sink += p->getValue();
						}
						const bool counted = b >= segmentBlocks / 2;
						const double cpuStart = threadCpuMicroseconds();
						const uint64_t instructionsStart = counter.read();
						if (counted && underCallgrind)
							CALLGRIND_TOGGLE_COLLECT;
						h.run();
						if (counted && underCallgrind)
							CALLGRIND_TOGGLE_COLLECT;
						const uint64_t instructionsEnd = counter.read();
						if (counted)
						{
							cpu[kind].push_back(threadCpuMicroseconds() - cpuStart);
							if (counter.valid())
								instructions[kind].push_back(static_cast<double>(instructionsEnd - instructionsStart));
						}
					}
					if (underCallgrind)
					{
						static const char* const kinds[] = {"automated", "without", "only read"};
						char name[96];
						std::snprintf(name, sizeof(name), "paired %s segment %d, %d blocks", kinds[kind], segment / 3 + 1,
									  segmentBlocks - segmentBlocks / 2);
						CALLGRIND_DUMP_STATS_AT(name);
					}
				}
			});
		if (sink < 0.0f)
			std::printf("?");
		PairedResult r;
		r.setCpuMeanUs = mean(cpu[0]);
		r.noneCpuMeanUs = mean(cpu[1]);
		r.readCpuMeanUs = mean(cpu[2]);
		r.setCpuMedianUs = median(cpu[0]);
		r.noneCpuMedianUs = median(cpu[1]);
		r.readCpuMedianUs = median(cpu[2]);
		r.setInstructionsMean = mean(instructions[0]);
		r.noneInstructionsMean = mean(instructions[1]);
		r.readInstructionsMean = mean(instructions[2]);
		r.setInstructionsMedian = median(instructions[0]);
		r.noneInstructionsMedian = median(instructions[1]);
		r.readInstructionsMedian = median(instructions[2]);
		return r;
	}

	// A state of single dumps of banks A to C, repeated up to _bytes.
	std::vector<uint8_t> bigState(size_t _bytes)
	{
		std::vector<uint8_t> state = {1, 0};
		for (uint32_t n = 0; state.size() + 392 <= _bytes; ++n)
		{
			std::vector<uint8_t> d(392, 0x20);
			d[0] = 0xF0;
			d[1] = 0x3E;
			d[2] = 0x10;
			d[3] = 0x00;
			d[4] = 0x10;
			d[5] = static_cast<uint8_t>((n / 100) % 3);
			d[6] = static_cast<uint8_t>(n % 100);
			d[7] = 1;
			uint8_t sum = 0;
			for (size_t i = 4; i < 390; ++i)
				sum = static_cast<uint8_t>(sum + d[i]);
			d[390] = sum & 0x7F;
			d[391] = 0xF7;
			state.insert(state.end(), d.begin(), d.end());
		}
		return state;
	}

	struct RestoreResult
	{
		double noteMs = -1.0;
		double restoreWallMs = 0.0;
	};

	RestoreResult restore(size_t _bytes)
	{
		Host h;
		settle(h);
		const auto state = bigState(_bytes);
		RestoreResult r;
		const auto start = Clock::now();
		h.p->setStateInformation(state.data(), static_cast<int>(state.size()));
		r.restoreWallMs = microseconds(Clock::now() - start) / 1000.0;
		onAudioThread([&] { r.noteMs = h.noteDelayMs(); });
		return r;
	}

	std::string noteText(double _ms)
	{
		char t[64];
		if (_ms < 0.0)
			std::snprintf(t, sizeof(t), "not within %.0f s", noteGiveUpSeconds);
		else
			std::snprintf(t, sizeof(t), "%.2f ms", _ms);
		return t;
	}

	double noteRatio(double _ms, double _goalMs)
	{
		return _ms < 0.0 ? noteGiveUpSeconds * 1000.0 / _goalMs : _ms / _goalMs;
	}

	struct Summary
	{
		std::map<std::string, std::vector<double>> values;
		std::vector<std::string> order;

		void add(const std::string& _name, double _v)
		{
			if (!values.count(_name))
				order.push_back(_name);
			values[_name].push_back(_v);
		}

		void print() const
		{
			std::printf("== summary, min / median / max over the runs\n");
			for (const auto& name : order)
			{
				auto v = values.at(name);
				std::sort(v.begin(), v.end());
				std::printf("  %-52s %10.3f %10.3f %10.3f\n", name.c_str(), v.front(), median(v), v.back());
			}
		}
	};

	std::vector<size_t> parseCounts(const std::string& _text)
	{
		std::vector<size_t> counts;
		std::stringstream ss(_text);
		std::string item;
		while (std::getline(ss, item, ','))
			counts.push_back(item == "all" ? ~size_t{0} : static_cast<size_t>(std::stoul(item)));
		return counts;
	}

	struct TempConfigHome
	{
		std::string dir;
		TempConfigHome()
		{
			char pattern[] = "/tmp/benchAutomationXXXXXX";
			if (const char* d = mkdtemp(pattern))
			{
				dir = d;
				setenv("XDG_CONFIG_HOME", d, 1);
			}
		}
		~TempConfigHome()
		{
			if (!dir.empty())
				juce::File(dir).deleteRecursively();
		}
	};
} // namespace

int main(int _argc, char** _argv)
{
	double seconds = 10.0;
	int runs = 3;
	std::vector<size_t> counts = {0, 8, 64, 512, ~size_t{0}};
	// Also run with the parameters only read: for the processBlock comparison (512), and for what
	// a host's loop over few parameters costs by itself with cold caches (8).
	std::vector<size_t> controlCounts = {8, 512};
	// And with the least a host's loop can do to each object: for what cold caches cost any call
	// (8), and for what touching the objects at all costs the block (512).
	std::vector<size_t> touchCounts = {8, 512};
	size_t pairedCount = 512;
	for (int i = 1; i < _argc; ++i)
	{
		const std::string a = _argv[i];
		if (a.rfind("--seconds=", 0) == 0)
			seconds = std::stod(a.substr(10));
		else if (a.rfind("--runs=", 0) == 0)
			runs = std::stoi(a.substr(7));
		else if (a.rfind("--counts=", 0) == 0)
			counts = parseCounts(a.substr(9));
		else if (a.rfind("--paired=", 0) == 0)
			pairedCount = static_cast<size_t>(std::stoul(a.substr(9)));
		else if (a.rfind("--controls=", 0) == 0)
		{
			const std::string c = "," + a.substr(11) + ",";
			if (c.find(",read,") == std::string::npos)
				controlCounts.clear();
			if (c.find(",touch,") == std::string::npos)
				touchCounts.clear();
		}
		else
		{
			std::fprintf(stderr, "usage: %s [--seconds=S] [--runs=N] [--counts=0,8,64,512,all] [--controls=read,touch] [--paired=512]\n",
						 _argv[0]);
			return 2;
		}
	}

	const TempConfigHome configHome;
	const juce::ScopedJuceInitialiser_GUI juce;
	{
		AudioPluginAudioProcessor probe;
		if (!probe.getDevice().isValid())
		{
			std::fprintf(stderr, "no firmware beside %s: nothing to measure\n", _argv[0]);
			return 1;
		}
	}

	std::printf("load before: %s\n", loadAverage().c_str());
	cpuClockCostUs = measureCpuClockCost();
	std::printf("the CPU clock's own cost, taken off the CPU times of the calls: %.3f us\n", cpuClockCostUs);
	Summary summary;
	for (int run = 0; run < runs; ++run)
	{
		std::map<size_t, AutomationResult> results;
		// Interleaved: the order of the counts turns round from run to run.
		auto order = counts;
		if (run & 1)
			std::reverse(order.begin(), order.end());
		std::map<size_t, AutomationResult> controls, touches;
		double load[1] = {};
		if (getloadavg(load, 1) == 1)
			summary.add("load (1 minute) at the run's start", load[0]);
		for (const size_t count : order)
		{
			results[count] = automate(count, seconds);
			if (std::find(controlCounts.begin(), controlCounts.end(), count) != controlCounts.end())
				controls[count] = automate(count, seconds, HostLoop::Read);
			if (std::find(touchCounts.begin(), touchCounts.end(), count) != touchCounts.end())
				touches[count] = automate(count, seconds, HostLoop::Touch);
		}

		const AutomationResult* none = results.count(0) ? &results[0] : nullptr;
		for (const size_t count : counts)
		{
			const auto& r = results[count];
			const std::string label = count == ~size_t{0} ? "all" : std::to_string(count);
			std::printf("run %d, %zu parameters (%s): note %s (%.2f of the 10 ms goal)", run + 1, r.params, label.c_str(),
						noteText(r.noteMs).c_str(), noteRatio(r.noteMs, 10.0));
			summary.add(label + " params: note ms", r.noteMs < 0.0 ? noteGiveUpSeconds * 1000.0 : r.noteMs);
			if (r.params)
			{
				std::printf(", setValue %.1f ns per call (%.3f of 1 us; CPU %.1f ns, warm caches %.1f ns), worst block %.1f us (%.3f of a "
							"quarter period; CPU %.1f us, %.3f; 99th percentile %.1f us, %.3f)",
							r.setValueMeanNs, r.setValueMeanNs / 1000.0, r.setValueCpuMeanNs, r.setValueHotNs, r.worstBlockSetValueUs,
							r.worstBlockSetValueUs / (0.25 * blockPeriodUs), r.worstBlockSetValueCpuUs,
							r.worstBlockSetValueCpuUs / (0.25 * blockPeriodUs), r.p99BlockSetValueUs,
							r.p99BlockSetValueUs / (0.25 * blockPeriodUs));
				// A block whose calls were put aside measures the scheduler, not the calls.
				std::printf(" (the worst block's thread switches: %ld; %d of the blocks had some; of the others: setValue %.1f ns per "
							"call, %.3f of 1 us (the block's first call %.1f ns, the others %.1f ns), the worst block %.1f us, %.3f)",
							r.worstBlockSwitches, r.switchedBlocks, r.setValueUnswitchedMeanNs, r.setValueUnswitchedMeanNs / 1000.0,
							r.firstCallNs, r.otherCallsNs, r.worstWholeBlockSetValueUs,
							r.worstWholeBlockSetValueUs / (0.25 * blockPeriodUs));
				summary.add(label + " params: setValue first call of a block ns, unswitched", r.firstCallNs);
				summary.add(label + " params: setValue other calls ns, unswitched", r.otherCallsNs);
				summary.add(label + " params: setValue ns per call", r.setValueMeanNs);
				summary.add(label + " params: setValue CPU ns per call", r.setValueCpuMeanNs);
				summary.add(label + " params: setValue ns per call, unswitched blocks", r.setValueUnswitchedMeanNs);
				summary.add(label + " params: setValue warm ns per call", r.setValueHotNs);
				summary.add(label + " params: worst block's setValue / quarter period", r.worstBlockSetValueUs / (0.25 * blockPeriodUs));
				summary.add(label + " params: worst block's setValue CPU / quarter period",
							r.worstBlockSetValueCpuUs / (0.25 * blockPeriodUs));
				summary.add(label + " params: 99th percentile block's setValue / quarter period",
							r.p99BlockSetValueUs / (0.25 * blockPeriodUs));
				summary.add(label + " params: worst block's switches", static_cast<double>(r.worstBlockSwitches));
				summary.add(label + " params: worst unswitched block's setValue / quarter period",
							r.worstWholeBlockSetValueUs / (0.25 * blockPeriodUs));
			}
			std::printf(", processBlock audio-thread CPU mean %.1f us median %.1f us, wall median %.1f us; the message thread used %.3f of "
						"a processor",
						r.processCpuMeanUs, r.processCpuMedianUs, r.processWallMedianUs, r.messageThreadShare);
			summary.add(label + " params: message thread's share of a processor", r.messageThreadShare);
			if (none && count != 0)
			{
				const double ratio = r.processCpuMeanUs / none->processCpuMeanUs;
				std::printf(" (CPU mean %.3f, wall median %.3f of those without automation)", ratio,
							r.processWallMedianUs / none->processWallMedianUs);
				summary.add(label + " params: processBlock CPU mean / none", ratio);
				summary.add(label + " params: processBlock CPU median / none", r.processCpuMedianUs / none->processCpuMedianUs);
				summary.add(label + " params: processBlock wall median / none", r.processWallMedianUs / none->processWallMedianUs);
			}
			if (controls.count(count))
			{
				// The host's loop without automation: what touching the parameters alone costs the block.
				const auto& c = controls[count];
				std::printf(
					"; the same parameters only read: getValue %.1f ns per call (CPU %.1f ns; unswitched blocks %.1f ns), processBlock "
					"CPU mean %.1f us median %.1f us, wall median %.1f us (automated: CPU mean %.3f, wall median %.3f of those)",
					c.setValueMeanNs, c.setValueCpuMeanNs, c.setValueUnswitchedMeanNs, c.processCpuMeanUs, c.processCpuMedianUs,
					c.processWallMedianUs, r.processCpuMeanUs / c.processCpuMeanUs, r.processWallMedianUs / c.processWallMedianUs);
				summary.add(label + " params: getValue ns per call (only read)", c.setValueMeanNs);
				std::printf(", message thread %.3f of a processor", c.messageThreadShare);
				summary.add(label + " params: message thread's share of a processor (only read)", c.messageThreadShare);
				summary.add(label + " params: getValue ns per call, unswitched blocks", c.setValueUnswitchedMeanNs);
				summary.add(label + " params: processBlock CPU mean / only read", r.processCpuMeanUs / c.processCpuMeanUs);
				summary.add(label + " params: processBlock CPU median / only read", r.processCpuMedianUs / c.processCpuMedianUs);
				summary.add(label + " params: processBlock wall median / only read", r.processWallMedianUs / c.processWallMedianUs);
			}
			if (touches.count(count))
			{
				const auto& t = touches[count];
				std::printf("; one field of each object read: %.1f ns per call (CPU %.1f ns; unswitched blocks %.1f ns, the first %.1f ns, "
							"the others %.1f ns), processBlock CPU mean %.1f us (automated: %.3f of that)",
							t.setValueMeanNs, t.setValueCpuMeanNs, t.setValueUnswitchedMeanNs, t.firstCallNs, t.otherCallsNs,
							t.processCpuMeanUs, r.processCpuMeanUs / t.processCpuMeanUs);
				summary.add(label + " params: processBlock CPU mean / one field read", r.processCpuMeanUs / t.processCpuMeanUs);
				summary.add(label + " params: one field read ns per call", t.setValueMeanNs);
				summary.add(label + " params: one field read ns per call, unswitched blocks", t.setValueUnswitchedMeanNs);
				summary.add(label + " params: one field read, first of a block ns", t.firstCallNs);
				summary.add(label + " params: one field read, others ns", t.otherCallsNs);
			}
			std::printf("\n");
		}

		if (pairedCount)
		{
			const auto pr = paired(pairedCount, seconds);
			std::printf(
				"run %d, paired on one processor, %zu parameters: processBlock CPU mean %.1f us automated, %.1f us without, %.1f us "
				"only read (automated: %.3f of without, %.3f of only read; medians %.1f / %.1f / %.1f us)\n",
				run + 1, pairedCount, pr.setCpuMeanUs, pr.noneCpuMeanUs, pr.readCpuMeanUs, pr.setCpuMeanUs / pr.noneCpuMeanUs,
				pr.setCpuMeanUs / pr.readCpuMeanUs, pr.setCpuMedianUs, pr.noneCpuMedianUs, pr.readCpuMedianUs);
			const std::string label = "paired " + std::to_string(pairedCount) + " params: processBlock ";
			summary.add(label + "CPU mean / none", pr.setCpuMeanUs / pr.noneCpuMeanUs);
			summary.add(label + "CPU median / none", pr.setCpuMedianUs / pr.noneCpuMedianUs);
			summary.add(label + "CPU mean / only read", pr.setCpuMeanUs / pr.readCpuMeanUs);
			summary.add(label + "CPU median / only read", pr.setCpuMedianUs / pr.readCpuMedianUs);
			summary.add(label + "only read CPU mean / none", pr.readCpuMeanUs / pr.noneCpuMeanUs);
			if (pr.noneInstructionsMean > 0.0)
			{
				std::printf(
					"run %d, paired on one processor, %zu parameters: processBlock user-space instructions mean %.0f automated, %.0f "
					"without, %.0f only read (automated: %.4f of without; medians %.0f / %.0f / %.0f)\n",
					run + 1, pairedCount, pr.setInstructionsMean, pr.noneInstructionsMean, pr.readInstructionsMean,
					pr.setInstructionsMean / pr.noneInstructionsMean, pr.setInstructionsMedian, pr.noneInstructionsMedian,
					pr.readInstructionsMedian);
				summary.add(label + "instructions mean, automated", pr.setInstructionsMean);
				summary.add(label + "instructions mean, without", pr.noneInstructionsMean);
				summary.add(label + "instructions median, automated", pr.setInstructionsMedian);
				summary.add(label + "instructions median, without", pr.noneInstructionsMedian);
				summary.add(label + "instructions mean / none", pr.setInstructionsMean / pr.noneInstructionsMean);
				summary.add(label + "instructions median / none", pr.setInstructionsMedian / pr.noneInstructionsMedian);
			}
			else
				std::printf("run %d: no instruction counter (perf_event_open refused)\n", run + 1);
		}

		const auto rr = restore(size_t{4} << 20);
		std::printf("run %d, 4 MB state restored (setStateInformation %.0f ms of wall time): note %s (%.3f of the 1 s goal)\n", run + 1,
					rr.restoreWallMs, noteText(rr.noteMs).c_str(), noteRatio(rr.noteMs, 1000.0));
		summary.add("4 MB restore: note ms", rr.noteMs < 0.0 ? noteGiveUpSeconds * 1000.0 : rr.noteMs);
		std::fflush(stdout);
	}
	summary.print();
	std::printf("load after: %s\n", loadAverage().c_str());
	return 0;
}
