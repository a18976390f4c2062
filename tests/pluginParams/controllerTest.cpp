#include "pluginParams/controller.h"
#include "pluginParams/processor.h"

#include "logCapture.h"
#include "pluginFixture.h"

#include <gtest/gtest.h>

#include <optional>
#include <thread>

namespace pluginLib::test
{
	namespace
	{
		const char* const g_descs = R"([
			{"name": "Version", "index": 0, "min": 1, "max": 1, "isPublic": false},
			{"name": "Cutoff", "index": 1},
			{"name": "VoiceMode", "index": 58, "max": 7, "isDiscrete": true},
			{"name": "UnisonoCount", "index": 58, "max": 5, "isDiscrete": true, "toText": "unisonoMode"},
			{"name": "LfoSpeed", "index": 58, "isDiscrete": true},
			{"name": "LfoSpeedClocked", "index": 58, "isDiscrete": true},
			{"name": "Steps", "index": 3, "max": 4, "isDiscrete": true},
			{"name": "Short", "index": 6, "max": 9, "isDiscrete": true, "toText": "unisonoMode"},
			{"name": "MVolume", "page": 100, "index": 0, "class": "NonPartSensitive"}
		])";

		const char* const g_packets = R"({
			"singledump": [
				{"type": "byte", "value": "f0"}, {"type": "bank"},
				{"type": "param", "name": "VoiceMode", "mask": "7"},
				{"type": "param", "name": "UnisonoCount", "mask": "7", "shift": 4},
				{"type": "param", "name": "LfoSpeed"},
				{"type": "param", "name": "Cutoff"},
				{"type": "byte", "value": "f7"}
			],
			"request": [{"type": "byte", "value": "f0"}, {"type": "deviceid"}, {"type": "byte", "value": "04"}, {"type": "byte", "value": "f7"}]
		})";

		std::string json()
		{
			auto j = makeJson(g_descs, g_packets);
			// the unisono texts are another value list
			const auto pos = j.find("\"valuelists\": {");
			j.insert(pos + 15, R"("unisonoMode": ["Off", "Dual", "3", "4", "5", "6"],)");
			return j;
		}

		struct ControllerTest : testing::Test
		{
			TestProcessor processor{json()};
			TestController& controller = processor.controller();

			Parameter& param(const char* _name, uint8_t _part = 0)
			{
				auto* p = controller.getParameter(static_cast<uint32_t>(controller.getParameterIndexByName(_name)), _part);
				if (!p)
					throw std::runtime_error(_name);
				return *p;
			}

			// Brings a parameter in step with the device, as a dump would.
			void sync(Parameter& _p, int _value)
			{
				_p.setValueFromSynth(_value, true, Parameter::ChangedBy::PresetChange);
				pumpMessages();
			}
		};
	} // namespace

	TEST_F(ControllerTest, RegistersPartGroupsThenGlobal)
	{
		const auto& groups = processor.getParameterTree().getSubgroups(false);
		ASSERT_EQ(groups.size(), 17);
		EXPECT_EQ(groups[0]->getID(), "ch1");
		EXPECT_EQ(groups[0]->getName(), "Ch 1");
		EXPECT_EQ(groups[15]->getID(), "ch16");
		EXPECT_EQ(groups[16]->getID(), "global");
		EXPECT_EQ(groups[16]->getName(), "Global");

		// 7 public part parameters per part, one shared global one, the private Version nowhere
		EXPECT_EQ(groups[0]->getParameters(false).size(), 7);
		ASSERT_EQ(groups[16]->getParameters(false).size(), 1);
		EXPECT_EQ(processor.getParameters().size(), 16 * 7 + 1);

		const auto* cutoff = dynamic_cast<Parameter*>(groups[2]->getParameters(false)[0]);
		ASSERT_NE(cutoff, nullptr);
		EXPECT_EQ(cutoff->getParameterID(), "0_2_1");
		EXPECT_EQ(cutoff->getName(100), "Ch 3 Cutoff");

		// the shared parameter is the same object in every part
		EXPECT_EQ(&param("MVolume", 5), &param("MVolume", 0));
		EXPECT_EQ(param("MVolume", 5).getParameterID(), "100_0_0");

		// the private one is reachable through the lookups only
		EXPECT_FALSE(processor.getParameters().contains(&param("Version")));
		ASSERT_EQ(controller.findSynthParam(0, 0, 0).size(), 1u);
		EXPECT_EQ(controller.findSynthParam(0, 0, 0)[0], &param("Version"));
		EXPECT_EQ(controller.findSynthParam(0, 9, 9).size(), 0u);

		EXPECT_EQ(controller.getParameter(0, 16), nullptr);
		EXPECT_EQ(controller.getParameter(9, 0), nullptr);
		EXPECT_EQ(controller.getParamValueObject(9, 0), nullptr);
		EXPECT_EQ(controller.getParameterIndexByName("Nope"), -1);
	}

	TEST_F(ControllerTest, SharedPageAndIndexCountUniqueIdsAndJoinOnlyWholeBytes)
	{
		EXPECT_EQ(param("VoiceMode", 1).getParameterID(), "0_1_58");
		EXPECT_EQ(param("UnisonoCount", 1).getParameterID(), "0_1_58_1");
		EXPECT_EQ(param("LfoSpeed", 1).getParameterID(), "0_1_58_2");
		EXPECT_EQ(param("LfoSpeedClocked", 1).getParameterID(), "0_1_58_3");
		EXPECT_EQ(controller.findSynthParam(1, 0, 58).size(), 4u);

		// bit fields stay independent; alternative readings of the byte follow one another
		EXPECT_TRUE(param("VoiceMode").getDerivedParameters().empty());
		EXPECT_TRUE(param("UnisonoCount").getDerivedParameters().empty());
		EXPECT_EQ(param("LfoSpeed").getDerivedParameters(), (std::set<Parameter*>{&param("LfoSpeedClocked")}));
		EXPECT_TRUE(param("LfoSpeed").isMetaParameter());

		sync(param("LfoSpeed"), 10);
		EXPECT_EQ(param("LfoSpeedClocked").getUnnormalizedValue(), 10);
		EXPECT_EQ(param("VoiceMode").getUnnormalizedValue(), 0);
		EXPECT_TRUE(controller.sent.empty());

		// a host change moves the derived parameter too, and only the changed one is sent
		param("LfoSpeedClocked").setValueNotifyingHost(param("LfoSpeedClocked").convertTo0to1(20.0f));
		pumpMessages();
		EXPECT_EQ(param("LfoSpeed").getUnnormalizedValue(), 20);
		ASSERT_EQ(controller.sent.size(), 1u);
		EXPECT_EQ(controller.sent[0].first, &param("LfoSpeedClocked"));
		EXPECT_EQ(controller.sent[0].second, 20);
	}

	// Device values set the last known value before the value object: what differs from it is a
	// change of this side, sent even before the device has reported the parameter (the device
	// never reports the parts it has no edit buffer for).
	TEST_F(ControllerTest, EveryChangeIsSentEvenBeforeTheDeviceReported)
	{
		auto& cutoff = param("Cutoff");
		cutoff.setValue(0.5f); // continuous: 63.5
		pumpMessages();
		EXPECT_DOUBLE_EQ(static_cast<double>(cutoff.getValueObject().getValue()), 63.5);
		EXPECT_EQ(cutoff.getUnnormalizedValue(), 64);
		ASSERT_EQ(controller.sent.size(), 1u);
		EXPECT_EQ(controller.sent[0].second, 64);

		cutoff.setValue(1.0f);
		pumpMessages();
		ASSERT_EQ(controller.sent.size(), 2u);
		EXPECT_EQ(controller.sent[1].second, 127);

		// editor controls write the value object directly; the derived parameters follow them too
		cutoff.getValueObject() = 3;
		auto& clocked = param("LfoSpeedClocked");
		clocked.getValueObject() = 9;
		pumpMessages();
		ASSERT_EQ(controller.sent.size(), 4u);
		EXPECT_EQ(controller.sent[2].second, 3);
		EXPECT_EQ(controller.sent[3].first, &clocked);
		EXPECT_EQ(param("LfoSpeed").getUnnormalizedValue(), 9);
	}

	// A restore on the host's thread shows its values at once, while the message thread may still
	// be busy with a change from before it: whatever that change tells the host about a derived
	// parameter, the host is told what it reads, the restored value.
	TEST_F(ControllerTest, HostHearsTheRestoredValueWhileItWaits)
	{
		struct Heard : juce::AudioProcessorParameter::Listener
		{
			std::vector<float> values;
			void parameterValueChanged(int, const float _v) override { values.push_back(_v); }
			void parameterGestureChanged(int, bool) override {}
		} heard;
		auto& speed = param("LfoSpeed");
		auto& clocked = param("LfoSpeedClocked");
		clocked.addListener(&heard);

		clocked.showStateValue(30);
		speed.setValueFromSynth(10, true, Parameter::ChangedBy::PresetChange);
		clocked.removeListener(&heard);
		ASSERT_FALSE(heard.values.empty());
		EXPECT_FLOAT_EQ(heard.values.back(), clocked.convertTo0to1(30.0f));
		EXPECT_EQ(clocked.getShownValue(), 30);
	}

	TEST_F(ControllerTest, ContinuousHostValueReachesDerivedTruncated)
	{
		// a continuous pair, joined by hand
		auto& a = param("Cutoff", 3);
		auto& b = param("Cutoff", 4);
		a.addDerivedParameter(&b);
		a.setValue(0.5f);
		pumpMessages();
		EXPECT_EQ(a.getUnnormalizedValue(), 64);
		EXPECT_EQ(b.getUnnormalizedValue(), 63);
	}

	TEST_F(ControllerTest, DeviceValuesAreClampedAndNeverSentBack)
	{
		auto& steps = param("Steps");
		sync(steps, 9);
		EXPECT_EQ(steps.getUnnormalizedValue(), 4);
		EXPECT_EQ(steps.getChangedBy(), Parameter::ChangedBy::PresetChange);
		sync(steps, 2);
		EXPECT_EQ(steps.getUnnormalizedValue(), 2);
		EXPECT_TRUE(controller.sent.empty());

		// a value equal to the last known one touches nothing, its derived parameters neither
		param("LfoSpeed").setValueFromSynth(5, true, Parameter::ChangedBy::PresetChange);
		pumpMessages();
		int notified = 0;
		param("LfoSpeedClocked").onValueChanged(1, [&] { ++notified; });
		param("LfoSpeed").setValueFromSynth(5, true, Parameter::ChangedBy::ControlChange);
		pumpMessages();
		EXPECT_EQ(notified, 0);
		EXPECT_EQ(param("LfoSpeed").getChangedBy(), Parameter::ChangedBy::PresetChange);

		// private parameters take device values directly
		sync(param("Version"), 1);
		EXPECT_EQ(param("Version").getUnnormalizedValue(), 1);
	}

	TEST_F(ControllerTest, DiscreteRangesTextsAndDefaults)
	{
		auto& steps = param("Steps");
		EXPECT_EQ(steps.getNormalisableRange().interval, 1.0f);
		steps.setValue(0.6f);
		EXPECT_EQ(steps.getUnnormalizedValue(), 2);
		EXPECT_FLOAT_EQ(steps.getValue(), 0.5f);
		EXPECT_EQ(steps.getNumSteps(), 5);
		EXPECT_FLOAT_EQ(steps.getDefaultValue(), 0.0f);

		auto& unisono = param("UnisonoCount");
		EXPECT_FLOAT_EQ(unisono.getValueForText("Dual"), 0.2f);
		EXPECT_FLOAT_EQ(unisono.getValueForText("nope"), 0.0f);
		EXPECT_EQ(unisono.getText(1.0f, 2), "6");
		EXPECT_EQ(unisono.getText(0.2f, 0), "Dual");

		// past the end of a shorter list the last text stands
		EXPECT_EQ(param("VoiceMode").getText(1.0f, 0), "7");
		EXPECT_EQ(param("Short").getText(1.0f, 0), "6");
		EXPECT_EQ(param("Short").getText(0.1f, 0), "Dual");

		EXPECT_EQ(param("Cutoff").getNormalisableRange().interval, 0.0f);
	}

	// A range of one value has no length: the host gets 0, never NaN.
	TEST_F(ControllerTest, SingleValueRangeReportsZero)
	{
		auto& version = param("Version");
		sync(version, 1);
		EXPECT_EQ(version.getValue(), 0.0f);
		EXPECT_EQ(version.getDefaultValue(), 0.0f);
		EXPECT_EQ(version.getValueForText("1"), 0.0f);
		version.setValue(0.7f);
		pumpMessages();
		EXPECT_EQ(version.getValue(), 0.0f);
		EXPECT_EQ(version.getUnnormalizedValue(), 1);
	}

	TEST_F(ControllerTest, ListenersRunOnEveryNotificationAndAreRemovedById)
	{
		auto& p = param("Cutoff");
		int a = 0, b = 0;
		p.onValueChanged(1, [&] { ++a; });
		p.onValueChanged(2, [&] { ++b; });
		p.onValueChanged(1, [&] { ++a; });
		p.getValueObject() = 5;
		pumpMessages();
		EXPECT_EQ(a, 2);
		EXPECT_EQ(b, 1);
		EXPECT_TRUE(p.removeListener(1));
		EXPECT_FALSE(p.removeListener(1));
		p.getValueObject() = 6;
		pumpMessages();
		EXPECT_EQ(a, 2);
		EXPECT_EQ(b, 2);
	}

	// Off the message thread a host value only waits, read back at once; the controller's timer
	// applies it there, the latest of several, and sends the change.
	TEST_F(ControllerTest, HostSetValueOffTheMessageThreadIsAppliedThere)
	{
		auto& p = param("Steps");
		auto& cutoff = param("Cutoff");
		sync(cutoff, 10);
		std::thread(
			[&]
			{
				p.setValue(1.0f);
				cutoff.setValue(0.0f);
				cutoff.setValue(1.0f);
			})
			.join();
		EXPECT_FLOAT_EQ(p.getValue(), 1.0f);
		EXPECT_FLOAT_EQ(cutoff.getValue(), 1.0f);
		EXPECT_EQ(p.getUnnormalizedValue(), 0); // not yet applied
		const auto end = std::chrono::steady_clock::now() + slowMachineLimit;
		while (controller.sent.empty() && std::chrono::steady_clock::now() < end)
			pumpMessages();
		EXPECT_EQ(p.getUnnormalizedValue(), 4);
		EXPECT_FLOAT_EQ(p.getValue(), 1.0f);

		// Until it is applied the host reads what the value object will hold, a step of the range
		// (a validator compares what it reads before a restore and after it).
		std::thread([&] { p.setValue(0.3f); }).join();
		EXPECT_FLOAT_EQ(p.getValue(), 0.25f);
		controller.applyHostValues();
		EXPECT_EQ(p.getUnnormalizedValue(), 1);
	}

	// A host hands a plug-in's notifications back through queues of its own and may empty them
	// after a restore came from its thread: what a parameter told the host before the restore does
	// not replace the restored value. A value the host sets itself still does.
	TEST_F(ControllerTest, WhatTheHostWasToldBeforeARestoreComesBackWithoutEffect)
	{
		auto& speed = param("LfoSpeed");
		auto& clocked = param("LfoSpeedClocked");
		speed.setValue(speed.convertTo0to1(20.0f)); // the host is told that the clocked speed is 20
		speed.setValue(speed.convertTo0to1(25.0f)); // then 25: its queue may still hold the 20
		ASSERT_EQ(clocked.getShownValue(), 25);

		std::thread([&] { controller.restoreParameters({{&clocked, 30}}); }).join();
		std::thread([&] { clocked.setValue(clocked.convertTo0to1(20.0f)); }).join();
		std::thread([&] { clocked.setValue(clocked.convertTo0to1(25.0f)); }).join();
		EXPECT_EQ(clocked.getShownValue(), 30);
		pumpMessages();
		controller.applyHostValues();
		EXPECT_EQ(clocked.getUnnormalizedValue(), 30);
		EXPECT_EQ(clocked.getShownValue(), 30);

		std::thread([&] { clocked.setValue(clocked.convertTo0to1(40.0f)); }).join();
		controller.applyHostValues();
		EXPECT_EQ(clocked.getUnnormalizedValue(), 40);
	}

	// While the device's input is backed up, changes wait: each parameter once, in the order of
	// its first change, and sent with the value it has when the input has room again.
	TEST_F(ControllerTest, ChangesWaitForRoomOncePerParameterWithTheLatestValue)
	{
		auto& cutoff = param("Cutoff");
		auto& steps = param("Steps");
		auto& short_ = param("Short", 3);
		sync(cutoff, 1);
		sync(steps, 1);
		sync(short_, 1);

		processor.device.backlog = Controller::maxParameterBacklogBytes;
		for (const int v : {5, 6, 7})
		{
			cutoff.getValueObject() = v;
			pumpMessages();
		}
		short_.getValueObject() = 2;
		pumpMessages();
		steps.getValueObject() = 3;
		pumpMessages();
		cutoff.getValueObject() = 9;
		pumpMessages();
		controller.sendPendingParameterChanges();
		EXPECT_TRUE(controller.sent.empty());
		EXPECT_EQ(controller.getPendingParameterChangeCount(), 3u);

		processor.device.backlog = Controller::maxParameterBacklogBytes - 1;
		controller.sendPendingParameterChanges();
		using Sent = std::vector<std::pair<const Parameter*, uint8_t>>;
		EXPECT_EQ(controller.sent, (Sent{{&cutoff, 9}, {&short_, 2}, {&steps, 3}}));
		EXPECT_EQ(controller.getPendingParameterChangeCount(), 0u);
	}

	// A restore never waits for the message thread (a host may hold its own lock around it while
	// its edit handler takes the same lock). What that thread still holds from before the restore
	// waits while it runs and does not land after it; a parameter the restore leaves alone keeps
	// its host value.
	TEST_F(ControllerTest, HostValuesFromBeforeARestoreWaitWhileItRunsAndLoseToIt)
	{
		auto& cutoff = param("Cutoff");
		auto& steps = param("Steps");
		sync(cutoff, 10);
		sync(steps, 1);
		std::thread(
			[&]
			{
				cutoff.setValue(1.0f);
				steps.setValue(1.0f);
			})
			.join();
		{
			Controller::RestoreScope restoring(controller);
			controller.applyHostValues();
			controller.sendPendingParameterChanges();
			EXPECT_EQ(cutoff.getUnnormalizedValue(), 10);
			EXPECT_EQ(steps.getUnnormalizedValue(), 1);
			std::thread([&] { controller.restoreParameters({{&cutoff, 20}}); }).join();
			EXPECT_EQ(cutoff.getShownValue(), 20);
		}
		pumpMessages();
		controller.applyHostValues();
		controller.sendPendingParameterChanges();
		EXPECT_EQ(cutoff.getUnnormalizedValue(), 20);
		EXPECT_EQ(steps.getUnnormalizedValue(), 4);
		using Sent = std::vector<std::pair<const Parameter*, uint8_t>>;
		EXPECT_EQ(controller.sent, (Sent{{&steps, 4}}));
		EXPECT_EQ(controller.restoredChanges, std::vector<const Parameter*>{&cutoff});
	}

	// A change that comes up while a restore runs, or still waits for room once it shows, is
	// never sent: the restored value is, even where the restored state carries it (the change may
	// have reached the instrument after it) or the restore kept what the parameter showed (the
	// instrument never had it).
	TEST_F(ControllerTest, AChangeARestoreOvertakesGivesWayToTheRestoredValue)
	{
		auto& cutoff = param("Cutoff");
		sync(cutoff, 1);
		using Sent = std::vector<std::pair<const Parameter*, uint8_t>>;

		// A host value applied just before a restore begins; its change comes up while it runs.
		std::thread([&] { cutoff.setValue(1.0f); }).join();
		controller.applyHostValues();
		{
			const Controller::RestoreScope restoring(controller);
			pumpMessages();
			controller.sendPendingParameterChanges();
			EXPECT_EQ(controller.sent, Sent{});
			std::thread([&] { controller.restoreParameters({{&cutoff, 40, true}}); }).join();
		}
		controller.sendPendingParameterChanges();
		pumpMessages();
		EXPECT_EQ(controller.sent, Sent{});
		EXPECT_EQ(cutoff.getUnnormalizedValue(), 40);
		EXPECT_EQ(controller.restoredChanges, std::vector<const Parameter*>{&cutoff});

		// Waiting for room when a restore of the value it shows comes.
		controller.restoredChanges.clear();
		processor.device.backlog = Controller::maxParameterBacklogBytes;
		cutoff.getValueObject() = 5;
		pumpMessages();
		ASSERT_EQ(controller.getPendingParameterChangeCount(), 1u);
		{
			const Controller::RestoreScope restoring(controller);
			processor.device.backlog = 0;
			controller.sendPendingParameterChanges();
			EXPECT_EQ(controller.sent, Sent{});
			std::thread([&] { controller.restoreParameters({{&cutoff, 5}}); }).join();
		}
		controller.sendPendingParameterChanges();
		pumpMessages();
		EXPECT_EQ(controller.sent, Sent{});
		EXPECT_EQ(cutoff.getUnnormalizedValue(), 5);
		EXPECT_EQ(controller.restoredChanges, std::vector<const Parameter*>{&cutoff});
	}

	TEST_F(ControllerTest, CombinesBitFieldsOfOneByte)
	{
		sync(param("VoiceMode", 2), 1);
		uint8_t byte = 0;
		ASSERT_TRUE(controller.combineParameterChange(byte, "singledump", param("UnisonoCount", 2), 3));
		EXPECT_EQ(byte, 0x31);

		LogCapture log;
		EXPECT_FALSE(controller.combineParameterChange(byte, "nope", param("Cutoff"), 3));
		EXPECT_TRUE(log.contains("Failed to find midi packet nope"));
		EXPECT_FALSE(controller.combineParameterChange(byte, "singledump", param("Steps"), 3));
		EXPECT_TRUE(log.contains("Failed to find byte index for parameter Steps"));
	}

	TEST_F(ControllerTest, BuildsParsesAndQueuesPackets)
	{
		std::vector<uint8_t> msg;
		ASSERT_TRUE(controller.createMidiDataFromPacket(msg, "request", {{MidiDataType::DeviceId, 0}}));
		EXPECT_EQ(msg, (std::vector<uint8_t>{0xf0, 0x00, 0x04, 0xf7}));
		EXPECT_FALSE(controller.createMidiDataFromPacket(msg, "request", {}));
		EXPECT_TRUE(msg.empty());
		EXPECT_FALSE(controller.sendSysEx("unknown"));

		sync(param("LfoSpeed"), 0x22);
		sync(param("Cutoff"), 0x33);
		ASSERT_TRUE(controller.createMidiDataFromPacket(msg, "singledump", {{MidiDataType::Bank, 1}}));
		EXPECT_EQ(msg, (std::vector<uint8_t>{0xf0, 0x01, 0x00, 0x22, 0x33, 0xf7}));

		std::string name;
		MidiPacket::Data data{{MidiDataType::Page, 9}};
		MidiPacket::ParamValues values;
		ASSERT_TRUE(controller.parseMidiPacket(name, data, values, msg));
		EXPECT_EQ(name, "singledump");
		EXPECT_EQ(data, (MidiPacket::Data{{MidiDataType::Bank, 1}}));
		EXPECT_EQ(values.size(), 4u);

		EXPECT_FALSE(controller.parseMidiPacket(name, data, values, {0xf0, 0xf7}));
		EXPECT_TRUE(data.empty());
		EXPECT_TRUE(values.empty());
		EXPECT_FALSE(controller.parseMidiPacket(std::string("nope"), data, values, msg));

		ASSERT_TRUE(controller.sendSysEx("request", {{MidiDataType::DeviceId, 0}}));
		controller.sendMidiEvent(0x90, 60, 100);
		processor.runBlock();
		ASSERT_EQ(processor.device.received.size(), 2u);
		EXPECT_EQ(processor.device.received[0].sysex, (std::vector<uint8_t>{0xf0, 0x00, 0x04, 0xf7}));
		EXPECT_EQ(processor.device.received[0].source, synthLib::MidiEventSourceEditor);
		EXPECT_EQ(processor.device.received[1].a, 0x90);
		EXPECT_EQ(processor.device.received[1].source, synthLib::MidiEventSourceEditor);
	}

	TEST_F(ControllerTest, PluginMidiOutHandsOverEverythingQueued)
	{
		controller.addPluginMidiOut({synthLib::SMidiEvent(0x90), synthLib::SMidiEvent(0x80)});
		controller.addPluginMidiOut({synthLib::SMidiEvent(0xb0)});
		std::vector<synthLib::SMidiEvent> out{synthLib::SMidiEvent(0xf8)};
		controller.getPluginMidiOut(out);
		ASSERT_EQ(out.size(), 3u);
		EXPECT_EQ(out[0].a, 0x90);
		EXPECT_EQ(out[2].a, 0xb0);
		controller.getPluginMidiOut(out);
		EXPECT_TRUE(out.empty());
	}

	// Nothing collects the device's output (a message thread that does not run): the queue stays
	// bounded, drops its oldest events with a count and a log line, and keeps the newest in order.
	TEST_F(ControllerTest, PluginMidiOutNobodyCollectsStaysBounded)
	{
		LogCapture log;
		std::vector<synthLib::SMidiEvent> block(100);
		uint32_t next = 0;
		for (int b = 0; b < 400; ++b)
		{
			for (auto& e : block)
			{
				e = synthLib::SMidiEvent(0x90, static_cast<uint8_t>(next & 0x7f), static_cast<uint8_t>((next >> 7) & 0x7f));
				++next;
			}
			controller.addPluginMidiOut(block);
		}
		std::vector<synthLib::SMidiEvent> out;
		controller.getPluginMidiOut(out);
		ASSERT_LE(out.size(), Controller::maxPluginMidiOut);
		EXPECT_EQ(out.size() + controller.getDroppedPluginMidiOut(), next);
		for (size_t i = 0; i < out.size(); ++i)
		{
			const uint32_t expected = next - static_cast<uint32_t>(out.size() - i);
			ASSERT_EQ(out[i].b | (out[i].c << 7), expected & 0x3fff) << i;
		}
		EXPECT_TRUE(log.contains("Device MIDI output not collected"));
	}

	TEST(Controller, FailedDescriptionsLeaveNoParameters)
	{
		LogCapture log;
		TestProcessor processor("{");
		auto& c = processor.controller();
		EXPECT_EQ(c.getParameter(0, 0), nullptr);
		EXPECT_FALSE(c.sendSysEx("request"));
		EXPECT_EQ(processor.getParameterTree().getSubgroups(false).size(), 17);
	}
} // namespace pluginLib::test
