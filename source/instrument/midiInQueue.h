#pragma once

// The firmware's MIDI input as whole messages, put on its serial line one at a time as the
// firmware takes them. The line (the serial module's receive queue) is slow: the firmware takes a
// byte about every 200 of its instructions, some 6.5 KB per second of the instrument's time, so
// a 392-byte dump stays on it for about 60 ms. Two lanes wait for it:
// - the channel lane: every message that is not system exclusive (notes, controllers, program
//   changes, real-time bytes), in order. It goes first, all of it at once: a note waits only for
//   the message already on the line, never for what waits in the bulk lane.
// - the bulk lane: system-exclusive messages (dumps, requests, parameter changes), in order,
//   one on the line at a time. A parameter change of a single, multi or drum parameter that
//   finds a change of the same parameter waiting, with nothing else queued after that one, takes
//   its place with the new value: a run of changes holds at most one per parameter, the latest.
// A lane holds at most its limit of bytes: a message that does not fit pushes its lane's oldest
// whole messages out (one larger than the lane is refused); nothing is ever cut. What is lost is
// counted exactly and logged at most once a second, the rest of a burst by reportDrops.
//
// Threads: push from any thread; onLineFree on the microcontroller thread, when the firmware
// has taken the line's last byte; reportDrops from the audio side. One mutex guards the lanes
// and is held while a message is written to the line (the line's own lock nests inside it,
// never the other way round).
//
// Memory: the audio thread pushes, so the lanes keep what they once needed. Each lane is a ring
// of bytes and a ring of message sizes that grow only past their high-water marks, and the
// waiting changes are found through a table that grows only past the most that ever waited at
// once; passing the same traffic again allocates nothing (only a loss allocates, to log it). A
// lane's rings hold at most the power of two at or above its limit in bytes and as many sizes;
// the table at most twice the power of two at or above the changes that fit the bulk lane.

#include "dsp/core/growingRing.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

namespace kxLib
{
	class MidiInQueue
	{
	public:
		// The serial line as the owner wires it: whether it holds nothing, and a write of bytes
		// that the firmware reads in order. What goes on at once may come in two writes in a row
		// (where it wraps round the lane's ring), both under the queue's lock.
		struct Line
		{
			std::function<bool()> isIdle;
			std::function<void(const uint8_t*, size_t)> write;
		};

		static constexpr size_t defaultChannelLaneBytes = size_t{64} << 10;
		static constexpr size_t defaultBulkLaneBytes = size_t{1} << 20;
		static constexpr std::chrono::milliseconds defaultDropLogInterval{1000};

		explicit MidiInQueue(Line _line, size_t _channelLaneBytes = defaultChannelLaneBytes, size_t _bulkLaneBytes = defaultBulkLaneBytes,
							 std::chrono::milliseconds _dropLogInterval = defaultDropLogInterval);
		// Logs a count of lost messages that was not reported yet.
		~MidiInQueue();

		MidiInQueue(const MidiInQueue&) = delete;
		MidiInQueue& operator=(const MidiInQueue&) = delete;

		// One whole message: system exclusive when it starts with F0. Empty ones are ignored.
		// Goes on the line at once when the line is idle. Any thread.
		void push(const uint8_t* _message, size_t _size);
		void push(const std::vector<uint8_t>& _message) { push(_message.data(), _message.size()); }

		// The firmware took the last byte on the line: the next message goes on. Microcontroller
		// thread (any thread in tests).
		void onLineFree();

		// Bytes of the bulk lane not on the line yet. Any thread, without the lock.
		size_t getPendingBulkBytes() const { return m_bulkBytes.load(std::memory_order_relaxed); }

		struct Counts
		{
			uint64_t droppedMessages = 0;
			uint64_t droppedBytes = 0;
			uint64_t coalesced = 0; // parameter changes that replaced a waiting one
		};
		Counts getCounts() const;

		// Logs the losses not reported yet, once the last report is the drop log interval old. Call it
		// now and then (the instrument does, every block), so that the end of a burst is told.
		void reportDrops();

	private:
		using Clock = std::chrono::steady_clock;

		// The waiting parameter changes of the run at the end of the bulk lane: their keys and the
		// positions of their bytes in the bulk lane's ring. Open addressing with linear probing; a
		// key is never 0 (it holds the message size).
		class WaitingChanges
		{
		public:
			bool find(uint64_t _key, uint64_t& _position) const;
			void insert(uint64_t _key, uint64_t _position);
			void erase(uint64_t _key);
			bool empty() const { return m_count == 0; }
			// Room for _changes waiting at once without growing.
			void reserve(size_t _changes);

		private:
			struct Slot
			{
				uint64_t key = 0;
				uint64_t position = 0;
			};
			size_t home(uint64_t _key) const;
			void grow();

			std::vector<Slot> m_slots;
			size_t m_count = 0;
		};

		void pushChannel(const uint8_t* _message, size_t _size);
		void pushBulk(const uint8_t* _message, size_t _size);
		void feedLine();
		void popBulk();
		void endRun();
		uint64_t bulkKeyAt(uint64_t _bytePosition, size_t _size) const;
		void dropped(size_t _bytes);
		void logDrops(bool _force);

		Line m_line;
		const size_t m_channelLimit;
		const size_t m_bulkLimit;
		const std::chrono::milliseconds m_dropLogInterval;

		mutable std::mutex m_mutex;

		dsp56k::GrowingRing<uint8_t> m_channelBytes;
		dsp56k::GrowingRing<uint32_t> m_channelSizes;

		// A message's position in m_bulkSizes counts the bulk messages before it, ever.
		dsp56k::GrowingRing<uint8_t> m_bulkData;
		dsp56k::GrowingRing<uint32_t> m_bulkSizes;
		std::atomic<size_t> m_bulkBytes{0};
		// Where the run of changes at the end of the bulk lane starts: every message from there on
		// that still waits is a change with its key in m_changes. Positions in m_bulkSizes and
		// m_bulkData.
		uint64_t m_runStart = 0;
		uint64_t m_runStartByte = 0;
		WaitingChanges m_changes;

		Counts m_counts;
		uint64_t m_reportedMessages = 0;
		Clock::time_point m_lastReport{};
	};
} // namespace kxLib
