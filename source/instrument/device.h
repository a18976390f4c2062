#pragma once

// The emulated instrument as a synthLib::Device at 44100 Hz, 2 inputs and 6 outputs (three
// stereo pairs). Construction boots it: the firmware starts with the Play button held, then the
// patch state store collects the global dump. Incoming events go to the front-panel remote,
// then to the patch state store, and only what neither takes reaches the firmware; the
// firmware's output bytes become events that pass the store, with pending front-panel messages
// placed ahead of them.
//
// Threads: constructed on the plug-in's constructing thread (blocks until booted or given up);
// every other operation comes from the plug-in core, one at a time, on the audio thread, except
// sendMidiNow, which any thread may call meanwhile: it passes the store and goes into the
// firmware's input on the calling thread, so that the audio thread does nothing for it. The store
// is shared so under storeLock, which each side holds only for the store's work on one event (or
// on a block's firmware output, or a state), never across the emulation's run: neither side waits
// for the other's block. Front-panel messages act on the panel, which the audio side drives: they
// go through process. An invalid device (no usable firmware, or one that did
// not boot in time) has stopped both chips' threads, outputs silence and no MIDI and restores
// nothing.

#include "instrument/frontPanelRemote.h"
#include "instrument/instrument.h"
#include "instrument/state.h"
#include "synth/device.h"
#include "synth/midiBufferParser.h"

#include <chrono>
#include <mutex>
#include <string>
#include <vector>

namespace kxLib
{
	// How long the firmware may take to boot, counted in the instrument's own time so that it does
	// not depend on how fast the host runs the emulation. Until the firmware touches its DSP (its
	// reset line or the host port) the microcontroller runs on its own: that phase is counted in
	// its time (Instrument::getMicrocontrollerSamples), and a firmware that shows no such sign
	// within samplesToDriveDsp is refused. From then on the two chips wait for each other, and the
	// microcontroller's time says nothing until the DSP makes audio: the boot must end within
	// instrumentSamples of the DSP's audio (Instrument::getInstrumentSamples). A firmware that
	// crashes on the way (KxMc::StartFault) is refused at once. The wall time is the last resort,
	// for a boot that looks healthy but does not end on a machine too slow to run it, or whose
	// threads get no processor at all.
	struct DeviceBootLimits
	{
		uint64_t samplesToDriveDsp = 44100 * 5;
		uint64_t instrumentSamples = 44100 * 30;
		std::chrono::milliseconds wallTime{45000};
		StateWaitLimits globalDump{};
	};

	class Device final : public synthLib::Device
	{
	public:
		static constexpr uint32_t bootButton = 15; // Play
		static constexpr uint32_t bootBlockFrames = 8;
		static constexpr size_t defaultMultiSize = 379;

		using BootLimits = DeviceBootLimits;

		// Searches the firmware beside the plug-in.
		Device();
		// The same with the firmware file and the initial-patch file already chosen ("" for none).
		Device(const std::string& _romFile, const std::string& _initialPatchFile, const BootLimits& _limits = {});
		~Device() override;

