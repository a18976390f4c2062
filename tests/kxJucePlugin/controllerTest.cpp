// The instrument's controller on the shipped parameter descriptions, with a device that records
// what reaches it: what it asks, what it sends, and what the instrument's messages do to the
// parameters.

#include "kxJucePlugin/frontPanel.h"
#include "kxJucePlugin/kxController.h"

#include "logCapture.h"
#include "pluginFixture.h"
#include "slowMachine.h"

#include "../skinUi/skinTestSupport.h"

#include <gtest/gtest.h>

namespace
{
	using Bytes = std::vector<uint8_t>;

	class KxTestProcessor : public pluginLib::test::TestProcessor
	{
	public:
		KxTestProcessor() : TestProcessor("") {}
		Controller& kx() { return static_cast<Controller&>(getController()); }

	protected:
		pluginLib::Controller* createController() override { return new Controller(*this, 0); }
	};

	// A front panel over a skin of just the two LCD lines; what reaches it shows in line A.
	struct RecordingPanel
	{
		skinTest::FakeInterface files;
		genericUI::Editor editor{files};
		std::unique_ptr<kxJucePlugin::FrontPanel> panel;

		explicit RecordingPanel(Controller& _controller)
		{
			files.addFile("lcd.json", R"({"root":{"width":"100","height":"20"},"children":[
				{"name":"lcdLineA","label":{"width":"100","height":"10"}},{"name":"lcdLineB","label":{"y":"10","width":"100","height":"10"}}]})");
			editor.create("lcd.json");
			panel = std::make_unique<kxJucePlugin::FrontPanel>(editor, _controller);
		}

		juce::String lineA() const { return dynamic_cast<juce::Label*>(editor.findComponent("lcdLineA"))->getText(); }
	};

	Bytes lcdAnswer(const std::string& _text)
	{
		Bytes m = {0xF0, 0x3E, 0x10, 0x00, 0x50};
		for (size_t i = 0; i < 40; ++i)
			m.push_back(static_cast<uint8_t>(i < _text.size() ? _text[i] : ' '));
		m.push_back(0xF7);
		return m;
	}

	struct KxController : testing::Test
	{
		KxTestProcessor processor;
		Controller& controller = processor.kx();

		// Everything the controller queued reaches the device; returns the sysex messages.
		std::vector<Bytes> sent()
		{
			processor.device.received.clear();
			processor.runBlock();
			std::vector<Bytes> out;
			for (const auto& e : processor.device.received)
			{
				if (!e.sysex.empty())
					out.emplace_back(e.sysex.begin(), e.sysex.end());
			}
			return out;
		}

		pluginLib::Parameter& param(const char* _name, uint8_t _part = 0)
		{
			const auto index = controller.getParameterIndexByName(_name);
			auto* p = index < 0 ? nullptr : controller.getParameter(static_cast<uint32_t>(index), _part);
			if (!p)
				throw std::runtime_error(_name);
			return *p;
		}

		static Bytes message(size_t _size, uint8_t _command, uint8_t _fill)
		{
			Bytes d(_size, _fill);
			d[0] = 0xF0;
			d[1] = 0x3E;
			d[2] = 0x10;
			d[3] = 0;
			d[4] = _command;
			d[_size - 2] = 0; // checksum: not checked here
			d.back() = 0xF7;
			return d;
		}

		static Bytes globalDump(uint8_t _multiMode)
		{
			auto d = message(207, 0x14, 0);
			d[5] = 0x31;
			d[5 + 21] = _multiMode;
			return d;
		}

		// A single dump with bank and program; every parameter byte 0x20 unless set.
		static Bytes singleDump(uint8_t _bank, uint8_t _program)
		{
			auto d = message(392, 0x10, 0x20);
			d[5] = _bank;
			d[6] = _program;
			d[7] = 1;
			return d;
		}

		size_t byteOf(const char* _name) { return controller.getMidiPacket("singledump")->getByteIndexForParameterName(_name); }

		// A single's 7-bit sum of bytes 4 to 389, as the instrument checks it.
		static uint8_t singleChecksum(const Bytes& _dump)
		{
			uint8_t sum = 0;
			for (size_t i = 4; i < 390; ++i)
				sum = static_cast<uint8_t>(sum + _dump[i]);
			return sum & 0x7f;
		}

		void pump() { juce::MessageManager::getInstance()->runDispatchLoopUntil(20); }
	};
} // namespace

