#pragma once

// The emulated instrument as a synthLib::Device at 44100 Hz, 2 inputs and 6 outputs (three
// stereo pairs). Construction boots it: the firmware starts with the Play button held, then the
// patch state store collects the global dump. Incoming events go to the front-panel remote,
// then to the patch state store, and only what neither takes reaches the firmware; the
// firmware's output bytes become events that pass the store, with pending front-panel messages
// placed ahead of them.
//
// Threads: constructed on the plug-in's constructing thread (blocks until booted); every other
// operation comes from the plug-in core, one at a time, on the audio thread. An invalid device
// (no usable firmware) outputs silence and no MIDI.

#include "instrument/frontPanelRemote.h"
#include "instrument/instrument.h"
#include "instrument/state.h"
#include "synth/device.h"
#include "synth/midiBufferParser.h"

#include <string>
#include <vector>

namespace kxLib
{
	class Device final : public synthLib::Device
	{
	public:
		static constexpr uint32_t bootButton = 15; // Play
		static constexpr uint32_t bootBlockFrames = 8;
		static constexpr size_t defaultMultiSize = 379;

		// Searches the firmware beside the plug-in.
		Device();
		// The same with the firmware file and the initial-patch file already chosen ("" for none).
		Device(const std::string& _romFile, const std::string& _initialPatchFile);
		~Device() override;

		uint32_t getLatencyMidiToOutput() const override { return 0; }
		uint32_t getLatencyInputToOutput() const override { return 0; }
		float getSamplerate() const override { return 44100.0f; }
		bool isValid() const override { return instrument.isValid(); }
		bool getState(std::vector<uint8_t>& _state, synthLib::StateType _type) override;
		// Restoring is not supported.
		bool setState(const std::vector<uint8_t>& _state, synthLib::StateType _type) override;
		uint32_t getChannelCountIn() const override { return 2; }
		uint32_t getChannelCountOut() const override { return 6; }
		void readMidiOut(std::vector<synthLib::SMidiEvent>& _midiOut) override;
		void processAudio(const synthLib::AudioInputs& _inputs, const synthLib::AudioOutputs& _outputs, size_t _frames) override;
		bool sendMidi(const synthLib::SMidiEvent& _ev, std::vector<synthLib::SMidiEvent>& _response) override;

		static void createDefaultMulti(std::vector<uint8_t>& _out);

		Instrument& getInstrument() { return instrument; }
		State& getPatchState() { return state; }

	private:
		void boot(const std::string* _initialPatchFile);

		Instrument instrument;
		State state;
		FrontPanelRemote frontPanelRemote;
		std::vector<uint8_t> midiOutBytes;
		synthLib::MidiBufferParser midiParser;
		std::vector<synthLib::SMidiEvent> remoteMidiOut;
	};
} // namespace kxLib
