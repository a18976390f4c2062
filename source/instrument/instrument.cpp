#include "instrument/instrument.h"

#include "dsp/core/logging.h"
#include "dsp/core/threadTools.h"
#include "synth/midiBufferParser.h"
#include "synth/os.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <thread>

namespace kxLib
{
	namespace
	{
		std::string findFirmware()
		{
			auto file = synthLib::findROM(Instrument::romSize);
			if (file.empty())
				file = synthLib::findFile(".mid", Instrument::updateMinSize, Instrument::updateMaxSize);
			if (file.empty())
			{
				auto beside = synthLib::getModulePath(true);
				if (beside.empty())
					beside = synthLib::validatePath(synthLib::getCurrentDirectory());
				const auto module = synthLib::getModulePath(false);
				LOG("No firmware found: looked for a "
					<< Instrument::romSize << "-byte .bin in " << beside << (module.empty() || module == beside ? "" : " and " + module)
					<< " and for a " << Instrument::updateMinSize << " to " << Instrument::updateMaxSize << "-byte update .mid in "
					<< beside << "; the instrument stays silent");
			}
			return file;
		}
	} // namespace

	std::string Instrument::whereFirmwareGoes()
	{
		auto beside = synthLib::getModulePath(true);
		if (beside.empty())
			beside = synthLib::validatePath(synthLib::getCurrentDirectory());
		const auto module = synthLib::getModulePath(false);
		std::ostringstream s;
		s << "Put the instrument's firmware into " << beside << ": its flash image as a .bin file of exactly " << romSize << " bytes"
		  << (module.empty() || module == beside ? "" : " (also found in " + module + ")")
		  << ", or an operating-system update as a .mid file of " << updateMinSize << " to " << updateMaxSize << " bytes.";
		return s.str();
	}

	void Instrument::refuse(const std::string& _reason)
	{
		LOG(_reason << ": the instrument stays silent");
		problem = _reason + ". " + whereFirmwareGoes();
	}

	Instrument::Instrument(const uint32_t _bootMode) : Instrument(_bootMode, findFirmware()) {}

	Instrument::Instrument(const uint32_t _bootMode, const std::string& _romFile, const dsp56k::JitFactory _dspEngine)
	{
		if (_romFile.empty())
			problem = "No firmware found. " + whereFirmwareGoes();
		else
			board = std::make_unique<Board>(_romFile, _dspEngine);
		if (board && !board->isValid())
			refuse("The firmware file " + _romFile + " is neither a " + std::to_string(romSize) +
				   "-byte image nor an update that converts into one");
		// A board without a program still runs its DSP, waiting for a microcontroller that never
		// comes: nothing of it may stay.
		if (!isValid() || !hasProgramAtEntry())
		{
			board.reset();
			return;
		}

		if (_bootMode != 0)
			board->setBootMode(static_cast<BootMode>(_bootMode));
		midiInBytes.reserve(1024);
		midiInSizes.reserve(256);
		midiOutBytes.reserve(midiOutReserve);
		midiScratch.reserve(midiOutReserve);

		auto& mc = board->getKxMc();
		mc.getLeds().setChangeCallback([this] { dirtyFlags.fetch_or(dirtyLeds); });
		mc.getLcd().setChangeCallback([this] { dirtyFlags.fetch_or(dirtyLcd); });

		ucThread = std::make_unique<std::thread>([this] { ucThreadFunc(); });
	}

	bool Instrument::hasProgramAtEntry()
	{
		// Read before the microcontroller runs: the firmware may program its flash. An erased
		// (0xFF) or cleared (0x00) flash, or any other run of one value, holds no instruction a
		// firmware would start with.
		const auto& flash = board->getKxMc().getFlash();
		constexpr size_t entry = KxMc::entryPoint - KxMc::flashBase;
		constexpr size_t span = 16;
		if (flash.size() >= entry + span &&
			std::any_of(flash.begin() + entry, flash.begin() + entry + span, [&](uint8_t _b) { return _b != flash[entry]; }))
			return true;
		std::ostringstream reason;
		reason << "The firmware image holds no program at its entry point (" << span << " bytes of "
			   << HEXN(uint32_t{flash.size() > entry ? flash[entry] : 0u}, 2) << ")";
		refuse(reason.str());
		return false;
	}

	Instrument::~Instrument()
	{
		stop();
	}

