#pragma once

// The audio processor the host instantiates: it owns the emulated instrument as a device and
// the plug-in core that drives it, converts the host's audio and MIDI into the core's terms and
// the device's MIDI back into host MIDI, reports the latency and creates the instrument's
// controller and editor.
//
// Threads: construction (which boots the instrument), prepareToPlay, setLatencyBlocks, state and
// createEditor come from the host's message thread; processBlock runs on the audio thread.
// Latency in host samples.

#include "kxJucePlugin/kxController.h"

#include "instrument/device.h"
#include "pluginEditor/pluginProcessor.h"
#include "synth/pluginCore.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

class PluginEditorState;

class AudioPluginAudioProcessor : public jucePluginEditorLib::Processor
{
public:
	AudioPluginAudioProcessor();
	~AudioPluginAudioProcessor() override;

	static juce::PropertiesFile::Options getConfigOptions();

	void prepareToPlay(double _sampleRate, int _samplesPerBlock) override;
	void releaseResources() override {}
	bool isBusesLayoutSupported(const BusesLayout& _layouts) const override;

	using AudioProcessor::processBlock;
	void processBlock(juce::AudioBuffer<float>& _buffer, juce::MidiBuffer& _midiMessages) override;

	juce::AudioProcessorEditor* createEditor() override;
	bool hasEditor() const override { return true; }

	const juce::String getName() const override { return "OrvekFX"; }
	bool acceptsMidi() const override { return true; }
	bool producesMidi() const override { return true; }
	bool isMidiEffect() const override { return false; }
	double getTailLengthSeconds() const override { return 0.0; }

	int getNumPrograms() override { return 1; }
	int getCurrentProgram() override { return 0; }
	void setCurrentProgram(int) override {}
	const juce::String getProgramName(int) override { return "default"; }
	void changeProgramName(int, const juce::String&) override {}

	// Without an instrument the chunk the host gave is kept and handed back with its instrument part
	// unchanged (opening a project where the firmware is missing must not damage it); the
	// parameters take the chunk's values all the same, and the parameter section that goes back
	// holds what they show.
	void getStateInformation(juce::MemoryBlock& _destData) override;
	void getCurrentProgramStateInformation(juce::MemoryBlock& _destData) override;
	void setStateInformation(const void* _data, int _sizeInBytes) override;
	void setCurrentProgramStateInformation(const void* _data, int _sizeInBytes) override;

	synthLib::PluginCore& getPlugin() override { return m_plugin; }
	bool setLatencyBlocks(uint32_t _blocks) override;
	void updateLatencySamples();

	// A host message as the plug-in core takes it: system-exclusive when it starts with F0 or is
	// longer than three bytes (a doubled F0 F0 or F7 F7 frame made single), else a short event.
	static synthLib::SMidiEvent toMidiEvent(const juce::MidiMessage& _message);
	static synthLib::SMidiEvent toMidiEvent(const uint8_t* _raw, size_t _size);
	// A device event for the host: its sysex bytes, or as many bytes as its status byte calls for.
	static juce::MidiMessage toMidiMessage(const synthLib::SMidiEvent& _event);

	kxLib::Device& getDevice() { return m_device; }
	// Null until the first editor was asked for.
	PluginEditorState* getEditorState() const { return m_editorState.get(); }
	Controller& getInstrumentController() { return static_cast<Controller&>(getController()); }

protected:
	pluginLib::Controller* createController() override;

	static BusesProperties busLayout();

private:
	void keepState(const void* _data, int _sizeInBytes);
	void appendKeptState(juce::MemoryBlock& _destData) const;

	kxLib::Device m_device;
	synthLib::PluginCore m_plugin;

	std::vector<synthLib::SMidiEvent> m_controllerMidi; // the host's controller movements of one block
	std::vector<uint8_t> m_keptState;					// the last chunk given while the instrument is missing
	std::unique_ptr<PluginEditorState> m_editorState;	// from the first editor request on

	JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(AudioPluginAudioProcessor)
};
