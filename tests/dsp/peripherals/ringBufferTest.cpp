#include "dsp/peripherals/ringBuffer.h"
#include "../../support/slowMachine.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>
#include <vector>

namespace dsp56k
{
	namespace
	{
		using namespace std::chrono_literals;

		// Whether a blocking call finished within a grace period: short where it must not finish,
		// the slow-machine limit where it must.
		template <typename F> bool finishesWithin(std::future<F>& _f, std::chrono::milliseconds _t)
		{
			return _f.wait_for(_t) == std::future_status::ready;
		}

		constexpr uint32_t StressWords = 10000000;
	} // namespace

	TEST(RingBuffer, HoldsExactly8192EntriesThenBlocksUntilAPop)
	{
		auto ring = std::make_unique<RingBuffer<uint32_t>>();
		for (uint32_t i = 0; i < 8191; ++i)
			ring->push_back(i);
		EXPECT_FALSE(ring->full());
		ring->push_back(8191);
		EXPECT_TRUE(ring->full());
		EXPECT_EQ(ring->size(), 8192u);

		auto blocked = std::async(std::launch::async, [&] { ring->push_back(0xabcdef); });
		EXPECT_FALSE(finishesWithin(blocked, 100ms));
		EXPECT_EQ(ring->pop_front(), 0u);
		ASSERT_TRUE(finishesWithin(blocked, orvekTest::slowMachineLimit));

		for (uint32_t i = 1; i < 8192; ++i)
			ASSERT_EQ(ring->pop_front(), i);
		EXPECT_EQ(ring->pop_front(), 0xabcdefu);
		EXPECT_TRUE(ring->empty());
	}

	TEST(RingBuffer, PopOnEmptyBlocksAndReturnsTheNextEntryUnchanged)
	{
		auto ring = std::make_unique<RingBuffer<std::array<uint32_t, 6>>>();
		EXPECT_TRUE(ring->empty());
		auto popped = std::async(std::launch::async, [&] { return ring->pop_front(); });
		EXPECT_FALSE(finishesWithin(popped, 100ms));
		const std::array<uint32_t, 6> frame{1, 2, 3, 4, 5, 0xffffff};
		ring->push_back(frame);
		ASSERT_TRUE(finishesWithin(popped, orvekTest::slowMachineLimit));
		EXPECT_EQ(popped.get(), frame);
		EXPECT_TRUE(ring->empty());
	}

	TEST(RingBuffer, ProducerAndConsumerStressKeepsOrder)
	{
		auto ring = std::make_unique<RingBuffer<uint32_t>>();
		std::thread producer(
			[&]
			{
				for (uint32_t i = 0; i < StressWords; ++i)
					ring->push_back(i & 0xffffff);
			});
		uint32_t mismatches = 0;
		for (uint32_t i = 0; i < StressWords; ++i)
			mismatches += ring->pop_front() != (i & 0xffffff);
		producer.join();
		EXPECT_EQ(mismatches, 0u);
		EXPECT_TRUE(ring->empty());
	}

	// At shutdown a second party pushes or pops beside a thread already blocked on the ring;
	// every blocked thread must come free.
	// The host port's bit test looks at the front without taking it: an entry that the consumer
	// can see as queued must already hold its value.
	TEST(RingBuffer, AnEntrySeenAsQueuedIsAlreadyStored)
	{
		constexpr uint32_t words = 2000000;
		auto ring = std::make_unique<RingBuffer<uint32_t>>();
		std::thread producer(
			[&]
			{
				for (uint32_t i = 1; i <= words; ++i)
					ring->push_back(i);
			});
		uint32_t wrongFronts = 0;
		for (uint32_t i = 1; i <= words; ++i)
		{
			while (ring->empty())
			{
			}
			wrongFronts += ring->front() != i;
			ASSERT_EQ(ring->pop_front(), i);
		}
		producer.join();
		EXPECT_EQ(wrongFronts, 0u);
	}

	TEST(Semaphore, ReleasesEveryWaiter)
	{
		Semaphore sem(0);
		constexpr int Waiters = 4;
		std::atomic<int> released{0};
		std::vector<std::thread> waiters;
		for (int i = 0; i < Waiters; ++i)
			waiters.emplace_back(
				[&]
				{
					sem.wait();
					++released;
				});
		while (sem.count() != -Waiters)
			std::this_thread::yield();
		for (int i = 0; i < Waiters; ++i)
			sem.notify();
		for (auto& w : waiters)
			w.join();
		EXPECT_EQ(released.load(), Waiters);
		EXPECT_EQ(sem.count(), 0);
	}

	TEST(RingBuffer, ShutdownReleasesABlockedConsumer)
	{
		auto ring = std::make_unique<RingBuffer<uint32_t>>();
		auto consumer = std::async(std::launch::async, [&] { return ring->pop_front(); });
		EXPECT_FALSE(finishesWithin(consumer, 50ms));
		ring->push_back(0); // what the terminating thread does
		ASSERT_TRUE(finishesWithin(consumer, orvekTest::slowMachineLimit));
		EXPECT_EQ(consumer.get(), 0u);
	}
} // namespace dsp56k