		uint32_t getLatencyMidiToOutput() const override { return 0; }
		// The silent input frames the DSP runs ahead of its input, two per sample.
		uint32_t getLatencyInputToOutput() const override { return DspUnit::reserveInputFrames / 2; }
		float getSamplerate() const override { return 44100.0f; }
		bool isValid() const override { return booted; }
		// Why an invalid device is silent and what the user can do about it (Instrument::getProblem);
		// empty for a valid one.
		const std::string& getProblem() const { return problem; }
		bool getState(std::vector<uint8_t>& _state, synthLib::StateType _type) override;
		// The dumps of a saved state replace the store's edit buffers and part singles and go on to the
		// firmware, the last one of each slot once. A state that is not a sequence of the
		// instrument's dumps is logged and leaves the instrument as it is.
		bool setState(const std::vector<uint8_t>& _state, synthLib::StateType _type) override;
		// Chunks without the version header were never written by this plug-in: logged, not applied.
		bool setStateUnversioned(const std::vector<uint8_t>& _state) override;
		uint32_t getChannelCountIn() const override { return 2; }
		uint32_t getChannelCountOut() const override { return 6; }
		void readMidiOut(std::vector<synthLib::SMidiEvent>& _midiOut) override;
		void processAudio(const synthLib::AudioInputs& _inputs, const synthLib::AudioOutputs& _outputs, size_t _frames) override;
		bool sendMidi(const synthLib::SMidiEvent& _ev, std::vector<synthLib::SMidiEvent>& _response) override;
		// What sendMidi does, into the firmware's input at once (Instrument::sendMidiNow: behind
		// what a block has staged and not passed on yet). False for a front-panel message and on
		// an invalid device.
		bool sendMidiNow(const synthLib::SMidiEvent& _ev, std::vector<synthLib::SMidiEvent>& _response) override;
		// What waits for the firmware's serial line (about 6.5 KB a second of the instrument's time).
		size_t getMidiInBacklogBytes() const override { return booted ? instrument.getPendingSysexBytes() : 0; }

		static void createDefaultMulti(std::vector<uint8_t>& _out);

		Instrument& getInstrument() { return instrument; }
		// Not to be used while another thread sends (sendMidiNow) or the audio thread runs.
		State& getPatchState() { return state; }

	private:
		void reserveMidi();
		bool boot(const std::string* _initialPatchFile, const BootLimits& _limits);
		// Until the firmware has booted (true) or been given up (false, logged).
		bool waitForFirmware(const BootLimits& _limits);
		// Logs the reason and keeps it for the user, with where the firmware belongs when the
		// firmware is to blame.
		void refuse(const std::string& _reason, bool _firmwareAtFault = true);

		// The store's way to the firmware: staged for the next block, or at once while it works
		// on an event of sendMidiNow (now, under storeLock).
		class StoreLink final : public InstrumentLink
		{
		public:
			explicit StoreLink(Instrument& _instrument) : instrument(_instrument) {}
			void sendMidi(synthLib::ByteView _bytes) override
			{
				if (now)
					instrument.sendMidiNow(_bytes);
				else
					instrument.sendMidi(_bytes);
			}
			void processNoAudio(uint32_t _frames, uint32_t _latency) override { instrument.processNoAudio(_frames, _latency); }
			void readMidiOut(std::vector<uint8_t>& _out) override { instrument.readMidiOut(_out); }
			uint64_t getInstrumentSamples() const override { return instrument.getInstrumentSamples(); }
			void readLcd(char _out[lcdTextSize]) override { instrument.readLcd(_out); }
			bool getLedState(uint32_t _index) override { return instrument.getLedState(_index); }
			bool getButton(uint32_t _index) override { return instrument.getButton(_index); }
			void setButton(uint32_t _index, bool _pressed) override { instrument.setButton(_index, _pressed); }
			uint8_t getEncoder(uint32_t _index) override { return instrument.getEncoder(_index); }
			void rotateEncoder(uint32_t _index, int32_t _delta) override { instrument.rotateEncoder(_index, _delta); }

			bool now = false;

		private:
			Instrument& instrument;
		};

		// Handed to the store and the firmware; under storeLock.
		bool passStore(const synthLib::SMidiEvent& _ev, std::vector<synthLib::SMidiEvent>& _response);

		Instrument instrument;
		StoreLink storeLink;
		std::mutex storeLock; // guards state, responses and storeLink.now
		State state;
		FrontPanelRemote frontPanelRemote;
		std::vector<uint8_t> midiOutBytes;
		synthLib::MidiBufferParser midiParser;
		std::vector<synthLib::SMidiEvent> remoteMidiOut;
		State::Responses responses; // the store's answers to one event; keeps its capacity
		bool booted = false;
		std::string problem;
	};
} // namespace kxLib
