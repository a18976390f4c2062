#pragma once

// A first-in first-out queue in one block of memory that keeps its capacity: it grows (doubling,
// up to a power of two) only when an entry would not fit, and never shrinks, so that a queue
// passing the same traffic again allocates nothing. Its owner bounds it: the capacity never
// exceeds the power of two at or above the most entries ever held at once (16 at least).
//
// Entries are addressed by their position, a count of every entry ever pushed: the oldest is at
// head(), the next one pushed goes to tail(). A position stays valid while its entry is queued,
// across growth too, so that an owner may keep positions of waiting entries.
//
// Not thread-safe: the owner locks.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace dsp56k
{
	template <typename T> class GrowingRing
	{
	public:
		size_t size() const { return static_cast<size_t>(m_tail - m_head); }
		bool empty() const { return m_tail == m_head; }
		size_t capacity() const { return m_mask + (m_data ? 1 : 0); }

		uint64_t head() const { return m_head; }
		uint64_t tail() const { return m_tail; }

		T& at(const uint64_t _position) { return m_data[_position & m_mask]; }
		const T& at(const uint64_t _position) const { return m_data[_position & m_mask]; }
		T& front() { return at(m_head); }
		const T& front() const { return at(m_head); }

		void push_back(const T& _entry)
		{
			reserve(size() + 1);
			at(m_tail++) = _entry;
		}

		void push_back(const T* _entries, const size_t _count)
		{
			reserve(size() + _count);
			for (size_t i = 0; i < _count; ++i)
				at(m_tail++) = _entries[i];
		}

		void pop_front(const size_t _count = 1) { m_head += std::min<uint64_t>(_count, size()); }
		void clear() { m_head = m_tail; }

		// Copies _count entries from _position on into _entries.
		void copyOut(const uint64_t _position, T* _entries, const size_t _count) const
		{
			for (size_t i = 0; i < _count; ++i)
				_entries[i] = at(_position + i);
		}

		// Calls _f(pointer, count) once or twice: the _count entries from _position on, in order,
		// in the pieces in which they lie in memory.
		template <typename F> void forEachPiece(const uint64_t _position, const size_t _count, F&& _f) const
		{
			if (!_count)
				return;
			const size_t start = static_cast<size_t>(_position & m_mask);
			const size_t first = std::min(_count, capacity() - start);
			_f(&m_data[start], first);
			if (first < _count)
				_f(&m_data[0], _count - first);
		}

		// Room for _count entries without growing again.
		void reserve(const size_t _count)
		{
			if (_count <= capacity())
				return;
			size_t cap = std::max<size_t>(capacity(), 16);
			while (cap < _count)
				cap <<= 1;
			auto data = std::make_unique<T[]>(cap);
			const uint64_t mask = cap - 1;
			for (uint64_t p = m_head; p != m_tail; ++p)
				data[p & mask] = at(p);
			m_data = std::move(data);
			m_mask = mask;
		}

	private:
		std::unique_ptr<T[]> m_data;
		uint64_t m_mask = 0;
		uint64_t m_head = 0;
		uint64_t m_tail = 0;
	};
} // namespace dsp56k
