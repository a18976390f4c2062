/*
 * Boots the instrument in the constructor and then carries audio and MIDI between it and the host.
 * A host event goes to the front panel remote, then to the store (state), which may answer or
 * consume it, and only then to the instrument; what the firmware sends also passes the store
 * before the host gets it. storeLock guards the store and the shared response list once the device
 * is built. While isValid() is false, audio is silent and events are dropped.
 */
#include "instrument/device.h"

#include "dsp/core/logging.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <sstream>
#include <thread>

namespace kxLib
{
	namespace
	{
		synthLib::SMidiEvent sysexEvent(synthLib::SysexBytes&& _bytes)
		{
			synthLib::SMidiEvent ev;
			ev.sysex = std::move(_bytes);
			return ev;
		}
	} // namespace

	// The null pointer makes boot choose the initialize overload without a patch file.
	Device::Device() : instrument(0), storeLink(instrument), state(storeLink), frontPanelRemote(instrument)
	{
		reserveMidi();
		booted = boot(nullptr, {});
	}

	Device::Device(const std::string& _romFile, const std::string& _initialPatchFile, const BootLimits& _limits)
		: instrument(0, _romFile), storeLink(instrument), state(storeLink), frontPanelRemote(instrument)
	{
		reserveMidi();
		booted = boot(&_initialPatchFile, _limits);
	}

	void Device::reserveMidi()
	{
		// A block's worth, so that the audio thread does not grow the lists.
		midiOutBytes.reserve(Instrument::midiOutReserve);
		remoteMidiOut.reserve(64);
		responses.reserve(16);
	}

	Device::~Device() = default;

	// The steps depend on each other: the store asks the firmware for its global dump, which needs
	// a firmware that has finished booting. A failure after the image check stops the instrument,
	// and problem then holds the reason.
	bool Device::boot(const std::string* _initialPatchFile, const BootLimits& _limits)
	{
		if (!instrument.isValid())
		{
			problem = instrument.getProblem();
			return false;
		}

		if (!waitForFirmware(_limits))
		{
			instrument.stop();
			return false;
		}

		const bool initialized =
			_initialPatchFile ? state.initialize(*_initialPatchFile, _limits.globalDump) : state.initialize(_limits.globalDump);
		if (!initialized)
		{
			refuse("The firmware did not answer the global dump request");
			instrument.stop();
		}
		return initialized;
	}

	// The hint about where firmware goes is added only when the firmware is to blame, not when the
	// machine was too slow.
	void Device::refuse(const std::string& _reason, const bool _firmwareAtFault)
	{
		LOG(_reason << "; the instrument stays silent");
		problem = _reason + "." + (_firmwareAtFault ? " " + Instrument::whereFirmwareGoes() : std::string());
	}

	bool Device::waitForFirmware(const BootLimits& _limits)
	{
		using namespace std::chrono;
		const auto wallStart = steady_clock::now();
		const uint64_t ucStart = instrument.getMicrocontrollerSamples();
		const uint64_t dspStart = instrument.getInstrumentSamples();
		// Multiplies before dividing, since _samples / 44100 would be 0 for anything under a
		// second: 22050 samples give 500 ms.
		auto ms = [](uint64_t _samples) { return _samples * 1000 / 44100; };

		// Held during the whole wait and released on both ways out, refusal and success.
		instrument.setButton(bootButton, true);
		std::ostringstream refusal;
		while (!instrument.isBootCompleted())
		{
			const auto report = instrument.getStartReport();
			const uint64_t ucSamples = instrument.getMicrocontrollerSamples() - ucStart;
			const uint64_t dspSamples = instrument.getInstrumentSamples() - dspStart;
			const auto wall = duration_cast<milliseconds>(steady_clock::now() - wallStart);
			// The most specific reason comes first: a crashed firmware would in time also exceed
			// the limits below, and the message would then hide the crash.
			if (report.fault != KxMc::StartFault::None)
				refusal << "The firmware crashed while booting: " << KxMc::describe(report.fault) << " at " << HEXN(report.faultPc, 8);
			else if (!report.dspDriven && ucSamples >= _limits.samplesToDriveDsp)
				refusal << "The firmware showed no sign of booting: it did not start its DSP within " << ms(ucSamples)
						<< " ms of the microcontroller's time";
			else if (dspSamples >= _limits.instrumentSamples)
				refusal << "The firmware did not finish booting within " << ms(dspSamples) << " ms of the instrument's audio";
			// An empty stream means that no other reason was found, so wall time is blamed last.
			const bool tooSlow = refusal.tellp() == 0 && wall >= _limits.wallTime;
			if (tooSlow)
				refusal << "The firmware did not finish booting within " << wall.count() << " ms of wall time (" << ms(dspSamples)
						<< " ms of the instrument's audio): the machine is too slow for it";
			if (refusal.tellp() > 0)
			{
				instrument.setButton(bootButton, false);
				refuse(refusal.str(), !tooSlow);
				return false;
			}

			const uint64_t before = instrument.getInstrumentSamples();
			instrument.processNoAudio(bootBlockFrames, 0);
			// Until its DSP produces audio the firmware runs on its own; no need to spin.
			if (instrument.getInstrumentSamples() == before)
				std::this_thread::sleep_for(microseconds(200));
		}
		instrument.setButton(bootButton, false);
		instrument.stopWatchingStart();
		return true;
	}

