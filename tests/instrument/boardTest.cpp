// The board with both chips: a small firmware boots a small DSP program over the host port and
// completes the boot on port F; then audio runs through the DSP while the firmware echoes MIDI.
// The threaded cases run the microcontroller on its own thread, as the instrument does, under a
// watchdog that ends the process when a wait hangs.

#include "instrument/board.h"
#include "instrument/rom.h"
#include "testHelpers.h"
#include "twoChipImage.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <thread>

using kxLib::Board;
using kxLib::BootMode;
using kxLib::KxMc;
using kxTest::TempFile;

namespace
{
	using namespace std::chrono_literals;

	struct TwoChipBoard : ::testing::Test
	{
		TempFile imageFile{"boardImage.bin", kxTest::twoChipImage()};
		std::unique_ptr<Board> board = std::make_unique<Board>(imageFile.path());

		void startUc()
		{
			ucThread = std::thread(
				[this]
				{
					// Leaves only with the DSP running: the audio side must be able to finish.
					while (!stop.load() || board->isDspHalted())
					{
						// A paused thread, as the operating system may leave it, with the DSP
						// running (a held DSP would hold the audio side for another reason).
						ucPaused = pauseUc.load() && !board->isDspHalted();
						if (ucPaused.load())
						{
							std::this_thread::sleep_for(1ms);
							continue;
						}
						for (int i = 0; i < 32 * 8; ++i)
							board->processUc();
					}
					ucDone = true;
				});
		}

		// As the instrument does: feeds one-sample blocks until the thread has left.
		void stopUc()
		{
			if (!ucThread.joinable())
				return;
			stop = true;
			while (!ucDone.load())
				board->processAudio(1, 0);
			ucThread.join();
		}

		// Waits for boot completion and the DSP program's first audio, feeding silent blocks;
		// false after the slow-machine limit.
		bool waitForBoot()
		{
			return kxTest::waitUntil([&] { return board->isBootCompleted() && board->getEsaiFrameIndex() != 0; },
									 [&]
									 {
										 board->processAudio(8, 0);
										 std::this_thread::sleep_for(1ms);
									 });
		}

		// Until the microcontroller thread has stopped taking steps; it may need frames to
		// finish its batch.
		// Feeds the audio side until the thread has paused (it may be waiting for DSP frames).
		// Once it has paused the DSP soon waits for it, so a block fed just then ends only at
		// its limit: that limit is short here, and the time-outs it may count are handed back
		// for the caller to leave out. _limit is the audio wait limit afterwards.
		uint32_t pauseUcThread(const std::chrono::milliseconds _limit)
		{
			pauseUc = true;
			board->setAudioWaitLimit(std::chrono::milliseconds(20));
			while (!ucPaused.load())
				board->processAudio(8, 0);
			board->setAudioWaitLimit(_limit);
			return board->getAudioTimeouts();
		}

		void TearDown() override
		{
			pauseUc = false;
			stopUc();
		}

		std::thread ucThread;
		std::atomic<bool> stop{false};
		std::atomic<bool> ucDone{false};
		std::atomic<bool> pauseUc{false};
		std::atomic<bool> ucPaused{false};
	};
} // namespace

TEST(BoardWithoutImage, IsInvalidAndDoesNotBlock)
{
	auto owner = std::make_unique<Board>("");
	auto& board = *owner;
	EXPECT_FALSE(board.isValid());
	EXPECT_FALSE(board.isBootCompleted());
	board.getAudioInputs()[0].assign(16, 5);
	board.getAudioInputs()[1].assign(16, 6);
	board.processAudio(16, 0);
	ASSERT_EQ(board.getAudioOutputs().size(), 6u);
	for (const auto& out : board.getAudioOutputs())
		EXPECT_EQ(out, std::vector<uint32_t>(16, 0));
	EXPECT_EQ(board.getDspUnit().peripheralsX.getEsai().getAudioInputs().size(), kxLib::DspUnit::reserveInputFrames);
}

