#include "instrument/board.h"

#include "dsp/core/logging.h"

#include <chrono>
#include <thread>

namespace kxLib
{
	Board::Board(std::string _romFile, const dsp56k::JitFactory _dspEngine)
		: romFile(std::move(_romFile)), rom(romFile), kxMc(rom), dspUnit(_dspEngine), dspThread(prepareDsp()), ucHostPort(&kxMc.getHdi08()),
		  dspHostPort(&dspUnit.peripheralsX.getHDI08()), audioInputs(2), audioOutputs(6)
	{
		if (!rom.isValid())
			return;
		dspThread.setPrintReport(false);
		connectChips();
	}

	dsp56k::DSP& Board::prepareDsp()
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
		return dspUnit.dsp;
	}

	Board::~Board()
	{
		{
			std::lock_guard lock(dspHaltMutex);
			dspHalted = false;
		}
		dspHaltCv.notify_all();
		dspThread.join();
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

		if (esaiFrameIndex.load(std::memory_order_acquire) == 0)
			return;

		processingAudio = true;

		auto& esai = dspUnit.peripheralsX.getEsai();
		const dsp56k::TWord* inputs[8] = {audioInputs[0].data(), audioInputs[1].data()};
		esai.processAudioInput(inputs, _frames, _latency);

		// Wait for all but the last 8 frames here; the pops below wait for those on the ring.
		const uint64_t threshold = _frames <= 4 ? 0 : 2ull * _frames - 8;
		auto& outRing = esai.getAudioOutputs();
		if (outRing.size() < threshold)
		{
			requestedOutputFrames = threshold;
			std::unique_lock lock(outputAvailableMutex);
			outputAvailableCv.wait(lock, [&] { return outRing.size() >= threshold; });
			requestedOutputFrames = 0;
		}

		dsp56k::TWord* outputs[12] = {audioOutputs[0].data(), audioOutputs[1].data(), audioOutputs[2].data(),
									  audioOutputs[3].data(), audioOutputs[4].data(), audioOutputs[5].data()};
		esai.processAudioOutput(outputs, _frames);

		processingAudio = false;
	}

	bool Board::processUc()
	{
		processUcStep();
		return true;
	}

	void Board::syncUcToDsp()
	{
		uint32_t f = esaiFrameIndex.load(std::memory_order_acquire);
		if (f == lastEsaiFrameIndex)
		{
			resumeDsp();
			std::unique_lock lock(dspAdvancedMutex);
			dspAdvancedCv.wait(lock, [&] { return esaiFrameIndex.load(std::memory_order_acquire) > lastEsaiFrameIndex; });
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
	}

	void Board::processUcStep()
	{
		const bool dspRunsAudio = esaiFrameIndex.load(std::memory_order_acquire) != 0;
		if (remainingUcCycles <= 0 && dspRunsAudio)
			syncUcToDsp();

		const uint32_t cycles = kxMc.exec();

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
		const uint32_t frames = esaiFrameIndex.fetch_add(1, std::memory_order_acq_rel) + 1;
		if (frames % dspAdvancedNotifyFrames == 0)
			dspAdvancedCv.notify_one();

		const uint64_t requested = requestedOutputFrames.load(std::memory_order_acquire);
		if (requested && dspUnit.peripheralsX.getEsai().getAudioOutputs().size() >= requested)
		{
			// Taking the mutex closes the gap between the waiter's check and its sleep: a
			// notification lost there would leave the audio side asleep while the DSP is held.
			std::lock_guard lock(outputAvailableMutex);
			outputAvailableCv.notify_one();
		}

		std::unique_lock lock(dspHaltMutex);
		dspHaltCv.wait(lock, [this] { return !dspHalted.load(std::memory_order_acquire); });
	}

	void Board::haltDsp()
	{
		if (dspHalted.load(std::memory_order_acquire))
			return;
		std::lock_guard lock(dspHaltMutex);
		dspHalted = true;
	}

	void Board::resumeDsp()
	{
		if (!dspHalted.load(std::memory_order_acquire))
			return;
		{
			std::lock_guard lock(dspHaltMutex);
			dspHalted = false;
		}
		dspHaltCv.notify_one();
	}

	void Board::waitDspWhile(const std::function<bool()>& _condition)
	{
		const bool wasHalted = dspHalted.load(std::memory_order_acquire);
		resumeDsp();

		while (_condition())
		{
			if (processingAudio.load(std::memory_order_acquire))
			{
				std::this_thread::yield();
				continue;
			}
			// The DSP may produce no frames at all (before its program runs the audio
			// interface, or while no audio arrives): wait for the notification or 1 ms, then
			// look again.
			std::unique_lock lock(dspAdvancedMutex);
			dspAdvancedCv.wait_for(lock, std::chrono::milliseconds(1));
		}

		if (wasHalted && !dspHalted.load(std::memory_order_acquire))
		{
			std::lock_guard lock(dspHaltMutex);
			dspHalted = true;
		}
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
