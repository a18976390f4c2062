/*
 * Drives a PluginCore with an echo device behind it and checks what reaches the device, what comes
 * back and what latency is reported. In the usual path a test queues events with addMidiEvent,
 * pushes a block through Rig::run, then reads the calls the device recorded and the MIDI output
 * the rig gathered. Results build up over the life of a rig, so tests that need a fresh start
 * build a new one. Groups of tests cover the event queue, system-exclusive reassembly, MIDI clock,
 * latency, missing or invalid devices and rates, and saved state.
 */
#include "synth/pluginCore.h"

#include "testDevice.h"
#include "../support/logCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <thread>

namespace synthLib
{
	using test::EchoDevice;

	namespace
	{
		// Adds no 0xf0 or 0xf7 of its own, so the same helper makes whole messages as well as
		// first, middle and last pieces.
		SMidiEvent sysexEvent(const std::vector<uint8_t>& _bytes, int32_t _offset = 0)
		{
			SMidiEvent ev;
			ev.sysex.assign(_bytes.begin(), _bytes.end());
			ev.offset = _offset;
			return ev;
		}

		// A plug-in core on an echo device with host-side buffers for blocks of up to 4096 frames.
		struct Rig
		{
			// The device runs at _deviceRate; the clock tests give it the host's rate so that the
			// offsets it sees are host offsets.
			explicit Rig(float _hostRate = 44100.0f, uint32_t _blockSize = 512, float _deviceRate = 44100.0f)
				: device(_deviceRate), core(&device)
			{
				// The core does not run the device until it knows the host rate, so setting it
				// here makes a new rig ready for run.
				core.setHostSamplerate(_hostRate);
				core.setBlockSize(_blockSize);
			}

			// Processes one block and gathers its MIDI output. _frames must not exceed 4096,
			// because the buffers are not resized. The default tempo of 0 keeps clock events out
			// of tests that do not ask for them.
			void run(size_t _frames, float _bpm = 0.0f, float _ppq = 0.0f, bool _playing = false)
			{
				const AudioInputs inputs{inL.data(), inR.data(), nullptr, nullptr};
				AudioOutputs outputs{};
				outputs[0] = outL.data();
				outputs[1] = outR.data();
				core.process(inputs, outputs, _frames, _bpm, _ppq, _playing);
				// getMidiOut replaces the contents of the vector it is given, so each block is
				// fetched into a fresh one and appended; midiOut then holds the output of all
				// blocks so far.
				std::vector<SMidiEvent> out;
				core.getMidiOut(out);
				midiOut.insert(midiOut.end(), out.begin(), out.end());
			}

			// Must stay ahead of core, which is constructed with its address. The reverse order of
			// destruction also keeps the device alive until the core is gone.
			EchoDevice device;
			PluginCore core;
			// The other three buffers are copies of inL and rely on it being initialized first.
			std::vector<float> inL = std::vector<float>(4096, 0.0f), inR = inL, outL = inL, outR = inL;
			std::vector<SMidiEvent> midiOut;
		};

		// Absolute sample positions of the clock-related events a run delivered, by status.
		std::vector<std::pair<uint8_t, size_t>> clockEvents(const EchoDevice& _device, size_t _blockSize)
		{
			// The call index stands for the block index, which holds if each block made exactly
			// one device call and had _blockSize frames. An event at offset 999 of call 23 with
			// blocks of 1000 gives position 23999.
			std::vector<std::pair<uint8_t, size_t>> result;
			for (size_t i = 0; i < _device.calls.size(); ++i)
			{
				for (const auto& ev : _device.calls[i].midiIn)
				{
					// In MIDI, 0xf8 is timing clock, 0xfa start and 0xfc stop; notes and other
					// events are left out.
					if (ev.a == 0xf8 || ev.a == 0xfa || ev.a == 0xfc)
						result.emplace_back(ev.a, i * _blockSize + static_cast<size_t>(ev.offset));
				}
			}
			return result;
		}
	} // namespace

