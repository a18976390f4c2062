// The plug-in processor in this process, on the test firmware beside the test program: host MIDI
// in and out, audio, latency, the controller's view of the instrument and the state chunk.

#include "kxJucePlugin/pluginProcessor.h"

#include "logCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{
	void pump(int _ms = 60)
	{
		juce::MessageManager::getInstance()->runDispatchLoopUntil(_ms);
	}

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
} // namespace

TEST(PluginProcessor, BootsOnTheTestFirmware)
{
	Hosted h;
	ASSERT_TRUE(h.p->getDevice().isValid());
	juce::MidiBuffer in;
	in.addEvent(juce::MidiMessage::noteOn(1, 60, uint8_t(100)), 10);
	float loud = 0.0f;
	h.run(in);
	for (int i = 0; i < 20; ++i)
	{
		h.run();
		loud = std::max(loud, h.peak());
	}
	EXPECT_GT(loud, 0.2f);
	juce::MidiBuffer off;
	off.addEvent(juce::MidiMessage::noteOff(1, 60), 0);
	h.run(off);
	for (int i = 0; i < 5; ++i)
		h.run();
	EXPECT_EQ(h.peak(), 0.0f);
}
