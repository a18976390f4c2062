/*
 * Checks who owns a host register at each moment: the temporary pools, the scratch register,
 * locked cache slots, and the DspValue objects that hold one of these or an immediate. Ownership
 * is tested inside the emit callback, by asking the pools and the cache while values are created,
 * moved and released. The DSP registers are compared after run, which shows whether a change
 * reached its field. Expected names such as r10 or edx follow from the order in which the pools
 * and the cache hand out registers, so a change of that order breaks these tests.
 */
#include "dsp/jit/jitEmitHelpers.h"
#include "jitTestBlock.h"

namespace dsp56k::test
{
	namespace x86 = asmjit::x86;
	using Origin = DspValue::Origin;

	TEST(JitTempRegs, poolsHandOutInOrderAndCalleeSavedTemporariesArePushedAtEntry)
	{
		JitTestBlock block;
		block.regs().r[2] = 1;
		block.run(
			[](JitEmitContext& _ctx)
			{
				JitGpTemp t0(_ctx);
				JitGpTemp t1(_ctx);
				JitGpTemp t2(_ctx);
				EXPECT_EQ(x86::r10, t0.get());
				EXPECT_EQ(x86::r14, t1.get());
				EXPECT_EQ(x86::r15, t2.get());
				t1.release();
				// With r10 and r15 still held, the register t1 gave back is the only one free.
				JitGpTemp again(_ctx);
				EXPECT_EQ(x86::r14, again.get());
				JitTempReg x(_ctx, _ctx.xmmPool());
				EXPECT_EQ(x86::xmm1, x.xmm());

				JitDspTempSlot s0(_ctx);
				JitDspTempSlot s1(_ctx);
				s0.acquire();
				s1.acquire();
				// Temporary slots are handed out from the highest number down, so the first is
				// also the eighth of the group, index 7.
				EXPECT_EQ(41, s0.slot());
				EXPECT_EQ(40, s1.slot());
				EXPECT_TRUE(_ctx.cache().isLocked(jitSlot(JitSlot_Temp0, 7)));

				// the callee-saved temporaries really get clobbered
				_ctx.builder().mov(again.get(), -1);
				_ctx.builder().mov(t2.get(), -1);
				const auto r2 = _ctx.cache().acquire(jitSlot(JitSlot_R0, 2), JitAccess::ReadWrite);
				// R2 is 1 and the temporary's low half is 0xffffffff, so the 32-bit sum wraps to
				// 0. That result proves the clobbered register was really used, while the push
				// counts show that only callee-saved temporaries are saved, once each.
				_ctx.builder().add(r2.r32(), again.r32());
			});
		EXPECT_TRUE(block.calleeSavedSurvived());
		EXPECT_EQ(1u, block.count("push r14"));
		EXPECT_EQ(1u, block.count("push r15"));
		EXPECT_EQ(0u, block.count("push r10"));
		EXPECT_EQ(0u, block.regs().r[2]);
	}

	TEST(JitTempRegs, scratchAndNestedLocksHaveOneOwner)
	{
		JitTestBlock block;
		block.run(
			[](JitEmitContext& _ctx)
			{
				{
					JitScratchLock outer(_ctx);
					EXPECT_EQ(x86::rax, outer.get());
					// A failed second lock must leave the first in place: its constructor throws
					// before it owns anything, and rax still belongs to outer.
					EXPECT_THROW(JitScratchLock inner(_ctx), JitCompileError);
					EXPECT_EQ(x86::rax, outer.get());
				}
				EXPECT_FALSE(_ctx.isScratchTaken());

				auto& cache = _ctx.cache();
				{
					JitDspRegLock outer(_ctx, JitSlot_SR, JitAccess::Read);
					{
						JitDspRegLock inner(_ctx, JitSlot_SR, JitAccess::Read);
						EXPECT_EQ(outer.get(), inner.get());
					}
					EXPECT_TRUE(cache.isLocked(JitSlot_SR));
					// Leaving the inner scope kept SR locked for outer. After the move only moved
					// may unlock it; the emptied outer is destroyed later and must not unlock a
					// second time.
					JitDspRegLock moved(std::move(outer));
					EXPECT_TRUE(cache.isLocked(JitSlot_SR));
				}
				EXPECT_FALSE(cache.isLocked(JitSlot_SR));
			});
	}