TEST_F(KxController, AsksForTheGlobalDumpOnceAtStart)
{
	EXPECT_EQ(sent(), (std::vector<Bytes>{{0xF0, 0x3E, 0x10, 0x00, 0x04, 0xF7}}));
	EXPECT_TRUE(sent().empty());
	EXPECT_EQ(std::string(Controller::midiPacketName(Controller::EmuSendRotary)), "emuSendRotary");
}

TEST_F(KxController, GlobalDumpAsksForTheSinglesOfItsMode)
{
	sent();
	controller.parseSysexMessage(globalDump(1));
	EXPECT_TRUE(controller.isMultiMode());
	const auto multi = sent();
	ASSERT_EQ(multi.size(), 16u);
	for (uint8_t part = 0; part < 16; ++part)
		EXPECT_EQ(multi[part], (Bytes{0xF0, 0x3E, 0x10, 0x00, 0x00, 0x30, part, 0xF7})) << int(part);

	controller.parseSysexMessage(globalDump(0));
	EXPECT_FALSE(controller.isMultiMode());
	EXPECT_EQ(sent(), (std::vector<Bytes>{{0xF0, 0x3E, 0x10, 0x00, 0x00, 0x20, 0x00, 0xF7}}));
}

TEST_F(KxController, ParameterChangesFromTheInstrumentTakeTheirBits)
{
	auto& voiceMode = param("VoiceMode");
	auto& unisono = param("UnisonoCount");
	auto& cutoff = param("F1Cutoff", 2);
	const auto& vm = voiceMode.getDescription();
	const auto& co = cutoff.getDescription();

	controller.parseSysexMessage({0xF0, 0x3E, 0x10, 0x00, 0x20, 0x00, vm.page, vm.index, 0x31, 0xF7});
	controller.parseSysexMessage({0xF0, 0x3E, 0x10, 0x00, 0x20, 0x02, co.page, co.index, 0x5A, 0xF7});
	EXPECT_EQ(voiceMode.getUnnormalizedValue(), 1);
	EXPECT_EQ(unisono.getUnnormalizedValue(), 3);
	EXPECT_EQ(cutoff.getUnnormalizedValue(), 0x5A);
	EXPECT_NE(param("F1Cutoff", 0).getUnnormalizedValue(), 0x5A);

	// Taken from the instrument, nothing goes back to it.
	pump();
	sent();
	EXPECT_TRUE(sent().empty());
}

TEST_F(KxController, ParameterChangesToTheInstrumentMergeTheirByte)
{
	auto& voiceMode = param("VoiceMode");
	auto& unisono = param("UnisonoCount");
	voiceMode.setValueFromSynth(1, true, pluginLib::Parameter::ChangedBy::PresetChange);
	unisono.setValueFromSynth(0, true, pluginLib::Parameter::ChangedBy::PresetChange);
	pump();
	sent();

	unisono.setValueNotifyingHost(unisono.convertTo0to1(3.0f));
	pump();
	const auto& d = unisono.getDescription();
	EXPECT_EQ(sent(), (std::vector<Bytes>{{0xF0, 0x3E, 0x10, 0x00, 0x20, 0x00, d.page, d.index, 0x31, 0xF7}}));

	// The instrument's and the multi's settings are never sent.
	auto& volume = param("MVolume");
	volume.setValueFromSynth(10, true, pluginLib::Parameter::ChangedBy::PresetChange);
	pump();
	volume.setValueNotifyingHost(volume.convertTo0to1(90.0f));
	pump();
	EXPECT_EQ(volume.getUnnormalizedValue(), 90);
	EXPECT_TRUE(sent().empty());
}