	TEST(PluginCore, QueueOverflowFromAnotherThreadLosesNothing)
	{
		Rig rig;

		std::thread producer(
			[&]
			{
				// The event number is split into two 7-bit data bytes so that it can be checked on
				// arrival: 1024 becomes 0 and 8.
				for (int i = 0; i < 1025; ++i)
					rig.core.addMidiEvent(SMidiEvent(0xb0, static_cast<uint8_t>(i & 0x7f), static_cast<uint8_t>(i >> 7)));
			});
		// All events are queued before the first block runs, so nothing drains the queue
		// meanwhile. The next test covers the case where both happen at once.
		producer.join();

		rig.run(64);

		const auto received = rig.device.allMidiIn();
		ASSERT_EQ(received.size(), 1025u);
		for (int i = 0; i < 1025; ++i)
		{
			EXPECT_EQ(received[i].b, i & 0x7f) << i;
			EXPECT_EQ(received[i].c, i >> 7) << i;
		}
	}

	// Two threads add events while a third processes blocks. The status byte, 0x90 or 0x91, tells
	// the producers apart, and 3000 numbers fit in the 14 bits of the data bytes.
	TEST(PluginCore, ProducersRacingTheAudioThread)
	{
		Rig rig(44100.0f, 32);
		constexpr int PerProducer = 3000;

		std::atomic<bool> done{false};
		std::thread audio(
			[&]
			{
				while (!done)
					rig.run(32);
				// An event may be added after the loop's last block has emptied the queue. This
				// block, run after done is seen, picks it up.
				rig.run(32);
			});

		std::vector<std::thread> producers;
		for (int p = 0; p < 2; ++p)
		{
			producers.emplace_back(
				[&, p]
				{
					for (int i = 0; i < PerProducer; ++i)
						rig.core.addMidiEvent(SMidiEvent(static_cast<uint8_t>(0x90 + p), static_cast<uint8_t>(i & 0x7f),
														 static_cast<uint8_t>((i >> 7) & 0x7f)));
				});
		}
		for (auto& t : producers)
			t.join();
		// Set after both producers have been joined, so the audio thread's final block finds no
		// event still on its way.
		done = true;
		audio.join();

		// Every event arrives once, and each producer's events keep their order.
		int next[2] = {0, 0};
		for (const auto& ev : rig.device.allMidiIn())
		{
			const int p = ev.a - 0x90;
			ASSERT_TRUE(p == 0 || p == 1);
			// next[p] is the number expected next from this producer. A lost, repeated or swapped
			// event breaks the match at once; the totals below catch events missing at the end.
			ASSERT_EQ(ev.b | (ev.c << 7), next[p]);
			++next[p];
		}
		EXPECT_EQ(next[0], PerProducer);
		EXPECT_EQ(next[1], PerProducer);
	}

	TEST(PluginCore, FirstOverflowMovesOldestEventIntoTheBlock)
	{
		Rig rig;
		for (int i = 0; i < 1024; ++i)
			rig.core.addMidiEvent(SMidiEvent(0x90, static_cast<uint8_t>(i & 0x7f)));
		// The different status makes this last event recognizable. It has to come out behind the
		// 1024 older ones even though its arrival moved one of them out of the queue.
		rig.core.addMidiEvent(SMidiEvent(0x80, 0x01));

		rig.run(16);
		const auto received = rig.device.allMidiIn();
		ASSERT_EQ(received.size(), 1025u);
		EXPECT_EQ(received.front().a, 0x90);
		EXPECT_EQ(received.front().b, 0);
		EXPECT_EQ(received.back().a, 0x80);
	}