	TEST(JitDspValue, immediateGetsItsRegisterWithOneMove)
	{
		JitTestBlock block;
		block.run(
			[](JitEmitContext& _ctx)
			{
				DspValue v(_ctx, 0x123456u, Origin::Immediate24);
				EXPECT_TRUE(v.isImmediate());
				// The first get loads the constant into a temporary and turns the value into a
				// Temp24; the second returns the same register, so 0x123456 (1193046) is moved
				// only once.
				const auto r = v.get();
				EXPECT_EQ(x86::r10d, r);
				EXPECT_EQ(r, v.get());
				EXPECT_EQ(Origin::Temp24, v.getOrigin());
				_ctx.cache().write(jitSlot(JitSlot_R0, 2), v);
			});
		EXPECT_EQ(0x123456u, block.regs().r[2]);
		EXPECT_EQ(1u, block.count("mov r10d, 1193046"));
	}

	TEST(JitDspValue, slotValueWritesOnlyWithItsWriteFlag)
	{
		for (const bool write : {false, true})
		{
			JitTestBlock block;
			block.regs().r[3] = 0x10;
			block.run(
				[&](JitEmitContext& _ctx)
				{
					DspValue r3(_ctx, jitSlot(JitSlot_R0, 3), write ? JitAccess::ReadWrite : JitAccess::Read);
					EXPECT_EQ(Origin::DspReg24, r3.getOrigin());
					EXPECT_EQ(_ctx.cache().gpReg(jitSlot(JitSlot_R0, 3)).r32(), r3.get());
					EXPECT_TRUE(_ctx.cache().isLocked(jitSlot(JitSlot_R0, 3)));
					// The add changes the cached register in both runs. Without the write flag the
					// slot stays clean, the sum is never stored, and R3 keeps 0x10 instead of
					// becoming 0x15.
					_ctx.builder().add(r3.get(), 5);
				});
			EXPECT_EQ(write ? 0x15u : 0x10u, block.regs().r[3]);
		}
	}

	TEST(JitDspValue, toTempCopiesOnceAndFreesTheSlot)
	{
		JitTestBlock block;
		block.regs().x = 0x0000123456789abcull;
		block.run(
			[](JitEmitContext& _ctx)
			{
				DspValue v(_ctx, JitSlot_X, JitAccess::Read);
				EXPECT_EQ(48, v.getBitWidth());
				// Copies X from rdx to r10 and unlocks the slot, so the add below changes the copy
				// alone: Y ends one higher and X keeps its value.
				v.toTemp();
				EXPECT_EQ(Origin::Temp48, v.getOrigin());
				EXPECT_FALSE(_ctx.cache().isLocked(JitSlot_X));
				EXPECT_EQ(x86::r10, v.get());
				_ctx.builder().add(v.get(), 1);
				_ctx.cache().write(JitSlot_Y, v);
			});
		EXPECT_EQ(0x0000123456789abcull, block.regs().x);
		EXPECT_EQ(0x0000123456789abdull, block.regs().y);
		EXPECT_EQ(1u, block.count("mov r10, rdx"));
	}

	TEST(JitDspValue, writingAValueIntoItsOwnSlotOnlyMarksItDirty)
	{
		JitTestBlock block;
		block.regs().lc = 3;
		block.run(
			[](JitEmitContext& _ctx)
			{
				DspValue lc(_ctx, JitSlot_LC, JitAccess::Read);
				_ctx.builder().add(lc.get(), 4);
				// The slot was taken for reading, so without this write the changed register would
				// not be stored. Source and destination are the same register, hence no move is
				// emitted.
				_ctx.cache().write(JitSlot_LC, lc);
			});
		EXPECT_EQ(7u, block.regs().lc);
		EXPECT_EQ(0u, block.count("mov edx, edx"));
	}

