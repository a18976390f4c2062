#include "instrument/device.h"

#include <algorithm>
#include <cstring>

namespace kxLib
{
	namespace
	{
		synthLib::SMidiEvent sysexEvent(const std::vector<uint8_t>& _bytes)
		{
			synthLib::SMidiEvent ev;
			ev.sysex = _bytes;
			return ev;
		}
	} // namespace

	Device::Device() : instrument(0), state(instrument), frontPanelRemote(instrument)
	{
		boot(nullptr);
	}

	Device::Device(const std::string& _romFile, const std::string& _initialPatchFile)
		: instrument(0, _romFile), state(instrument), frontPanelRemote(instrument)
	{
		boot(&_initialPatchFile);
	}

	Device::~Device() = default;

	void Device::boot(const std::string* _initialPatchFile)
	{
		if (!instrument.isValid())
			return;

		instrument.setButton(bootButton, true);
		while (!instrument.isBootCompleted())
			instrument.processNoAudio(bootBlockFrames, 0);
		instrument.setButton(bootButton, false);

		if (_initialPatchFile)
			state.initialize(*_initialPatchFile);
		else
			state.initialize();
	}

	bool Device::getState(std::vector<uint8_t>& _state, synthLib::StateType)
	{
		return state.getState(_state);
	}

	bool Device::setState(const std::vector<uint8_t>&, synthLib::StateType)
	{
		return false;
	}

	void Device::processAudio(const synthLib::AudioInputs& _inputs, const synthLib::AudioOutputs& _outputs, const size_t _frames)
	{
		if (!instrument.isValid())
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

		const uint32_t flags = instrument.getDirtyFlags();
		if (flags & Instrument::dirtyLcd)
			frontPanelRemote.sendLcd(remoteMidiOut);
		if (flags & Instrument::dirtyLeds)
			frontPanelRemote.sendLeds(remoteMidiOut);
	}

	void Device::readMidiOut(std::vector<synthLib::SMidiEvent>& _midiOut)
	{
		if (!instrument.isValid())
			return;

		instrument.readMidiOut(midiOutBytes);
		midiParser.write(midiOutBytes);
		midiParser.getEvents(_midiOut);
		midiOutBytes.clear();

		// Every event the array holds now passes the store, those the caller put there too; the
		// answers appended here do not.
		const size_t count = _midiOut.size();
		State::Responses responses;
		for (size_t i = 0; i < count; ++i)
		{
			responses.clear();
			state.receive(responses, _midiOut[i], State::sourceDevice);
			for (const auto& r : responses)
				_midiOut.push_back(sysexEvent(r));
		}

		if (!remoteMidiOut.empty())
		{
			_midiOut.insert(_midiOut.begin(), remoteMidiOut.begin(), remoteMidiOut.end());
			remoteMidiOut.clear();
		}
	}

	bool Device::sendMidi(const synthLib::SMidiEvent& _ev, std::vector<synthLib::SMidiEvent>& _response)
	{
		if (!instrument.isValid())
			return true;

		if (!_ev.sysex.empty() && frontPanelRemote.receive(remoteMidiOut, _ev.sysex))
			return true;

		State::Responses responses;
		const bool consumed = state.receive(responses, _ev, State::sourceHost);
		for (const auto& r : responses)
			_response.push_back(sysexEvent(r));
		if (!consumed)
			instrument.sendMidiEvent(_ev);
		return true;
	}

	void Device::createDefaultMulti(std::vector<uint8_t>& _out)
	{
		_out.assign(defaultMultiSize, 0);
		_out[0] = 127;
		for (size_t i = 1; i <= 4; ++i)
			_out[i] = 120;
		std::memcpy(&_out[16], "Emu-Plugin-Multi", 16);

		for (uint32_t i = 0; i < 16; ++i)
		{
			const size_t base = 32 + 22 * i;
			auto set = [&](size_t _o, uint8_t _v)
			{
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
