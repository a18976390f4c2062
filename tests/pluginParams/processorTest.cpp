/*
 * Checks the Processor base class through TestProcessor: saving and restoring state, latency, and
 * MIDI in both directions. A state chunk starts with a version byte and a type byte, followed by
 * the device's bytes and, in the test that has created a controller before saving, a section of
 * parameter values. The restore tests feed in chunks by hand or from a second processor and read
 * from the recording device and controller where the bytes went.
 */
#include "pluginParams/processor.h"

#include "pluginFixture.h"

#include <gtest/gtest.h>

#include <thread>

namespace pluginLib::test
{
	namespace
	{
		// Copies the block into a vector so that it can be compared in one expression; an empty
		// block gives an empty vector.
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
		// Version 1, then type 0 for global or 1 for the current program, then the device's two
		// bytes. Nothing has asked for the controller here, and the chunk ends after the device's
		// part.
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

		// An empty chunk is ignored: it reaches neither of the device's restore calls.
		p.restore({});
		EXPECT_FALSE(p.controllerCreated());
		EXPECT_FALSE(p.device.restoredType);

		p.restore({1, 1, 7, 8, 9});
		// The two header bytes are stripped before the device sees the rest.
		EXPECT_EQ(p.device.restored, (std::vector<uint8_t>{7, 8, 9}));
		EXPECT_EQ(p.device.restoredType, synthLib::StateType::CurrentProgram);
		EXPECT_FALSE(p.controllerCreated()); // not created for a restore

		// A first byte other than 1 means there is no known header, so the chunk goes to the
		// device whole. The single byte {1} is too short for a header and takes the same route.
		p.restore({2, 0, 5});
		EXPECT_EQ(p.device.restoredUnversioned, (std::vector<uint8_t>{2, 0, 5}));
		p.restore({1});
		EXPECT_EQ(p.device.restoredUnversioned, (std::vector<uint8_t>{1}));

		auto& c = p.controller();
		// The type byte decides, not the function called: 0 restores as Global even through the
		// current-program call. The length is passed explicitly because the data contains a zero
		// byte.
		p.setCurrentProgramStateInformation("\x01\x00\x03", 3);
		EXPECT_EQ(c.stateLoaded, 1);
		EXPECT_EQ(p.device.restored, (std::vector<uint8_t>{3}));
		EXPECT_EQ(p.device.restoredType, synthLib::StateType::Global);
		p.restore({});
		EXPECT_EQ(c.stateLoaded, 1);
	}

	// Every parameter's value travels after the device's bytes, by name: a processor whose
	// descriptions add, drop and reorder parameters takes the ones it knows, at once, even when
	// the restore comes from another thread than the message thread. The device sees its own
	// bytes only.
	TEST(Processor, ParameterSectionCarriesEveryValueByName)
	{
		TestProcessor a(makeJson(R"([{"name": "Cutoff", "index": 1}, {"name": "Steps", "index": 3, "max": 4, "isDiscrete": true},
			{"name": "Volume", "page": 100, "index": 0, "class": "NonPartSensitive"}])"));
		auto& ac = a.controller();
		// setValue() takes a normalised value, so the raw one is converted first.
		const auto set = [](Parameter& _p, const float _raw) { _p.setValue(_p.convertTo0to1(_raw)); };
		set(*ac.getParameter(0, 2), 40.0f);
		set(*ac.getParameter(1, 15), 3.0f);
		set(*ac.getParameter(2, 0), 90.0f);
		juce::MemoryBlock chunk;
		a.getStateInformation(chunk);
		const auto saved = bytes(chunk);
		// Asserted, because the next line reads four bytes from the start.
		ASSERT_GT(saved.size(), 4u);
		EXPECT_EQ(std::vector<uint8_t>(saved.begin(), saved.begin() + 4), (std::vector<uint8_t>{1, 0, 0xaa, 0xbb}));
		// The search starts behind the two header bytes and finds the section at 4, right after
		// the device's 0xaa and 0xbb.
		EXPECT_EQ(parameterState::find(saved, 2), 4u);

		// Cutoff moves from index 0 to 2, Volume from 2 to 1, Steps is gone and Extra is new, so
		// matching by index would give wrong values.
		TestProcessor b(
			makeJson(R"([{"name": "Extra", "index": 9}, {"name": "Volume", "page": 100, "index": 0, "class": "NonPartSensitive"},
			{"name": "Cutoff", "index": 1}])"));
		auto& bc = b.controller();
		set(*bc.getParameter(0, 2), 7.0f);
		pumpMessages();
		// Pending notifications of the value set above are delivered first, then cleared, so that
		// anything in sent later can only come from the restore.
		bc.sent.clear();
		// join() blocks the message thread, so a restore that waited for that thread would hang
		// here. The values are read next without running the message loop.
		std::thread([&] { b.restore(saved); }).join();
		const auto shows = [](const Parameter* _p) { return _p->getShownValue(); };
		EXPECT_EQ(shows(bc.getParameter(2, 2)), 40);
		// Part 3 was never set in the first processor, so it must not pick up part 2's 40.
		EXPECT_EQ(shows(bc.getParameter(2, 3)), 0);
		EXPECT_EQ(shows(bc.getParameter(1, 0)), 90);
		EXPECT_EQ(shows(bc.getParameter(0, 2)), 7) << "not in the state: left as it was";
		EXPECT_EQ(b.device.restored, (std::vector<uint8_t>{0xaa, 0xbb}));

		// On the message thread the values reach the value objects, as the instrument's own: no
		// change goes back to the device for them.
		pumpMessages();
		EXPECT_EQ(bc.getParameter(2, 2)->getUnnormalizedValue(), 40);
		EXPECT_EQ(bc.getParameter(1, 0)->getUnnormalizedValue(), 90);
		EXPECT_TRUE(bc.sent.empty());
	}

	TEST(Processor, LatencyBlocksChangeOnlyWhenDifferent)
	{
		TestProcessor p(g_json);
		// Setting the current value again reports no change.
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
		// The device receives the three events when a block is processed, in the order they came
		// in.
		p.runBlock();

		const std::vector<uint8_t> expected(sysex, sysex + sizeof(sysex));
		// Only the sysex goes to the controller's parser, complete with its 0xf0 and 0xf7; the
		// device gets all three messages.
		ASSERT_EQ(p.controller().parsed.size(), 1u);
		EXPECT_EQ(p.controller().parsed[0], expected);
		ASSERT_EQ(p.device.received.size(), 3u);
		EXPECT_EQ(p.device.received[0].sysex, expected);
		EXPECT_EQ(p.device.received[0].source, synthLib::MidiEventSourceHost);
		EXPECT_EQ(p.device.received[1].a, 0x90);
		EXPECT_EQ(p.device.received[1].c, 100);
		EXPECT_EQ(p.device.received[2].a, 0xc0);
		EXPECT_EQ(p.device.received[2].b, 5);
		// A program change has one data byte, so the unused third byte must be 0.
		EXPECT_EQ(p.device.received[2].c, 0);
	}

	TEST(Processor, MidiOutIsHandedOverWhole)
	{
		TestProcessor p(g_json);
		p.fillMidiOut({synthLib::SMidiEvent(0x90), synthLib::SMidiEvent(0x80)});
		// Starts with an unrelated event to show that getMidiOut() replaces the content and
		// doesn't append. The second call returns nothing, as the first has emptied the queue.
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
		// A failed open leaves no half-open port behind: both getters still return null.
		EXPECT_EQ(p.getMidiInput(), nullptr);
		EXPECT_EQ(p.getMidiOutput(), nullptr);
	}
} // namespace pluginLib::test
