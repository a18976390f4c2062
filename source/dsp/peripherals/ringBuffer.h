#pragma once

#include "dsp/peripherals/semaphore.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <thread>

namespace dsp56k
{
	// A blocking queue of 8192 entries between one producing and one consuming thread: push
	// blocks while the ring is full, pop while it is empty. No allocation after construction.
	// The indexes count every entry ever pushed and popped, so the fill level is their
	// difference and never needs wrap handling.
	template <typename T> class RingBuffer
	{
	public:
		static constexpr uint32_t Capacity = 8192;
		static constexpr uint64_t IndexMask = Capacity - 1;

		RingBuffer() : m_dataAvailable(0), m_spaceAvailable(Capacity) {}

		RingBuffer(const RingBuffer&) = delete;
		RingBuffer& operator=(const RingBuffer&) = delete;

		// Producer thread. Blocks while 8192 entries are queued. The entry is stored before it is
		// published, so a consumer that sees it queued (empty, size, front) reads its value.
		void push_back(const T& _entry)
		{
			m_spaceAvailable.wait();
			const auto w = m_writeReserved.fetch_add(1, std::memory_order_relaxed);
			m_data[w & IndexMask] = _entry;
			publish(m_writeIndex, w);
			m_dataAvailable.notify();
		}

		// Consumer thread. Blocks while the ring is empty. The slot is given back only after the
		// entry was read out of it.
		T pop_front()
		{
			m_dataAvailable.wait();
			const auto r = m_readReserved.fetch_add(1, std::memory_order_relaxed);
			T entry = m_data[r & IndexMask];
			publish(m_readIndex, r);
			m_spaceAvailable.notify();
			return entry;
		}

		// The oldest queued entry, left in place; the ring must not be empty. Consumer thread.
		T& front() { return m_data[readIndex() & IndexMask]; }
		const T& front() const { return m_data[readIndex() & IndexMask]; }

		// Snapshots; exact only on the producer's or the consumer's own thread.
		uint64_t size() const { return writeIndex() - readIndex(); }
		bool empty() const { return writeIndex() == readIndex(); }
		bool full() const { return size() > Capacity - 1; }

		uint64_t writeIndex() const { return m_writeIndex.load(std::memory_order_acquire); }
		uint64_t readIndex() const { return m_readIndex.load(std::memory_order_acquire); }

	private:
		// Advances the published index past _slot, in slot order. One producer and one consumer
		// never wait here; only at shutdown, when a second party pushes or pops beside them, may
		// one of two wait for the other's slot.
		static void publish(std::atomic<uint64_t>& _index, uint64_t _slot)
		{
			while (_index.load(std::memory_order_acquire) != _slot)
				std::this_thread::yield();
			_index.store(_slot + 1, std::memory_order_release);
		}

		std::array<T, Capacity> m_data{};
		std::atomic<uint64_t> m_writeIndex{0}; // published: entries stored
		std::atomic<uint64_t> m_readIndex{0};  // published: entries taken
		std::atomic<uint64_t> m_writeReserved{0};
		std::atomic<uint64_t> m_readReserved{0};
		Semaphore m_dataAvailable;
		Semaphore m_spaceAvailable;
	};
} // namespace dsp56k
