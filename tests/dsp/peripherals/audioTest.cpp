/*
 * Drives Audio from both ends, with plain sample arrays on the host side and single frames on the
 * DSP side, and compares the results exactly. One sample takes two consecutive frames, the left
 * slot first and then the right. Each test starts from a fresh Audio, since queued frames and the
 * inserted latency carry over from one call to the next.
 */
#include "dsp/peripherals/audio.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace dsp56k
{
	namespace
	{
		std::vector<InputFrame> drain(Audio& _audio)
		{
			std::vector<InputFrame> frames;
			while (!_audio.getAudioInputs().empty())
				frames.push_back(_audio.readInputFrame());
			return frames;
		}
	} // namespace

	TEST(Audio, GrowingLatencyInsertsOneSilentSamplePerSample)
	{
		auto audio = std::make_unique<Audio>();
		const TWord left[] = {0x100, 0x101};
		const TWord right[] = {0x200, 0x201};
		const TWord* inputs[8] = {left, right};
		// The latency starts at 0 and 3 is wanted, but two samples can only raise it to 2: each
		// puts a silent left and right frame ahead of its own pair.
		audio->processAudioInput(inputs, 2, 3);

		const InputFrame silent{};
		const std::vector<InputFrame> expected = {silent, silent, {0x100, 0, 0, 0}, {0x200, 0, 0, 0},
												  silent, silent, {0x101, 0, 0, 0}, {0x201, 0, 0, 0}};
		EXPECT_EQ(drain(*audio), expected);
		EXPECT_EQ(audio->getInsertedLatency(), 2u);
	}

	TEST(Audio, ShrinkingLatencyDropsOneSamplePerSample)
	{
		auto audio = std::make_unique<Audio>();
		const TWord zeros[3] = {};
		const TWord* silence[8] = {zeros, zeros};
		audio->processAudioInput(silence, 2, 2);
		drain(*audio);
		ASSERT_EQ(audio->getInsertedLatency(), 2u);

		const TWord left[] = {1, 2, 3};
		const TWord right[] = {4, 5, 6};
		const TWord* inputs[8] = {left, right};
		// With 2 samples inserted and 0 wanted, the first two samples are swallowed and only the
		// third, 3 and 6, gets through.
		audio->processAudioInput(inputs, 3, 0);
		const std::vector<InputFrame> expected = {{3, 0, 0, 0}, {6, 0, 0, 0}};
		EXPECT_EQ(drain(*audio), expected);
		EXPECT_EQ(audio->getInsertedLatency(), 0u);
	}

	TEST(Audio, AllEightInputsMapToReceiversOfBothSlots)
	{
		auto audio = std::make_unique<Audio>();
		TWord in[8][1];
		const TWord* inputs[8];
		for (int c = 0; c < 8; ++c)
		{
			// Channel c lands in slot c % 2, receiver c / 2: channel 5 carries 0x15, the third
			// word of the right frame.
			in[c][0] = 0x10 + c;
			inputs[c] = in[c];
		}
		audio->processAudioInput(inputs, 1, 0);
		const std::vector<InputFrame> expected = {{0x10, 0x12, 0x14, 0x16}, {0x11, 0x13, 0x15, 0x17}};
		EXPECT_EQ(drain(*audio), expected);
	}

	TEST(Audio, OutputChannelsTakeTransmittersOfLeftThenRightSlot)
	{
		auto audio = std::make_unique<Audio>();
		audio->writeOutputFrame({1, 2, 3, 4, 5, 6});
		audio->writeOutputFrame({11, 12, 13, 14, 15, 16});
		audio->writeOutputFrame({21, 22, 23, 24, 25, 26});
		audio->writeOutputFrame({31, 32, 33, 34, 35, 36});

		// Only the first six channels are taken, as the instrument does: transmitters 3-5 are
		// consumed and dropped.
		TWord out[6][2] = {};
		TWord* outputs[12] = {out[0], out[1], out[2], out[3], out[4], out[5]};
		audio->processAudioOutput(outputs, 2);
		// Channel 3 is transmitter 1 of the right slot, so it gets 12 from the second frame and 32
		// from the fourth.
		const TWord expected[6][2] = {{1, 21}, {11, 31}, {2, 22}, {12, 32}, {3, 23}, {13, 33}};
		for (int c = 0; c < 6; ++c)
			for (int i = 0; i < 2; ++i)
				EXPECT_EQ(out[c][i], expected[c][i]) << "channel " << c << " sample " << i;
		EXPECT_TRUE(audio->getAudioOutputs().empty());
	}

	TEST(Audio, CallbackThreshold)
	{
		struct Case
		{
			uint64_t callbackFrames;
			int frames;
			int expectedCalls;
		};
		// The threshold is two queued frames per callback frame and nothing drains the queue: with
		// 64 the calls come at writes 128, 129 and 130, with 0 at each write.
		for (const Case c : {Case{0, 5, 5}, Case{64, 127, 0}, Case{64, 130, 3}})
		{
			auto audio = std::make_unique<Audio>();
			int calls = 0;
			audio->setCallback(
				[&](Audio* _a)
				{
					EXPECT_EQ(_a, audio.get());
					++calls;
				},
				c.callbackFrames);
			for (int i = 0; i < c.frames; ++i)
				audio->writeOutputFrame({});
			EXPECT_EQ(calls, c.expectedCalls) << "callbackFrames " << c.callbackFrames;
		}
	}
} // namespace dsp56k
