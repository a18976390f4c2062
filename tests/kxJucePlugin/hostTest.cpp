#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{
	juce::File bundle()
	{
		return juce::File(ORVEK_VST3_BUNDLE);
	}

	struct LoadedPlugin
	{
		juce::PluginDescription description;
		std::unique_ptr<juce::AudioPluginInstance> instance;
	};

	LoadedPlugin load(double _rate, int _block)
	{
		juce::VST3PluginFormat format;
		juce::OwnedArray<juce::PluginDescription> types;
		format.findAllTypesForFile(types, bundle().getFullPathName());
		LoadedPlugin p;
		if (types.size() != 1)
			return p;
		p.description = *types[0];
		juce::String error;
		p.instance = format.createInstanceFromDescription(p.description, _rate, _block, error);
		return p;
	}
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
	const auto p = load(44100.0, 512);
	ASSERT_NE(p.instance, nullptr);
	const auto& d = p.description;
	EXPECT_EQ(d.name, "OrvekFX");
	EXPECT_EQ(d.manufacturerName, "Brightfold");
	EXPECT_EQ(d.version, "1.2.30");
	EXPECT_EQ(d.pluginFormatName, "VST3");
	EXPECT_TRUE(d.category.contains("Fx")) << d.category;
	EXPECT_FALSE(d.isInstrument);

	auto& inst = *p.instance;
	EXPECT_TRUE(inst.acceptsMidi());
	EXPECT_TRUE(inst.producesMidi());
	ASSERT_EQ(inst.getBusCount(true), 1);
	ASSERT_EQ(inst.getBusCount(false), 1);
	EXPECT_EQ(inst.getBus(true, 0)->getName(), "Input");
	EXPECT_EQ(inst.getBus(false, 0)->getName(), "Output");
	EXPECT_EQ(inst.getBus(true, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());
	EXPECT_EQ(inst.getBus(false, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());
}

class PluginHostProcessing : public testing::TestWithParam<std::pair<double, int>>
{
};

TEST_P(PluginHostProcessing, ProcessesBlocksWithMidi)
{
	const auto [rate, block] = GetParam();
	auto p = load(rate, block);
	ASSERT_NE(p.instance, nullptr);
	auto& inst = *p.instance;
	inst.setPlayConfigDetails(2, 2, rate, block);
	inst.prepareToPlay(rate, block);

	juce::AudioBuffer<float> buffer(2, block);
	juce::MidiBuffer midi;
	for (int b = 0; b < 50; ++b)
	{
		for (int ch = 0; ch < 2; ++ch)
			for (int i = 0; i < block; ++i)
				buffer.setSample(ch, i, 0.25f * std::sin(0.01f * float(b * block + i) + float(ch)));
		midi.clear();
		midi.addEvent(juce::MidiMessage::noteOn(1, 60, uint8_t(100)), 0);
		midi.addEvent(juce::MidiMessage::noteOff(1, 60), block / 2);
		const uint8_t sysex[] = {0x3e, 0x10, 0x00, 0x30, 0x00};
		midi.addEvent(juce::MidiMessage::createSysExMessage(sysex, sizeof(sysex)), block - 1);
		inst.processBlock(buffer, midi);
		for (int ch = 0; ch < 2; ++ch)
			for (int i = 0; i < block; ++i)
				ASSERT_TRUE(std::isfinite(buffer.getSample(ch, i)));
	}
	inst.releaseResources();
}

INSTANTIATE_TEST_SUITE_P(Rates, PluginHostProcessing, testing::Values(std::make_pair(44100.0, 512), std::make_pair(48000.0, 480)));

TEST(PluginHost, StateRoundTripsThroughTheHost)
{
	auto a = load(44100.0, 512);
	ASSERT_NE(a.instance, nullptr);
	juce::MemoryBlock original;
	a.instance->getStateInformation(original);

	auto b = load(44100.0, 512);
	ASSERT_NE(b.instance, nullptr);
	b.instance->setStateInformation(original.getData(), int(original.getSize()));
	juce::MemoryBlock restored;
	b.instance->getStateInformation(restored);
	EXPECT_EQ(restored, original);
}

int main(int argc, char** argv)
{
	testing::InitGoogleTest(&argc, argv);
	juce::ScopedJuceInitialiser_GUI juce;
	return RUN_ALL_TESTS();
}
