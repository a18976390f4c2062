#include "instrument/midiInQueue.h"

#include "dsp/core/logging.h"

#include <algorithm>

namespace kxLib
{
	namespace
	{
		// A parameter change of the instrument, F0 3E 10 <device> <command> <address...> <value> F7,
		// for a single (command 20: part, page, index), a multi or a drum set (21, 22: page,
		// index): the key names the parameter, everything but the value. A global change (24) is
		// no candidate: it steers how the others are addressed, so it must stay where it is.
		bool parameterKey(const uint8_t* _m, const size_t _size, uint64_t& _key)
		{
			if (_size < 8 || _size > 11 || _m[0] != 0xF0 || _m[1] != 0x3E || _m[2] != 0x10 || _m[_size - 1] != 0xF7)
				return false;
			if (_m[4] != 0x20 && _m[4] != 0x21 && _m[4] != 0x22)
				return false;
			uint64_t key = _size;
			for (size_t i = 3; i + 2 < _size; ++i)
				key = (key << 8) | _m[i];
			_key = key;
			return true;
		}
	} // namespace

	MidiInQueue::MidiInQueue(Line _line, const size_t _channelLaneBytes, const size_t _bulkLaneBytes,
							 const std::chrono::milliseconds _dropLogInterval)
		: m_line(std::move(_line)), m_channelLimit(_channelLaneBytes), m_bulkLimit(_bulkLaneBytes), m_dropLogInterval(_dropLogInterval)
	{
	}

	MidiInQueue::~MidiInQueue()
	{
		std::lock_guard lock(m_mutex);
		logDrops(true);
	}

	void MidiInQueue::push(const uint8_t* _message, const size_t _size)
	{
		if (!_size)
			return;
		std::lock_guard lock(m_mutex);
		if (_message[0] == 0xF0)
			pushBulk(_message, _size);
		else
			pushChannel(_message, _size);
		feedLine();
	}

	void MidiInQueue::pushChannel(const uint8_t* _message, const size_t _size)
	{
		if (_size > m_channelLimit)
		{
			dropped(_size);
			return;
		}
		while (m_channelBytes.size() + _size > m_channelLimit)
		{
			const uint32_t size = m_channelSizes.front();
			m_channelSizes.pop_front();
			m_channelBytes.erase(m_channelBytes.begin(), m_channelBytes.begin() + size);
			dropped(size);
		}
		m_channelBytes.insert(m_channelBytes.end(), _message, _message + _size);
		m_channelSizes.push_back(static_cast<uint32_t>(_size));
	}

	void MidiInQueue::pushBulk(const uint8_t* _message, const size_t _size)
	{
		uint64_t key = 0;
		const bool change = parameterKey(_message, _size, key);
		if (change)
		{
			const auto it = m_changes.find(key);
			// A change already on the line, or pushed out, no longer waits.
			if (it != m_changes.end() && it->second >= m_bulkFront)
			{
				auto& waiting = m_bulk[it->second - m_bulkFront];
				std::copy_n(_message, _size, waiting.begin()); // one key, one size
				++m_counts.coalesced;
				return;
			}
		}
		else
		{
			// Anything else ends the run: a change after it must not move before it.
			m_changes.clear();
		}

		if (_size > m_bulkLimit)
		{
			dropped(_size);
			return;
		}
		size_t bytes = m_bulkBytes.load(std::memory_order_relaxed);
		while (bytes + _size > m_bulkLimit)
		{
			bytes -= m_bulk.front().size();
			dropped(m_bulk.front().size());
			m_bulk.pop_front();
			++m_bulkFront;
		}
		m_bulk.emplace_back(_message, _message + _size);
		m_bulkBytes.store(bytes + _size, std::memory_order_relaxed);
		if (change)
			m_changes[key] = m_bulkFront + m_bulk.size() - 1;
	}

	void MidiInQueue::onLineFree()
	{
		std::lock_guard lock(m_mutex);
		feedLine();
	}

	void MidiInQueue::feedLine()
	{
		if (!m_line.isIdle || !m_line.write || !m_line.isIdle())
			return;

		if (!m_channelBytes.empty())
		{
			m_scratch.assign(m_channelBytes.begin(), m_channelBytes.end());
			m_channelBytes.clear();
			m_channelSizes.clear();
			m_line.write(m_scratch.data(), m_scratch.size());
			return;
		}

		if (m_bulk.empty())
			return;
		const auto message = std::move(m_bulk.front());
		m_bulk.pop_front();
		++m_bulkFront;
		m_bulkBytes.store(m_bulkBytes.load(std::memory_order_relaxed) - message.size(), std::memory_order_relaxed);
		if (m_bulk.empty())
			m_changes.clear();
		m_line.write(message.data(), message.size());
	}

	void MidiInQueue::dropped(const size_t _bytes)
	{
		++m_counts.droppedMessages;
		m_counts.droppedBytes += _bytes;
		logDrops(false);
	}

	void MidiInQueue::reportDrops()
	{
		std::lock_guard lock(m_mutex);
		logDrops(false);
	}

	void MidiInQueue::logDrops(const bool _force)
	{
		if (m_counts.droppedMessages == m_reportedMessages)
			return;
		const auto now = Clock::now();
		// The first loss of all is told at once.
		if (!_force && m_reportedMessages != 0 && now - m_lastReport < m_dropLogInterval)
			return;
		LOG("The firmware's MIDI input is full: " << m_counts.droppedMessages << " whole messages (" << m_counts.droppedBytes
												  << " bytes) dropped so far, the oldest first");
		m_reportedMessages = m_counts.droppedMessages;
		m_lastReport = now;
	}

	MidiInQueue::Counts MidiInQueue::getCounts() const
	{
		std::lock_guard lock(m_mutex);
		return m_counts;
	}
} // namespace kxLib