	TEST(PluginCore, SysexReassembly)
	{
		// One block's worth of queued events and what the device should get from it. delivered and
		// offsets run in parallel: entry i of both describes the i-th event received.
		struct Case
		{
			const char* name;
			std::vector<SMidiEvent> queued;
			std::vector<std::vector<uint8_t>> delivered; // sysex bytes; short events as {a}
			std::vector<int32_t> offsets;
		};
		// Events are delivered in the order they become complete, not by offset. In the third case
		// the whole message at offset 1 comes before the reassembled one, which keeps offset 0
		// from its first piece.
		const Case cases[] = {
			{"three pieces become one message at the first piece's offset",
			 {sysexEvent({0xf0, 0x01, 0x02}, 7), sysexEvent({0x03, 0x04}, 9), sysexEvent({0x05, 0xf7}, 11)},
			 {{0xf0, 0x01, 0x02, 0x03, 0x04, 0x05, 0xf7}},
			 {7}},
			{"continuation with nothing pending passes unchanged", {sysexEvent({0x03, 0x04, 0xf7}, 2)}, {{0x03, 0x04, 0xf7}}, {2}},
			{"complete message passes while another waits",
			 {sysexEvent({0xf0, 0x01}), sysexEvent({0xf0, 0x7e, 0xf7}, 1), sysexEvent({0x02, 0xf7}, 2)},
			 {{0xf0, 0x7e, 0xf7}, {0xf0, 0x01, 0x02, 0xf7}},
			 {1, 0}},
			{"a new first piece replaces an unfinished one",
			 {sysexEvent({0xf0, 0x01}), sysexEvent({0xf0, 0x02}, 5), sysexEvent({0x03, 0xf7})},
			 {{0xf0, 0x02, 0x03, 0xf7}},
			 {5}},
			{"short events pass between pieces",
			 {sysexEvent({0xf0, 0x01}), SMidiEvent(0x90, 0x3c, 0x7f, 3), sysexEvent({0xf7})},
			 {{0x90}, {0xf0, 0x01, 0xf7}},
			 {3, 0}},
		};

		for (const auto& c : cases)
		{
			// A new rig for each case keeps an unfinished message from one case out of the next.
			Rig rig;
			for (const auto& ev : c.queued)
				rig.core.addMidiEvent(ev);
			rig.run(64);

			const auto received = rig.device.allMidiIn();
			ASSERT_EQ(received.size(), c.delivered.size()) << c.name;
			for (size_t i = 0; i < received.size(); ++i)
			{
				// A short event has no sysex bytes and is reduced to its status, so the note-on in
				// the last case compares as {0x90}.
				const auto bytes = received[i].sysex.empty() ? std::vector<uint8_t>{received[i].a}
															 : std::vector<uint8_t>(received[i].sysex.begin(), received[i].sysex.end());
				EXPECT_EQ(bytes, c.delivered[i]) << c.name << " #" << i;
				EXPECT_EQ(received[i].offset, c.offsets[i]) << c.name << " #" << i;
			}
		}
	}

	// Pieces that never end must not grow the buffer without bound: the message is dropped with
	// its remaining pieces, counted and logged, and the next message is reassembled again.
	TEST(PluginCore, AMessageGrowingPastTheLimitIsDroppedWithItsRemainingPieces)
	{
		orvekTest::LogCapture log;
		Rig rig;
		// With neither 0xf0 in front nor 0xf7 at the end, each such piece counts as a continuation
		// of the pending message.
		const std::vector<uint8_t> piece(64 * 1024, 0x11);
		rig.core.addMidiEvent(sysexEvent({0xf0, 0x41}));
		rig.run(32);
		// Sends 18 pieces of 65536 bytes. With the two bytes already pending, the 16th brings the
		// total to 1048578 and so past the 1048576 named in the log; the last two test that later
		// pieces are dropped as well.
		for (size_t sent = 0; sent <= PluginCore::MaxSysexBytes + piece.size(); sent += piece.size())
		{
			rig.core.addMidiEvent(sysexEvent(piece));
			rig.run(32);
		}
		// This end still belongs to the dropped message. It must vanish too, although a
		// continuation with nothing pending would otherwise pass to the device unchanged.
		rig.core.addMidiEvent(sysexEvent({0x12, 0xf7}));
		// A new 0xf0 ends the dropping.
		rig.core.addMidiEvent(sysexEvent({0xf0, 0x42}));
		rig.core.addMidiEvent(sysexEvent({0x13, 0xf7}));
		rig.run(32);

		const auto received = rig.device.allMidiIn();
		ASSERT_EQ(received.size(), 1u);
		EXPECT_EQ(received[0].sysex, (std::vector<uint8_t>{0xf0, 0x42, 0x13, 0xf7}));
		// The count goes up by one for the message, not for each piece thrown away.
		EXPECT_EQ(rig.core.getDroppedSysexCount(), 1u);
		EXPECT_TRUE(log.contains("System-exclusive message longer than 1048576 bytes dropped"));
	}

