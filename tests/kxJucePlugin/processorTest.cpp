// The plug-in processor in this process, on the test firmware beside the test program: host MIDI
// in and out, audio, latency, the controller's view of the instrument and the state chunk.

#include "hostedProcessor.h"
#include "instrument/state.h"
#include "kxJucePlugin/pluginProcessor.h"
#include "pluginEditor/settings.h"

#include "logCapture.h"
#include "slowMachine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <sstream>
#include <thread>

namespace
{
	using orvekTest::slowMachineLimit;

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

namespace
{
	// Part 0's parameters that own a whole byte of the single dump, as the firmware stores it:
	// what the firmware's edit buffer holds there is what the controller sent last.
	std::vector<pluginLib::Parameter*> wholeByteParameters(Controller& _controller, size_t _firmwareParams)
	{
		std::vector<pluginLib::Parameter*> out;
		const auto* single = _controller.getMidiPacket("singledump");
		if (!single)
			return out;
		const auto& descriptions = _controller.getParameterDescriptions().getDescriptions();
		for (uint32_t i = 0; i < descriptions.size(); ++i)
		{
			const auto& d = descriptions[i];
			auto* p = _controller.getParameter(i, 0);
			if (!p || !d.isPublic || d.page >= 100 || d.min < 0 || d.page * 128u + d.index >= _firmwareParams)
				continue;
			const auto at = single->getByteIndexForParameterName(d.name);
			std::vector<const pluginLib::MidiDataDefinition*> definitions;
			if (at == pluginLib::MidiPacket::InvalidIndex || !single->getDefinitionsForByteIndex(definitions, at) ||
				definitions.size() != 1 || definitions[0]->getBits() != 0xff)
				continue;
			out.push_back(p);
		}
		return out;
	}
} // namespace

// A host automating parameters every block, from its audio thread: a note played meanwhile
// sounds within 10 ms of the instrument's time (it waits only for the change on the serial line,
// never for the changes behind it), and once the automation stops the instrument's edit buffer
// ends with every parameter's last value. Bounded in the instrument's time, never the wall's
// (and the waits for the message thread by the slow-machine limit).
TEST(PluginProcessor, AutomationNeverHoldsANoteBackAndEndsWithTheLastValues)
{
	Hosted h;
	ASSERT_TRUE(h.p->getDevice().isValid());
	auto& controller = h.p->getInstrumentController();
	auto pump = [] { juce::MessageManager::getInstance()->runDispatchLoopUntil(1); };
	for (int b = 0; b < 40; ++b) // the start-up's requests and dumps
	{
		pump();
		h.run();
	}

	const auto params = wholeByteParameters(controller, 383);
	ASSERT_GT(params.size(), 100u);

	// Two seconds of automation, the note at the start of the last block.
	constexpr int automationBlocks = 345;
	std::vector<float> output; // from the note on
	// 75 ms of the serial line's time: far more than the 10 ms the note may wait.
	constexpr size_t busyLine = 500;
	size_t backlogAtNote = 0;
	std::atomic<bool> automating{true};
	std::thread audio(
		[&]
		{
			uint32_t seed = 1;
			for (int b = 0; b < automationBlocks; ++b)
			{
				for (auto* p : params)
				{
					seed = seed * 1664525u + 1013904223u;
					p->setValue(static_cast<float>(seed >> 8) / 16777216.0f);
				}
				juce::MidiBuffer in;
				if (b == automationBlocks - 1)
				{
					// The note goes in while changes wait for the serial line (the message thread tops
					// them up; no block runs meanwhile, so none leaves the line).
					const auto end = std::chrono::steady_clock::now() + slowMachineLimit;
					while (h.p->getPlugin().getMidiInBacklogBytes() < busyLine && std::chrono::steady_clock::now() < end)
						std::this_thread::sleep_for(std::chrono::milliseconds(1));
					backlogAtNote = h.p->getPlugin().getMidiInBacklogBytes();
					in.addEvent(juce::MidiMessage::noteOn(1, 60, uint8_t(100)), 0);
				}
				h.run(in);
			}
			output.assign(h.buffer.getReadPointer(0), h.buffer.getReadPointer(0) + h.block);
			automating = false;
		});
	while (automating)
		pump();
	audio.join();
	ASSERT_GE(backlogAtNote, busyLine) << "the serial line was not busy when the note was played";

	// The instrument delays MIDI by nothing of its own (the host's latency delays its input only).
	ASSERT_EQ(h.p->getDevice().getLatencyMidiToOutput(), 0u);
	while (output.size() < 44100 && std::none_of(output.begin(), output.end(), [](float _x) { return std::abs(_x) > 0.1f; }))
	{
		pump();
		h.run();
		output.insert(output.end(), h.buffer.getReadPointer(0), h.buffer.getReadPointer(0) + h.block);
	}
	const auto heard = std::find_if(output.begin(), output.end(), [](float _x) { return std::abs(_x) > 0.1f; });
	ASSERT_NE(heard, output.end()) << "the note never sounded";
	EXPECT_LE(heard - output.begin(), 441) << "samples from the note to its sound";

	// Every parameter's last value reaches the firmware: ask for its edit buffer (bank 7F, which
	// the patch store does not keep, so the firmware answers) until it holds them all.
	const std::vector<uint8_t> request = {0xF0, 0x3E, 0x10, 0x00, 0x00, 0x7F, 0x00, 0xF7};
	size_t mismatches = params.size();
	int block = 0;
	// The message thread's timer sends what waits: bounded by the slow-machine limit.
	orvekTest::waitUntil([&] { return mismatches == 0; },
						 [&]
						 {
							 pump();
							 juce::MidiBuffer in;
							 if (block++ % 20 == 0 && controller.getPendingParameterChangeCount() == 0)
								 in.addEvent(juce::MidiMessage(request.data(), static_cast<int>(request.size())), 0);
							 for (const auto m : h.run(in))
							 {
								 const auto message = m.getMessage();
								 const auto* d = message.getRawData();
								 if (message.getRawDataSize() != 392 || d[4] != 0x10 || d[5] != 0x7F)
									 continue;
								 mismatches = 0;
								 const auto* single = controller.getMidiPacket("singledump");
								 for (auto* p : params)
								 {
									 uint8_t expected = 0;
									 ASSERT_TRUE(controller.combineParameterChange(expected, "singledump", *p,
																				   static_cast<uint8_t>(p->getUnnormalizedValue())));
									 mismatches += d[single->getByteIndexForParameterName(p->getDescription().name)] != expected ? 1 : 0;
								 }
							 }
						 });
	EXPECT_EQ(mismatches, 0u) << "of " << params.size() << " parameters";
}

// A big state restored (2 MB of single dumps, twice what the firmware's serial input holds),
// then a note at once: it waits only for the dump on the serial line, about 60 ms of the
// instrument's time, never for the dumps behind it.
TEST(PluginProcessor, ANoteAfterABigRestoreWaitsOnlyForTheDumpOnTheLine)
{
	Hosted h;
	ASSERT_TRUE(h.p->getDevice().isValid());
	for (int b = 0; b < 40; ++b) // the start-up's requests and dumps
	{
		juce::MessageManager::getInstance()->runDispatchLoopUntil(1);
		h.run();
	}

	std::vector<uint8_t> state = {1, 0};
	for (uint32_t n = 0; state.size() < (size_t{2} << 20); ++n)
	{
		std::vector<uint8_t> d(392, 0x20);
		d[0] = 0xF0;
		d[1] = 0x3E;
		d[2] = 0x10;
		d[3] = 0x00;
		d[4] = 0x10;
		d[5] = static_cast<uint8_t>((n / 100) % 3);
		d[6] = static_cast<uint8_t>(n % 100);
		d[7] = 1;
		d.back() = 0xF7;
		kxLib::State::updateChecksum(d.data(), d.size());
		state.insert(state.end(), d.begin(), d.end());
	}
	h.p->setStateInformation(state.data(), static_cast<int>(state.size()));

	juce::MidiBuffer on;
	on.addEvent(juce::MidiMessage::noteOn(1, 60, uint8_t(100)), 0);
	int heard = -1;
	// Two seconds of the instrument's time at most.
	for (int b = 0; heard < 0 && b * h.block < 88200; ++b)
	{
		h.run(b == 0 ? on : juce::MidiBuffer());
		for (int i = 0; i < h.block && heard < 0; ++i)
		{
			if (std::abs(h.buffer.getSample(0, i)) > 0.1f)
				heard = b * h.block + i;
		}
	}
	ASSERT_GE(heard, 0) << "the note never sounded";
	// A whole dump on the line and the note's own way: within 100 ms.
	EXPECT_LE(heard, 4410) << "samples from the note to its sound";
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
