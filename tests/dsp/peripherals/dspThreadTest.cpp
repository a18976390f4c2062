#include "../a56Output.h"
#include "../../support/slowMachine.h"
#include "dsp/core/debuggerInterface.h"
#include "dsp/core/dsp.h"
#include "dsp/core/dspThread.h"
#include "dsp/interpreter/interpreterJit.h"
#include "dsp/peripherals/peripherals56362.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>
#include <utility>

namespace dsp56k::test
{
	namespace
	{
		using namespace std::chrono_literals;

		// Aborts the whole test program when a scope is not left in time: a hang must fail, not
		// wait for the test driver's limit.
		class Watchdog
		{
		public:
			explicit Watchdog(std::chrono::seconds _limit, const char* _what)
				: m_thread(
					  [this, _limit, _what]
					  {
						  std::unique_lock lock(m_mutex);
						  if (!m_cv.wait_for(lock, _limit, [this] { return m_done; }))
						  {
							  std::fprintf(stderr, "Watchdog: %s did not finish within %d s\n", _what, static_cast<int>(_limit.count()));
							  std::abort();
						  }
					  })
			{
			}
			~Watchdog()
			{
				{
					std::lock_guard lock(m_mutex);
					m_done = true;
				}
				m_cv.notify_one();
				m_thread.join();
			}

		private:
			std::mutex m_mutex;
			std::condition_variable m_cv;
			bool m_done = false;
			std::thread m_thread;
		};

		// An engine whose every step counts _increment instructions and moves on.
		class CountingJit final : public IJit
		{
		public:
			explicit CountingJit(DSP& _dsp) : IJit(_dsp), m_entries(_dsp.memory().areaSize(MemArea_P), &entry) {}
			void selectChain() override { setCurrentChain(m_entries.data(), m_entries.data(), 0); }
			void notifyProgramMemWrite(TWord) override {}
			void visitBlocks(const BlockVisitor&) const override {}
			void resolveOpCache(TWord) override {}

			static inline std::atomic<uint32_t> increment{1};

		private:
			static void DSP56K_JIT_ABI entry(IJit* _jit, TWord _pc)
			{
				auto& dsp = _jit->getDSP();
				dsp.reg.ictr += increment.load(std::memory_order_relaxed);
				dsp.reg.pc = (_pc + 1) & 0xfff;
			}
			std::vector<Entry> m_entries;
		};

		std::unique_ptr<IJit> createCountingJit(DSP& _dsp)
		{
			return std::make_unique<CountingJit>(_dsp);
		}

		struct Rig
		{
			explicit Rig(JitFactory _factory) : map(std::make_unique<Peripherals56362>()), dsp(memory, map.get(), &periphY, _factory) {}
			Memory memory{nullptr, false};
			std::unique_ptr<Peripherals56362> map;
			PeripheralsNop periphY;
			DSP dsp;
		};

		template <typename F> bool waitFor(F&& _condition, std::chrono::milliseconds _limit)
		{
			const auto end = std::chrono::steady_clock::now() + _limit;
			while (!_condition())
			{
				if (std::chrono::steady_clock::now() > end)
					return false;
				std::this_thread::sleep_for(100us);
			}
			return true;
		}

		TEST(DSPThread, BatchesOf128StepsReachTheCallbackAndJoinStopsCleanly)
		{
			Watchdog watchdog(60s, "the batch test");
			for (uint32_t increment : {1u, 0u})
			{
				CountingJit::increment = increment;
				Rig rig(&createCountingJit);
				std::atomic<uint64_t> batches{0};
				std::atomic<uint64_t> wrongCounts{0};
				DSPThread thread(rig.dsp);
				thread.setCallback(
					[&](uint32_t _n)
					{
						wrongCounts += _n != 128 * increment;
						++batches;
					});
				ASSERT_TRUE(waitFor([&] { return batches > 10; }, orvekTest::slowMachineLimit));
				EXPECT_TRUE(thread.isRunning());
				thread.join();
				EXPECT_FALSE(thread.isRunning());
				EXPECT_EQ(wrongCounts, 0u) << "increment " << increment;
				const auto after = batches.load();
				std::this_thread::sleep_for(5ms);
				EXPECT_EQ(batches.load(), after);
				thread.join(); // harmless
			}
			CountingJit::increment = 1;
		}