namespace
{
	// The scheduler's own view of a thread.
	dsp56k::ThreadPriority kernelPriorityOf(const int _tid)
	{
		dsp56k::ThreadPriority p;
		p.policy = sched_getscheduler(_tid) & ~SCHED_RESET_ON_FORK;
		sched_param param{};
		sched_getparam(_tid, &param);
		p.priority = param.sched_priority;
		p.nice = getpriority(PRIO_PROCESS, static_cast<id_t>(_tid));
		return p;
	}

	// Runs _f on a thread of its own, first given _set (which may fail: false then).
	template <typename Set, typename F> bool onThreadWith(Set&& _set, F&& _f)
	{
		bool set = false;
		std::thread(
			[&]
			{
				set = _set();
				if (set)
					_f();
			})
			.join();
		return set;
	}
} // namespace

// The host's audio thread waits for the DSP thread: the DSP thread takes the priority just below
// that of whichever thread runs the audio, read as blocks come in.
TEST(BoardPriority, TheDspThreadRunsJustBelowTheThreadThatRunsTheAudio)
{
	auto board = std::make_unique<Board>("");
	auto& dspThread = board->getDspThread();
	const auto start = std::chrono::steady_clock::now();
	while (dspThread.getThreadId() == 0 && std::chrono::steady_clock::now() - start < kxTest::slowMachineLimit)
		std::this_thread::sleep_for(1ms);
	const int tid = dspThread.getThreadId();
	ASSERT_NE(tid, 0);
	const auto normal = dsp56k::ThreadTools::getCurrentThreadPriority();
	ASSERT_FALSE(normal.isRealTime());
	EXPECT_EQ(kernelPriorityOf(tid), normal) << "built on a normal thread: " << kernelPriorityOf(tid).toString();

	// A normal audio thread, less favoured than the one that built the board: the DSP follows.
	const bool niced = onThreadWith([] { return setpriority(PRIO_PROCESS, 0, 5) == 0; }, [&] { board->processAudio(8, 0); });
	ASSERT_TRUE(niced);
	EXPECT_EQ(kernelPriorityOf(tid), (dsp56k::ThreadPriority{SCHED_OTHER, 0, 5})) << kernelPriorityOf(tid).toString();

	// A real-time one, where this process may run one.
	auto fifo30 = []
	{
		sched_param param{};
		param.sched_priority = 30;
		return pthread_setschedparam(pthread_self(), SCHED_FIFO, &param) == 0;
	};
	if (!onThreadWith(fifo30, [&] { board->processAudio(8, 0); }))
		GTEST_SKIP() << "this process may not run a thread at SCHED_FIFO 30";
	EXPECT_EQ(kernelPriorityOf(tid), (dsp56k::ThreadPriority{SCHED_FIFO, 29, 0})) << kernelPriorityOf(tid).toString();
}

TEST_F(TwoChipBoard, BootModesPressTheirButtons)
{
	ASSERT_TRUE(board->isValid());
	struct Case
	{
		uint8_t mode;
		std::vector<uint32_t> pressed;
	};
	const Case cases[] = {{0, {}}, {1, {0, 8}}, {2, {2, 8}}, {3, {8, 12}}, {4, {9}}, {5, {8}}, {6, {8, 15}}, {7, {}}};
	auto& buttons = board->getKxMc().getButtons();
	for (const auto& c : cases)
	{
		board->setBootMode(BootMode{0});
		board->setBootMode(BootMode{c.mode});
		for (uint32_t b = 0; b < 17; ++b)
		{
			const bool expected = std::find(c.pressed.begin(), c.pressed.end(), b) != c.pressed.end();
			EXPECT_EQ(buttons.getButtonState(b) != 0, expected) << "mode " << int(c.mode) << " button " << b;
		}
	}
	// Other buttons keep their state.
	buttons.setButton(3, true);
	board->setBootMode(BootMode{0});
	EXPECT_NE(buttons.getButtonState(3), 0);
}

