#include "instrument/board.h"

#include "dsp/core/logging.h"
#include "synth/device.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <thread>

namespace kxLib
{
	Board::Board(std::string _romFile, const dsp56k::JitFactory _dspEngine)
		: romFile(std::move(_romFile)), rom(romFile), kxMc(rom), dspUnit(_dspEngine), ucHostPort(&kxMc.getHdi08()),
		  dspHostPort(&dspUnit.peripheralsX.getHDI08()), audioInputs(2), audioOutputs(6), midiIn(serialLine())
	{
		midiOutEntries.reserve(midiOutReserve);
		prepareDsp();
		if (rom.isValid())
			connectChips();
		// Last: the DSP thread's ESAI callback reaches the board's locks and counters.
		dspThread = std::make_unique<dsp56k::DSPThread>(dspUnit.dsp);
		dspThread->setPrintReport(false);
	}

	void Board::prepareDsp()
	{
		// Before the DSP thread starts: these settings are plain fields that the DSP thread reads
		// without a lock.
		if (rom.isValid())
		{
			auto& periph = dspUnit.peripheralsX;
			periph.disableTimers();
			periph.getHDI08().setRxInterruptInterval(0);
			periph.getHDI08().setTxInterruptByHostRead(false);
			periph.getEsai().setCallback([this](dsp56k::Audio*) { onEsaiCallback(); }, 0);
		}
	}

	Board::~Board()
	{
		// Nothing runs the microcontroller any more: a DSP that waits for it must go on.
		abandonUcWaits();
		dspHalted = false;
		dspReleased.ring();
		dspThread->join();
		dspUnit.peripheralsX.getEsai().setCallback({}, 0);
		ucHostPort->setRxEmptyCallback({});
	}

	void Board::ensureBufferSize(const uint32_t _frames)
	{
		if (audioInputs.front().size() < _frames)
		{
			for (auto& in : audioInputs)
				in.resize(_frames, 0);
		}
		if (audioOutputs.front().size() < _frames)
		{
			for (auto& out : audioOutputs)
				out.resize(_frames, 0);
		}
	}

	void Board::processAudio(const uint32_t _frames, const uint32_t _latency)
	{
		ensureBufferSize(_frames);
		followAudioThreadPriority(_frames);

		if (esaiFrameIndex.load(std::memory_order_acquire) == 0)
			return;

		// A piece's input goes into the ring before its output is taken: in one piece, a long
		// block (or one behind a long latency) would find no room for its input. A piece that
		// times out silences the rest of the block, which would only wait as long again.
		for (uint32_t done = 0; done < _frames; done += maxPieceFrames)
		{
			if (!processAudioPiece(done, std::min(maxPieceFrames, _frames - done), _latency))
			{
				for (auto& out : audioOutputs)
					std::fill(out.begin() + done, out.begin() + _frames, 0);
				return;
			}
		}
	}

	bool Board::processAudioPiece(const uint32_t _offset, const uint32_t _frames, const uint32_t _latency)
	{
		// Whatever the latency, a DSP that keeps up makes room for a piece's input: what is in
		// flight (the latency's frames and the reserve) and the piece's frames, with as many again
		// for latency being inserted, fit into the two rings, and the DSP moves them across.
		static_assert(2ull * synthLib::Device::MaxExtraLatencySamples + DspUnit::reserveInputFrames + 4ull * maxPieceFrames <=
						  2ull * dsp56k::RingBuffer<dsp56k::InputFrame>::Capacity,
					  "a piece must fit into the rings between the audio side and the DSP");

		processingAudio = true;

		auto& esai = dspUnit.peripheralsX.getEsai();

		// A DSP that has stopped taking input leaves no room: the piece's input is dropped and
		// the piece times out rather than waiting for ever on the ring.
		if (!waitForInputRoom(inputFramesOf(_frames, esai.getInsertedLatency(), _latency), _frames))
		{
			onAudioTimeout(_frames, true);
			processingAudio = false;
			return false;
		}
		const dsp56k::TWord* inputs[8] = {audioInputs[0].data() + _offset, audioInputs[1].data() + _offset};
		esai.processAudioInput(inputs, _frames, _latency);

		// Every output frame is there before the pops, which then never wait.
		if (!waitForOutput(2ull * _frames, _frames))
		{
			onAudioTimeout(_frames, false);
			processingAudio = false;
			return false;
		}

		dsp56k::TWord* outputs[12] = {audioOutputs[0].data() + _offset, audioOutputs[1].data() + _offset, audioOutputs[2].data() + _offset,
									  audioOutputs[3].data() + _offset, audioOutputs[4].data() + _offset, audioOutputs[5].data() + _offset};
		esai.processAudioOutput(outputs, _frames);

		processingAudio = false;
		return true;
	}