		TEST(DSPThread, ANewCallbackTakesOverAtTheNextBatch)
		{
			Watchdog watchdog(60s, "the callback test");
			Rig rig(&createCountingJit);
			std::atomic<int> first{0}, second{0};
			DSPThread thread(rig.dsp);
			thread.setCallback([&](uint32_t) { ++first; });
			ASSERT_TRUE(waitFor([&] { return first > 0; }, orvekTest::slowMachineLimit));
			thread.setCallback([&](uint32_t) { ++second; });
			const int firstAfterSwap = first;
			ASSERT_TRUE(waitFor([&] { return second > 0; }, orvekTest::slowMachineLimit));
			EXPECT_EQ(first.load(), firstAfterSwap);
			thread.setCallback({}); // an empty one does nothing
			thread.join();
		}

		TEST(DSPThread, ReportsItsSpeedToTheLogEvery2To25Steps)
		{
			Watchdog watchdog(240s, "the report test");
			std::mutex mutex;
			std::vector<std::string> lines;
			setLogListener(
				[&](const std::string& _line)
				{
					std::lock_guard lock(mutex);
					if (_line.find("MIPS: ") != std::string::npos)
						lines.push_back(_line);
				});

			Rig rig(&createCountingJit);
			std::atomic<uint64_t> batches{0};
			DSPThread thread(rig.dsp);
			thread.setCallback([&](uint32_t) { ++batches; });
			constexpr uint64_t batchesPerReport = DSPThread::StepsPerReport / DSPThread::StepsPerBatch;
			ASSERT_TRUE(waitFor([&] { return batches >= batchesPerReport + 10; }, 200s));
			thread.join();
			setLogListener({});

			// A report follows the batch that completes each 2^25 steps, in the same loop pass; a
			// stop can fall between that batch's callback and its report. The thread runs before
			// the callback is installed, so the batches counted here may fall short of its own
			// count by those first few: at most one report more than counted.
			const auto reports = batches / batchesPerReport;
			EXPECT_LE(lines.size(), reports + 1);
			EXPECT_GE(lines.size() + 1, reports);
			ASSERT_FALSE(lines.empty());
			EXPECT_EQ(lines[0].rfind("dsp56k::DSPThread::threadFunc@", 0), 0u) << lines[0];
			EXPECT_NE(lines.back().find(thread.getReportText()), std::string::npos) << "the text kept is the latest report";
			double current = 0, average = 0;
			ASSERT_EQ(std::sscanf(thread.getReportText().c_str(), "MIPS: %lf (%lf average)", &current, &average), 2);
			EXPECT_GT(current, 0.0);
			EXPECT_GT(average, 0.0);
		}

		TEST(DSPThread, JoinReleasesAThreadBlockedOnTheSerialPort)
		{
			Watchdog watchdog(60s, "the release test");
			Rig rig(&createCountingJit);
			rig.dsp.reg.sr &= ~(SR_I0 | SR_I1); // let the exec callback below be taken
			std::atomic<uint64_t> batches{0};
			DSPThread thread(rig.dsp);
			thread.setCallback([&](uint32_t) { ++batches; });
			ASSERT_TRUE(waitFor([&] { return batches > 5; }, orvekTest::slowMachineLimit));

			// A receiver is switched on (on the DSP thread) while the input ring is empty: the next
			// tick blocks the DSP thread inside a step.
			rig.dsp.injectExecCallback([&] { rig.map->write(0xffffb7, 1); });
			uint64_t seen = batches;
			ASSERT_TRUE(waitFor(
				[&]
				{
					std::this_thread::sleep_for(50ms);
					const uint64_t now = batches;
					return std::exchange(seen, now) == now;
				},
				orvekTest::slowMachineLimit));
			thread.join();
		}

		// The scheduler's own view of a thread, for ThreadTools' comparison.
		ThreadPriority kernelPriorityOf(int _tid)
		{
			ThreadPriority p;
			p.policy = sched_getscheduler(_tid) & ~SCHED_RESET_ON_FORK;
			sched_param param{};
			sched_getparam(_tid, &param);
			p.priority = param.sched_priority;
			p.nice = getpriority(PRIO_PROCESS, static_cast<id_t>(_tid));
			return p;
		}

		// Whether this process may run a thread at SCHED_FIFO _priority.
		bool realTimeAllowed(int _priority)
		{
			bool allowed = false;
			std::thread(
				[&]
				{
					sched_param param{};
					param.sched_priority = _priority;
					allowed = pthread_setschedparam(pthread_self(), SCHED_FIFO, &param) == 0;
				})
				.join();
			return allowed;
		}