	bool Device::getState(std::vector<uint8_t>& _state, synthLib::StateType)
	{
		// Keeps MIDI from changing the store while its dumps are collected.
		std::lock_guard lock(storeLock);
		return state.getState(_state);
	}

	bool Device::setState(const std::vector<uint8_t>& _state, synthLib::StateType)
	{
		if (!isValid())
			return false;

		// Only whole dumps of the instrument, back to back, as getState writes them.
		size_t readable = 0;
		// The whole chain is checked before anything is restored, so a bad byte near the end
		// cannot leave half a state behind.
		for (size_t i = 0; i < _state.size();)
		{
			const size_t size = _state.size() - i;
			const uint8_t* m = &_state[i];
			const State::Dump* dump = nullptr;
			// Five bytes are needed to read the command in m[4]. The device id in m[3] is not
			// compared, so a dump with any id passes.
			if (size >= 5 && m[0] == 0xF0 && m[1] == 0x3E && m[2] == 0x10)
			{
				for (const auto& d : State::dumps)
				{
					if (d.cmdDump == m[4] && d.type != State::DumpType::Dump7)
						dump = &d;
				}
			}
			// The order of the tests keeps the reads in range: with 399 bytes left of a 400-byte
			// dump, the size test fails before m[399] is read.
			if (!dump || size < dump->dumpSize || m[dump->dumpSize - 1] != 0xF7)
			{
				LOG("State of " << _state.size() << " bytes is not readable at byte " << i << ": the instrument is left as it is");
				return false;
			}
			i += dump->dumpSize;
			++readable;
		}
		// Only an empty state gets here with a count of 0; any other input has failed in the loop
		// or counted a dump.
		if (!readable)
		{
			LOG("State holds no dumps: the instrument is left as it is");
			return false;
		}
		std::lock_guard lock(storeLock);
		return state.restore(_state);
	}

	bool Device::setStateUnversioned(const std::vector<uint8_t>& _state)
	{
		LOG("State of " << _state.size() << " bytes without a version header is not restored");
		return false;
	}

	void Device::processAudio(const synthLib::AudioInputs& _inputs, const synthLib::AudioOutputs& _outputs, const size_t _frames)
	{
		if (!isValid())
		{
			for (uint32_t c = 0; c < getChannelCountOut(); ++c)
			{
				if (_outputs[c])
					std::fill_n(_outputs[c], _frames, 0.0f);
			}
			return;
		}

		const float* inputs[2] = {_inputs[0], _inputs[1]};
		float* outputs[6] = {_outputs[0], _outputs[1], _outputs[2], _outputs[3], _outputs[4], _outputs[5]};
		instrument.process(inputs, outputs, static_cast<uint32_t>(_frames), getExtraLatencySamples());

		// Display and LED changes are only queued here; the next readMidiOut hands them to the
		// host.
		const uint32_t flags = instrument.getDirtyFlags();
		if (flags & Instrument::dirtyLcd)
			frontPanelRemote.sendLcd(remoteMidiOut);
		if (flags & Instrument::dirtyLeds)
			frontPanelRemote.sendLeds(remoteMidiOut);
	}

