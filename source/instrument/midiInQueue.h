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

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace kxLib
{
	class MidiInQueue
	{
	public:
		// The serial line as the owner wires it: whether it holds nothing, and a write of bytes
		// that the firmware reads in order.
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

		void pushChannel(const uint8_t* _message, size_t _size);
		void pushBulk(const uint8_t* _message, size_t _size);
		void feedLine();
		void dropped(size_t _bytes);
		void logDrops(bool _force);

		Line m_line;
		const size_t m_channelLimit;
		const size_t m_bulkLimit;
		const std::chrono::milliseconds m_dropLogInterval;

		mutable std::mutex m_mutex;

		std::deque<uint8_t> m_channelBytes;
		std::deque<uint32_t> m_channelSizes;

		std::deque<std::vector<uint8_t>> m_bulk;
		uint64_t m_bulkFront = 0; // sequence number of m_bulk.front()
		std::atomic<size_t> m_bulkBytes{0};
		// The waiting parameter changes of the run at the end of the bulk lane, by parameter.
		std::unordered_map<uint64_t, uint64_t> m_changes;

		std::vector<uint8_t> m_scratch; // the channel lane in one piece for the line

		Counts m_counts;
		uint64_t m_reportedMessages = 0;
		Clock::time_point m_lastReport{};
	};
} // namespace kxLib