TEST_F(TwoChipBoard, BootsTheDspAndRunsAudioAndMidi)
{
	kxTest::Watchdog watchdog(60s);

	// Before the DSP program produces audio, a block changes nothing and does not wait.
	board->getAudioOutputs();
	board->processAudio(8, 0);
	EXPECT_EQ(board->getAudioOutputs()[0], std::vector<uint32_t>(8, 0));

	startUc();
	ASSERT_TRUE(waitForBoot());
	// A block that times out would break the ramp: on a loaded machine the DSP may take long.
	board->setAudioWaitLimit(kxTest::slowMachineLimit);

	// Audio: a ramp on each side, blocks of several sizes, some below the waiting threshold.
	std::vector<uint32_t> inLeft, inRight, outs[6];
	uint32_t next = 1;
	auto block = [&](uint32_t _n, uint32_t _latency)
	{
		auto& in = board->getAudioInputs();
		in[0].resize(std::max<size_t>(in[0].size(), _n));
		in[1].resize(std::max<size_t>(in[1].size(), _n));
		for (uint32_t i = 0; i < _n; ++i, ++next)
		{
			in[0][i] = next;
			in[1][i] = 0x100000 | next;
			inLeft.push_back(next);
			inRight.push_back(0x100000 | next);
		}
		board->processAudio(_n, _latency);
		for (uint32_t k = 0; k < 6; ++k)
			outs[k].insert(outs[k].end(), board->getAudioOutputs()[k].begin(), board->getAudioOutputs()[k].begin() + _n);
	};

	// Drain what the boot left queued, then look for a fixed delay in what follows.
	for (int i = 0; i < 8; ++i)
		block(64, 0);
	const size_t from = outs[0].size();
	for (const uint32_t n : {1u, 4u, 5u, 64u, 100u, 64u, 3u, 128u})
		block(n, 0);

	size_t delay = 0;
	while (delay < 64 && outs[0][from] != inLeft[from - delay])
		++delay;
	if (delay == 64)
	{
		std::string seen;
		for (size_t i = from; i < outs[0].size() && i < from + 40; ++i)
			seen += std::to_string(outs[0][i]) + " ";
		FAIL() << "output not found in the input; from " << from << ": " << seen;
	}
	for (size_t i = from; i < outs[0].size(); ++i)
	{
		ASSERT_EQ(outs[0][i], inLeft[i - delay]) << i;
		ASSERT_EQ(outs[1][i], inRight[i - delay]) << i;
		ASSERT_EQ(outs[2][i], (inLeft[i - delay] << 1) & 0xffffff) << i;
		ASSERT_EQ(outs[3][i], (inRight[i - delay] << 1) & 0xffffff) << i;
	}

	// Extra latency adds that many samples of delay; back at 0 the delay returns.
	for (int i = 0; i < 4; ++i)
		block(32, 5);
	EXPECT_EQ(outs[0][outs[0].size() - 1], inLeft[inLeft.size() - 1 - delay - 5]);
	for (int i = 0; i < 4; ++i)
		block(32, 0);
	EXPECT_EQ(outs[0][outs[0].size() - 1], inLeft[inLeft.size() - 1 - delay]);

	// MIDI: the DSP's greeting, the global overrides injected at boot, then our bytes in order.
	std::vector<uint8_t> midi, chunk;
	board->sendMidi({0x90, 0x40});
	board->sendMidi({0x7F});
	const std::vector<uint8_t> greeting = {0x12, 0x34, 0x56};
	std::vector<uint8_t> expected = greeting;
	expected.insert(expected.end(), Board::getGlobalOverrides().begin(), Board::getGlobalOverrides().end());
	expected.insert(expected.end(), {0x90, 0x40, 0x7F});
	for (int i = 0; i < 2000 && midi.size() < expected.size(); ++i)
	{
		block(32, 0);
		chunk = {0xAA};
		board->receiveMidi(chunk);
		if (chunk != std::vector<uint8_t>{0xAA})
			midi.insert(midi.end(), chunk.begin(), chunk.end());
	}
	EXPECT_EQ(midi, expected);

	// Nothing sent: the caller's array stays as it was.
	chunk = {1, 2, 3};
	board->receiveMidi(chunk);
	EXPECT_EQ(chunk, (std::vector<uint8_t>{1, 2, 3}));

	stopUc();
	// Every output frame earned the microcontroller its share, the fraction carried.
	EXPECT_GE(board->getUcCycleFraction(), 0.0);
	EXPECT_LT(board->getUcCycleFraction(), 1.0);
}

