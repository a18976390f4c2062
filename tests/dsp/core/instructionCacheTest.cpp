/*
 * Checks how the cache places blocks of 0x80 words in its eight sectors, using a fresh Memory and
 * cache for each test. An address selects its block by dropping the low seven bits, and lookup,
 * lock and fetchWord are driven with addresses on both sides of block borders. The tests then
 * compare sector numbers, tags and the whole usage order, whose first entry is the most recently
 * used sector.
 */
#include "dsp/core/instructionCache.h"
#include "dsp/core/memory.h"

#include <gtest/gtest.h>

#include <vector>

namespace dsp56k
{
	namespace
	{
		struct InstructionCacheTest : testing::Test
		{
			Memory mem{nullptr, false};
			InstructionCache cache{mem};

			std::vector<uint32_t> lru() const
			{
				std::vector<uint32_t> order;
				for (uint32_t i = 0; i < InstructionCache::SectorCount; ++i)
					order.push_back(cache.getLru(i));
				return order;
			}
		};
	} // namespace

	TEST_F(InstructionCacheTest, MissTakesTheLeastRecentlyUsedSector)
	{
		EXPECT_EQ(lru(), (std::vector<uint32_t>{7, 6, 5, 4, 3, 2, 1, 0}));
		// The reset order ends in 0, so sector 0 is refilled first. Its tag is 0x1234 with the low
		// seven bits cleared, 0x1200.
		EXPECT_EQ(cache.lookup(0x001234), 0u);
		EXPECT_EQ(cache.getTag(0), 0x001200u);
		EXPECT_EQ(lru(), (std::vector<uint32_t>{0, 7, 6, 5, 4, 3, 2, 1}));

		// The same block hits; the next block takes the next sector.
		EXPECT_EQ(cache.lookup(0x001200), 0u);
		EXPECT_EQ(cache.lookup(0x00127f), 0u);
		EXPECT_EQ(cache.lookup(0x001280), 1u);
		EXPECT_EQ(lru(), (std::vector<uint32_t>{1, 0, 7, 6, 5, 4, 3, 2}));

		// A hit in the middle moves only the entries before it.
		EXPECT_EQ(cache.lookup(0x001234), 0u);
		EXPECT_EQ(lru(), (std::vector<uint32_t>{0, 1, 7, 6, 5, 4, 3, 2}));
	}

	TEST_F(InstructionCacheTest, ResetTagsHitTheTopBlock)
	{
		// Masked to its block, each of the three addresses gives 0xffff80, the tag that sectors
		// carry after a reset.
		for (TWord a : {0xffff80u, 0xffffc0u, 0xffffffu})
			EXPECT_EQ(cache.lookup(a), 0u) << std::hex << a;
		EXPECT_EQ(cache.getTag(0), 0xffff80u);
		EXPECT_EQ(lru(), (std::vector<uint32_t>{0, 7, 6, 5, 4, 3, 2, 1}));
	}

	TEST_F(InstructionCacheTest, LockedSectorsAreNeverRefilled)
	{
		for (uint32_t i = 0; i < 8; ++i)
			EXPECT_TRUE(cache.lock(i * 0x80)) << i;
		for (uint32_t s = 0; s < 8; ++s)
			EXPECT_TRUE(cache.isLocked(s));
		const auto before = lru();

		EXPECT_EQ(cache.lookup(0x4000), InstructionCache::NoSector);
		EXPECT_FALSE(cache.lock(0x4000));
		EXPECT_EQ(lru(), before) << "a miss with every sector locked changes nothing";
		EXPECT_EQ(cache.findSector(0x4000), InstructionCache::NoSector);
		// 0x0185 lies in block 0x180, which is 3 * 0x80 and was locked into sector 3. The hit may
		// reorder the sectors, so the order is taken again below.
		EXPECT_EQ(cache.lookup(0x0185), 3u) << "a locked sector's block still hits";

		// PFREE: every sector available again, tags and order kept.
		const auto order = lru();
		cache.unlockAll();
		for (uint32_t s = 0; s < 8; ++s)
			EXPECT_FALSE(cache.isLocked(s));
		EXPECT_EQ(lru(), order);
		EXPECT_EQ(cache.getTag(3), 0x180u);
		EXPECT_EQ(cache.lookup(0x4000), order.back());
	}

	TEST_F(InstructionCacheTest, VictimSkipsLockedSectors)
	{
		EXPECT_TRUE(cache.lock(0x0000)); // sector 0, now most recent
		// Locking moved sector 0 to the front, which leaves 1 at the end of the order.
		EXPECT_EQ(cache.findVictim(), 1u);
		cache.reset();
		EXPECT_FALSE(cache.isLocked(0));
		EXPECT_EQ(cache.getTag(0), 0xffff80u);
	}

	TEST_F(InstructionCacheTest, FetchReadsProgramMemory)
	{
		EMemArea p = MemArea_P;
		mem.set(p, 0x40, 0x123456);
		EXPECT_EQ(cache.fetchWord(0x40), 0x123456u);
	}
} // namespace dsp56k
