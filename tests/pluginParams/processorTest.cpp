#include "pluginParams/processor.h"

#include "pluginFixture.h"

#include <gtest/gtest.h>

namespace pluginLib::test
{
	namespace
	{
		std::vector<uint8_t> bytes(const juce::MemoryBlock& _b)
		{
			const auto* p = static_cast<const uint8_t*>(_b.getData());
			return {p, p + _b.getSize()};
		}

		const std::string g_json = makeJson(R"([{"name": "A"}])");
	} // namespace

	TEST(Processor, StateChunkCarriesVersionAndType)
	{
		TestProcessor p(g_json);
		juce::MemoryBlock global, program;
		p.getStateInformation(global);
		p.getCurrentProgramStateInformation(program);
		EXPECT_EQ(bytes(global), (std::vector<uint8_t>{1, 0, 0xaa, 0xbb}));
		EXPECT_EQ(bytes(program), (std::vector<uint8_t>{1, 1, 0xaa, 0xbb}));

		TestProcessor noDevice(g_json, false);
		juce::MemoryBlock none;
		noDevice.getStateInformation(none);
		EXPECT_EQ(none.getSize(), 0u);
		noDevice.restore({1, 0, 5}); // nothing to restore into, and no crash
	}

	TEST(Processor, RestoreRoutesByHeader)
	{
		TestProcessor p(g_json);

		p.restore({});
		EXPECT_FALSE(p.controllerCreated());
		EXPECT_FALSE(p.device.restoredType);

		p.restore({1, 1, 7, 8, 9});
		EXPECT_EQ(p.device.restored, (std::vector<uint8_t>{7, 8, 9}));
		EXPECT_EQ(p.device.restoredType, synthLib::StateType::CurrentProgram);
		EXPECT_FALSE(p.controllerCreated()); // not created for a restore

		p.restore({2, 0, 5});
		EXPECT_EQ(p.device.restoredUnversioned, (std::vector<uint8_t>{2, 0, 5}));
		p.restore({1});
		EXPECT_EQ(p.device.restoredUnversioned, (std::vector<uint8_t>{1}));

		auto& c = p.controller();
		p.setCurrentProgramStateInformation("\x01\x00\x03", 3);
		EXPECT_EQ(c.stateLoaded, 1);
		EXPECT_EQ(p.device.restored, (std::vector<uint8_t>{3}));
		EXPECT_EQ(p.device.restoredType, synthLib::StateType::Global);
		p.restore({});
		EXPECT_EQ(c.stateLoaded, 1);
	}

	TEST(Processor, LatencyBlocksChangeOnlyWhenDifferent)
	{
		TestProcessor p(g_json);
		EXPECT_FALSE(p.setLatencyBlocks(p.getPlugin().getLatencyBlocks()));
		EXPECT_TRUE(p.setLatencyBlocks(3));
		EXPECT_EQ(p.getPlugin().getLatencyBlocks(), 3u);
	}

	TEST(Processor, ExternalMidiReachesControllerAndDevice)
	{
		TestProcessor p(g_json);
		const uint8_t sysex[] = {0xf0, 0x3e, 0x10, 0x00, 0x04, 0xf7};
		p.handleIncomingMidiMessage(nullptr, juce::MidiMessage(sysex, sizeof(sysex)));
		p.handleIncomingMidiMessage(nullptr, juce::MidiMessage(0x90, 60, 100));
		p.handleIncomingMidiMessage(nullptr, juce::MidiMessage(0xc0, 5));
		p.runBlock();

		const std::vector<uint8_t> expected(sysex, sysex + sizeof(sysex));
		ASSERT_EQ(p.controller().parsed.size(), 1u);
		EXPECT_EQ(p.controller().parsed[0], expected);
		ASSERT_EQ(p.device.received.size(), 3u);
		EXPECT_EQ(p.device.received[0].sysex, expected);
		EXPECT_EQ(p.device.received[0].source, synthLib::MidiEventSourceHost);
		EXPECT_EQ(p.device.received[1].a, 0x90);
		EXPECT_EQ(p.device.received[1].c, 100);
		EXPECT_EQ(p.device.received[2].a, 0xc0);
		EXPECT_EQ(p.device.received[2].b, 5);
		EXPECT_EQ(p.device.received[2].c, 0);
	}

	TEST(Processor, MidiOutIsHandedOverWhole)
	{
		TestProcessor p(g_json);
		p.fillMidiOut({synthLib::SMidiEvent(0x90), synthLib::SMidiEvent(0x80)});
		std::vector<synthLib::SMidiEvent> out{synthLib::SMidiEvent(0xf8)};
		p.getMidiOut(out);
		ASSERT_EQ(out.size(), 2u);
		EXPECT_EQ(out[0].a, 0x90);
		p.getMidiOut(out);
		EXPECT_TRUE(out.empty());
	}

	TEST(Processor, UnknownMidiDevicesDoNotOpen)
	{
		TestProcessor p(g_json);
		EXPECT_FALSE(p.setMidiInput("no such device"));
		EXPECT_FALSE(p.setMidiOutput("no such device"));
		EXPECT_EQ(p.getMidiInput(), nullptr);
		EXPECT_EQ(p.getMidiOutput(), nullptr);
	}
} // namespace pluginLib::test