// A DSP that stops producing audio must not hold the host's audio thread: the block waits at
// most its limit, comes out silent and is counted, and once the DSP produces again so does the
// board.
TEST_F(TwoChipBoard, ABlockTheDspDoesNotProduceInTimeIsSilentAndTheNextOneTriesAgain)
{
	kxTest::Watchdog watchdog(60s);
	startUc();
	ASSERT_TRUE(waitForBoot());
	// Blocks the DSP produces must not time out on a slow machine; the short limit comes with
	// the DSP that stops.
	board->setAudioWaitLimit(kxTest::slowMachineLimit);

	auto& in = board->getAudioInputs();
	auto block = [&](uint32_t _value)
	{
		in[0].assign(64, _value);
		in[1].assign(64, _value);
		board->processAudio(64, 0);
		return board->getAudioOutputs()[0];
	};
	for (int i = 0; i < 8; ++i)
		block(0x123);
	EXPECT_EQ(block(0x123), std::vector<uint32_t>(64, 0x123));
	EXPECT_EQ(board->getAudioTimeouts(), 0u);

	// The program's transmitters switched off on the DSP thread: no frame comes out any more.
	auto& dsp = board->getDspUnit().dsp;
	auto& esai = board->getDspUnit().peripheralsX.getEsai();
	std::atomic<dsp56k::TWord> tcr{0};
	std::atomic<bool> stopped{false};
	orvekTest::LogCapture log;
	board->setAudioWaitLimit(200ms);
	dsp.injectExecCallback(
		[&]
		{
			tcr = esai.readTransmitControlRegister();
			esai.writeTransmitControlRegister(0);
			stopped = true;
		});
	// The DSP runs it only with input to take: blocks go on meanwhile (and may time out already).
	while (!stopped.load())
		block(0x123);

	const uint64_t before = board->getAudioTimeouts();
	const auto start = std::chrono::steady_clock::now();
	const auto out = block(0x456);
	EXPECT_LT(std::chrono::steady_clock::now() - start, kxTest::slowMachineLimit);
	EXPECT_EQ(board->getAudioTimeouts(), before + 1);
	EXPECT_EQ(out, std::vector<uint32_t>(64, 0)) << "the timed-out block is silent";
	block(0x456);
	EXPECT_EQ(board->getAudioTimeouts(), before + 2);
	EXPECT_TRUE(log.contains("did not produce a block of 64 samples in time"));

	board->setAudioWaitLimit(kxTest::slowMachineLimit);
	dsp.injectExecCallback([&] { esai.writeTransmitControlRegister(tcr.load()); });
	bool resumed = false;
	for (int i = 0; i < 50 && !resumed; ++i)
		resumed = block(0x789) == std::vector<uint32_t>(64, 0x789);
	EXPECT_TRUE(resumed) << "the board produces again once the DSP does";
}

