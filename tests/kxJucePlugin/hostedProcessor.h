#pragma once

// The real plug-in processor in this process, on the test firmware beside the test program, driven
// the way a host drives it: prepared, then one block of silence at a time.

#include "kxJucePlugin/pluginProcessor.h"

#include <algorithm>
#include <memory>

namespace kxPluginTest
{
	struct Hosted
	{
		std::unique_ptr<AudioPluginAudioProcessor> p = std::make_unique<AudioPluginAudioProcessor>();
		juce::AudioBuffer<float> buffer;
		juce::MidiBuffer midi;
		int block = 0;

		explicit Hosted(double _rate = 44100.0, int _block = 256) : buffer(2, _block), block(_block)
		{
			p->setPlayConfigDetails(2, 2, _rate, _block);
			p->prepareToPlay(_rate, _block);
		}

		// One block of silence in; the host's MIDI out of it.
		juce::MidiBuffer run(const juce::MidiBuffer& _in = {})
		{
			buffer.clear();
			midi = _in;
			p->processBlock(buffer, midi);
			return midi;
		}

		float peak() const { return std::max(buffer.getMagnitude(0, 0, block), buffer.getMagnitude(1, 0, block)); }
	};

	// The value objects and the controller's timer work on the message thread: this test thread.
	inline void pump(int _ms = 10)
	{
		juce::MessageManager::getInstance()->runDispatchLoopUntil(_ms);
	}
} // namespace kxPluginTest
