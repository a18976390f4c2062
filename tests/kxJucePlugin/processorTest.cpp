// The plug-in processor in this process, on the test firmware beside the test program: host MIDI
// in and out, audio, latency, the controller's view of the instrument and the state chunk.

#include "hostedProcessor.h"
#include "pluginEditor/settings.h"

#include "logCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>

namespace
{

	// The settings file of this test process, not the user's.
	struct ConfigHome
	{
		juce::File dir = juce::File::createTempFile("kxPluginTest");
		ConfigHome()
		{
			dir.createDirectory();
			setenv("XDG_CONFIG_HOME", dir.getFullPathName().toRawUTF8(), 1);
		}
		~ConfigHome() { dir.deleteRecursively(); }
	};
	const ConfigHome g_configHome;
} // namespace

using kxPluginTest::Hosted;

// Every line of the log says something: a line that is only its function's name tells the user
// nothing and hides the lines that matter.
TEST(PluginProcessor, AnInstanceLogsNoEmptyLine)
{
	pluginLib::test::LogCapture log;
	{
		Hosted h;
		h.run();
	}
	std::istringstream lines(log.all());
	std::string line;
	while (std::getline(lines, line))
	{
		const auto colon = line.find(": ");
		EXPECT_TRUE(colon != std::string::npos && line.find_first_not_of(' ', colon + 2) != std::string::npos) << '"' << line << '"';
	}
}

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

// A host may prepare with any rate: one that cannot be used must not end the host nor pass the
// input through; a usable one brings the instrument back.
TEST(PluginProcessor, AnUnusableSampleRateIsSilentUntilAUsableOneComes)
{
	Hosted h(48000.0, 256);
	ASSERT_TRUE(h.p->getDevice().isValid());
	for (const double bad : {-44100.0, -1.0, std::nan(""), 0.0, 1e12})
	{
		SCOPED_TRACE(bad);
		h.p->prepareToPlay(bad, 256);
		for (int b = 0; b < 4; ++b)
		{
			for (int ch = 0; ch < 2; ++ch)
				juce::FloatVectorOperations::fill(h.buffer.getWritePointer(ch), 0.5f, h.block);
			juce::MidiBuffer none;
			ASSERT_NO_THROW(h.p->processBlock(h.buffer, none));
			EXPECT_EQ(h.peak(), 0.0f);
		}
	}

	h.p->prepareToPlay(48000.0, 256);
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
}