	// The pending message outlives the block it began in. The first block still runs the device,
	// just without an event, and the second delivers the joined bytes.
	TEST(PluginCore, PiecesSpanningBlocksArriveOnceComplete)
	{
		Rig rig;
		rig.core.addMidiEvent(sysexEvent({0xf0, 0x41}));
		rig.run(32);
		rig.core.addMidiEvent(sysexEvent({0x10, 0xf7}));
		rig.run(32);

		ASSERT_EQ(rig.device.calls.size(), 2u);
		EXPECT_TRUE(rig.device.calls[0].midiIn.empty());
		ASSERT_EQ(rig.device.calls[1].midiIn.size(), 1u);
		EXPECT_EQ(rig.device.calls[1].midiIn[0].sysex, (std::vector<uint8_t>{0xf0, 0x41, 0x10, 0xf7}));
	}

	TEST(PluginCore, MidiClockAt120BpmAnd48kHz)
	{
		// Started at position 0: start and first clock one quarter note later, then every 1000 samples.
		Rig rig(48000.0f, 1000, 48000.0f);
		const size_t block = 1000;
		// 50 blocks are 50000 samples: 24000 until the start, one full beat of 24000 to count
		// clocks in, and some to spare.
		for (int b = 0; b < 50; ++b)
		{
			// At 120 beats per minute and 48 kHz a beat lasts 24000 samples, so block b begins at
			// b/24 of a beat.
			const float ppq = static_cast<float>(b * block) / 24000.0f;
			rig.run(block, 120.0f, ppq, true);
		}

		const auto events = clockEvents(rig.device, block);
		ASSERT_GE(events.size(), 8u);
		EXPECT_EQ(events[0].first, 0xfa);
		EXPECT_EQ(events[1].first, 0xf8);
		EXPECT_EQ(events[0].second, events[1].second);
		// Most multiples of 1/24 have no exact float value, so the beat may be found one sample
		// early.
		EXPECT_GE(events[1].second, 23999u);
		EXPECT_LE(events[1].second, 24000u);

		// 24 clocks per beat, one every 1000 samples.
		size_t clocks = 0;
		for (size_t i = 1; i < events.size(); ++i)
		{
			ASSERT_EQ(events[i].first, 0xf8);
			// The first clock is skipped here because its predecessor is the start event at the
			// same position, not another clock.
			if (i > 1)
			{
				EXPECT_NEAR(static_cast<double>(events[i].second - events[i - 1].second), 1000.0, 1.0);
			}
			// The window is half open: clocks at 0, 1000 and so on up to 23000 after the first one
			// count, which makes 24. The one at 24000 opens the next beat.
			if (events[i].second < events[1].second + 24000)
				++clocks;
		}
		EXPECT_EQ(clocks, 24u);
	}

