/*
 * Implements a JUCE processor that leaves stereo audio untouched, drops incoming MIDI and returns
 * the host's last state bytes unread.
 */
#include "passThroughProcessor.h"

namespace kxJucePlugin
{
	PassThroughProcessor::PassThroughProcessor()
		: AudioProcessor(BusesProperties()
							 .withInput("Input", juce::AudioChannelSet::stereo(), true)
							 .withOutput("Output", juce::AudioChannelSet::stereo(), true))
	{
	}

	void PassThroughProcessor::prepareToPlay(double, int) {}

	bool PassThroughProcessor::isBusesLayoutSupported(const BusesLayout& _layouts) const
	{
		// Both directions must be stereo; mono or disabled buses are refused.
		return _layouts.getMainOutputChannelSet() == juce::AudioChannelSet::stereo() &&
			   _layouts.getMainInputChannelSet() == juce::AudioChannelSet::stereo();
	}

	// JUCE passes input and output in one buffer, so leaving the input channels alone is the
	// pass-through. With equal channel counts the clearing loop does nothing.
	void PassThroughProcessor::processBlock(juce::AudioBuffer<float>& _buffer, juce::MidiBuffer& _midi)
	{
		juce::ScopedNoDenormals noDenormals;

		// Output channels without an input counterpart must not carry stale data.
		for (int ch = getTotalNumInputChannels(); ch < getTotalNumOutputChannels(); ++ch)
			_buffer.clear(ch, 0, _buffer.getNumSamples());

		// Nothing consumes MIDI yet; the host must not see its own events echoed.
		_midi.clear();
	}

	void PassThroughProcessor::getStateInformation(juce::MemoryBlock& _destData)
	{
		_destData = m_state;
	}

	void PassThroughProcessor::setStateInformation(const void* _data, int _sizeInBytes)
	{
		// Null or empty data discards the stored state.
		if (_data && _sizeInBytes > 0)
			m_state.replaceAll(_data, static_cast<size_t>(_sizeInBytes));
		else
			m_state.reset();
	}
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
	// The caller takes ownership.
	return new kxJucePlugin::PassThroughProcessor();
}
