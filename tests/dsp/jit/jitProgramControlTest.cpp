#include "jitDspFixture.h"

// Program control the harness cannot see: the instruction-cache state that PLOCK and PFREE change
// lives outside the register file.

namespace dsp56k::test
{
	// PLOCK at an absolute address locks that address's sector; PLOCK (R3)+ locks the sector of
	// R3's value from before its update and increments R3; PFREE clears every lock.
	TEST(JitProgramControl, plockLocksTheSectorOfItsAddressAndPfreeClearsAllLocks)
	{
		JitDsp d;
		auto& cache = d.dsp->getInstructionCache();
		const TWord plockAbs = encode(Plock, {{Field_MMM, 6}, {Field_RRR, 0}});
		const TWord plockR3 = encode(Plock, {{Field_MMM, 3}, {Field_RRR, 3}});
		d.put(0x100, {plockAbs, 0x400, plockR3, encode(Pfree)});
		d.dsp->reg.r[3] = 0x980;
		d.dsp->reg.pc = 0x100;

		// Stop before PFREE: a block boundary there makes the locks visible.
		d.jit().getVolatileP().insert(0x103);
		ASSERT_TRUE(d.runUntil(0x103, 4));
		EXPECT_EQ(0x981u, d.dsp->reg.r[3]);
		const auto s400 = cache.findSector(0x400);
		const auto s980 = cache.findSector(0x980);
		ASSERT_NE(InstructionCache::NoSector, s400);
		ASSERT_NE(InstructionCache::NoSector, s980);
		EXPECT_TRUE(cache.isLocked(s400));
		EXPECT_TRUE(cache.isLocked(s980));
		EXPECT_EQ(2,
				  [&]
				  {
					  int n = 0;
					  for (uint32_t s = 0; s < 8; ++s)
						  n += cache.isLocked(s);
					  return n;
				  }());

		ASSERT_TRUE(d.runUntil(0x104, 1));
		for (uint32_t s = 0; s < InstructionCache::SectorCount; ++s)
			EXPECT_FALSE(cache.isLocked(s)) << s;
	}
} // namespace dsp56k::test
