// The firmware's MIDI input queue on a line of its own: what goes on the line when, what merges,
// and what a full lane gives up.

#include "instrument/midiInQueue.h"

#include "testHelpers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <memory>
#include <thread>

using kxLib::MidiInQueue;
using Bytes = std::vector<uint8_t>;
using namespace std::chrono_literals;

namespace
{
	// A serial line the test empties byte by byte, as the firmware would, telling the queue when
	// it has taken the last byte.
	struct FakeLine
	{
		std::deque<uint8_t> line;
		Bytes taken;
		std::unique_ptr<MidiInQueue> queue;

		explicit FakeLine(size_t _channelLimit = MidiInQueue::defaultChannelLaneBytes,
						  size_t _bulkLimit = MidiInQueue::defaultBulkLaneBytes,
						  std::chrono::milliseconds _logInterval = MidiInQueue::defaultDropLogInterval)
		{
			MidiInQueue::Line l;
			l.isIdle = [this] { return line.empty(); };
			l.write = [this](const uint8_t* _b, size_t _n) { line.insert(line.end(), _b, _b + _n); };
			queue = std::make_unique<MidiInQueue>(l, _channelLimit, _bulkLimit, _logInterval);
		}

		void take(size_t _count)
		{
			for (size_t i = 0; i < _count && !line.empty(); ++i)
			{
				taken.push_back(line.front());
				line.pop_front();
				if (line.empty())
					queue->onLineFree();
			}
		}
		void takeAll() { take(~size_t{0}); }
		void push(const Bytes& _m) { queue->push(_m); }
	};

	Bytes concat(std::initializer_list<Bytes> _parts)
	{
		Bytes out;
		for (const auto& p : _parts)
			out.insert(out.end(), p.begin(), p.end());
		return out;
	}

	Bytes dump(uint8_t _program)
	{
		Bytes d(392, 0x11);
		d[0] = 0xF0;
		d[1] = 0x3E;
		d[2] = 0x10;
		d[3] = 0x00;
		d[4] = 0x10;
		d[5] = 0x00;
		d[6] = _program;
		d.back() = 0xF7;
		return d;
	}

	Bytes singleChange(uint8_t _part, uint8_t _index, uint8_t _value)
	{
		return {0xF0, 0x3E, 0x10, 0x00, 0x20, _part, 0x00, _index, _value, 0xF7};
	}
	Bytes multiChange(uint8_t _index, uint8_t _value)
	{
		return {0xF0, 0x3E, 0x10, 0x00, 0x21, 0x00, _index, _value, 0xF7};
	}
	Bytes globalChange(uint8_t _index, uint8_t _value)
	{
		return {0xF0, 0x3E, 0x10, 0x00, 0x24, 0x00, _index, _value, 0xF7};
	}
	Bytes request(uint8_t _program)
	{
		return {0xF0, 0x3E, 0x10, 0x00, 0x00, 0x00, _program, 0xF7};
	}

	const Bytes noteOn = {0x90, 0x3C, 0x64};
	const Bytes noteOff = {0x80, 0x3C, 0x00};
	const Bytes volume = {0xB0, 0x07, 0x50};
	const Bytes program = {0xC0, 0x05};
	const Bytes midiClock = {0xF8};
} // namespace

// A note waits for the message on the line, never for the system-exclusive ones behind it; the
// channel messages keep their order among themselves, and so do the others.
TEST(MidiInQueue, ChannelMessagesGoAheadOfWaitingSystemExclusive)
{
	FakeLine f;
	f.push(dump(1)); // on the line at once
	f.push(dump(2));
	f.push(request(3));
	f.push(noteOn);
	f.push(volume);
	EXPECT_EQ(f.queue->getPendingBulkBytes(), 392u + 8u);

	f.take(100);
	f.push(midiClock);
	f.push(program);
	f.take(292); // the rest of the first dump
	// The channel lane goes on the line whole as soon as the dump has left it.
	EXPECT_EQ(Bytes(f.line.begin(), f.line.end()), concat({noteOn, volume, midiClock, program}));

	f.push(noteOff); // behind what is on the line, ahead of the dump
	f.takeAll();
	EXPECT_EQ(f.taken, concat({dump(1), noteOn, volume, midiClock, program, noteOff, dump(2), request(3)}));
	EXPECT_EQ(f.queue->getPendingBulkBytes(), 0u);
	EXPECT_EQ(f.queue->getCounts().droppedMessages, 0u);
}

