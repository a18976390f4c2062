// The plug-in processor in this process, on the test firmware beside the test program: host MIDI
// in and out, audio, latency, the controller's view of the instrument and the state chunk.

#include "kxJucePlugin/pluginProcessor.h"

#include "logCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{
	// Lets the controller's timer and the parameters' notifications run.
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

namespace
{
	// Where an impulse sent in at host sample _at comes out, in host samples after it, between
	// samples where the peak lies between them.
	double measureDelay(Hosted& _h, const int _at)
	{
		const int blocks = (_at + 4 * 4096) / _h.block + 2;
		std::vector<float> out;
		for (int b = 0; b < blocks; ++b)
		{
			_h.buffer.clear();
			const int start = b * _h.block;
			if (_at >= start && _at < start + _h.block)
			{
				_h.buffer.setSample(0, _at - start, 0.5f);
				_h.buffer.setSample(1, _at - start, 0.5f);
			}
			juce::MidiBuffer none;
			_h.p->processBlock(_h.buffer, none);
			for (int i = 0; i < _h.block; ++i)
				out.push_back(_h.buffer.getSample(0, i));
		}
		size_t peak = 0;
		for (size_t i = 1; i < out.size(); ++i)
		{
			if (std::abs(out[i]) > std::abs(out[peak]))
				peak = i;
		}
		double at = static_cast<double>(peak);
		if (peak > 0 && peak + 1 < out.size())
		{
			const double l = out[peak - 1], c = out[peak], r = out[peak + 1];
			if (l - 2.0 * c + r != 0.0)
				at += 0.5 * (l - r) / (l - 2.0 * c + r);
		}
		return at - _at;
	}
} // namespace

TEST(PluginProcessor, ReportedLatencyIsTheMeasuredDelay)
{
	for (const auto& [rate, block] : {std::pair{44100.0, 256}, std::pair{48000.0, 256}, std::pair{96000.0, 512}, std::pair{44100.0, 77}})
	{
		Hosted h(rate, block);
		ASSERT_TRUE(h.p->getDevice().isValid());
		const double delay = measureDelay(h, 20 * block + 3);
		EXPECT_NEAR(h.p->getLatencySamples(), delay, 0.5) << rate << " Hz, " << block;
	}
}