	void Instrument::stop()
	{
		if (!isValid())
			return;

		board->processAudio(1, 0);
		stopRequest = true;
		// The thread may be waiting for a DSP that never takes what it waits for: a host removing
		// the plug-in must not wait with it.
		board->abandonUcWaits();
		const auto& outputs = board->getDspUnit().peripheralsX.getEsai().getAudioOutputs();
		while (stopRequest.load())
		{
			if (outputs.empty())
				std::this_thread::yield();
			else
				board->processAudio(1, 0);
		}
		ucThread->join();
		ucThread.reset();
		board.reset();
	}

	void Instrument::ucThreadFunc()
	{
		dsp56k::ThreadTools::setCurrentThreadName("MC68331");
		while (!stopRequest.load())
		{
			// 256 steps between looks at the flag, each a run up to the end of the budget.
			board->runUc(32 * 8);
			publishInstrumentTime();
		}
		stopRequest = false;
		board->resumeDsp();
	}

	void Instrument::publishInstrumentTime()
	{
		// The clock is the firmware's to program: each batch's cycles count at the clock they ran at.
		auto& mc = board->getKxMc();
		const uint64_t cycles = mc.getCycles();
		const uint32_t hz = mc.getSim().getSystemClockHz();
		if (hz)
			ucTimeSamples += static_cast<double>(cycles - publishedUcCycles) * DspUnit::sampleRateHz / hz;
		publishedUcCycles = cycles;
		ucSamples.store(static_cast<uint64_t>(ucTimeSamples), std::memory_order_release);
	}

	dsp56k::TWord Instrument::toWord(const float _x)
	{
		float y = _x * 8388608.0f;
		if (!(y >= -8388608.0f)) // also a NaN
			y = -8388608.0f;
		else if (y > 8388607.0f)
			y = 8388607.0f;
		return static_cast<dsp56k::TWord>(static_cast<int32_t>(y)) & 0xffffff;
	}

	float Instrument::toFloat(const dsp56k::TWord _w)
	{
		return static_cast<float>(dsp56k::signextend24(_w)) * (1.0f / 8388608.0f);
	}

	void Instrument::process(const float* const* _inputs, float* const* _outputs, const uint32_t _frames, const uint32_t _latency)
	{
		std::lock_guard guard(lock);
		board->ensureBufferSize(_frames);

		auto& in = board->getAudioInputs();
		for (uint32_t c = 0; c < 2; ++c)
		{
			for (uint32_t j = 0; j < _frames; ++j)
				in[c][j] = toWord(_inputs[c][j]);
		}

		processInternal(_frames, _latency);

		const auto& out = board->getAudioOutputs();
		for (uint32_t c = 0; c < 6; ++c)
		{
			for (uint32_t j = 0; j < _frames; ++j)
				_outputs[c][j] = toFloat(out[c][j]);
		}
	}

	void Instrument::processNoAudio(const uint32_t _frames, const uint32_t _latency)
	{
		std::lock_guard guard(lock);
		processInternal(_frames, _latency);
	}

	void Instrument::processInternal(const uint32_t _frames, const uint32_t _latency)
	{
		// The firmware takes the block's MIDI no earlier than it has run up to the block.
		board->waitForUc(_frames);
		{
			std::lock_guard staging(stagingLock);
			passStagedMidi();
		}
		board->processAudio(_frames, _latency);
		board->getMidiIn().reportDrops();

		// Appended: bytes that nobody has read yet stay.
		midiScratch.clear();
		board->receiveMidi(midiScratch);
		midiOutBytes.insert(midiOutBytes.end(), midiScratch.begin(), midiScratch.end());
	}

	void Instrument::passStagedMidi()
	{
		size_t at = 0;
		for (const uint32_t size : midiInSizes)
		{
			board->sendMidi(&midiInBytes[at], size);
			at += size;
		}
		midiInBytes.clear();
		midiInSizes.clear();
		stagedSysexBytes.store(0, std::memory_order_relaxed);
	}

	void Instrument::stageMidi(const uint8_t* _message, const size_t _size)
	{
		if (!_size || !isValid())
			return;
		midiInBytes.insert(midiInBytes.end(), _message, _message + _size);
		midiInSizes.push_back(static_cast<uint32_t>(_size));
		if (_message[0] == 0xF0)
			stagedSysexBytes.fetch_add(_size, std::memory_order_relaxed);
		// With no block to take them (a host that restores states without playing), the queue's
		// limits hold them now, losing the oldest whole: they must not pile up here.
		if (midiInBytes.size() > MidiInQueue::defaultChannelLaneBytes + MidiInQueue::defaultBulkLaneBytes)
			passStagedMidi();
	}

