// The built bundle in a real VST 3 host (JUCE's own), loaded from copies that have the test
// firmware beside them or not: the module a host loads is the instrument.

#include "../support/emulatorThreads.h"
#include "../support/slowMachine.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>
#include <vector>

namespace
{
	juce::File bundle()
	{
		return juce::File(ORVEK_VST3_BUNDLE);
	}
	juce::File hosted(const char* _which)
	{
		return juce::File(ORVEK_HOSTED_DIR).getChildFile(_which).getChildFile("OrvekFX.vst3");
	}

	void pump(int _ms)
	{
		juce::MessageManager::getInstance()->runDispatchLoopUntil(_ms);
	}

	// What the plug-in hands the host from its own message thread arrives when that thread has
	// run: on a loaded machine that may take long.
	template <typename F> bool pumpUntil(F&& _done)
	{
		return orvekTest::waitUntil(std::forward<F>(_done), [] { pump(10); });
	}

	struct Instance
	{
		juce::PluginDescription description;
		std::unique_ptr<juce::AudioPluginInstance> plugin;
		juce::AudioBuffer<float> buffer;
		juce::MidiBuffer midi;
		int block = 0;

		// One block: the input (a constant when given), the host's MIDI in; the plug-in's MIDI out.
		std::vector<juce::MidiMessage> run(const juce::MidiBuffer& _in = {}, const float _input = 0.0f)
		{
			for (int ch = 0; ch < 2; ++ch)
				juce::FloatVectorOperations::fill(buffer.getWritePointer(ch), _input, block);
			midi = _in;
			plugin->processBlock(buffer, midi);
			std::vector<juce::MidiMessage> out;
			for (const auto m : midi)
				out.push_back(m.getMessage());
			return out;
		}

		float peak() const { return std::max(buffer.getMagnitude(0, 0, block), buffer.getMagnitude(1, 0, block)); }
		bool finite() const
		{
			for (int ch = 0; ch < 2; ++ch)
				for (int i = 0; i < block; ++i)
					if (!std::isfinite(buffer.getSample(ch, i)))
						return false;
			return true;
		}

		// The loudest block within about _seconds of audio.
		float runFor(const double _seconds, const juce::MidiBuffer& _first = {})
		{
			float loud = 0.0f;
			const int blocks = std::max(1, static_cast<int>(_seconds * plugin->getSampleRate() / block));
			for (int b = 0; b < blocks; ++b)
			{
				run(b == 0 ? _first : juce::MidiBuffer());
				EXPECT_TRUE(finite());
				loud = std::max(loud, peak());
			}
			return loud;
		}

		juce::AudioProcessorParameter* parameter(const juce::String& _name) const
		{
			for (auto* p : plugin->getParameters())
			{
				if (p->getName(128) == _name)
					return p;
			}
			return nullptr;
		}
	};

	std::unique_ptr<Instance> load(const juce::File& _bundle, double _rate = 44100.0, int _block = 256)
	{
		juce::VST3PluginFormat format;
		juce::OwnedArray<juce::PluginDescription> types;
		format.findAllTypesForFile(types, _bundle.getFullPathName());
		if (types.size() != 1)
			return {};
		auto i = std::make_unique<Instance>();
		i->description = *types[0];
		juce::String error;
		i->plugin = format.createInstanceFromDescription(i->description, _rate, _block, error);
		if (!i->plugin)
			return {};
		i->block = _block;
		i->buffer.setSize(2, _block);
		i->plugin->setPlayConfigDetails(2, 2, _rate, _block);
		i->plugin->prepareToPlay(_rate, _block);
		// The latency reaches the host through the message thread.
		pump(20);
		return i;
	}

	juce::MidiBuffer midiOf(const juce::MidiMessage& _m)
	{
		juce::MidiBuffer b;
		b.addEvent(_m, 0);
		return b;
	}

	juce::MidiMessage sysex(std::vector<uint8_t> _bytes)
	{
		return {_bytes.data(), static_cast<int>(_bytes.size())};
	}

