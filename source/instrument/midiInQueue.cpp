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
		// What a host's playing and editing keeps waiting, so that the lanes seldom grow on the
		// audio thread; a burst beyond it grows them once.
		m_channelBytes.reserve(std::min<size_t>(m_channelLimit, 4096));
		m_channelSizes.reserve(1024);
		m_bulkData.reserve(std::min<size_t>(m_bulkLimit, 16384));
		m_bulkSizes.reserve(256);
		m_changes.reserve(256);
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
			m_channelBytes.pop_front(size);
			dropped(size);
		}
		m_channelBytes.push_back(_message, _size);
		m_channelSizes.push_back(static_cast<uint32_t>(_size));
	}

	void MidiInQueue::pushBulk(const uint8_t* _message, const size_t _size)
	{
		uint64_t key = 0;
		const bool change = parameterKey(_message, _size, key);
		if (change)
		{
			// Only a change that still waits is found: one on the line, or pushed out, has left.
			uint64_t position = 0;
			if (m_changes.find(key, position))
			{
				for (size_t i = 0; i < _size; ++i) // one key, one size
					m_bulkData.at(position + i) = _message[i];
				++m_counts.coalesced;
				return;
			}
		}
		else
		{
			// Anything else ends the run: a change after it must not move before it.
			endRun();
		}

		if (_size > m_bulkLimit)
		{
			dropped(_size);
			return;
		}
		size_t bytes = m_bulkBytes.load(std::memory_order_relaxed);
		while (bytes + _size > m_bulkLimit)
		{
			const uint32_t size = m_bulkSizes.front();
			popBulk();
			bytes -= size;
			dropped(size);
		}
		if (change)
			m_changes.insert(key, m_bulkData.tail());
		m_bulkData.push_back(_message, _size);
		m_bulkSizes.push_back(static_cast<uint32_t>(_size));
		m_bulkBytes.store(bytes + _size, std::memory_order_relaxed);
		if (!change)
		{
			m_runStart = m_bulkSizes.tail();
			m_runStartByte = m_bulkData.tail();
		}
	}

	void MidiInQueue::popBulk()
	{
		const uint32_t size = m_bulkSizes.front();
		if (m_bulkSizes.head() >= m_runStart)
			m_changes.erase(bulkKeyAt(m_bulkData.head(), size));
		m_bulkSizes.pop_front();
		m_bulkData.pop_front(size);
	}

	void MidiInQueue::endRun()
	{
		if (!m_changes.empty())
		{
			uint64_t message = m_runStart, byte = m_runStartByte;
			if (message < m_bulkSizes.head())
			{
				message = m_bulkSizes.head();
				byte = m_bulkData.head();
			}
			for (; message != m_bulkSizes.tail(); ++message)
			{
				const uint32_t size = m_bulkSizes.at(message);
				m_changes.erase(bulkKeyAt(byte, size));
				byte += size;
			}
		}
		m_runStart = m_bulkSizes.tail();
		m_runStartByte = m_bulkData.tail();
	}

	uint64_t MidiInQueue::bulkKeyAt(const uint64_t _bytePosition, const size_t _size) const
	{
		// Only changes wait in a run: at most 11 bytes.
		uint8_t message[11];
		uint64_t key = 0;
		if (_size > sizeof(message))
			return 0;
		m_bulkData.copyOut(_bytePosition, message, _size);
		return parameterKey(message, _size, key) ? key : 0;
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

		const auto write = [this](const uint8_t* _bytes, const size_t _count) { m_line.write(_bytes, _count); };

		if (!m_channelBytes.empty())
		{
			// The line reads what it is given in order: a lane that wraps round its ring goes in
			// two writes, with nothing between them.
			m_channelBytes.forEachPiece(m_channelBytes.head(), m_channelBytes.size(), write);
			m_channelBytes.clear();
			m_channelSizes.clear();
			return;
		}

		if (m_bulkSizes.empty())
			return;
		const uint32_t size = m_bulkSizes.front();
		m_bulkData.forEachPiece(m_bulkData.head(), size, write);
		popBulk();
		m_bulkBytes.store(m_bulkBytes.load(std::memory_order_relaxed) - size, std::memory_order_relaxed);
	}

	size_t MidiInQueue::WaitingChanges::home(const uint64_t _key) const
	{
		return static_cast<size_t>((_key * 0x9E3779B97F4A7C15ull) >> 32) & (m_slots.size() - 1);
	}

	bool MidiInQueue::WaitingChanges::find(const uint64_t _key, uint64_t& _position) const
	{
		if (!m_count)
			return false;
		const size_t mask = m_slots.size() - 1;
		for (size_t i = home(_key);; i = (i + 1) & mask)
		{
			if (m_slots[i].key == _key)
			{
				_position = m_slots[i].position;
				return true;
			}
			if (!m_slots[i].key)
				return false;
		}
	}

	void MidiInQueue::WaitingChanges::insert(const uint64_t _key, const uint64_t _position)
	{
		// At most half full, so that a search ends soon at a free slot.
		if ((m_count + 1) * 2 > m_slots.size())
			grow();
		const size_t mask = m_slots.size() - 1;
		size_t i = home(_key);
		while (m_slots[i].key && m_slots[i].key != _key)
			i = (i + 1) & mask;
		if (!m_slots[i].key)
			++m_count;
		m_slots[i] = {_key, _position};
	}

	void MidiInQueue::WaitingChanges::erase(const uint64_t _key)
	{
		if (!m_count || !_key)
			return;
		const size_t mask = m_slots.size() - 1;
		size_t i = home(_key);
		while (m_slots[i].key != _key)
		{
			if (!m_slots[i].key)
				return;
			i = (i + 1) & mask;
		}
		// Moves back what follows in the same cluster and would no longer be found past the gap.
		for (size_t j = (i + 1) & mask; m_slots[j].key; j = (j + 1) & mask)
		{
			const size_t h = home(m_slots[j].key);
			// j's home lies cyclically in (i, j]: it stays.
			if ((j > i && h > i && h <= j) || (j < i && (h > i || h <= j)))
				continue;
			m_slots[i] = m_slots[j];
			i = j;
		}
		m_slots[i] = {};
		--m_count;
	}

	void MidiInQueue::WaitingChanges::reserve(const size_t _changes)
	{
		while (m_slots.size() < _changes * 2)
			grow();
	}

	void MidiInQueue::WaitingChanges::grow()
	{
		std::vector<Slot> old(std::max<size_t>(m_slots.size() * 2, 16));
		old.swap(m_slots);
		m_count = 0;
		for (const auto& slot : old)
		{
			if (slot.key)
				insert(slot.key, slot.position);
		}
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
		LOG_FIXED("The firmware's MIDI input is full: %llu whole messages (%llu bytes) dropped so far, the oldest first",
				  static_cast<unsigned long long>(m_counts.droppedMessages), static_cast<unsigned long long>(m_counts.droppedBytes));
		m_reportedMessages = m_counts.droppedMessages;
		m_lastReport = now;
	}

	MidiInQueue::Counts MidiInQueue::getCounts() const
	{
		std::lock_guard lock(m_mutex);
		return m_counts;
	}
} // namespace kxLib