	TEST(PluginCore, MidiClockStartPositionsAndStop)
	{
		{
			// Position 2.5: the first clock falls on 3.0, half a beat (12000 samples) later.
			Rig rig(48000.0f, 500, 48000.0f);
			// 30 blocks of 500 give 15000 samples, enough to reach the beat at 12000.
			for (int b = 0; b < 30; ++b)
				rig.run(500, 120.0f, 2.5f + static_cast<float>(b * 500) / 24000.0f, true);
			const auto events = clockEvents(rig.device, 500);
			ASSERT_GE(events.size(), 2u);
			EXPECT_EQ(events[0].first, 0xfa);
			EXPECT_NEAR(static_cast<double>(events[1].second), 11999.0, 1.0);
		}
		{
			// Stopping: 0xFC first in the block at offset 0 and no clock after it.
			Rig rig(48000.0f, 500, 48000.0f);
			// 60 blocks of 500 are 30000 samples or 1.25 beats, so the clock is already running
			// when the transport stops at that position.
			for (int b = 0; b < 60; ++b)
				rig.run(500, 120.0f, static_cast<float>(b * 500) / 24000.0f, true);
			// The note gives the stop event something to be placed in front of.
			rig.core.addMidiEvent(SMidiEvent(0x90, 0x3c, 0x7f, 10));
			rig.run(500, 120.0f, 1.25f, false);
			// A second stopped block shows that the stop is sent once and not repeated while the
			// transport stands.
			rig.run(500, 120.0f, 1.25f, false);

			const auto& stopBlock = rig.device.calls[60].midiIn;
			ASSERT_EQ(stopBlock.size(), 2u);
			EXPECT_EQ(stopBlock[0].a, 0xfc);
			EXPECT_EQ(stopBlock[0].offset, 0);
			EXPECT_EQ(stopBlock[1].a, 0x90);
			EXPECT_TRUE(rig.device.calls[61].midiIn.empty());
		}
		{
			// No tempo: nothing, whatever the transport does.
			Rig rig(48000.0f, 500, 48000.0f);
			// The transport changes state every ten blocks, starting with playing, so both starts
			// and stops occur without a tempo.
			for (int b = 0; b < 60; ++b)
				rig.run(500, 0.0f, 0.0f, (b / 10) % 2 == 0);
			// A tempo that is not a number compares false with everything, so it needs its own
			// check beside zero.
			rig.run(500, std::nanf(""), 0.0f, true);
			EXPECT_TRUE(clockEvents(rig.device, 500).empty());
		}
	}

	TEST(PluginCore, ClockEventsAreInsertedByOffset)
	{
		// From position 0.51 the first clock is 11760 samples away: block 2, offset 3759.
		Rig rig(48000.0f, 4000, 48000.0f);
		rig.run(4000, 120.0f, 0.51f, true);
		rig.run(4000, 120.0f, 0.51f + 4000.0f / 24000.0f, true);
		// The distance is 0.49 beats of 24000 samples, or 11760, which leaves about 3760 after two
		// blocks of 4000. Offsets 100 and 3900 lie on either side, so the clock has to be inserted
		// between the two notes.
		rig.core.addMidiEvent(SMidiEvent(0x90, 0x3c, 0x7f, 100));
		rig.core.addMidiEvent(SMidiEvent(0x90, 0x3d, 0x7f, 3900));
		rig.run(4000, 120.0f, 0.51f + 8000.0f / 24000.0f, true);

		const auto& midi = rig.device.calls.back().midiIn;
		ASSERT_EQ(midi.size(), 4u);
		EXPECT_EQ(midi[0].b, 0x3c);
		EXPECT_EQ(midi[1].a, 0xfa);
		EXPECT_NEAR(midi[1].offset, 3760, 1);
		EXPECT_EQ(midi[2].a, 0xf8);
		// Start and first clock share a sample, so their order in the list is what tells the
		// receiver to start before it counts.
		EXPECT_EQ(midi[2].offset, midi[1].offset);
		EXPECT_EQ(midi[3].b, 0x3d);
	}

