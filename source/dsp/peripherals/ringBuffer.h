#pragma once

#include "dsp/peripherals/semaphore.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace dsp56k
{
	// A blocking queue of 8192 entries between one producing and one consuming thread: push
	// blocks while the ring is full, pop while it is empty. No allocation after construction.
	// The indexes count every entry ever pushed and popped, so the fill level is their
	// difference and never needs wrap handling.
	template <typename T>
	class RingBuffer
	{
	public:
		static constexpr uint32_t Capacity = 8192;
		static constexpr uint64_t IndexMask = Capacity - 1;

		RingBuffer() : m_dataAvailable(0), m_spaceAvailable(Capacity) {}

		RingBuffer(const RingBuffer&) = delete;
		RingBuffer& operator=(const RingBuffer&) = delete;

		// Producer thread. Blocks while 8192 entries are queued.
		void push_back(const T& _entry)
		{
			m_spaceAvailable.wait();
			const auto w = m_writeIndex.fetch_add(1, std::memory_order_relaxed);
			m_data[w & IndexMask] = _entry;
			m_dataAvailable.notify();
		}

		// Consumer thread. Blocks while the ring is empty.
		T pop_front()
		{
			m_dataAvailable.wait();
			const auto r = m_readIndex.fetch_add(1, std::memory_order_relaxed);
			T entry = m_data[r & IndexMask];
			m_spaceAvailable.notify();
			return entry;
		}

		// The oldest queued entry, left in place; the ring must not be empty. For the consumer,
		// or for a producer replacing a waiting entry that the consumer is known not to take now.
		T& front() { return m_data[readIndex() & IndexMask]; }
		const T& front() const { return m_data[readIndex() & IndexMask]; }

		// Snapshots; exact only on the producer's or the consumer's own thread.
		uint64_t size() const { return writeIndex() - readIndex(); }
		bool empty() const { return writeIndex() == readIndex(); }
		bool full() const { return size() > Capacity - 1; }

		uint64_t writeIndex() const { return m_writeIndex.load(std::memory_order_acquire); }
		uint64_t readIndex() const { return m_readIndex.load(std::memory_order_acquire); }

	private:
		std::array<T, Capacity> m_data{};
		std::atomic<uint64_t> m_writeIndex{0};
		std::atomic<uint64_t> m_readIndex{0};
		Semaphore m_dataAvailable;
		Semaphore m_spaceAvailable;
	};
}
