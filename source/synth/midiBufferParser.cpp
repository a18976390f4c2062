/*
 * Sorts a byte stream into events, one byte at a time. Each byte joins either the open
 * system-exclusive message in m_sysex or the short message in m_pending, and finished events wait
 * in m_events for getEvents. The partial state lives in members, so a message can continue in the
 * next write.
 */
#include "synth/midiBufferParser.h"

#include "dsp/core/logging.h"

#include <iterator>

namespace synthLib
{
	int32_t MidiBufferParser::lengthFromStatusByte(const uint8_t _status)
	{
		if (_status >= 0x80 && _status <= 0xbf)
			return 3;
		if (_status >= 0xc0 && _status <= 0xdf)
			return 2;
		if (_status >= 0xe0 && _status <= 0xef)
			return 3;

		switch (_status)
		{
		case 0xf0:
		case 0xf7:
			return 0;
		case 0xf1:
		case 0xf3:
			return 2;
		case 0xf2:
			return 3;
		default:
			// Stray data bytes below 0x80 also count as one byte.
			return 1;
		}
	}

	void MidiBufferParser::write(const std::vector<uint8_t>& _data)
	{
		for (const uint8_t x : _data)
		{
			if (x == 0xf0)
			{
				// Must come before m_inSysex is set, because flushSysex clears it. A message still
				// open is closed and queued here.
				flushSysex();
				m_inSysex = true;
				m_sysex.push_back(x);
				continue;
			}

			if (m_inSysex)
			{
				if (x == 0xf7)
				{
					// While dropping, m_sysex has to stay empty, or flushSysex would emit a lone
					// 0xF7 as an event.
					if (!m_droppingSysex)
						m_sysex.push_back(x);
					flushSysex();
					continue;
				}
				if (x < 0x80)
				{
					appendSysex(x);
					continue;
				}
				if (x >= 0xf1)
				{
					// Real-time and system-common bytes may interleave with the message.
					m_events.emplace_back(x);
					continue;
				}
				// What remains is 0x80 to 0xEF: a channel message cuts the open one short and is
				// then parsed normally.
				flushSysex();
			}

			writeShort(x);
		}
	}

	void MidiBufferParser::writeShort(const uint8_t _byte)
	{
		// A stray end-of-exclusive would start a message of length 0 that never completes and
		// swallows everything after it.
		if (m_count == 0 && _byte == 0xf7)
			return;

		switch (m_count)
		{
		case 0:
			m_pending.a = _byte;
			break;
		case 1:
			m_pending.b = _byte;
			break;
		case 2:
			m_pending.c = _byte;
			break;
		default:
			break;
		}

		++m_count;

		// 0x90 0x3C 0x64 completes at the third byte, 0xC0 0x05 at the second.
		if (lengthFromStatusByte(m_pending.a) == m_count)
		{
			m_events.push_back(m_pending);
			m_pending = SMidiEvent();
			m_count = 0;
		}
	}

	void MidiBufferParser::appendSysex(const uint8_t _byte)
	{
		if (m_droppingSysex)
			return;
		if (m_sysex.size() < MaxSysexBytes)
		{
			m_sysex.push_back(_byte);
			return;
		}
		// A sender that never ends its message must not grow the buffer for ever.
		++m_droppedSysex;
		LOG_FIXED_LIMITED(m_droppedSysexLog, "System-exclusive message longer than %zu bytes dropped, %llu so far", MaxSysexBytes,
						  static_cast<unsigned long long>(m_droppedSysex));
		m_sysex.clear();
		m_sysex.shrink_to_fit();
		// m_inSysex stays set, so the remaining data bytes still come here and are discarded
		// instead of being read as short messages.
		m_droppingSysex = true;
	}

	void MidiBufferParser::getEvents(std::vector<SMidiEvent>& _events)
	{
		_events.insert(_events.end(), std::make_move_iterator(m_events.begin()), std::make_move_iterator(m_events.end()));
		m_events.clear();
	}

	void MidiBufferParser::flushSysex()
	{
		m_inSysex = false;
		m_droppingSysex = false;

		// Empty when no message was open or the open one was dropped; neither yields an event.
		if (m_sysex.empty())
			return;

		SMidiEvent ev;
		// The swap hands the bytes over without copying them.
		ev.sysex.swap(m_sysex);
		if (ev.sysex.back() != 0xf7)
			ev.sysex.push_back(0xf7);
		m_events.push_back(std::move(ev));
		m_sysex.clear();
	}
} // namespace synthLib