	std::vector<uint8_t> bytes(const juce::MidiMessage& _m)
	{
		const auto* d = _m.getRawData();
		return {d, d + _m.getRawDataSize()};
	}

	std::vector<uint8_t> bytes(const juce::MemoryBlock& _b)
	{
		const auto* d = static_cast<const uint8_t*>(_b.getData());
		return {d, d + _b.getSize()};
	}

	// The single the instrument answers a request for bank _bank, program _program with.
	std::vector<uint8_t> requestSingle(Instance& _i, uint8_t _bank, uint8_t _program)
	{
		auto in = midiOf(sysex({0xF0, 0x3E, 0x10, 0x00, 0x00, _bank, _program, 0xF7}));
		for (int b = 0; b < 400; ++b)
		{
			for (const auto& m : _i.run(b == 0 ? in : juce::MidiBuffer()))
			{
				const auto d = bytes(m);
				if (d.size() == 392 && d[4] == 0x10 && d[5] == _bank && d[6] == _program)
					return d;
			}
		}
		return {};
	}

	// The 7-bit sum of a dump's bytes from 4 up to its checksum, the byte before its F7.
	uint8_t checksum(const std::vector<uint8_t>& _dump)
	{
		uint8_t sum = 0;
		for (size_t i = 4; i + 2 < _dump.size(); ++i)
			sum = static_cast<uint8_t>(sum + _dump[i]);
		return sum & 0x7F;
	}

	constexpr uint8_t noteOn[] = {0x90, 60, 100};
} // namespace

TEST(PluginHost, BundleExportsTheModuleEntryPoints)
{
	const auto so = bundle().getChildFile("Contents/x86_64-linux/OrvekFX.so");
	ASSERT_TRUE(so.existsAsFile()) << so.getFullPathName();
	juce::DynamicLibrary lib;
	ASSERT_TRUE(lib.open(so.getFullPathName()));
	for (const char* name : {"GetPluginFactory", "ModuleEntry", "ModuleExit"})
		EXPECT_NE(lib.getFunction(name), nullptr) << name;
}