	void Board::followAudioThreadPriority(const uint32_t _frames)
	{
		// Hosts may move processing to another thread, or change its priority once it runs. The
		// kernel's thread id, not the thread library's: that one is reused as soon as a thread
		// has been joined.
		thread_local const int self = dsp56k::ThreadTools::getCurrentThreadId();
		samplesSincePriorityCheck += _frames;
		if (self == priorityThread && samplesSincePriorityCheck < priorityCheckSamples)
			return;
		priorityThread = self;
		samplesSincePriorityCheck = 0;
		dspThread->followPriorityOf(dsp56k::ThreadTools::getCurrentThreadPriority());
	}

	std::chrono::microseconds Board::blockWaitLimit(const uint32_t _samples) const
	{
		const auto blockDuration = std::chrono::microseconds(uint64_t{_samples} * 1000000 / DspUnit::sampleRateHz);
		return std::max<std::chrono::microseconds>(audioWaitLimit, 20 * blockDuration);
	}

	uint64_t Board::inputFramesOf(const uint32_t _samples, const uint64_t _insertedLatency, const uint32_t _latency)
	{
		// Two frames per sample; a sample of latency being inserted brings two more, one being
		// taken out takes its sample's two.
		if (_insertedLatency < _latency)
			return 2ull * _samples + 2ull * std::min<uint64_t>(_samples, _latency - _insertedLatency);
		return 2ull * (_samples - std::min<uint64_t>(_samples, _insertedLatency - _latency));
	}

	bool Board::waitForInputRoom(const uint64_t _frames, const uint32_t _samples)
	{
		auto& esai = dspUnit.peripheralsX.getEsai();
		auto& inRing = esai.getAudioInputs();
		constexpr uint64_t capacity = dsp56k::RingBuffer<dsp56k::InputFrame>::Capacity;
		auto fits = [&] { return inRing.size() + _frames <= capacity; };
		if (fits())
			return true;

		// The DSP takes an input frame for each output frame it gives, so the output ring's
		// growth wakes this wait; the slices cover frames that are taken without one.
		const auto deadline = std::chrono::steady_clock::now() + blockWaitLimit(_samples);
		bool ready;
		while (!(ready = fits()) && std::chrono::steady_clock::now() < deadline)
		{
			requestedOutputFrames = esai.getAudioOutputs().size() + (inRing.size() + _frames - capacity);
			outputAvailable.waitUntil(fits, std::min(deadline, std::chrono::steady_clock::now() + std::chrono::milliseconds(1)));
		}
		requestedOutputFrames = 0;
		return ready;
	}

	bool Board::isUcCaughtUp() const
	{
		if (!ucStarted.load() || ucWaitsAbandoned.load() || ucWaitsForDsp.load())
			return true;
		const uint32_t lag = esaiFrameIndex.load() - ucFrameIndex.load();
		return lag <= maxUcLagAtBlockFrames;
	}

	void Board::waitForUc(const uint32_t _frames)
	{
		if (isUcCaughtUp())
			return;

		const bool caughtUp =
			ucCaughtUp.waitUntil([this] { return isUcCaughtUp(); }, std::chrono::steady_clock::now() + blockWaitLimit(_frames));

		if (caughtUp)
			return;
		++ucWaitTimeouts;
		uint64_t more = 0;
		if (ucWaitTimeoutLog.allow(more))
		{
			LOG("The microcontroller lags " << (esaiFrameIndex.load() - ucFrameIndex.load())
											<< " frames behind the DSP and did not catch up in time, " << ucWaitTimeouts
											<< " blocks so far; MIDI may reach the firmware late" << LOG_REPEATS(more));
		}
	}

	void Board::notifyUcProgress()
	{
		// The audio side and the DSP may wait for the microcontroller (isUcCaughtUp). Only what
		// the microcontroller does makes it catch up (DSP frames make it lag), and every such
		// change comes here: a sleeper is woken once its wait is over, not at every refill.
		dsp56k::Doorbell::fence();
		if (ucCaughtUp.hasSleeper() && isUcCaughtUp())
			ucCaughtUp.ringIfSleeping();
	}

