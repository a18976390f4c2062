/*
 * Checks the base behaviour of a synth device through EchoDevice, which records the order of its
 * calls and the arguments of each audio call. A process call has to pass on the MIDI input, run
 * the audio and then collect the MIDI output. The other tests cover the latency limit with its log
 * lines, the default answer to unversioned state, and the dummy run.
 */
#include "testDevice.h"

#include <gtest/gtest.h>

namespace synthLib
{
	using test::CapturedLog;
	using test::EchoDevice;

	TEST(Device, ProcessSendsEventsInOrderThenRunsAudioThenReadsOutput)
	{
		EchoDevice device;
		device.ownOutput.emplace_back(0x90, 0x40, 0x7f, 3);

		// The output starts at -1, so the 0.25 expected in the last frame can only come from the
		// processing, which has to reach the end of the block.
		std::vector<float> in(16, 0.25f), out(16, -1.0f);
		const AudioInputs inputs{in.data(), in.data(), nullptr, nullptr};
		AudioOutputs outputs{};
		outputs[0] = outputs[1] = out.data();

		const std::vector<SMidiEvent> midiIn{SMidiEvent(0xc0, 0x05), SMidiEvent(0x90, 0x3c, 0x40)};
		// One event is already there, to show that process appends and does not clear.
		std::vector<SMidiEvent> midiOut{SMidiEvent(0xfe)};

		device.process(inputs, outputs, 16, midiIn, midiOut);

		EXPECT_EQ(device.log, (std::vector<std::string>{"sendMidi", "sendMidi", "processAudio", "readMidiOut"}));
		ASSERT_EQ(device.calls.size(), 1u);
		ASSERT_EQ(device.calls[0].midiIn.size(), 2u);
		EXPECT_EQ(device.calls[0].midiIn[0].a, 0xc0);
		EXPECT_EQ(device.calls[0].midiIn[1].a, 0x90);

		// The caller's events stay, the answer to the program change precedes the device's own output.
		ASSERT_EQ(midiOut.size(), 3u);
		EXPECT_EQ(midiOut[0].a, 0xfe);
		EXPECT_EQ(midiOut[1].a, 0xb0);
		EXPECT_EQ(midiOut[1].c, 0x05);
		EXPECT_EQ(midiOut[2].a, 0x90);
		EXPECT_EQ(out[15], 0.25f);
	}

	TEST(Device, ExtraLatencyIsCappedAndLogged)
	{
		EchoDevice device;
		{
			// Each scope has its own log, so the line counts of the two steps do not mix.
			CapturedLog log;
			device.setExtraLatencySamples(4096);
			EXPECT_EQ(device.getExtraLatencySamples(), 4096u);
			const auto lines = log.lines();
			ASSERT_EQ(lines.size(), 1u);
			EXPECT_NE(lines[0].find("synthLib::Device::setExtraLatencySamples@"), std::string::npos) << lines[0];
			EXPECT_NE(lines[0].find(": Latency set to 4096 samples at 44100 Hz"), std::string::npos) << lines[0];
		}
		{
			CapturedLog log;
			// 904 samples above the maximum: the value becomes 4096, and the line with the limited
			// value comes before the warning. The first line appears although the latency was 4096
			// already.
			device.setExtraLatencySamples(5000);
			EXPECT_EQ(device.getExtraLatencySamples(), 4096u);
			const auto lines = log.lines();
			ASSERT_EQ(lines.size(), 2u);
			EXPECT_NE(lines[0].find("Latency set to 4096 samples at 44100 Hz"), std::string::npos) << lines[0];
			EXPECT_NE(lines[1].find("Warning, limited requested latency 5000 to maximum value 4096, audio will be out of sync!"),
					  std::string::npos)
				<< lines[1];
		}
	}

	TEST(Device, UnversionedStateIsUnsupportedByDefaultAndDummyProcessRunsOnce)
	{
		// Calls the Device version directly, past whatever EchoDevice does, to see the default
		// refusal.
		struct Minimal : EchoDevice
		{
			using EchoDevice::EchoDevice;
			bool setStateUnversioned(const std::vector<uint8_t>& _s) override { return Device::setStateUnversioned(_s); }
		};
		Minimal device;
		EXPECT_FALSE(device.setStateUnversioned({1, 2, 3}));

		device.dummyProcess(64);
		ASSERT_EQ(device.calls.size(), 1u);
		EXPECT_EQ(device.calls[0].frames, 64u);
	}
} // namespace synthLib