	void Device::readMidiOut(std::vector<synthLib::SMidiEvent>& _midiOut)
	{
		if (!isValid())
			return;

		instrument.readMidiOut(midiOutBytes);
		midiParser.write(midiOutBytes);
		const size_t first = _midiOut.size();
		midiParser.getEvents(_midiOut);
		midiOutBytes.clear();

		// What the firmware sent passes the store. What the caller put there before is the store's
		// own answers to the block's input: passed again, a parameter request's answer (which keeps
		// the request's command) would be answered a second time.
		const size_t count = _midiOut.size();
		// The count is fixed before the loop, so the answers appended below are not passed to the
		// store again: with first = 2 and three parsed events, the loop visits 2 to 4 and answers
		// start at 5. Indices stay valid when push_back moves the list.
		if (count > first)
		{
			std::lock_guard lock(storeLock);
			for (size_t i = first; i < count; ++i)
			{
				responses.clear();
				state.receive(responses, _midiOut[i], State::sourceDevice);
				for (auto& r : responses)
					_midiOut.push_back(sysexEvent(std::move(r)));
			}
			responses.clear();
		}

		if (!remoteMidiOut.empty())
		{
			// Front panel events go ahead of everything else in the list. The moved-from entries
			// remain in remoteMidiOut, hence the clear.
			_midiOut.insert(_midiOut.begin(), std::make_move_iterator(remoteMidiOut.begin()), std::make_move_iterator(remoteMidiOut.end()));
			remoteMidiOut.clear();
		}
	}

	bool Device::sendMidi(const synthLib::SMidiEvent& _ev, std::vector<synthLib::SMidiEvent>& _response)
	{
		if (!isValid())
			return true;

		// A front panel command ends here; its answers go to remoteMidiOut and so leave with
		// readMidiOut, not through _response.
		if (!_ev.sysex.empty() && frontPanelRemote.receive(remoteMidiOut, _ev.sysex))
			return true;

		std::lock_guard lock(storeLock);
		return passStore(_ev, _response);
	}

	bool Device::sendMidiNow(const synthLib::SMidiEvent& _ev, std::vector<synthLib::SMidiEvent>& _response)
	{
		// False tells the caller that nothing was sent and the event is still its own to deliver.
		if (!isValid() || (!_ev.sysex.empty() && FrontPanelRemote::isCommand(_ev.sysex)))
			return false;

		std::lock_guard lock(storeLock);
		// What the store sends on its own account for this event (a request after a program
		// change, a change it forwards) goes the same way, in the same order.
		storeLink.now = true;
		passStore(_ev, _response);
		// Reset before the lock is released, so that sendMidi, which takes the same lock, never
		// finds it set.
		storeLink.now = false;
		return true;
	}

	// The caller must hold storeLock: responses and storeLink.now are shared. Returns true whether
	// the store consumed the event or it went on to the instrument.
	bool Device::passStore(const synthLib::SMidiEvent& _ev, std::vector<synthLib::SMidiEvent>& _response)
	{
		responses.clear();
		const bool consumed = state.receive(responses, _ev, State::sourceHost);
		for (auto& r : responses)
			_response.push_back(sysexEvent(std::move(r)));
		responses.clear();
		if (consumed)
			return true;
		if (storeLink.now)
			instrument.sendMidiEventNow(_ev);
		else
			instrument.sendMidiEvent(_ev);
		return true;
	}

	// Builds a 32-byte header followed by 16 parts of 22 bytes; bytes not set below stay 0.
	void Device::createDefaultMulti(std::vector<uint8_t>& _out)
	{
		_out.assign(defaultMultiSize, 0);
		_out[0] = 127;
		for (size_t i = 1; i <= 4; ++i)
			_out[i] = 120;
		// Exactly 16 characters without the terminator, filling bytes 16 to 31 up to the first
		// part.
		std::memcpy(&_out[16], "Emu-Plugin-Multi", 16);

		for (uint32_t i = 0; i < 16; ++i)
		{
			const size_t base = 32 + 22 * i;
			auto set = [&](size_t _o, uint8_t _v)
			{
				// Drops writes past the end of the buffer. Part 15 starts at 32 + 22 * 15 = 362,
				// so the highest index written is 378.
				if (base + _o < _out.size())
					_out[base + _o] = _v;
			};
			set(0, static_cast<uint8_t>(i));
			set(2, static_cast<uint8_t>(i));
			set(3, 127);
			set(4, 64);
			set(5, 64);
			set(6, 0);
			set(7, 3);
			set(8, 64);
			set(11, 0);
			set(12, 0);
			set(13, 127);
			set(14, 0);
			set(15, 127);
			set(16, 63);
		}
	}
} // namespace kxLib