	TEST(PluginCore, LatencyAtEqualRates)
	{
		Rig rig(44100.0f, 256);
		EXPECT_TRUE(rig.core.setLatencyBlocks(2));
		// Setting the value already in force reports no change.
		EXPECT_FALSE(rig.core.setLatencyBlocks(2));
		EXPECT_EQ(rig.core.getLatencyBlocks(), 2u);
		EXPECT_EQ(rig.device.getExtraLatencySamples(), 512u);
		EXPECT_EQ(rig.core.getLatencyInputToOutput(), 512u);
		EXPECT_EQ(rig.core.getLatencyMidiToOutput(), 512u);

		rig.device.latencyInputToOutput = 100;
		rig.device.latencyMidiToOutput = 30;
		// The core is given its block size again, unchanged, before its latencies are read once
		// more: 512 + 100 = 612 and 512 + 30 = 542.
		rig.core.setBlockSize(256);
		EXPECT_EQ(rig.core.getLatencyInputToOutput(), 612u);
		EXPECT_EQ(rig.core.getLatencyMidiToOutput(), 542u);
	}

	TEST(PluginCore, DeviceLatencyConvertedToHostRate)
	{
		Rig rig(48000.0f, 512);
		// 512 host frames are 470.4 device frames, rounded up to 471 so that the delay covers a
		// whole host block.
		EXPECT_EQ(rig.device.getExtraLatencySamples(), 471u);

		rig.device.latencyMidiToOutput = 441;
		rig.core.setBlockSize(512);
		// The device's 441 samples become 480 at the host rate. The block part is reported as the
		// host's own 512, not converted back from the rounded 471.
		EXPECT_EQ(rig.core.getLatencyMidiToOutput(), 512u + 480u);
	}

	TEST(PluginCore, NothingReachesTheDeviceBeforeTheHostRateIsKnown)
	{
		EchoDevice device;
		PluginCore core(&device);
		std::vector<float> buf(64, 0.5f);
		const AudioInputs inputs{buf.data(), buf.data(), nullptr, nullptr};
		AudioOutputs outputs{};
		core.addMidiEvent(SMidiEvent(0x90, 0x3c, 0x7f));
		core.process(inputs, outputs, 64, 0.0f, 0.0f, false);
		EXPECT_TRUE(device.calls.empty());
		EXPECT_EQ(device.getExtraLatencySamples(), 0u);

		core.setHostSamplerate(44100.0f);
		core.process(inputs, outputs, 64, 0.0f, 0.0f, false);
		ASSERT_EQ(device.calls.size(), 1u);
		// The note queued before the rate was known is gone; it is not held back and played late.
		EXPECT_TRUE(device.calls[0].midiIn.empty());
	}

	TEST(PluginCore, InvalidDeviceLeavesAudioUntouched)
	{
		Rig rig;
		rig.device.valid = false;
		std::fill(rig.inL.begin(), rig.inL.end(), 0.5f);
		// The output starts at a value that is neither silence nor the input, so zeroing or
		// passing the input through would both show.
		std::fill(rig.outL.begin(), rig.outL.end(), 0.25f);
		// More events than the queue holds, with no device to take the surplus. Only the queue's
		// own capacity may survive until the device is valid.
		for (int i = 0; i < 3000; ++i)
			rig.core.addMidiEvent(SMidiEvent(0x90, 0x3c, 0x7f));
		rig.run(512);
		EXPECT_TRUE(rig.device.calls.empty());
		EXPECT_EQ(rig.outL[0], 0.25f);
		EXPECT_EQ(rig.outL[511], 0.25f);

		// Once valid, what the queue still holds arrives; an invalid device kept nothing else.
		rig.device.valid = true;
		rig.run(512);
		EXPECT_EQ(rig.device.allMidiIn().size(), PluginCore::MidiQueueSize);
	}

	TEST(PluginCore, MissingChannelsGetAScratchBuffer)
	{
		// The device has four inputs and six outputs, while the host supplies one buffer for each
		// direction and null for the rest. The device must still be run for the full block.
		EchoDevice device(44100.0f, 4, 6);
		PluginCore core(&device);
		core.setHostSamplerate(44100.0f);
		core.setBlockSize(128);
		std::vector<float> in(128, 0.5f), out(128, 0.0f);
		const AudioInputs inputs{in.data(), nullptr, nullptr, nullptr};
		AudioOutputs outputs{};
		outputs[0] = out.data();
		core.process(inputs, outputs, 128, 0.0f, 0.0f, false);
		ASSERT_EQ(device.calls.size(), 1u);
		EXPECT_EQ(device.calls[0].frames, 128u);
	}

