#include "jitTestBlock.h"

namespace dsp56k::test
{
	namespace x86 = asmjit::x86;

	// A slot takes the register at the front of the free queue, and taking it removes it from the
	// queue: once the register was read after that, from the queue's storage already freed when it
	// had been the last of its block (ASan: heap-use-after-free on nearly every compile).
	TEST(JitDspRegCache, aSlotTakesTheRegisterAtTheFrontOfTheFreeQueue)
	{
		for (const bool repeat : {false, true})
		{
			SCOPED_TRACE(repeat);
			JitGpRegCache level;
			level.setRepeatMode(repeat);
			for (int i = 0; i < 200; ++i)
			{
				const auto front = level.freeList().front();
				ASSERT_TRUE(level.acquire(JitSlot_R0));
				ASSERT_EQ(front.id(), level.reg(JitSlot_R0).id());
				level.release(JitSlot_R0);
			}
		}
	}

	TEST(JitDspRegCache, repeatedReadsLoadOnceAndADirtySlotIsStoredOnceAtBlockEnd)
	{
		JitTestBlock block;
		block.regs().r[0] = 0x123456;
		block.regs().r[1] = 0x000111;
		block.run(
			[](JitEmitContext& _ctx)
			{
				auto& cache = _ctx.cache();
				const auto r0 = cache.acquire(JitSlot_R0, JitAccess::Read);
				const auto again = cache.acquire(JitSlot_R0, JitAccess::ReadWrite);
				EXPECT_EQ(r0, again);
				_ctx.builder().add(r0.r32(), 1);
				cache.acquire(jitSlot(JitSlot_R0, 1), JitAccess::Read); // read, never written
			});

		EXPECT_EQ(0x123457u, block.regs().r[0]);
		EXPECT_EQ(0x000111u, block.regs().r[1]);
		EXPECT_EQ(1u, block.count("mov edx, dword ptr [r8"));
		EXPECT_EQ(1u, block.count("], edx"));
		EXPECT_EQ(0u, block.count("], r9d"));
	}

	TEST(JitDspRegCache, fetchingForWriteOnlyLoadsNothing)
	{
		JitTestBlock block;
		block.regs().lc = 5;
		block.run(
			[](JitEmitContext& _ctx)
			{
				const auto lc = _ctx.cache().acquire(JitSlot_LC, JitAccess::Write);
				_ctx.builder().mov(lc.r32(), 0x77);
			});
		EXPECT_EQ(0x77u, block.regs().lc);
		EXPECT_EQ(0u, block.count("mov edx, dword ptr [r8"));
		EXPECT_EQ(1u, block.count("mov r8,"));
	}

	// More slots than GP registers: the least recently used go to XMM, values survive, callee-saved
	// XMM registers taken for spills are preserved in full, clean spills that are never read back
	// disappear from the code, dirty ones are stored from XMM with the width of their field.
	TEST(JitDspRegCache, spillsToXmmKeepValuesAndRemoveUselessMoves)
	{
		JitTestBlock block;
		auto& regs = block.regs();
		for (int i = 0; i < 8; ++i)
		{
			regs.r[i] = 0x100 + i;
			regs.n[i] = 0x200 + i;
		}
		regs.a = 0x00ff123456abcdefull;

		block.run(
			[](JitEmitContext& _ctx)
			{
				auto& cache = _ctx.cache();
				auto& b = _ctx.builder();
				// A, then R0-R7: nine GP registers in use
				const auto a = cache.acquire(JitSlot_A, JitAccess::ReadWrite);
				b.add(a, 1);
				for (int i = 0; i < 8; ++i)
					cache.acquire(jitSlot(JitSlot_R0, i), JitAccess::Read);
				EXPECT_FALSE(cache.isInXmm(JitSlot_A));

				// a tenth spills the least recently used (A, dirty) into xmm2
				cache.acquire(JitSlot_N0, JitAccess::ReadWrite);
				EXPECT_TRUE(cache.isInXmm(JitSlot_A));
				EXPECT_EQ(x86::xmm2, cache.xmmReg(JitSlot_A));

				// N1-N7 spill R0-R6 (clean) into xmm3-xmm9; xmm6-9 are callee-saved
				for (int i = 1; i < 8; ++i)
				{
					const auto n = cache.acquire(jitSlot(JitSlot_N0, i), JitAccess::ReadWrite);
					b.add(n.r32(), 0x10);
				}
				EXPECT_TRUE(cache.isInXmm(jitSlot(JitSlot_R0, 6)));

				// R6 read back, modified: its spill stays; R0-R5 are released clean: spills removed
				const auto r6 = cache.acquire(jitSlot(JitSlot_R0, 6), JitAccess::ReadWrite);
				b.add(r6.r32(), 1);
				for (int i = 0; i < 6; ++i)
					cache.release(jitSlot(JitSlot_R0, i));
			});

		EXPECT_TRUE(block.calleeSavedSurvived());
		EXPECT_EQ(0x00ff123456abcdf0ull, regs.a);
		for (int i = 0; i < 8; ++i)
		{
			EXPECT_EQ(static_cast<TWord>(0x100 + i + (i == 6 ? 1 : 0)), regs.r[i]) << i;
			EXPECT_EQ(static_cast<TWord>(0x200 + i + (i ? 0x10 : 0)), regs.n[i]) << i;
		}
		// spills: A, R0-R6 = 8 movq into xmm; R0-R5's six were removed; R6's read-back is one more
		EXPECT_EQ(2u, block.count("movq xmm"));
		EXPECT_EQ(1u, block.count("movq qword ptr [r8"));
	}

