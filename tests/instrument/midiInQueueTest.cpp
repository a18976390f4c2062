// The firmware's MIDI input queue on a line of its own: what goes on the line when, what merges,
// and what a full lane gives up.

#include "instrument/midiInQueue.h"

#include "testHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <memory>
#include <random>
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

namespace
{
	// The queue's rules in their plainest form: whole messages in two lists, and a search of the
	// run of changes at the end of the bulk lane for one of the same parameter. The queue must do
	// exactly this, however it keeps its messages.
	struct ModelQueue
	{
		size_t channelLimit, bulkLimit;
		std::deque<Bytes> channel, bulk;
		size_t runStart = 0; // index in bulk of the first message of the run
		MidiInQueue::Counts counts;
		std::deque<uint8_t>* line = nullptr;

		static bool isChange(const Bytes& _m)
		{
			return _m.size() >= 8 && _m.size() <= 11 && _m[0] == 0xF0 && _m[1] == 0x3E && _m[2] == 0x10 && _m.back() == 0xF7 &&
				   (_m[4] == 0x20 || _m[4] == 0x21 || _m[4] == 0x22);
		}
		static bool sameParameter(const Bytes& _a, const Bytes& _b)
		{
			return _a.size() == _b.size() && std::equal(_a.begin(), _a.end() - 2, _b.begin());
		}
		static size_t bytes(const std::deque<Bytes>& _lane)
		{
			size_t n = 0;
			for (const auto& m : _lane)
				n += m.size();
			return n;
		}
		void drop(size_t _size)
		{
			++counts.droppedMessages;
			counts.droppedBytes += _size;
		}
		void popFront(std::deque<Bytes>& _lane)
		{
			_lane.pop_front();
			if (&_lane == &bulk && runStart > 0)
				--runStart;
		}

		void push(const Bytes& _m)
		{
			if (_m.empty())
				return;
			if (_m[0] != 0xF0)
			{
				if (_m.size() > channelLimit)
					drop(_m.size());
				else
				{
					while (bytes(channel) + _m.size() > channelLimit)
					{
						drop(channel.front().size());
						popFront(channel);
					}
					channel.push_back(_m);
				}
			}
			else if (isChange(_m) && std::any_of(bulk.begin() + static_cast<std::ptrdiff_t>(runStart), bulk.end(),
												 [&](const Bytes& _w) { return sameParameter(_w, _m); }))
			{
				*std::find_if(bulk.begin() + static_cast<std::ptrdiff_t>(runStart), bulk.end(),
							  [&](const Bytes& _w) { return sameParameter(_w, _m); }) = _m;
				++counts.coalesced;
			}
			else
			{
				if (!isChange(_m))
					runStart = bulk.size();
				if (_m.size() > bulkLimit)
					drop(_m.size());
				else
				{
					while (bytes(bulk) + _m.size() > bulkLimit)
					{
						drop(bulk.front().size());
						popFront(bulk);
					}
					bulk.push_back(_m);
					if (!isChange(_m))
						runStart = bulk.size();
				}
			}
			feed();
		}

		void feed()
		{
			if (!line->empty())
				return;
			if (!channel.empty())
			{
				for (const auto& m : channel)
					line->insert(line->end(), m.begin(), m.end());
				channel.clear();
			}
			else if (!bulk.empty())
			{
				line->insert(line->end(), bulk.front().begin(), bulk.front().end());
				popFront(bulk);
			}
		}
	};
} // namespace

// Random traffic through the queue and through its model, with the line taken at random paces:
// the same bytes on the line, the same counts, the same backlog at every step. Many parameters
// at once, so that the search for waiting changes has to grow and forget many of them.
TEST(MidiInQueue, BehavesAsTheModelOnRandomTraffic)
{
	struct Case
	{
		size_t channelLimit, bulkLimit;
		uint8_t parts; // how many different parameters: parts x 128 of each kind
		uint32_t seed;
	};
	for (const auto& c : {Case{40, 600, 1, 1}, Case{64, 1024, 4, 2}, Case{4096, 65536, 16, 3}, Case{16, 12, 16, 4}})
	{
		kxTest::LogCapture log;
		FakeLine f(c.channelLimit, c.bulkLimit, 1h);
		std::deque<uint8_t> modelLine;
		ModelQueue model{c.channelLimit, c.bulkLimit, {}, {}, 0, {}, &modelLine};
		std::mt19937 rng(c.seed);
		const auto pick = [&](uint32_t _n) { return static_cast<uint8_t>(rng() % _n); };

		const auto message = [&]() -> Bytes
		{
			// Mostly changes, so that runs grow long; now and then something that ends a run.
			const uint8_t kind = pick(100);
			if (kind < 4)
				return noteOn;
			if (kind < 6)
				return program;
			if (kind < 8)
				return midiClock;
			if (kind < 10)
				return Bytes(1 + pick(24), 0xB0); // odd channel messages, larger than some lanes
			if (kind < 12)
			{
				Bytes d = dump(pick(128));
				d.resize(9 + pick(400), 0x22);
				d.back() = 0xF7;
				return d;
			}
			if (kind < 13)
				return globalChange(pick(4), pick(128));
			if (kind < 14)
				return request(pick(4));
			if (kind < 20)
				return {0xF0, 0x3E, 0x10, 0x00, 0x22, 0x00, pick(128), pick(128), 0xF7}; // a drum parameter
			if (kind < 25)
				return {0xF0, 0x3E, 0x10, 0x00, 0x20, pick(c.parts), 0x00, pick(128), pick(128), 0x00, 0xF7}; // longer form
			if (kind < 40)
				return multiChange(pick(128), pick(128));
			return singleChange(pick(c.parts), pick(128), pick(128));
		};

		for (int step = 0; step < 20000; ++step)
		{
			const Bytes m = message();
			f.push(m);
			model.push(m);
			// The firmware takes the same from both lines, now and then nothing.
			const size_t take = pick(3) == 0 ? 0 : pick(40);
			for (size_t i = 0; i < take && !modelLine.empty(); ++i)
			{
				modelLine.pop_front();
				if (modelLine.empty())
					model.feed();
			}
			f.take(take);
			ASSERT_EQ(Bytes(f.line.begin(), f.line.end()), Bytes(modelLine.begin(), modelLine.end()))
				<< "case " << c.seed << " step " << step;
			ASSERT_EQ(f.queue->getPendingBulkBytes(), ModelQueue::bytes(model.bulk)) << "case " << c.seed << " step " << step;
		}
		const auto counts = f.queue->getCounts();
		EXPECT_EQ(counts.droppedMessages, model.counts.droppedMessages) << c.seed;
		EXPECT_EQ(counts.droppedBytes, model.counts.droppedBytes) << c.seed;
		EXPECT_EQ(counts.coalesced, model.counts.coalesced) << c.seed;
		// Each lane large enough for several changes merges some.
		if (c.bulkLimit >= 100)
		{
			EXPECT_GT(counts.coalesced, 20u) << c.seed;
		}
	}
}