	size_t Instrument::getPendingSysexBytes() const
	{
		return stagedSysexBytes.load(std::memory_order_relaxed) + (isValid() ? board->getMidiIn().getPendingBulkBytes() : 0);
	}

	void Instrument::sendMidi(const synthLib::ByteView _bytes)
	{
		std::lock_guard guard(stagingLock);
		stageMidi(_bytes.data(), _bytes.size());
	}

	void Instrument::sendMidiNow(const synthLib::ByteView _bytes)
	{
		std::lock_guard guard(stagingLock);
		passNow(_bytes.data(), _bytes.size());
	}

	void Instrument::passNow(const uint8_t* _message, const size_t _size)
	{
		// Behind what waits for the next block, so that the firmware gets the messages in the order
		// they were sent; the block hands them over.
		if (!midiInSizes.empty())
			stageMidi(_message, _size);
		else if (_size && isValid())
			board->sendMidi(_message, _size);
	}

	void Instrument::sendMidi(const uint8_t _a)
	{
		std::lock_guard guard(stagingLock);
		stageMidi(&_a, 1);
	}

	void Instrument::sendMidi(const uint8_t _a, const uint8_t _b)
	{
		const uint8_t m[] = {_a, _b};
		std::lock_guard guard(stagingLock);
		stageMidi(m, 2);
	}

	void Instrument::sendMidi(const uint8_t _a, const uint8_t _b, const uint8_t _c)
	{
		const uint8_t m[] = {_a, _b, _c};
		std::lock_guard guard(stagingLock);
		stageMidi(m, 3);
	}

	void Instrument::sendMidiEvent(const synthLib::SMidiEvent& _event)
	{
		if (!_event.sysex.empty())
		{
			sendMidi(_event.sysex);
			return;
		}
		const uint8_t m[] = {_event.a, _event.b, _event.c};
		const auto length = static_cast<size_t>(std::clamp(synthLib::MidiBufferParser::lengthFromStatusByte(_event.a), 1, 3));
		std::lock_guard guard(stagingLock);
		stageMidi(m, length);
	}

	void Instrument::sendMidiEventNow(const synthLib::SMidiEvent& _event)
	{
		if (!_event.sysex.empty())
		{
			sendMidiNow(_event.sysex);
			return;
		}
		const uint8_t m[] = {_event.a, _event.b, _event.c};
		const auto length = static_cast<size_t>(std::clamp(synthLib::MidiBufferParser::lengthFromStatusByte(_event.a), 1, 3));
		std::lock_guard guard(stagingLock);
		passNow(m, length);
	}

	void Instrument::readMidiOut(std::vector<uint8_t>& _out)
	{
		// Copied, not swapped: the list keeps the room it was given, whatever the caller's has.
		std::lock_guard guard(lock);
		_out.assign(midiOutBytes.begin(), midiOutBytes.end());
		midiOutBytes.clear();
	}

	bool Instrument::getButton(const uint32_t _index)
	{
		return board->getKxMc().getButtons().getButtonState(_index) != 0;
	}

	void Instrument::setButton(const uint32_t _index, const bool _pressed)
	{
		board->getKxMc().getButtons().setButton(_index, _pressed);
	}

	uint8_t Instrument::getEncoder(const uint32_t _index)
	{
		return board->getKxMc().getButtons().getEncoderPosition(_index);
	}

	void Instrument::rotateEncoder(const uint32_t _index, const int32_t _delta)
	{
		std::lock_guard guard(lock);
		board->getKxMc().getButtons().rotate(_index, _delta);
	}

	bool Instrument::getLedState(const uint32_t _index)
	{
		return board->getKxMc().getLeds().getLedState(_index) != 0;
	}

	void Instrument::readLcd(char _out[lcdTextSize])
	{
		board->getKxMc().getLcd().getText(_out);
	}

	bool Instrument::readCustomLcdCharacter(uint8_t _out[8], const uint32_t _index)
	{
		std::lock_guard guard(lock);
		return board->getKxMc().getLcd().getCgData(_index, _out);
	}
} // namespace kxLib