	// convertTo56 with the source in another register (rotate) and in place (shift), with and
	// without BMI2.
	TEST(JitDspValue, convertTo56SignExtendsIntoTheAccumulatorLayout)
	{
		struct Case
		{
			uint32_t in;
			uint64_t out;
		};
		// The 24-bit input lands in bits 24-47 and its sign fills bits 48-55, with bits 56-63 left
		// zero. 0x800000 shifted by 24 is 0x800000000000, and the extension makes it
		// 0x00FF800000000000; 0x400000 is positive and gets no extension.
		const Case cases[] = {{0x800000, 0x00FF800000000000ull}, {0x400000, 0x0000400000000000ull}, {0xffffff, 0x00FFFFFFFF000000ull}};
		for (const bool bmi2 : {true, false})
		{
			setCpuFeaturesDetected(bmi2);
			for (const auto& c : cases)
			{
				JitTestBlock block;
				block.regs().r[0] = c.in;
				block.run(
					[](JitEmitContext& _ctx)
					{
						DspValue r0(_ctx, JitSlot_R0, JitAccess::Read);
						JitAccumulatorRef a(_ctx, 0, JitAccess::Write);
						r0.convertTo56(a.get(), r0.get());
						DspValue inPlace(_ctx);
						inPlace.temp(Origin::Temp56);
						// The 32-bit move puts the input in the value's own register, so source
						// and destination of the conversion coincide.
						_ctx.builder().mov(inPlace.get().r32(), r0.get());
						inPlace.convertTo56(inPlace.get(), inPlace.get());
						_ctx.cache().write(JitSlot_B, inPlace);
					});
				EXPECT_EQ(c.out, block.regs().a) << std::hex << c.in << " bmi2 " << bmi2;
				EXPECT_EQ(c.out, block.regs().b) << std::hex << c.in << " bmi2 " << bmi2;
			}
		}
		// The setting outlives the test, and the last round left it off.
		setCpuFeaturesDetected(true);
	}

	TEST(JitDspValue, movedFromValueReleasesNothing)
	{
		JitTestBlock block;
		block.run(
			[](JitEmitContext& _ctx)
			{
				DspValue target(_ctx);
				{
					DspValue source(_ctx, 7u, Origin::Immediate24);
					source.get();
					target = std::move(source);
					// The emptied source has width 0 and no register, so its destructor at the end
					// of this scope cannot free r10, which target now holds.
					EXPECT_EQ(0, source.getBitWidth());
					EXPECT_FALSE(source.hasRegister());
				}
				EXPECT_FALSE(_ctx.gpPool().isFree(x86::r10));
				EXPECT_EQ(x86::r10d, target.get());

				DspValue slotTarget(_ctx);
				{
					DspValue sr(_ctx, JitSlot_SR, JitAccess::Read);
					slotTarget = std::move(sr);
				}
				// The lock moved along with the value, so the end of sr's scope did not release
				// it.
				EXPECT_TRUE(_ctx.cache().isLocked(JitSlot_SR));
				EXPECT_TRUE(slotTarget.isSlot(JitSlot_SR));
				slotTarget.release();
				EXPECT_FALSE(_ctx.cache().isLocked(JitSlot_SR));

				DspValue scratch(_ctx, DspValue::TempKind::Scratch);
				scratch.temp(Origin::Temp24);
				EXPECT_EQ(x86::eax, scratch.get());
				DspValue scratchTarget(std::move(scratch));
				EXPECT_TRUE(_ctx.isScratchTaken());
				EXPECT_EQ(x86::eax, scratchTarget.get());
			});
	}