// The microcontroller thread may get no processor for a while. Its refills hold the DSP only while
// it runs, so the DSP waits for it at its own frames, and a block's MIDI goes in only once the
// firmware has run up to the block; each wait of the audio side ends at its limit.
TEST_F(TwoChipBoard, ALaggingMicrocontrollerHoldsTheDspAndTheNextBlocksMidi)
{
	kxTest::Watchdog watchdog(60s);
	startUc();
	ASSERT_TRUE(waitForBoot());
	board->setAudioWaitLimit(kxTest::slowMachineLimit);
	auto block = [&]
	{
		board->waitForUc(64);
		board->processAudio(64, 0);
	};
	for (int i = 0; i < 8; ++i)
		block();

	// The block needs more new frames than the DSP may run ahead of the paused thread.
	const uint32_t timeoutsAtPause = pauseUcThread(kxTest::slowMachineLimit);
	const uint32_t atPause = board->getEsaiFrameIndex();
	std::atomic<bool> done{false};
	std::thread audio(
		[&]
		{
			board->processAudio(64, 0);
			done = true;
		});
	std::this_thread::sleep_for(300ms);
	EXPECT_LE(board->getEsaiFrameIndex() - atPause, Board::maxUcLagAtBlockFrames + 1) << "the DSP ran on without the microcontroller";
	EXPECT_FALSE(done.load());
	pauseUc = false;
	audio.join();
	EXPECT_EQ(board->getAudioTimeouts(), timeoutsAtPause);
	EXPECT_EQ(board->getUcWaitTimeouts(), 0u);

	// A thread that stays away: the block comes out silent at its limit, and the next block's
	// MIDI waits its limit too, then goes in.
	const uint32_t timeouts = pauseUcThread(100ms) + 1;
	orvekTest::LogCapture log;
	board->processAudio(64, 0);
	EXPECT_EQ(board->getAudioTimeouts(), timeouts);
	const auto start = std::chrono::steady_clock::now();
	board->waitForUc(64);
	EXPECT_GE(std::chrono::steady_clock::now() - start, 100ms);
	EXPECT_EQ(board->getUcWaitTimeouts(), 1u);
	EXPECT_TRUE(log.contains("did not catch up in time"));

	board->setAudioWaitLimit(kxTest::slowMachineLimit);
	pauseUc = false;
	for (int i = 0; i < 8; ++i)
		block();
	EXPECT_EQ(board->getUcWaitTimeouts(), 1u);
	EXPECT_EQ(board->getAudioTimeouts(), timeouts);
}

// The test thread acts as the microcontroller thread here: it writes the host-port registers
// itself, and the board's wiring moves the words, commands and flags while the DSP thread runs.
TEST_F(TwoChipBoard, HostCommandWaitsUntilTheDspHasTakenTheWords)
{
	kxTest::Watchdog watchdog(60s);
	auto& mc = board->getKxMc();
	auto write = [&](uint32_t _word)
	{
		mc.write8(0xFFFFD005, static_cast<uint8_t>(_word >> 16));
		mc.write8(0xFFFFD006, static_cast<uint8_t>(_word >> 8));
		mc.write8(0xFFFFD007, static_cast<uint8_t>(_word));
	};

	const auto program = kxTest::readA56(HOST_COMMAND_PROGRAM);
	ASSERT_FALSE(program.empty());
	uint32_t end = 0;
	for (const auto& [addr, word] : program)
		end = std::max(end, addr + 1);
	std::vector<uint32_t> p(end, 0);
	for (const auto& [addr, word] : program)
		p[addr] = word;
	write(end);
	write(0);
	for (const auto w : p)
		write(w);

	auto& hdi = board->getDspUnit().peripheralsX.getHDI08();
	ASSERT_TRUE(kxTest::waitUntil([&] { return (hdi.readHostControlRegister() & dsp56k::HDI08::HCR_HRIE) != 0; }));

	constexpr uint32_t words = 40;
	for (uint32_t i = 0; i < words; ++i)
		write(i);
	// HC with vector $72: returns once the DSP has served it, after the words.
	mc.write8(0xFFFFD001, 0x80 | (0x72 >> 1));

	// The answer is already on its way: reading the receive bytes fetches it.
	uint32_t answer = 0;
	for (const uint32_t reg : {0xFFFFD005u, 0xFFFFD006u, 0xFFFFD007u})
		answer = (answer << 8) | mc.read8(reg);
	EXPECT_EQ(answer, words);
}