// A second reading of a byte (another effect type's view of the slot) travels through the
// reading the single names, with its own value, not one limited to the named reading's range;
// the other readings show the byte within their ranges. A control bound to the value object
// (the "Editor" skin's buttons) does the same as the host.
TEST_F(KxController, SecondReadingsTravelThroughTheReadingTheSingleNames)
{
	sent();
	auto& center = param("Fx1PhaserCenter");
	auto& polarity = param("Fx1FlangerPolarity");
	auto& clocked = param("Lfo1SpeedClocked");
	const auto& cd = center.getDescription();
	const auto& ld = clocked.getDescription();

	center.setValueNotifyingHost(center.convertTo0to1(100.0f));
	pump();
	EXPECT_EQ(sent(), (std::vector<Bytes>{{0xF0, 0x3E, 0x10, 0x00, 0x20, 0x00, cd.page, cd.index, 100, 0xF7}}));
	EXPECT_EQ(polarity.getUnnormalizedValue(), 1);

	clocked.getValueObject() = 40;
	pump();
	EXPECT_EQ(sent(), (std::vector<Bytes>{{0xF0, 0x3E, 0x10, 0x00, 0x20, 0x00, ld.page, ld.index, 40, 0xF7}}));
	EXPECT_EQ(param("Lfo1Speed").getUnnormalizedValue(), 40);
}

TEST_F(KxController, GlobalParameterChangesInsideTheGlobalData)
{
	pluginLib::test::LogCapture log;
	controller.parseSysexMessage({0xF0, 0x3E, 0x10, 0x00, 0x24, 0x01, 72, 0x01, 0xF7});
	EXPECT_TRUE(log.contains("Global parameter 200 changed to value 1"));
	EXPECT_FALSE(controller.isMultiMode());
	controller.parseSysexMessage({0xF0, 0x3E, 0x10, 0x00, 0x24, 0x00, 21, 0x01, 0xF7});
	EXPECT_TRUE(controller.isMultiMode());
	EXPECT_EQ(controller.getGlobalData(21), 1);
}

TEST_F(KxController, SingleDumpsSetTheEditBufferAndKeepMultiParts)
{
	auto edit = singleDump(0x20, 0);
	edit[byteOf("F1Cutoff")] = 0x41;
	const char* name = "Kexar Test Name!";
	for (int i = 0; i < 16; ++i)
	{
		char n[8];
		std::snprintf(n, sizeof(n), "Name%02d", i);
		edit[byteOf(n)] = static_cast<uint8_t>(name[i]);
	}
	controller.parseSysexMessage(edit);
	EXPECT_EQ(param("F1Cutoff").getUnnormalizedValue(), 0x41);
	EXPECT_EQ(controller.getSingleEditBuffer().name, name);
	EXPECT_EQ(controller.getSingleEditBuffer().dump, edit);

	auto part = singleDump(0x30, 5);
	part[byteOf("F1Cutoff")] = 0x11;
	controller.parseSysexMessage(part);
	EXPECT_EQ(controller.getMultiPart(5).dump, part);
	EXPECT_EQ(param("F1Cutoff").getUnnormalizedValue(), 0x41);

	controller.parseSysexMessage(singleDump(0x30, 20));
	for (uint8_t p = 0; p < 16; ++p)
		EXPECT_EQ(controller.getMultiPart(p).dump.empty(), p != 5) << int(p);
}

// The answer to a request for the edit buffer arrives after what was changed here meanwhile, and
// tells of the byte as it was: the instrument has the change, so the parameter keeps it and the
// controller asks again. A single without such a change in between is what the instrument holds.
TEST_F(KxController, EditBufferFromBeforeAChangeLeavesTheChangeShowing)
{
	const Bytes request{0xF0, 0x3E, 0x10, 0x00, 0x00, 0x20, 0x00, 0xF7};
	auto& cutoff = param("F1Cutoff");
	auto& resonance = param("F1Resonance");
	auto answer = singleDump(0x20, 0);
	answer[byteOf("F1Cutoff")] = 44;
	answer[byteOf("F1Resonance")] = 45;

	sent();
	controller.parseSysexMessage(globalDump(0));
	EXPECT_EQ(sent(), std::vector<Bytes>{request});
	cutoff.setValueNotifyingHost(cutoff.convertTo0to1(17.0f));
	pump();
	ASSERT_EQ(sent().size(), 1u);

	controller.parseSysexMessage(answer);
	EXPECT_EQ(cutoff.getUnnormalizedValue(), 17);
	EXPECT_EQ(resonance.getUnnormalizedValue(), 45);
	EXPECT_EQ(sent(), std::vector<Bytes>{request});

	// Asked since: the instrument chose another patch.
	controller.parseSysexMessage(answer);
	EXPECT_EQ(cutoff.getUnnormalizedValue(), 44);
	EXPECT_TRUE(sent().empty());

	// The same for a single played into the edit buffer: every byte of it.
	controller.parseSysexMessage(globalDump(0));
	sent();
	auto played = singleDump(0x00, 7);
	played[byteOf("F1Cutoff")] = 60;
	played[byteOf("F1Resonance")] = 61;
	controller.sendSingle(played);
	sent();
	controller.parseSysexMessage(answer);
	EXPECT_EQ(cutoff.getUnnormalizedValue(), 60);
	EXPECT_EQ(resonance.getUnnormalizedValue(), 61);
	EXPECT_EQ(sent(), std::vector<Bytes>{request});
}