		// The host's audio thread waits for the DSP thread, so the DSP thread must never outrank
		// it: it starts just below the thread that built it and follows the one it serves.
		TEST(DSPThread, RunsJustBelowTheThreadItServes)
		{
			Watchdog watchdog(60s, "the priority test");
			Rig rig(&createCountingJit);
			const ThreadPriority normal = ThreadTools::getCurrentThreadPriority();
			ASSERT_FALSE(normal.isRealTime()) << "the test runs on a normal thread";

			std::unique_ptr<DSPThread> thread;
			if (realTimeAllowed(40))
			{
				std::thread(
					[&]
					{
						sched_param param{};
						param.sched_priority = 40;
						ASSERT_EQ(pthread_setschedparam(pthread_self(), SCHED_FIFO, &param), 0);
						thread = std::make_unique<DSPThread>(rig.dsp);
					})
					.join();
				ASSERT_TRUE(thread);
				ASSERT_TRUE(waitFor([&] { return thread->getThreadId() != 0; }, 20s));
				EXPECT_EQ(kernelPriorityOf(thread->getThreadId()), (ThreadPriority{SCHED_FIFO, 39, 0}))
					<< kernelPriorityOf(thread->getThreadId()).toString();

				thread->followPriorityOf({SCHED_RR, 20, 0});
				EXPECT_EQ(kernelPriorityOf(thread->getThreadId()), (ThreadPriority{SCHED_RR, 19, 0}));
				EXPECT_EQ(thread->getPriority(), (ThreadPriority{SCHED_RR, 19, 0}));
				// From real-time back to normal: always allowed.
				thread->followPriorityOf(normal);
				EXPECT_EQ(kernelPriorityOf(thread->getThreadId()), normal) << kernelPriorityOf(thread->getThreadId()).toString();
			}
			else
			{
				thread = std::make_unique<DSPThread>(rig.dsp);
				ASSERT_TRUE(waitFor([&] { return thread->getThreadId() != 0; }, 20s));
				EXPECT_EQ(kernelPriorityOf(thread->getThreadId()), normal) << kernelPriorityOf(thread->getThreadId()).toString();
			}
			EXPECT_EQ(thread->getPriority(), normal);
			thread->join();
			EXPECT_EQ(thread->getThreadId(), 0);
		}

		// Y space without registers that counts its ticks, which the DSP gives it inside loops too.
		struct TickCounter final : IPeripherals
		{
			TWord read(TWord, uint32_t) override { return 0; }
			TWord* getRegisterPointer(TWord) override { return nullptr; }
			void write(TWord, TWord) override {}
			void exec() override { ++ticks; }
			void reset() override {}
			void setSymbols(Disassembler&) override {}
			void terminate() override {}
			std::atomic<uint64_t> ticks{0};
		};

		TEST(DSPThread, JoinEndsAStepInsideALoopThatNeverEnds)
		{
			Watchdog watchdog(60s, "the endless loop test");
			Memory memory{nullptr, false};
			auto map = std::make_unique<Peripherals56362>();
			TickCounter periphY;
			DSP dsp(memory, map.get(), &periphY, &InterpreterJit::create);
			// do #2,$43 / jmp $42: the body never reaches its last address, so the step of the DO
			// never ends by itself.
			const TWord program[] = {0x060280, 0x000043, 0x0af080, 0x000042};
			for (TWord i = 0; i < 4; ++i)
				dsp.memWriteP(0x40 + i, program[i]);
			dsp.reg.pc = 0x40;

			DSPThread thread(dsp);
			// The DO is the first step: from the second tick on the thread is inside it.
			ASSERT_TRUE(waitFor([&] { return periphY.ticks > 10; }, orvekTest::slowMachineLimit));
			thread.join();
			EXPECT_FALSE(thread.isRunning());
		}

		struct NullDebugger final : DebuggerInterface
		{
			void onAttach() override {}
			void onDetach() override {}
			void onJitBlockCreated(uint32_t, const JitBlockInfo*) override {}
			void onDebug() override {}
		};