	bool Board::waitForOutput(const uint64_t _frames, const uint32_t _samples)
	{
		auto& outRing = dspUnit.peripheralsX.getEsai().getAudioOutputs();
		if (outRing.size() >= _frames)
			return true;

		const auto deadline = std::chrono::steady_clock::now() + blockWaitLimit(_samples);
		requestedOutputFrames = _frames;
		const bool ready = outputAvailable.waitUntil([&] { return outRing.size() >= _frames; }, deadline);
		requestedOutputFrames = 0;
		return ready;
	}

	void Board::onAudioTimeout(const uint32_t _samples, const bool _inputDropped)
	{
		++audioTimeouts;
		uint64_t more = 0;
		if (audioTimeoutLog.allow(more))
		{
			LOG("The DSP did not produce a block of " << _samples << " samples in time, " << audioTimeouts << " so far; silence instead"
													  << (_inputDropped ? ", its input dropped" : "") << LOG_REPEATS(more));
		}
	}

	bool Board::processUc()
	{
		processUcStep(false);
		return true;
	}

	void Board::syncUcToDsp()
	{
		uint32_t f = esaiFrameIndex.load(std::memory_order_acquire);
		if (f == lastEsaiFrameIndex)
		{
			resumeDsp();
			// Woken at the next multiple of dspAdvancedNotifyFrames. The index only grows, so
			// "new" is "different": the comparison survives the wrap after 2^32 frames.
			dspAdvanced.waitUntil(
				[&] {
					return ucWaitsAbandoned.load(std::memory_order_acquire) ||
						   esaiFrameIndex.load(std::memory_order_acquire) != lastEsaiFrameIndex;
				});
			f = esaiFrameIndex.load(std::memory_order_acquire);
		}

		const uint32_t d = f - lastEsaiFrameIndex;
		constexpr double perFrame = 1.0 / esaiFramesPerSecond;
		const double x = static_cast<double>(d) * static_cast<double>(kxMc.getSim().getSystemClockHz()) * perFrame + ucCycleFraction;

		// Replaces what was left: an overshoot below zero is forgiven.
		remainingUcCycles = static_cast<int64_t>(x);
		ucCycleFraction = x - static_cast<double>(remainingUcCycles);

		if (d > maxUcLagFrames)
			haltDsp();
		else
			resumeDsp();

		lastEsaiFrameIndex = f;
		ucFrameIndex.store(f);
		notifyUcProgress();
	}

	void Board::runUc(const uint32_t _steps)
	{
		for (uint32_t i = 0; i < _steps; ++i)
			processUcStep(true);
	}

	void Board::processUcStep(const bool _run)
	{
		if (!ucStarted.load(std::memory_order_relaxed))
			ucStarted.store(true);
		const bool dspRunsAudio = esaiFrameIndex.load(std::memory_order_acquire) != 0;
		if (remainingUcCycles <= 0 && dspRunsAudio)
			syncUcToDsp();

		// A run ends where the budget does, so the refill comes after the same instruction.
		// While the DSP's reset line is asserted every step reports it, as every instruction
		// does.
		uint32_t cycles;
		if (_run && !kxMc.isDspResetAsserted() && !pendingDspNmi)
		{
			const int64_t budget = dspRunsAudio ? remainingUcCycles : int64_t{unthrottledRunCycles};
			cycles = kxMc.run(static_cast<int32_t>(std::min<int64_t>(budget, std::numeric_limits<int32_t>::max())));
		}
		else
		{
			cycles = kxMc.exec();
		}

		// Unthrottled until the DSP program has produced its first frame.
		if (esaiFrameIndex.load(std::memory_order_acquire) != 0)
			remainingUcCycles -= cycles;

		updateHostFlags();

		if (pendingDspNmi && !kxMc.getPortQsPin6())
		{
			injectDspInterrupt(0x0A);
			pendingDspNmi = false;
		}

		transferDspToUc();

		if (kxMc.isDspResetAsserted())
		{
			if (hostWriteSeen)
				kxMc.dumpMemory("DSPreset");
			kxMc.notifyDSPBooted();
		}
	}

