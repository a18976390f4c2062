#pragma once

// The instrument-neutral base of the plug-in's audio processor: the state chunk (version 1,
// state type, then the device's bytes, then the parameter section with every parameter's value
// when a controller exists; a chunk without the section still loads), the controller created on
// first use, latency in whole blocks and an optional external MIDI input and output. When a
// restore returns, every parameter already shows the value the chunk holds.
//
// Threads: state calls come from the host (normally the message thread); getMidiOut takes the
// processor's callback lock so it never overlaps a block; handleIncomingMidiMessage runs on
// JUCE's MIDI input thread.

#include "pluginParams/controller.h"

#include "synth/midiTypes.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

namespace synthLib
{
	class PluginCore;
}

namespace pluginLib
{
	class Processor : public juce::AudioProcessor, juce::MidiInputCallback
	{
	public:
		static constexpr uint8_t StateVersion = 1;

		explicit Processor(const BusesProperties& _busesProperties);
		~Processor() override;

		void getStateInformation(juce::MemoryBlock& _destData) override;
		void getCurrentProgramStateInformation(juce::MemoryBlock& _destData) override;
		void setStateInformation(const void* _data, int _sizeInBytes) override;
		void setCurrentProgramStateInformation(const void* _data, int _sizeInBytes) override;

		virtual synthLib::PluginCore& getPlugin() = 0;
		// True when the count changed.
		virtual bool setLatencyBlocks(uint32_t _blocks);

		Controller& getController();
		bool hasController() const { return m_controller != nullptr; }

		// What the last block's device output left, in place of what _midiOut held.
		void getMidiOut(std::vector<synthLib::SMidiEvent>& _midiOut);
		// Events of a block's device output the list holds without growing on the audio thread.
		static constexpr size_t reservedMidiOut = 1024;
		// Any thread: a host's event (the external MIDI input's too), through the next block.
		void addMidiEvent(const synthLib::SMidiEvent& _ev);
		// Any thread: an event of the controller or the editor, handed to the device at once where
		// it takes events so (synthLib::PluginCore::sendMidiNow, which says how it is ordered
		// against the host's).
		void sendMidiNow(const synthLib::SMidiEvent& _ev);

		bool setMidiInput(const juce::String& _deviceIdentifier);
		bool setMidiOutput(const juce::String& _deviceIdentifier);
		juce::MidiInput* getMidiInput() const { return m_midiInput.get(); }
		juce::MidiOutput* getMidiOutput() const { return m_midiOutput.get(); }

		void handleIncomingMidiMessage(juce::MidiInput* _source, const juce::MidiMessage& _message) override;

	protected:
		virtual Controller* createController() = 0;

		void setState(const void* _data, size_t _sizeInBytes);
		// A chunk of this plug-in (version header first) gets its parameter section replaced by
		// the values the parameters show now; any other chunk stays as it is.
		void replaceParameterState(std::vector<uint8_t>& _chunk) const;

		std::vector<synthLib::SMidiEvent> m_midiOut; // the device's output of the last block

	private:
		void getState(juce::MemoryBlock& _destData, synthLib::StateType _type);

		std::unique_ptr<Controller> m_controller;
		std::unique_ptr<juce::MidiOutput> m_midiOutput;
		std::unique_ptr<juce::MidiInput> m_midiInput;
	};
} // namespace pluginLib