	TEST(PluginCore, StateChunks)
	{
		Rig rig;
		rig.device.state = {0x10, 0x20, 0x30};

		std::vector<uint8_t> chunk;
		EXPECT_TRUE(rig.core.getState(chunk, StateType::CurrentProgram));
		// Two header bytes precede the device's own data. The second one carries the state type.
		EXPECT_EQ(chunk, (std::vector<uint8_t>{1, 1, 0x10, 0x20, 0x30}));

		// Overwritten with the other type, so that the check below passes only if setState takes
		// the type from the chunk.
		rig.device.lastStateType = StateType::Global;
		EXPECT_TRUE(rig.core.setState(chunk));
		EXPECT_FALSE(rig.device.restoredUnversioned);
		EXPECT_EQ(rig.device.lastStateType, StateType::CurrentProgram);
		EXPECT_EQ(rig.device.restored, (std::vector<uint8_t>{0x10, 0x20, 0x30}));

		// Data that does not begin with the header is handed to the device whole, its first two
		// bytes included, and marked as unversioned.
		EXPECT_TRUE(rig.core.setState({0xf0, 0x41, 0xf7}));
		EXPECT_TRUE(rig.device.restoredUnversioned);
		EXPECT_EQ(rig.device.restored, (std::vector<uint8_t>{0xf0, 0x41, 0xf7}));

		EXPECT_TRUE(rig.core.setState({1}));
		EXPECT_TRUE(rig.device.restoredUnversioned);

		EXPECT_FALSE(rig.core.setState({}));

		PluginCore noDevice(nullptr);
		std::vector<uint8_t> none;
		EXPECT_FALSE(noDevice.getState(none, StateType::Global));
		EXPECT_TRUE(none.empty());
		// Without a device even a chunk with a header is refused.
		EXPECT_FALSE(noDevice.setState({1, 0, 5}));
	}

	TEST(PluginCore, MidiOutIsHandedOverOnce)
	{
		Rig rig;
		// The device's own event follows its answer to the program change in the output, which is
		// why it is expected at index 1.
		rig.device.ownOutput.emplace_back(0x90, 0x30, 0x40, 17);
		rig.core.addMidiEvent(SMidiEvent(0xc0, 0x07));
		rig.run(64);
		ASSERT_EQ(rig.midiOut.size(), 2u);
		EXPECT_EQ(rig.midiOut[0].a, 0xb0);
		EXPECT_EQ(rig.midiOut[1].offset, 17);

		// The vector starts with an entry to show that getMidiOut replaces old contents even when
		// there is nothing to hand over. The block's events were already fetched by run.
		std::vector<SMidiEvent> again{SMidiEvent(0xfe)};
		rig.core.getMidiOut(again);
		EXPECT_TRUE(again.empty());
	}