TEST_F(KxController, NameEndsAtTheFirstMissingCharacter)
{
	pluginLib::MidiPacket::ParamValues values;
	for (const char* n : {"Name00", "Name01", "Name02", "Name04"})
		values[{0xff, static_cast<uint32_t>(controller.getParameterIndexByName(n))}] = 'A' + n[5] - '0';
	EXPECT_EQ(controller.getSingleName(values), "ABC");
}

TEST_F(KxController, SendSinglePlaysAPatchIntoTheEditBufferOrTheCurrentPart)
{
	pluginLib::test::LogCapture log;
	sent();
	// A patch stored at bank 0, program 42, intact: moved to the edit buffer it stays intact.
	auto patch = singleDump(0x00, 42);
	patch[byteOf("F1Cutoff")] = 0x33;
	patch[390] = singleChecksum(patch);

	controller.sendSingle(patch);
	EXPECT_FALSE(log.contains("checksum error"));
	auto played = sent();
	ASSERT_EQ(played.size(), 1u);
	EXPECT_EQ(played[0][5], 0x20);
	EXPECT_EQ(played[0][6], 0x00);
	EXPECT_EQ(played[0][390], singleChecksum(played[0]));
	EXPECT_EQ(param("F1Cutoff").getUnnormalizedValue(), 0x33);

	controller.parseSysexMessage(globalDump(1));
	sent();
	controller.setCurrentPart(3);
	patch[byteOf("F1Cutoff")] = 0x22;
	patch[390] = singleChecksum(patch);
	log.clear();
	controller.sendSingle(patch);
	EXPECT_FALSE(log.contains("checksum error"));
	played = sent();
	ASSERT_EQ(played.size(), 1u);
	EXPECT_EQ(played[0][5], 0x30);
	EXPECT_EQ(played[0][6], 0x03);
	EXPECT_EQ(played[0][390], singleChecksum(played[0]));
	EXPECT_EQ(controller.getMultiPart(3).dump, played[0]);
	EXPECT_EQ(param("F1Cutoff").getUnnormalizedValue(), 0x33);

	// A damaged patch is not made to look intact.
	patch[390] = static_cast<uint8_t>((singleChecksum(patch) + 5) & 0x7f);
	controller.sendSingle(patch);
	played = sent();
	ASSERT_EQ(played.size(), 1u);
	EXPECT_EQ(played[0][390], (singleChecksum(played[0]) + 5) & 0x7f);
}

TEST_F(KxController, FrontPanelMessagesGoToThePanelOnly)
{
	pluginLib::test::LogCapture log;
	const auto lcd = lcdAnswer("Hi");
	controller.parseSysexMessage(lcd); // no panel: gone
	{
		RecordingPanel panel(controller);
		controller.parseSysexMessage(lcd);
		EXPECT_TRUE(panel.lineA().startsWith("\x01Hi "));
	}
	// The panel unregistered itself when it went.
	controller.parseSysexMessage(lcd);
	EXPECT_FALSE(log.contains("Got sysex"));
}

TEST_F(KxController, TimerParsesTheDevicesOutput)
{
	RecordingPanel panel(controller);
	synthLib::SMidiEvent lcd;
	const auto answer = lcdAnswer("OK");
	lcd.sysex.assign(answer.begin(), answer.end());
	controller.addPluginMidiOut({synthLib::SMidiEvent(0xB0, 7, 100), lcd});
	// The 50 ms timer gets there; on a busy machine it may take many periods.
	EXPECT_TRUE(orvekTest::waitUntil([&] { return panel.lineA().startsWith("\x01OK "); },
									 [] { juce::MessageManager::getInstance()->runDispatchLoopUntil(50); }));
}