	void Board::onEsaiCallback()
	{
		// The only writer.
		const uint32_t frames = esaiFrameIndex.load(std::memory_order_relaxed) + 1;
		esaiFrameIndex.store(frames, std::memory_order_release);
		// The frame (in the ring and in the index) before the looks for sleepers: a sleeper that
		// this does not see sees the frame. A lost wake-up would not be made good by a later one:
		// no frames come while the DSP below, or the audio side (waitForUc), waits for the sleeper.
		dsp56k::Doorbell::fence();
		if (frames % dspAdvancedNotifyFrames == 0)
			dspAdvanced.ringIfSleeping();

		// Rung once per request: the audio side takes a while to wake up.
		uint64_t requested = requestedOutputFrames.load(std::memory_order_relaxed);
		if (requested && dspUnit.peripheralsX.getEsai().getAudioOutputs().size() >= requested &&
			requestedOutputFrames.compare_exchange_strong(requested, 0))
			outputAvailable.ringIfSleeping();

		// The microcontroller's refills hold the DSP only while its thread runs: one that gets no
		// processor for a while must not let the DSP run on without it.
		if (!isUcCaughtUp())
			ucCaughtUp.waitUntil([this] { return isUcCaughtUp(); });

		if (dspHalted.load(std::memory_order_acquire))
			dspReleased.waitUntil([this] { return !dspHalted.load(std::memory_order_acquire); });
	}

	void Board::haltDsp()
	{
		dspHalted.store(true, std::memory_order_release);
	}

	void Board::resumeDsp()
	{
		if (!dspHalted.load(std::memory_order_acquire))
			return;
		dspHalted.store(false, std::memory_order_release);
		dspReleased.ring();
	}

	void Board::waitDspWhile(const std::function<bool()>& _condition)
	{
		const bool wasHalted = dspHalted.load(std::memory_order_acquire);
		resumeDsp();
		// The audio side must not wait for a microcontroller that waits for the DSP, which runs
		// only as the audio side feeds it.
		ucWaitsForDsp.store(true);
		notifyUcProgress();

		// A DSP program may keep what it is waited for masked for good; that is the firmware's
		// business, but it says why the instrument has gone quiet.
		const auto start = std::chrono::steady_clock::now();
		bool reported = false;

		while (!ucWaitsAbandoned.load(std::memory_order_acquire) && _condition())
		{
			if (!reported && std::chrono::steady_clock::now() - start > longUcWait)
			{
				reported = true;
				uint64_t more = 0;
				if (longUcWaitLog.allow(more))
					LOG("The DSP has not taken what the microcontroller gave it for "
						<< std::chrono::duration_cast<std::chrono::seconds>(longUcWait).count()
						<< " s: its program does not serve the host port or keeps the interrupt masked" << LOG_REPEATS(more));
			}
			if (processingAudio.load(std::memory_order_acquire))
			{
				std::this_thread::yield();
				continue;
			}
			// The DSP may produce no frames at all (before its program runs the audio
			// interface, or while no audio arrives): wait for the notification or 1 ms, then
			// look again.
			dspAdvanced.waitOnce(std::chrono::milliseconds(1));
		}
		ucWaitsForDsp.store(false, std::memory_order_release);

		if (wasHalted && !dspHalted.load(std::memory_order_acquire))
			dspHalted.store(true, std::memory_order_release);
	}

	void Board::abandonUcWaits()
	{
		ucWaitsAbandoned = true;
		dspAdvanced.ring();
		notifyUcProgress();
		resumeDsp();
	}

	void Board::setBootMode(const BootMode _mode)
	{
		auto& buttons = kxMc.getButtons();
		auto press = [&](std::initializer_list<uint32_t> _buttons)
		{
			for (const auto b : _buttons)
				buttons.setButton(b, true);
		};

		switch (static_cast<uint8_t>(_mode))
		{
		case 0:
			for (const uint32_t b : {0u, 2u, 8u, 9u, 12u, 15u})
				buttons.setButton(b, false);
			break;
		case 1:
			press({0, 8});
			break;
		case 2:
			press({2, 8});
			break;
		case 3:
			press({12, 8});
			break;
		case 4:
			press({9});
			break;
		case 5:
			press({8});
			break;
		case 6:
			press({8, 15});
			break;
		default:
			break;
		}
	}
} // namespace kxLib
