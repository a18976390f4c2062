// The pool behind the events' system-exclusive bytes: a freed block serves the next request of its
// size, each block has one owner at a time even when threads take and give at once, and requests
// beyond the largest size do not reach the lists.

#include "synth/midiTypes.h"
#include "synth/sysexBytes.h"

#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

#include <atomic>
#include <thread>
#include <vector>

namespace synthLib
{
	// Copies of events and a message grown byte by byte, as the audio thread makes them: once the
	// first round has filled the lists, the same traffic takes nothing more from the heap.
	TEST(SysexPool, TheSameTrafficAgainTakesNothingFromTheHeap)
	{
		const auto round = [](const size_t _base)
		{
			std::vector<SMidiEvent> events;
			events.reserve(64);
			for (size_t i = 0; i < 64; ++i)
			{
				SMidiEvent ev;
				ev.sysex.assign(_base + i * 37 % 600, 0x11);
				events.push_back(ev);
				events.push_back(events.back());
			}
			SMidiEvent grown;
			for (size_t i = 0; i < 5000; ++i)
				grown.sysex.push_back(static_cast<uint8_t>(i));
		};
		round(10);
		const uint64_t heap = SysexPool::getHeapBlocks();
		round(10);
		EXPECT_EQ(SysexPool::getHeapBlocks(), heap);
	}

	TEST(SysexPool, ReserveFillsAListUpFrontAndCountsWhatIsFreeAlready)
	{
		constexpr size_t bytes = 3000; // a size no other test here uses
		SysexPool::reserve(bytes, 8);
		const uint64_t heap = SysexPool::getHeapBlocks();
		SysexPool::reserve(bytes, 8);
		EXPECT_EQ(SysexPool::getHeapBlocks(), heap);

		std::vector<void*> taken;
		for (int i = 0; i < 8; ++i)
			taken.push_back(SysexPool::allocate(bytes));
		EXPECT_EQ(SysexPool::getHeapBlocks(), heap);
		taken.push_back(SysexPool::allocate(bytes));
		EXPECT_EQ(SysexPool::getHeapBlocks(), heap + 1);
		for (void* p : taken)
			SysexPool::deallocate(p, bytes);
	}

	TEST(SysexPool, RequestsBeyondTheLargestBlockGoToTheHeapAlone)
	{
		const uint64_t heap = SysexPool::getHeapBlocks();
		void* p = SysexPool::allocate(SysexPool::MaxBlockBytes + 1);
		ASSERT_NE(p, nullptr);
		static_cast<uint8_t*>(p)[SysexPool::MaxBlockBytes] = 1;
		SysexPool::deallocate(p, SysexPool::MaxBlockBytes + 1);
		EXPECT_EQ(SysexPool::getHeapBlocks(), heap);
	}

	// Threads that take, fill, check and give back blocks of a few sizes at once: a block handed to
	// two owners shows as bytes of the other thread (and as a race in the thread sanitizer's tree).
	TEST(SysexPool, EachBlockHasOneOwnerWhileThreadsTakeAndGiveAtOnce)
	{
		constexpr int threadCount = 4;
		std::atomic<int> overwritten{0};
		std::vector<std::thread> threads;
		for (int t = 0; t < threadCount; ++t)
		{
			threads.emplace_back(
				[t, &overwritten]
				{
					const auto mark = static_cast<uint8_t>(t + 1);
					std::vector<SysexBytes> held(16);
					for (int i = 0; i < 20000; ++i)
					{
						auto& b = held[static_cast<size_t>(i) % held.size()];
						for (const uint8_t x : b)
							overwritten += x != mark ? 1 : 0;
						b.assign(static_cast<size_t>(1 + (i * 7919) % 700), mark);
					}
				});
		}
		for (auto& t : threads)
			t.join();
		EXPECT_EQ(overwritten.load(), 0);
	}

#if defined(__SANITIZE_ADDRESS__)
	// A pooled block must not blind the address sanitizer: past the bytes asked for and after it
	// was given back, its memory reads as poisoned.
	TEST(SysexPool, TheAddressSanitizerSeesPastTheMessageAndAfterItWasGivenBack)
	{
		constexpr size_t bytes = 40; // in a 64-byte block
		auto* p = static_cast<uint8_t*>(SysexPool::allocate(bytes));
		EXPECT_FALSE(__asan_region_is_poisoned(p, bytes));
		EXPECT_TRUE(__asan_address_is_poisoned(p + bytes));
		EXPECT_TRUE(__asan_address_is_poisoned(p + 63));
		SysexPool::deallocate(p, bytes);
		EXPECT_TRUE(__asan_address_is_poisoned(p + 8)); // its first word links the free list
		EXPECT_TRUE(__asan_address_is_poisoned(p + bytes - 1));

		auto* again = static_cast<uint8_t*>(SysexPool::allocate(bytes));
		EXPECT_FALSE(__asan_region_is_poisoned(again, bytes));
		SysexPool::deallocate(again, bytes);
	}
#endif

	TEST(ByteView, ReadsVectorsAndEventBytesAlikeWithoutACopy)
	{
		const std::vector<uint8_t> plain{0xF0, 1, 0xF7};
		SysexBytes pooled(plain.begin(), plain.end());
		const ByteView a = plain, b = pooled;
		EXPECT_EQ(a.data(), plain.data());
		EXPECT_EQ(b.data(), pooled.data());
		EXPECT_TRUE(std::equal(a.begin(), a.end(), b.begin(), b.end()));
		EXPECT_EQ(pooled, plain);
		EXPECT_TRUE(ByteView().empty());
	}
} // namespace synthLib