// A parameter change replaces the waiting change of the same parameter, in its place, only
// within a run of changes: a change never moves before a message that was queued ahead of it, a
// change already on the line is not touched, and global changes (which steer the addressing of
// the others) never merge.
TEST(MidiInQueue, ParameterChangesMergeWithinARun)
{
	FakeLine f;
	f.push(dump(1));
	for (const auto& m : {singleChange(0, 5, 1), singleChange(0, 6, 1), singleChange(0, 5, 2), singleChange(1, 5, 7), multiChange(5, 1),
						  singleChange(0, 5, 3), multiChange(5, 2)})
		f.push(m);
	f.push(dump(2));
	for (const auto& m : {singleChange(0, 5, 4), singleChange(0, 6, 5), singleChange(0, 5, 6), globalChange(21, 1), singleChange(0, 5, 8),
						  globalChange(21, 0), globalChange(21, 1)})
		f.push(m);
	EXPECT_EQ(f.queue->getCounts().coalesced, 4u);

	f.takeAll();
	EXPECT_EQ(f.taken, concat({dump(1), singleChange(0, 5, 3), singleChange(0, 6, 1), singleChange(1, 5, 7), multiChange(5, 2), dump(2),
							   singleChange(0, 5, 6), singleChange(0, 6, 5), globalChange(21, 1), singleChange(0, 5, 8),
							   globalChange(21, 0), globalChange(21, 1)}));

	// A change on the line is no longer waiting: the next one of its parameter follows it.
	f.taken.clear();
	f.push(singleChange(0, 5, 9));
	f.push(singleChange(0, 5, 10));
	f.takeAll();
	EXPECT_EQ(f.taken, concat({singleChange(0, 5, 9), singleChange(0, 5, 10)}));
}

// A full lane gives up its oldest whole messages, never part of one; a message larger than the
// lane is refused whole. The counts are exact, and the log tells them: the first loss at once,
// the rest of a burst once the interval has passed, and what is left unreported when it goes.
TEST(MidiInQueue, FullLanesDropWholeMessagesAndTheLogTellsHowMany)
{
	kxTest::LogCapture log;
	{
		FakeLine f(7, 30, 1h);
		f.push(request(0)); // on the line
		for (uint8_t p = 1; p <= 9; ++p)
			f.push(request(p));
		f.push(Bytes(31, 0xF0)); // larger than the lane
		f.push(noteOn);
		f.push(noteOff);
		f.push(volume); // 9 bytes: the note-on goes

		const auto counts = f.queue->getCounts();
		EXPECT_EQ(counts.droppedMessages, 6u + 1u + 1u);
		EXPECT_EQ(counts.droppedBytes, 6u * 8u + 31u + 3u);
		EXPECT_EQ(f.queue->getPendingBulkBytes(), 3u * 8u);
		f.queue->reportDrops(); // within the interval: held back
		EXPECT_EQ(log.count("MIDI input is full"), 1u);
		EXPECT_TRUE(log.contains(": 1 whole messages (8 bytes) dropped so far"));

		f.takeAll();
		EXPECT_EQ(f.taken, concat({request(0), noteOff, volume, request(7), request(8), request(9)}));
	}
	// Gone with losses unreported: the last line has the full count.
	EXPECT_EQ(log.count("MIDI input is full"), 2u);
	EXPECT_TRUE(log.contains(": 8 whole messages (82 bytes) dropped so far"));

	// The end of a burst: told by the next report once the interval has passed.
	log.clear();
	{
		FakeLine f(64, 16, 50ms);
		f.push(request(0));
		for (uint8_t p = 1; p <= 5; ++p)
			f.push(request(p));
		EXPECT_TRUE(log.contains(": 1 whole messages (8 bytes) dropped so far"));
		std::this_thread::sleep_for(60ms);
		f.queue->reportDrops();
		EXPECT_TRUE(log.contains(": 3 whole messages (24 bytes) dropped so far"));
		const auto lines = log.count("MIDI input is full");
		f.queue->reportDrops(); // nothing new
		EXPECT_EQ(log.count("MIDI input is full"), lines);
	}
}
