#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace kxJucePlugin
{
	// The module's processor until the emulated instrument is wired in: it declares the buses
	// and MIDI ports the instrument will have, passes stereo audio through and keeps whatever
	// state the host gives it.
	class PassThroughProcessor final : public juce::AudioProcessor
	{
	public:
		PassThroughProcessor();

		void prepareToPlay(double _sampleRate, int _samplesPerBlock) override;
		void releaseResources() override {}
		bool isBusesLayoutSupported(const BusesLayout& _layouts) const override;
		using AudioProcessor::processBlock;
		void processBlock(juce::AudioBuffer<float>& _buffer, juce::MidiBuffer& _midi) override;

		juce::AudioProcessorEditor* createEditor() override { return nullptr; }
		bool hasEditor() const override { return false; }

		const juce::String getName() const override { return JucePlugin_Name; }
		bool acceptsMidi() const override { return true; }
		bool producesMidi() const override { return true; }
		bool isMidiEffect() const override { return false; }
		double getTailLengthSeconds() const override { return 0.0; }

		int getNumPrograms() override { return 1; }
		int getCurrentProgram() override { return 0; }
		void setCurrentProgram(int) override {}
		const juce::String getProgramName(int) override { return "default"; }
		void changeProgramName(int, const juce::String&) override {}

		void getStateInformation(juce::MemoryBlock& _destData) override;
		void setStateInformation(const void* _data, int _sizeInBytes) override;

	private:
		juce::MemoryBlock m_state;

		JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PassThroughProcessor)
	};
}