	TEST(JitDspValue, temporarySlotValueUsesACacheRegister)
	{
		JitTestBlock block;
		block.run(
			[](JitEmitContext& _ctx)
			{
				DspValue v(_ctx, DspValue::TempKind::CacheSlot);
				v.temp(Origin::Temp24);
				// The temporary comes from the register cache rather than the r10, r14, r15 pool,
				// so it gets edx, the first register the cache gives out.
				EXPECT_EQ(x86::edx, v.get());
				EXPECT_TRUE(_ctx.cache().isLocked(jitSlot(JitSlot_Temp0, 7)));
				_ctx.builder().mov(v.get(), 0x55);
				_ctx.cache().write(JitSlot_PC, v);
				// PC already has its own copy of 0x55; releasing the value drops the temporary
				// slot from the cache.
				v.release();
				EXPECT_FALSE(_ctx.cache().isCached(jitSlot(JitSlot_Temp0, 7)));
			});
		EXPECT_EQ(0x55u, block.regs().pc);
	}
} // namespace dsp56k::test

namespace dsp56k::test
{
	// A request beyond the pools or out of reach of r8 stops the compile instead of handing out an
	// invalid register or an [r8 + 0] operand that asmjit would encode as something else.
	TEST(JitTempRegs, exhaustedPoolsAndUnreachableFieldsFailTheCompile)
	{
		JitTestBlock block;
		block.run(
			[&](JitEmitContext& _ctx)
			{
				{
					JitGpTemp t0(_ctx), t1(_ctx), t2(_ctx);
					EXPECT_THROW(JitGpTemp t3(_ctx), JitCompileError);
					// Creating an immediate takes no register, so only get fails once the three
					// temporaries are gone.
					DspValue v(_ctx, 5, DspValue::Origin::Immediate24);
					EXPECT_THROW(v.get(), JitCompileError);
				}
				{
					JitTempReg x(_ctx, _ctx.xmmPool());
					EXPECT_THROW(JitTempReg y(_ctx, _ctx.xmmPool()), JitCompileError);
				}
				{
					std::vector<JitDspTempSlot> slots;
					for (int i = 0; i < 8; ++i)
					{
						// Growing the vector may relocate slots that are already acquired. They
						// must stay held through that, or the ninth request would find a free one.
						slots.emplace_back(_ctx);
						slots.back().acquire();
					}
					JitDspTempSlot ninth(_ctx);
					EXPECT_THROW(ninth.acquire(), JitCompileError);
				}
				// An x86 displacement is a signed 32-bit number, about 2 GiB either way, and 1 <<
				// 33 is 8 GiB. The pointer is only compared, never read through.
				const auto far = reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(&block.regs()) + (1ull << 33));
				EXPECT_FALSE(_ctx.cache().isReachable(far));
				EXPECT_THROW(_ctx.cache().memOperand(far, 4), JitCompileError);
			});
		// The exceptions were caught inside the callback, so the block is still finished and run.
		EXPECT_TRUE(block.calleeSavedSurvived());
	}

	// 48- and 56-bit constants are moved with all their bits.
	TEST(JitDspValue, wideImmediatesStayWhole)
	{
		JitTestBlock block;
		block.run(
			[](JitEmitContext& _ctx)
			{
				// The three constants take different routes: the constructor, setImmediate, and an
				// explicit toTemp before the write. Each has bits set above bit 31, which a 32-bit
				// move would lose.
				DspValue a(_ctx, 0x00ff123456789abcull, DspValue::Origin::Immediate56);
				_ctx.cache().write(JitSlot_A, a);
				DspValue x(_ctx);
				x.setImmediate(0x0000876543210fedull, DspValue::Origin::Immediate48);
				_ctx.cache().write(JitSlot_X, x);
				DspValue b(_ctx, 0x0080000000000001ull, DspValue::Origin::Immediate56);
				b.toTemp();
				_ctx.cache().write(JitSlot_B, b);
			});
		EXPECT_EQ(0x00ff123456789abcull, block.regs().a);
		EXPECT_EQ(0x0000876543210fedull, block.regs().x);
		EXPECT_EQ(0x0080000000000001ull, block.regs().b);
	}
} // namespace dsp56k::test
