/*
 * Runs a block in a fixed order, MIDI in, audio, MIDI out, with each step left to a virtual of the
 * concrete device. The rest is defaults for optional abilities, the latency cap and a silent run
 * through the same process call.
 */
#include "synth/device.h"

#include "dsp/core/logging.h"

namespace synthLib
{
	Device::~Device() = default;

	void Device::process(const AudioInputs& _inputs, const AudioOutputs& _outputs, const size_t _frames,
						 const std::vector<SMidiEvent>& _midiIn, std::vector<SMidiEvent>& _midiOut)
	{
		for (const auto& ev : _midiIn)
			sendMidi(ev, _midiOut);

		processAudio(_inputs, _outputs, _frames);

		readMidiOut(_midiOut);
	}

	bool Device::sendMidiNow(const SMidiEvent&, std::vector<SMidiEvent>&)
	{
		return false;
	}

	bool Device::setStateUnversioned(const std::vector<uint8_t>&)
	{
		return false;
	}

	void Device::setExtraLatencySamples(const uint32_t _samples)
	{
		// A request for 5000 is stored as 4096, and the log line below shows the stored value.
		m_extraLatencySamples = _samples <= MaxExtraLatencySamples ? _samples : MaxExtraLatencySamples;

		LOG("Latency set to " << m_extraLatencySamples << " samples at " << getSamplerate() << " Hz");

		if (_samples > MaxExtraLatencySamples)
		{
			LOG("Warning, limited requested latency " << _samples << " to maximum value " << MaxExtraLatencySamples
													  << ", audio will be out of sync!");
		}
	}

	void Device::dummyProcess(const uint32_t _frames)
	{
		std::vector<float> buffer(_frames, 0.0f);
		// One buffer serves as input and output, so the silence is overwritten as the device
		// writes. The empty midi vector can likewise play both roles, as the event loop in process
		// has nothing to walk.
		const AudioInputs inputs{buffer.data(), buffer.data(), nullptr, nullptr};
		AudioOutputs outputs{};
		outputs[0] = buffer.data();
		outputs[1] = buffer.data();
		std::vector<SMidiEvent> midi;
		process(inputs, outputs, _frames, midi, midi);
	}
} // namespace synthLib
