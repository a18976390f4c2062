#include "peripheralsTestFixture.h"
#include "../../support/slowMachine.h"

#include <chrono>
#include <condition_variable>
#include <future>

// The serial audio interface between a DSP thread and an audio thread, as the instrument runs
// it: frames go in through the input ring, the program's transmit service routine answers from
// the receive registers, and the frames come back out of the output ring.

namespace dsp56k::test
{
	namespace
	{
		using namespace std::chrono_literals;

		constexpr TWord gain(TWord _x)
		{
			return (_x * 3) & 0xffffff;
		}
		constexpr TWord invert(TWord _x)
		{
			return _x ^ 0xffffff;
		}

		// The program: two slots per frame, RX0 in, TX0 and TX1 out, transmit interrupts on.
		void setUpEsai(TestPeripherals& _p)
		{
			_p.clock.setPredefinedCyclesPerSample(64);
			_p.write(M_TCCR, 1 << 9);
			_p.write(M_RCR, 0x1);
			_p.write(M_TCR, 0x3 | Esai::M_TIE);
		}

		// The transmit service routine: what it writes goes into the frame of the same slot.
		void transmitRoutine(TestPeripherals& _p, uint32_t _vector)
		{
			if (_vector != Esai::VecTransmitData)
				return;
			const TWord x = _p.read(M_RX0, 0);
			_p.write(M_TX0, gain(x));
			_p.write(M_TX0 + 1, invert(x));
		}

		constexpr uint32_t Block = 64;
		constexpr uint32_t Blocks = 32;
		constexpr uint32_t StartFrames = 32; // silent frames queued before the DSP runs
	}										 // namespace

	TEST(EsaiLoopback, FramesComeBackTransformedSlotBySlotBehindTheStartFrames)
	{
		auto d = std::make_unique<PeripheralsDsp>();
		auto& p = *d->periph;
		setUpEsai(p);
		for (uint32_t i = 0; i < StartFrames; ++i)
			p.esai.getAudioInputs().push_back({});

		CapturedLog log; // and keeps the console quiet
		DspRunner runner(*d, [&](uint32_t _v) { transmitRoutine(p, _v); });

		std::vector<TWord> left(Block * Blocks), right(Block * Blocks);
		for (uint32_t i = 0; i < left.size(); ++i)
		{
			left[i] = (i * 0x10101) & 0x7fffff;
			right[i] = 0x800000 | i;
		}

		auto audio = std::async(std::launch::async,
								[&]
								{
									std::vector<std::vector<TWord>> out(4, std::vector<TWord>(left.size()));
									for (uint32_t b = 0; b < Blocks; ++b)
									{
										const TWord* in[8] = {&left[b * Block], &right[b * Block]};
										p.esai.processAudioInput(in, Block, 0);
										TWord* o[12] = {&out[0][b * Block], &out[1][b * Block], &out[2][b * Block], &out[3][b * Block]};
										p.esai.processAudioOutput(o, Block);
									}
									return out;
								});
		const bool finished = audio.wait_for(60s) == std::future_status::ready;
		runner.stop();
		ASSERT_TRUE(finished) << "the DSP thread stopped moving frames";
		const auto out = audio.get();

		const uint32_t delay = StartFrames / 2;
		for (uint32_t i = 0; i < left.size(); ++i)
		{
			const TWord l = i < delay ? 0 : left[i - delay];
			const TWord r = i < delay ? 0 : right[i - delay];
			ASSERT_EQ(out[0][i], gain(l)) << "TX0 left, sample " << i;
			ASSERT_EQ(out[1][i], gain(r)) << "TX0 right, sample " << i;
			ASSERT_EQ(out[2][i], invert(l)) << "TX1 left, sample " << i;
			ASSERT_EQ(out[3][i], invert(r)) << "TX1 right, sample " << i;
		}
		EXPECT_EQ(log.count("underrun"), 0u);
	}

	// The instrument's callback after every output frame: counts frames, wakes whoever waits
	// for DSP progress, and holds the DSP thread while the instrument halts it.
	struct HaltingBoard
	{
		void onEsaiCallback(Audio&)
		{
			std::unique_lock lock(mutex);
			++frames;
			progress.notify_all();
			haltCv.wait(lock, [this] { return !halted; });
		}
		void setHalted(bool _halted)
		{
			{
				std::lock_guard lock(mutex);
				halted = _halted;
			}
			haltCv.notify_all();
		}
		bool waitForFrames(uint64_t _count)
		{
			std::unique_lock lock(mutex);
			return progress.wait_for(lock, orvekTest::slowMachineLimit, [&] { return frames >= _count; });
		}

		std::mutex mutex;
		std::condition_variable haltCv;
		std::condition_variable progress;
		bool halted = false;
		uint64_t frames = 0;
	};

	TEST(EsaiLoopback, DspHeldInTheCallbackIsReleasedByClearingTheHaltBeforeJoin)
	{
		auto d = std::make_unique<PeripheralsDsp>();
		auto& p = *d->periph;
		setUpEsai(p);
		HaltingBoard board;
		p.esai.setCallback([&](Audio* _a) { board.onEsaiCallback(*_a); }, 0);
		for (uint32_t i = 0; i < 4096; ++i)
			p.esai.getAudioInputs().push_back({i, 0, 0, 0});

		CapturedLog log;
		DspRunner runner(*d, [&](uint32_t _v) { transmitRoutine(p, _v); });
		ASSERT_TRUE(board.waitForFrames(10));

		board.setHalted(true);
		uint64_t held;
		{
			std::lock_guard lock(board.mutex);
			held = board.frames;
		}
		std::this_thread::sleep_for(100ms);
		{
			std::lock_guard lock(board.mutex);
			EXPECT_LE(board.frames, held + 1) << "the DSP thread goes on while halted";
		}

		auto stopped = std::async(std::launch::async, [&] { runner.stop([&] { board.setHalted(false); }); });
		EXPECT_EQ(stopped.wait_for(orvekTest::slowMachineLimit), std::future_status::ready) << "join hangs on a halted DSP thread";
	}
} // namespace dsp56k::test
