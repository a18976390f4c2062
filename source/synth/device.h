#pragma once

// The abstract emulated instrument that the plug-in core and the resampler drive.
//
// Threading: process, setExtraLatencySamples and the state operations are called one at a time,
// by the plug-in core under its processing lock (normally on the host's audio thread);
// sendMidiNow and getMidiInBacklogBytes from any thread.
// Units: frames and latencies are device samples at getSamplerate().

#include "synth/midiTypes.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace synthLib
{
	class Device
	{
	public:
		static constexpr uint32_t MaxExtraLatencySamples = 4096;

		Device() = default;
		Device(const Device&) = delete;
		Device& operator=(const Device&) = delete;
		virtual ~Device();

		// Hands every event of _midiIn to sendMidi (answers land in _midiOut first), runs
		// processAudio, then appends the device's own output through readMidiOut. _midiOut is
		// not emptied: the caller owns it. Event offsets are not honoured below this call: every
		// event takes effect at the start of the call's audio (see timingRoad.md).
		virtual void process(const AudioInputs& _inputs, const AudioOutputs& _outputs, size_t _frames,
							 const std::vector<SMidiEvent>& _midiIn, std::vector<SMidiEvent>& _midiOut);

		// The device's own delay from a MIDI event to its audible effect.
		virtual uint32_t getLatencyMidiToOutput() const { return 0; }
		// The device's own delay from audio input to audio output.
		virtual uint32_t getLatencyInputToOutput() const { return 0; }

		// The fixed native rate in Hz.
		virtual float getSamplerate() const = 0;
		virtual bool isValid() const = 0;

		// Appends the state of the given type to _state.
		virtual bool getState(std::vector<uint8_t>& _state, StateType _type) = 0;
		// Restores from bytes written by getState.
		virtual bool setState(const std::vector<uint8_t>& _state, StateType _type) = 0;
		// Restores from a blob without the plug-in core's version header; unsupported here.
		virtual bool setStateUnversioned(const std::vector<uint8_t>& _state);

		// Leading entries of AudioInputs (at most 4) and AudioOutputs (at most 12) in use.
		virtual uint32_t getChannelCountIn() const = 0;
		virtual uint32_t getChannelCountOut() const = 0;

		// Appends what the device produced since the last call.
		virtual void readMidiOut(std::vector<SMidiEvent>& _midiOut) = 0;
		// Runs the emulation for _frames samples, writing every output it reports.
		virtual void processAudio(const AudioInputs& _inputs, const AudioOutputs& _outputs, size_t _frames) = 0;
		// Hands one event to the device; immediate answers are appended to _response.
		virtual bool sendMidi(const SMidiEvent& _ev, std::vector<SMidiEvent>& _response) = 0;

		// Any thread, also while process runs on another: hands one event to the device at once,
		// past process and its block, which then do nothing for it; immediate answers are appended
		// to _response. False: the device takes events only through process (this default), and
		// the caller passes it on that way.
		virtual bool sendMidiNow(const SMidiEvent& _ev, std::vector<SMidiEvent>& _response);

		// System-exclusive bytes the device was given and has not yet passed on: a device whose
		// MIDI input is slower than the host's lets its senders wait while this is high. Any
		// thread; it may lag a block behind.
		virtual size_t getMidiInBacklogBytes() const { return 0; }

		// Extra delay between input and output, capped at MaxExtraLatencySamples; logged.
		void setExtraLatencySamples(uint32_t _samples);
		uint32_t getExtraLatencySamples() const { return m_extraLatencySamples; }

		// Runs process once over _frames samples of silence and discards the result.
		void dummyProcess(uint32_t _frames);

	private:
		uint32_t m_extraLatencySamples = 0;
	};
} // namespace synthLib
