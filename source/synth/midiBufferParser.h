#pragma once

// Turns the raw MIDI byte stream of an emulated serial port into events. No running status.
// Belongs to one device and is used only from that device's calls; not thread-safe.

#include "dsp/core/logRateLimiter.h"
#include "synth/midiTypes.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace synthLib
{
	class MidiBufferParser
	{
	public:
		MidiBufferParser() { m_events.reserve(256); }

		// Bytes of a short message with this status byte; 0 for the variable-length 0xF0 and 0xF7.
		static int32_t lengthFromStatusByte(uint8_t _status);

		// Feeds bytes in order; a message may be split across calls.
		void write(const std::vector<uint8_t>& _data);

		// Appends every finished event, in order, to _events and forgets them here.
		void getEvents(std::vector<SMidiEvent>& _events);

		// Closes an open system-exclusive message; it always emerges ending in 0xF7.
		void flushSysex();

		// A message that grows past this many bytes without its end is dropped whole, with the
		// rest of its bytes up to its end; counted and logged (once a second at most).
		static constexpr size_t MaxSysexBytes = size_t{1} << 20;
		uint64_t getDroppedSysexCount() const { return m_droppedSysex; }

	private:
		void writeShort(uint8_t _byte);
		void appendSysex(uint8_t _byte);

		std::vector<SMidiEvent> m_events;
		SysexBytes m_sysex;
		SMidiEvent m_pending;
		int32_t m_count = 0;
		bool m_inSysex = false;
		bool m_droppingSysex = false; // the rest of a message that grew too long
		uint64_t m_droppedSysex = 0;
		dsp56k::LogRateLimiter m_droppedSysexLog;
	};
} // namespace synthLib