namespace
{
	// Where an impulse sent in at host sample _at comes out, in host samples after it, between
	// samples where the peak lies between them.
	double measureDelay(Hosted& _h, const int _at)
	{
		const int blocks = (_at + 2048) / _h.block + 2;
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

TEST(PluginProcessor, HostMidiBecomesTheCoresEvents)
{
	struct Case
	{
		std::vector<uint8_t> in;
		std::vector<uint8_t> sysex;
		uint8_t a, b, c;
	};
	const Case cases[] = {
		{{0xF0, 0xF0, 0x43, 0x10, 0xF7}, {0xF0, 0x43, 0x10, 0xF7}, 0, 0, 0},
		{{0xF0, 0x43, 0x10, 0xF7, 0xF7}, {0xF0, 0x43, 0x10, 0xF7}, 0, 0, 0},
		{{0x90, 0x3C, 0x64, 0x11}, {0x90, 0x3C, 0x64, 0x11}, 0, 0, 0},
		{{0xC0, 0x05}, {}, 0xC0, 0x05, 0},
		{{0xF8}, {}, 0xF8, 0, 0},
		{{0xB0, 0x07, 0x64}, {}, 0xB0, 0x07, 0x64},
	};
	for (const auto& c : cases)
	{
		const auto ev = AudioPluginAudioProcessor::toMidiEvent(juce::MidiMessage(c.in.data(), static_cast<int>(c.in.size())));
		EXPECT_EQ(ev.sysex, c.sysex) << c.in.size();
		EXPECT_EQ(ev.a, c.a);
		EXPECT_EQ(ev.b, c.b);
		EXPECT_EQ(ev.c, c.c);
		EXPECT_EQ(ev.source, 0);
	}

	const auto bytesOf = [](const juce::MidiMessage& _m)
	{ return std::vector<uint8_t>(_m.getRawData(), _m.getRawData() + _m.getRawDataSize()); };
	EXPECT_EQ(bytesOf(AudioPluginAudioProcessor::toMidiMessage(synthLib::SMidiEvent(0xC0, 5, 9))), (std::vector<uint8_t>{0xC0, 5}));
	EXPECT_EQ(bytesOf(AudioPluginAudioProcessor::toMidiMessage(synthLib::SMidiEvent(0xFA, 5, 9))), (std::vector<uint8_t>{0xFA}));
	EXPECT_EQ(bytesOf(AudioPluginAudioProcessor::toMidiMessage(synthLib::SMidiEvent(0x80, 5, 9))), (std::vector<uint8_t>{0x80, 5, 9}));
}

TEST(PluginProcessor, ControllersGoToTheControllerAndPanelMessagesStayInside)
{
	Hosted h;
	auto& controller = h.p->getInstrumentController();
	std::vector<synthLib::SMidiEvent> queued;
	controller.getPluginMidiOut(queued);

	juce::MidiBuffer in;
	in.addEvent(juce::MidiMessage::controllerEvent(1, 7, 100), 17);
	in.addEvent(juce::MidiMessage::noteOn(1, 60, uint8_t(100)), 18);
	std::vector<juce::MidiMessage> hostOut;
	for (int b = 0; b < 40; ++b)
	{
		for (const auto m : h.run(b == 0 ? in : juce::MidiBuffer()))
			hostOut.push_back(m.getMessage());
	}
	controller.getPluginMidiOut(queued);

	int controllers = 0, notes = 0, panel = 0;
	for (const auto& e : queued)
	{
		controllers += e.sysex.empty() && e.a == 0xB0 && e.b == 7 && e.offset == 0 ? 1 : 0;
		notes += e.sysex.empty() && (e.a & 0xF0) == 0x90 ? 1 : 0;
		panel += Controller::isFrontPanelMessage(e.sysex) ? 1 : 0;
	}
	EXPECT_EQ(controllers, 1);
	EXPECT_EQ(notes, 0);
	EXPECT_GT(panel, 0) << "the display's text goes to the editor's panel";
	for (const auto& m : hostOut)
	{
		const auto* d = m.getRawData();
		EXPECT_FALSE(m.getRawDataSize() > 4 && d[4] >= 'P' && d[4] <= 'S');
	}

	char lcd[kxLib::InstrumentLink::lcdTextSize];
	h.p->getDevice().getInstrument().readLcd(lcd);
	EXPECT_EQ(std::string(lcd, 12), "OrvekFX test");
}

TEST(PluginProcessor, RefusesLayoutsOtherThanStereo)
{
	Hosted h;
	juce::AudioProcessor::BusesLayout layout;
	layout.inputBuses.add(juce::AudioChannelSet::stereo());
	layout.outputBuses.add(juce::AudioChannelSet::stereo());
	EXPECT_TRUE(h.p->checkBusesLayoutSupported(layout));
	layout.inputBuses.getReference(0) = juce::AudioChannelSet::mono();
	EXPECT_FALSE(h.p->checkBusesLayoutSupported(layout));
	layout.inputBuses.getReference(0) = juce::AudioChannelSet::stereo();
	layout.outputBuses.clear();
	EXPECT_FALSE(h.p->checkBusesLayoutSupported(layout));
}

TEST(PluginProcessor, LatencyInBlocksIsRememberedInTheSettings)
{
	{
		Hosted h;
		EXPECT_EQ(h.p->getLatencySamples(), 256 + 16);
		EXPECT_FALSE(h.p->setLatencyBlocks(1));
		EXPECT_TRUE(h.p->setLatencyBlocks(3));
		EXPECT_EQ(h.p->getLatencySamples(), 3 * 256 + 16);
	}
	{
		// The next instance starts with the saved latency.
		Hosted h(44100.0, 128);
		EXPECT_EQ(h.p->getPlugin().getLatencyBlocks(), 3u);
		EXPECT_EQ(h.p->getLatencySamples(), 3 * 128 + 16);
		h.p->setLatencyBlocks(1);
	}
}

// The settings file is the user's to edit: a latency no menu offers is ignored, not wrapped into
// a latency in samples that the host cannot take.
TEST(PluginProcessor, ALatencyOutOfRangeInTheSettingsIsIgnored)
{
	const auto file = jucePluginEditorLib::Processor::getConfigFile(AudioPluginAudioProcessor::getConfigOptions());
	for (const char* bad : {"2000000000", "-3", "9"})
	{
		SCOPED_TRACE(bad);
		{
			jucePluginEditorLib::Settings settings(file, AudioPluginAudioProcessor::getConfigOptions());
			settings.setValue("latencyBlocks", bad);
			ASSERT_TRUE(settings.saveIfNeeded());
		}
		pluginLib::test::LogCapture log;
		Hosted h;
		EXPECT_EQ(h.p->getPlugin().getLatencyBlocks(), 1u);
		EXPECT_EQ(h.p->getLatencySamples(), 256 + 16);
		EXPECT_TRUE(log.contains("Ignoring latencyBlocks")) << log.all();
	}
	jucePluginEditorLib::Settings(file, AudioPluginAudioProcessor::getConfigOptions()).removeValue("latencyBlocks");
}