	// Events sent now reach a device that takes them so at once: no block sees them, and their
	// answers lead the next block's output. What is no whole message (a piece of one), and every
	// event for a device that takes nothing so or is not valid, goes through the queue instead.
	TEST(PluginCore, EventsSentNowBypassTheBlockWhereTheDeviceTakesThem)
	{
		Rig rig;
		rig.device.takesNow = true;
		rig.device.ownOutput.emplace_back(0x90, 0x30, 0x40, 0);
		rig.core.sendMidiNow(SMidiEvent(0xc0, 0x07));
		rig.core.sendMidiNow(sysexEvent({0xf0, 0x01, 0xf7}));
		// This piece lacks the end and the next one lacks the start, so both go through the queue
		// and are joined there.
		rig.core.sendMidiNow(sysexEvent({0xf0, 0x02, 0x03}));
		rig.core.sendMidiNow(sysexEvent({0x04, 0xf7}));
		ASSERT_EQ(rig.device.takenNow.size(), 2u);
		EXPECT_EQ(rig.device.takenNow[0].a, 0xc0);
		EXPECT_EQ(std::vector<uint8_t>(rig.device.takenNow[1].sysex.begin(), rig.device.takenNow[1].sysex.end()),
				  (std::vector<uint8_t>{0xf0, 0x01, 0xf7}));

		rig.run(64);
		auto in = rig.device.allMidiIn();
		ASSERT_EQ(in.size(), 1u);
		EXPECT_EQ(std::vector<uint8_t>(in[0].sysex.begin(), in[0].sysex.end()), (std::vector<uint8_t>{0xf0, 0x02, 0x03, 0x04, 0xf7}));
		ASSERT_EQ(rig.midiOut.size(), 2u);
		EXPECT_EQ(rig.midiOut[0].a, 0xb0) << "the answer to the program change comes first";
		EXPECT_EQ(rig.midiOut[0].b, 0x21);
		EXPECT_EQ(rig.midiOut[1].a, 0x90);

		rig.device.takesNow = false;
		rig.core.sendMidiNow(SMidiEvent(0x90, 0x01, 0x02));
		// Taking events at once is allowed again, so that the invalid device alone is what sends
		// the next event to the queue.
		rig.device.takesNow = true;
		rig.device.valid = false;
		rig.core.sendMidiNow(SMidiEvent(0x90, 0x03, 0x04));
		EXPECT_EQ(rig.device.takenNow.size(), 2u);
		rig.device.valid = true;
		rig.run(64);
		in = rig.device.allMidiIn();
		// allMidiIn covers the whole life of the rig: the joined message from the first block and
		// the two events queued since.
		ASSERT_EQ(in.size(), 3u);
		EXPECT_EQ(in[1].b, 0x01);
		EXPECT_EQ(in[2].b, 0x03);
	}
} // namespace synthLib

namespace synthLib
{
	// A host may hand over any rate. One that cannot be converted from (negative, zero, not a
	// number, beyond what any host runs) must neither end the host nor pass the input through:
	// the block is silent, one line says why, and the next valid rate plays again.
	TEST(PluginCore, AnUnusableHostRateIsSilentUntilAUsableOneComes)
	{
		for (const float bad : {-44100.0f, -1.0f, std::nanf(""), 0.0f, 1e9f, INFINITY})
		{
			SCOPED_TRACE(bad);
			Rig rig(48000.0f, 256);
			std::fill(rig.inL.begin(), rig.inL.end(), 0.5f);
			std::fill(rig.inR.begin(), rig.inR.end(), 0.5f);
			// Several blocks pass before the level is checked, because the output begins with the
			// silence of the block latency and the resamplers.
			for (int b = 0; b < 8; ++b)
				rig.run(256);
			ASSERT_NEAR(rig.outL[255], 0.5f, 0.01f) << "the echo comes through at a usable rate";

			// Capturing starts after the rig has settled, so the single line expected below covers
			// both setters and four blocks at the bad rate.
			orvekTest::LogCapture log;
			rig.core.setHostSamplerate(bad);
			rig.core.setBlockSize(256);
			for (int b = 0; b < 4; ++b)
			{
				// Refilled before each block with a value that is neither silence nor the input.
				// Counting 256 zeros then proves that the whole block was written.
				std::fill(rig.outL.begin(), rig.outL.end(), 1.0f);
				ASSERT_NO_THROW(rig.run(256));
				EXPECT_EQ(std::count(rig.outL.begin(), rig.outL.begin() + 256, 0.0f), 256);
			}
			EXPECT_EQ(log.count("sample rate"), 1u);

			// Setting the rate alone must bring the sound back; the block size is not given again.
			rig.core.setHostSamplerate(48000.0f);
			for (int b = 0; b < 8; ++b)
				rig.run(256);
			EXPECT_NEAR(rig.outL[255], 0.5f, 0.01f);
		}
	}
} // namespace synthLib