	TEST(JitDspRegCache, dirtySlotReleasedFromXmmIsStoredWithItsFieldWidth)
	{
		JitTestBlock block;
		block.regs().m[3] = 0x1234;
		block.regs().mModulo[3] = 0x99;
		block.run(
			[](JitEmitContext& _ctx)
			{
				auto& cache = _ctx.cache();
				const auto m3 = cache.acquire(jitSlot(JitSlot_M0, 3), JitAccess::ReadWrite);
				_ctx.builder().add(m3.r32(), 1);
				const auto mod = cache.acquire(jitSlot(JitSlot_Modulo0, 3), JitAccess::ReadWrite);
				_ctx.builder().add(mod.r32(), 1);
				for (int i = 0; i < 9; ++i)
					cache.acquire(jitSlot(JitSlot_R0, i), JitAccess::Read); // R0-R7, N0
				EXPECT_TRUE(cache.isInXmm(jitSlot(JitSlot_M0, 3)));
				EXPECT_TRUE(cache.isInXmm(jitSlot(JitSlot_Modulo0, 3)));
			});
		EXPECT_EQ(0x1235u, block.regs().m[3]);
		EXPECT_EQ(0x9au, block.regs().mModulo[3]);
		EXPECT_EQ(2u, block.count("movd dword ptr [r8"));
	}

	TEST(JitDspRegCache, lockedSlotsAreNeverSpilled)
	{
		JitTestBlock block;
		block.run(
			[](JitEmitContext& _ctx)
			{
				auto& cache = _ctx.cache();
				cache.acquire(JitSlot_R0, JitAccess::Read);
				cache.lock(JitSlot_R0);
				for (int i = 1; i < 9; ++i)
					cache.acquire(jitSlot(JitSlot_R0, (i & 7) + (i >= 8 ? 8 : 0)), JitAccess::Read);
				cache.acquire(jitSlot(JitSlot_N0, 1), JitAccess::Read);
				EXPECT_TRUE(cache.isInGp(JitSlot_R0));
				EXPECT_FALSE(cache.release(JitSlot_R0));
				cache.unlock(JitSlot_R0);
			});
	}

	TEST(JitDspRegCache, parallelAluWriteIsSeenByTheMoveHalfOnlyAfterCommit)
	{
		JitTestBlock block;
		block.regs().a = 5;
		block.regs().x = 0;
		block.run(
			[](JitEmitContext& _ctx)
			{
				auto& cache = _ctx.cache();
				cache.setParallel(true);
				{
					// ALU half: A = A + 1
					JitAccumulatorRef a(_ctx, 0, JitAccess::ReadWrite);
					_ctx.builder().add(a.get(), 1);
				}
				EXPECT_TRUE(cache.isLocked(JitSlot_ACopy));
				{
					// move half: X = A as it was
					DspValue oldA(_ctx, JitSlot_A, JitAccess::Read);
					cache.write(JitSlot_X, oldA);
				}
				cache.commitParallel();
				cache.setParallel(false);
				EXPECT_FALSE(cache.isCached(JitSlot_ACopy));
				EXPECT_TRUE(cache.isDirty(JitSlot_A));
			});
		EXPECT_EQ(6u, block.regs().a);
		EXPECT_EQ(5u, block.regs().x);
		EXPECT_EQ(1u, block.count("mov r8,"));
	}

	TEST(JitDspRegCache, uncachedAccumulatorIsFilledFromItsCopyAtCommit)
	{
		JitTestBlock block;
		block.regs().b = 0x10;
		block.run(
			[](JitEmitContext& _ctx)
			{
				auto& cache = _ctx.cache();
				cache.setParallel(true);
				{
					JitAccumulatorRef b(_ctx, 1, JitAccess::Write); // write only: B = 0x42
					_ctx.builder().mov(b.get(), 0x42);
				}
				EXPECT_FALSE(cache.isCached(JitSlot_B));
				cache.commitParallel();
				cache.setParallel(false);
			});
		EXPECT_EQ(0x42u, block.regs().b);
	}

	TEST(JitDspRegCache, accumulatorRefOutsideParallelWorksOnTheAccumulator)
	{
		JitTestBlock block;
		block.regs().a = 0x100;
		block.run(
			[](JitEmitContext& _ctx)
			{
				JitAccumulatorRef a(_ctx, 0, JitAccess::ReadWrite);
				_ctx.builder().add(a.get(), 2);
				EXPECT_EQ(_ctx.cache().gpReg(JitSlot_A), a.get());
				EXPECT_TRUE(_ctx.cache().isLocked(JitSlot_A));
				EXPECT_FALSE(_ctx.cache().isCached(JitSlot_ACopy));
			});
		EXPECT_EQ(0x102u, block.regs().a);
	}
} // namespace dsp56k::test