		TEST(DSPThread, DebuggersCarryABackReferenceWhileTheyAreCurrent)
		{
			Watchdog watchdog(60s, "the debugger test");
			Rig rig(&createCountingJit);
			auto given = std::make_shared<NullDebugger>();
			NullDebugger other;
			DSPThread thread(rig.dsp, given);
			EXPECT_EQ(thread.getDebugger(), given.get());
			EXPECT_EQ(given->getDspThread(), &thread);

			thread.setDebugger(&other);
			EXPECT_EQ(given->getDspThread(), nullptr);
			EXPECT_EQ(other.getDspThread(), &thread);
			thread.removeDebugger(given.get()); // not current: nothing changes
			EXPECT_EQ(thread.getDebugger(), &other);
			thread.removeDebugger(&other);
			EXPECT_EQ(thread.getDebugger(), nullptr);
			EXPECT_EQ(other.getDspThread(), nullptr);

			thread.setDebugger(given.get());
			std::weak_ptr<NullDebugger> weak = given;
			given.reset();
			thread.join(); // clears the given debugger and releases it
			EXPECT_TRUE(weak.expired());
			EXPECT_EQ(thread.getDebugger(), nullptr);
		}

		// What the program makes of one received word: halved, and the negation of that.
		std::pair<TWord, TWord> processed(TWord _in)
		{
			int64_t a = static_cast<int64_t>(signextend24(_in)) * (int64_t(1) << 24);
			a >>= 1;
			const auto tx0 = static_cast<TWord>(a >> 24) & WordMask;
			a = -a;
			const auto tx1 = static_cast<TWord>(a >> 24) & WordMask;
			return {tx0, tx1};
		}

		void runEchoProgramOnce(Memory& _memory, uint32_t _frames, uint32_t _hostWords)
		{
			auto map = std::make_unique<Peripherals56362>();
			PeripheralsNop periphY;
			DSP dsp(_memory, map.get(), &periphY, &InterpreterJit::create);
			loadA56(dsp, ORVEK_A56_ECHO);
			map->getEsaiClock().setPredefinedCyclesPerSample(200);

			auto& inputs = map->getEsai().getAudioInputs();
			auto& outputs = map->getEsai().getAudioOutputs();
			auto& hdi = map->getHDI08();

			DSPThread thread(dsp);
			for (uint32_t i = 0; i < _frames; ++i)
				inputs.push_back({(i * 0x2468) & 0x7ffffe, 0, 0, 0});
			for (uint32_t i = 0; i < _hostWords; ++i)
				hdi.writeRX(0x100000 + i);

			std::vector<OutputFrame> out;
			ASSERT_TRUE(waitFor([&] { return outputs.size() >= _frames; }, orvekTest::slowMachineLimit)) << outputs.size();
			for (uint32_t i = 0; i < _frames; ++i)
				out.push_back(outputs.pop_front());

			std::vector<TWord> echoed;
			ASSERT_TRUE(waitFor(
				[&]
				{
					// Serial audio keeps flowing, as the audio thread would make it: a DSP waiting
					// for its next frame also stops answering the host.
					if (inputs.empty())
						inputs.push_back({0, 0, 0, 0});
					while (!outputs.empty())
						outputs.pop_front();
					while (hdi.hasTX())
						echoed.push_back(hdi.readTX());
					return echoed.size() >= _hostWords;
				},
				orvekTest::slowMachineLimit));
			thread.join();

			// A frame goes out in the tick that brings the next one in: output k + 1 is input k.
			for (uint32_t k = 0; k + 1 < _frames; ++k)
			{
				const auto [tx0, tx1] = processed((k * 0x2468) & 0x7ffffe);
				EXPECT_EQ(out[k + 1][0], tx0) << k;
				EXPECT_EQ(out[k + 1][1], tx1) << k;
			}
			for (uint32_t i = 0; i < _hostWords; ++i)
				EXPECT_EQ(echoed[i], 0x100000 + i);
		}

		TEST(DSPThread, AnAssembledProgramProcessesSerialAudioAndEchoesHostWords)
		{
			Watchdog watchdog(60s, "the echo program");
			Memory memory{nullptr, false};
			runEchoProgramOnce(memory, 64, 16);
		}

		TEST(DSPThread, StartsRunsAndStopsAHundredTimes)
		{
			Watchdog watchdog(240s, "a hundred runs");
			Memory memory{nullptr, false};
			for (int i = 0; i < 100 && !HasFailure(); ++i)
				runEchoProgramOnce(memory, 4, 2);
		}
	} // namespace
} // namespace dsp56k::test