TEST(PluginHost, DescribesItselfAsTheProductAndVendor)
{
	const auto i = load(hosted("withFirmware"));
	ASSERT_NE(i, nullptr);
	const auto& d = i->description;
	EXPECT_EQ(d.name, "OrvekFX");
	EXPECT_EQ(d.manufacturerName, "Brightfold");
	EXPECT_EQ(d.version, "1.2.30");
	EXPECT_TRUE(d.category.contains("Fx")) << d.category;
	EXPECT_FALSE(d.isInstrument);

	auto& p = *i->plugin;
	EXPECT_TRUE(p.acceptsMidi());
	EXPECT_TRUE(p.producesMidi());
	ASSERT_EQ(p.getBusCount(true), 1);
	ASSERT_EQ(p.getBusCount(false), 1);
	EXPECT_EQ(p.getBus(true, 0)->getName(), "Input");
	EXPECT_EQ(p.getBus(false, 0)->getName(), "Output");
	EXPECT_EQ(p.getBus(false, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());
	pumpUntil([&] { return p.getLatencySamples() == 256 + 16; });
	EXPECT_EQ(p.getLatencySamples(), 256 + 16);

	// The instrument's parameters, and never a NaN for one of them.
	EXPECT_NE(i->parameter("Ch 1 O1 Octave"), nullptr);
	EXPECT_NE(i->parameter("Ch 16 Arp15 Timing"), nullptr);
	EXPECT_NE(i->parameter("Ch 1 MI15 Prog Change"), nullptr);
	for (auto* param : p.getParameters())
		ASSERT_TRUE(std::isfinite(param->getValue())) << param->getName(64);
}

TEST(PluginHost, NoteMakesAToneUntilNoteOff)
{
	const auto i = load(hosted("withFirmware"));
	ASSERT_NE(i, nullptr);
	EXPECT_EQ(i->runFor(0.1), 0.0f);
	EXPECT_GT(i->runFor(0.2, midiOf(juce::MidiMessage(noteOn, 3))), 0.2f);
	i->runFor(0.1, midiOf(juce::MidiMessage::noteOff(1, 60)));
	EXPECT_EQ(i->runFor(0.1), 0.0f);
}

TEST(PluginHost, AnswersARequestOnItsMidiOutputOnceAndKeepsItsPanelToItself)
{
	const auto i = load(hosted("withFirmware"));
	ASSERT_NE(i, nullptr);
	// The controller's own requests at start are answered first.
	for (int t = 0; t < 5; ++t)
	{
		i->runFor(0.02);
		pump(60);
	}

	std::vector<juce::MidiMessage> out;
	for (int b = 0; b < 100; ++b)
	{
		const auto o = i->run(b == 0 ? midiOf(sysex({0xF0, 0x3E, 0x10, 0x00, 0x04, 0xF7})) : juce::MidiBuffer());
		out.insert(out.end(), o.begin(), o.end());
	}
	int globals = 0;
	for (const auto& m : out)
	{
		const auto d = bytes(m);
		// The emulator's own front-panel messages (the display's text) stay inside.
		ASSERT_TRUE(d.size() < 5 || d[4] < 'P' || d[4] > 'S') << d.size();
		if (d.size() == 207 && d[4] == 0x14)
		{
			++globals;
			// The store's answer: the parameters it forced at start-up changed the sum.
			EXPECT_EQ(d[205], checksum(d));
		}
	}
	EXPECT_EQ(globals, 1);

	const auto single = requestSingle(*i, 0x20, 0);
	ASSERT_EQ(single.size(), 392u);
	EXPECT_EQ(single[390], checksum(single));

	// A parameter request: one answer.
	int answers = 0;
	const auto request = midiOf(sysex({0xF0, 0x3E, 0x10, 0x00, 0x30, 0x00, 0x00, 0x05, 0xF7}));
	for (int b = 0; b < 50; ++b)
		for (const auto& m : i->run(b == 0 ? request : juce::MidiBuffer()))
			answers += bytes(m).size() == 10 ? 1 : 0;
	EXPECT_EQ(answers, 1);
}

TEST(PluginHost, ParametersAndTheInstrumentFollowEachOther)
{
	const auto i = load(hosted("withFirmware"));
	ASSERT_NE(i, nullptr);
	const auto firmwareSingle = requestSingle(*i, 0x20, 0);
	ASSERT_EQ(firmwareSingle.size(), 392u);

	// "F1Cutoff" is page 0 index 59, byte 66 of a single; the firmware's dump set the parameter.
	auto* cutoff = i->parameter("Ch 1 F1 Cutoff");
	ASSERT_NE(cutoff, nullptr);
	orvekTest::waitUntil([&] { return std::lround(cutoff->getValue() * 127.0f) == firmwareSingle[66]; },
						 [&]
						 {
							 i->runFor(0.02);
							 pump(60);
						 });
	EXPECT_EQ(std::lround(cutoff->getValue() * 127.0f), firmwareSingle[66]);

	// Moved by the host, it reaches the firmware, whose next dump carries it.
	cutoff->setValueNotifyingHost(100.0f / 127.0f);
	std::vector<uint8_t> after;
	orvekTest::waitUntil([&] { return after.size() == 392u && after[66] == 100; },
						 [&]
						 {
							 pump(20);
							 i->runFor(0.05);
							 after = requestSingle(*i, 0x00, 5); // not in the store: the firmware answers
						 });
	ASSERT_EQ(after.size(), 392u);
	EXPECT_EQ(after[66], 100);
	EXPECT_EQ(after[390], checksum(after));
}

TEST(PluginHost, StateChunkRestoresTheInstrumentInAnotherInstance)
{
	const auto a = load(hosted("withFirmware"));
	ASSERT_NE(a, nullptr);
	auto* cutoff = a->parameter("Ch 1 F1 Cutoff");
	ASSERT_NE(cutoff, nullptr);
	// The edit buffer's dump sets the parameters when the controller has read it: a change made
	// before that would be overwritten by the older dump.
	const auto firmwareSingle = requestSingle(*a, 0x20, 0);
	ASSERT_EQ(firmwareSingle.size(), 392u);
	ASSERT_NE(firmwareSingle[66], 17);
	orvekTest::waitUntil([&] { return std::lround(cutoff->getValue() * 127.0f) == firmwareSingle[66]; },
						 [&]
						 {
							 a->runFor(0.02);
							 pump(60);
						 });
	cutoff->setValueNotifyingHost(17.0f / 127.0f);
	// Asked for a program outside the store, the firmware answers from its edit buffer; the
	// store's own edit buffer is asked for once the firmware holds the change.
	std::vector<uint8_t> edited;
	orvekTest::waitUntil([&] { return edited.size() == 392u && edited[66] == 17; },
						 [&]
						 {
							 pump(20);
							 a->runFor(0.05);
							 edited = requestSingle(*a, 0x00, 5);
						 });
	ASSERT_EQ(edited.size(), 392u);
	ASSERT_EQ(edited[66], 17);
	edited = requestSingle(*a, 0x20, 0);
	ASSERT_EQ(edited.size(), 392u);
	ASSERT_EQ(edited[66], 17);
	EXPECT_EQ(edited[390], checksum(edited)) << "the store's answer after a parameter change";

	juce::MemoryBlock chunk;
	a->plugin->getStateInformation(chunk);
	const auto saved = bytes(chunk);
	ASSERT_GT(saved.size(), 2u + 207u);

	const auto b = load(hosted("withFirmware"));
	ASSERT_NE(b, nullptr);
	b->plugin->setStateInformation(chunk.getData(), static_cast<int>(chunk.getSize()));
	const auto restored = requestSingle(*b, 0x20, 0);
	ASSERT_EQ(restored.size(), 392u);
	EXPECT_EQ(restored[66], 17);

	// The parameters follow the restored instrument.
	auto* restoredCutoff = b->parameter("Ch 1 F1 Cutoff");
	orvekTest::waitUntil([&] { return std::lround(restoredCutoff->getValue() * 127.0f) == 17; },
						 [&]
						 {
							 b->runFor(0.02);
							 pump(60);
						 });
	EXPECT_EQ(std::lround(restoredCutoff->getValue() * 127.0f), 17);

	// Opened where the firmware is missing, the project's state comes back untouched.
	const auto missing = load(hosted("noFirmware"));
	ASSERT_NE(missing, nullptr);
	missing->plugin->setStateInformation(chunk.getData(), static_cast<int>(chunk.getSize()));
	juce::MemoryBlock kept;
	missing->plugin->getStateInformation(kept);
	EXPECT_EQ(bytes(kept), saved);
}

namespace
{
	// The instrument's parameters as the host sees them, without the stand-ins that JUCE's VST 3
	// wrapper adds for MIDI controllers and programs (no state holds those).
	std::vector<juce::AudioProcessorParameter*> instrumentParameters(Instance& _i)
	{
		std::vector<juce::AudioProcessorParameter*> params;
		for (auto* p : _i.plugin->getParameters())
		{
			if (p->getName(64).startsWith("Ch "))
				params.push_back(p);
		}
		return params;
	}

	// A plug-in validator's state-restoration test, over every parameter of the instrument: get
	// the state, set every parameter to a random value, set the saved state; each parameter reads
	// its saved value at once (within 0.1, as the validator allows), before any audio block ran.
	void expectStateRestoresAtOnce(Instance& _i, const char* _when)
	{
		const auto params = instrumentParameters(_i);
		ASSERT_EQ(params.size(), 16u * 449u + 369u) << _when;

		juce::MemoryBlock state;
		_i.plugin->getStateInformation(state);
		std::vector<float> saved;
		for (auto* p : params)
			saved.push_back(p->getValue());

		juce::Random random(0x5eed);
		for (auto* p : params)
			p->setValue(random.nextFloat());
		_i.plugin->setStateInformation(state.getData(), static_cast<int>(state.getSize()));

		int wrong = 0;
		std::string which;
		for (size_t k = 0; k < params.size(); ++k)
		{
			if (std::abs(params[k]->getValue() - saved[k]) <= 0.1f)
				continue;
			if (++wrong <= 8)
				which += " " + params[k]->getName(64).toStdString();
		}
		EXPECT_EQ(wrong, 0) << _when << ", among them" << which;
	}
} // namespace

TEST(PluginHost, StateRestoresEveryParameterAtOnce)
{
	for (const char* which : {"withFirmware", "noFirmware"})
	{
		const auto i = load(hosted(which));
		ASSERT_NE(i, nullptr) << which;
		expectStateRestoresAtOnce(*i, (std::string(which) + ", before audio").c_str());

		// Once the instrument has answered the controller and the edit buffer's parameters hold
		// the firmware's values.
		for (int t = 0; t < 10; ++t)
		{
			i->runFor(0.02);
			pump(50);
		}
		expectStateRestoresAtOnce(*i, (std::string(which) + ", after audio").c_str());
	}
}

class PluginHostRates : public testing::TestWithParam<std::pair<double, int>>
{
};

TEST_P(PluginHostRates, PlaysAtAnyRateAndBlockSize)
{
	const auto [rate, block] = GetParam();
	const auto i = load(hosted("withFirmware"), rate, block);
	ASSERT_NE(i, nullptr);
	EXPECT_GT(i->runFor(0.15, midiOf(juce::MidiMessage(noteOn, 3))), 0.2f);
	i->runFor(0.05, midiOf(juce::MidiMessage::noteOff(1, 60)));
	EXPECT_EQ(i->runFor(0.05), 0.0f);
	// The plug-in announces its latency to the host through the message thread.
	pumpUntil([&] { return i->plugin->getLatencySamples() >= block; });
	EXPECT_GE(i->plugin->getLatencySamples(), block);
}

INSTANTIATE_TEST_SUITE_P(Rates, PluginHostRates,
						 testing::Values(std::make_pair(44100.0, 1), std::make_pair(44100.0, 333), std::make_pair(48000.0, 7),
										 std::make_pair(48000.0, 480), std::make_pair(96000.0, 2048), std::make_pair(96000.0, 97)));

TEST(PluginHost, WithoutFirmwareLoadsFastIsSilentAndKeepsTheProjectsState)
{
	// No boot to wait for: loading takes what the module and its parameters take (well under a
	// second on an idle machine), far from the boot limits. A loaded machine gets slack here.
	const auto start = std::chrono::steady_clock::now();
	const auto i = load(hosted("noFirmware"));
	ASSERT_NE(i, nullptr);
	EXPECT_LT(std::chrono::steady_clock::now() - start, orvekTest::slowMachineLimit);

	for (int b = 0; b < 20; ++b)
	{
		const auto out = i->run(midiOf(juce::MidiMessage(noteOn, 3)), 0.5f);
		EXPECT_TRUE(out.empty());
		EXPECT_EQ(i->peak(), 0.0f);
	}
}

using orvekTest::emulatorThreads;

// A right-size image of zeros is no firmware: the instance is refused by the instrument's own
// measure (this waits only for the load, however slow the machine), keeps no thread of the
// emulator, is silent and hands back the project's state unchanged.
TEST(PluginHost, ImageOfZerosIsRefusedAndCostsNothing)
{
	const auto i = load(hosted("zeroFirmware"));
	ASSERT_NE(i, nullptr);
	EXPECT_EQ(emulatorThreads(), std::vector<std::string>{});

	for (int b = 0; b < 20; ++b)
	{
		const auto out = i->run(midiOf(juce::MidiMessage(noteOn, 3)), 0.5f);
		EXPECT_TRUE(out.empty());
		EXPECT_EQ(i->peak(), 0.0f);
	}

	juce::MemoryBlock project;
	{
		const auto booted = load(hosted("withFirmware"));
		ASSERT_NE(booted, nullptr);
		booted->plugin->getStateInformation(project);
	}
	i->plugin->setStateInformation(project.getData(), static_cast<int>(project.getSize()));
	juce::MemoryBlock kept;
	i->plugin->getStateInformation(kept);
	EXPECT_EQ(bytes(kept), bytes(project));
}

// Each instance has its own instrument; nothing is shared between them by accident.
TEST(PluginHost, SeveralInstancesPlayAtOnceAndOneMayGo)
{
	for (const size_t count : {2u, 4u})
	{
		std::vector<std::unique_ptr<Instance>> instances;
		for (size_t n = 0; n < count; ++n)
		{
			instances.push_back(load(hosted("withFirmware")));
			ASSERT_NE(instances.back(), nullptr);
		}

		// Only the first plays a note: the others stay silent.
		const auto note = midiOf(juce::MidiMessage(noteOn, 3));
		std::vector<float> loud(count, 0.0f);
		for (int b = 0; b < 30; ++b)
		{
			for (size_t n = 0; n < count; ++n)
			{
				instances[n]->run(b == 0 && n == 0 ? note : juce::MidiBuffer());
				loud[n] = std::max(loud[n], instances[n]->peak());
			}
		}
		EXPECT_GT(loud[0], 0.2f);
		for (size_t n = 1; n < count; ++n)
			EXPECT_EQ(loud[n], 0.0f) << n;

		// All of them, each on its own audio thread.
		std::vector<std::thread> threads;
		std::vector<float> playing(count, 0.0f);
		for (size_t n = 0; n < count; ++n)
		{
			threads.emplace_back(
				[&, n]
				{
					float l = 0.0f;
					for (int b = 0; b < 40; ++b)
					{
						instances[n]->run(b == 0 ? note : juce::MidiBuffer());
						l = std::max(l, instances[n]->peak());
					}
					playing[n] = l;
				});
		}
		for (auto& t : threads)
			t.join();
		for (size_t n = 0; n < count; ++n)
			EXPECT_GT(playing[n], 0.2f) << n;

		// One goes while the others run on.
		threads.clear();
		std::atomic<bool> stop{false};
		std::vector<std::atomic<int>> blocks(count);
		for (size_t n = 1; n < count; ++n)
		{
			threads.emplace_back(
				[&, n]
				{
					while (!stop)
					{
						instances[n]->run();
						EXPECT_TRUE(instances[n]->finite());
						++blocks[n];
					}
				});
		}
		instances[0].reset();
		std::vector<int> atReset(count);
		for (size_t n = 1; n < count; ++n)
			atReset[n] = blocks[n];
		orvekTest::waitUntil(
			[&]
			{
				for (size_t n = 1; n < count; ++n)
					if (blocks[n] <= atReset[n])
						return false;
				return true;
			});
		stop = true;
		for (auto& t : threads)
			t.join();
		for (size_t n = 1; n < count; ++n)
			EXPECT_GT(blocks[n], atReset[n]) << n;
	}
}

// On Linux the plug-in's side of JUCE runs its own message thread, where the plug-in's timers (and
// so the parameter updates from the instrument) run, while this host calls the plug-in's edit
// controller from its own thread: JUCE's wrapper writes the same cached parameter value from both.
// That race is the toolkit's; under ThreadSanitizer it is named here and nothing else is. The
// sanitizer's runtime looks the function up in the program: it must stay visible.
extern "C" __attribute__((visibility("default"))) const char* __tsan_default_suppressions()
{
	return "race:juce::JuceVST3EditController::Param::setNormalized\n";
}

int main(int argc, char** argv)
{
	testing::InitGoogleTest(&argc, argv);
	// The plug-in's settings file goes to a folder of this run, not to the user's.
	const auto config = juce::File::createTempFile("orvekHostTest");
	config.createDirectory();
	setenv("XDG_CONFIG_HOME", config.getFullPathName().toRawUTF8(), 1);
	int result = 0;
	{
		juce::ScopedJuceInitialiser_GUI juce;
		result = RUN_ALL_TESTS();
	}
	config.deleteRecursively();
	return result;
}
