/*
 * Checks that generated blocks hand back the host registers they overwrite and that calls made
 * from them follow the Windows x64 convention. Each test gives run a lambda that emits the block's
 * body, then reads the listing to count pushes and pops, and the register file or the probe's
 * record to see what the executed code did. Callee-saved registers are pushed once at block entry,
 * while live values in volatile registers are pushed around a call.
 */
#include "jitTestBlock.h"

#include "dsp/jit/jitHostCall.h"

namespace dsp56k::test
{
	namespace x86 = asmjit::x86;

	namespace
	{
		// With ms_abi, _regs arrives in rcx and _amount in edx, so a DSP register cached in rdx
		// collides with the second argument.
		__attribute__((ms_abi)) void addToPc(DspRegs* _regs, uint32_t _amount)
		{
			_regs->pc += _amount;
		}
	} // namespace

	TEST(JitRegSaveStack, blockWithoutCallsPushesUsedCalleeSavedOnceAndRestoresThem)
	{
		JitTestBlock block;
		block.run(
			[](JitEmitContext& _ctx)
			{
				// Both registers are declared before the body overwrites them, and the order of
				// these two calls is the push order checked below.
				_ctx.stack().setUsed(x86::rbx);
				_ctx.stack().setUsed(x86::r12);
				_ctx.builder().mov(x86::rbx, 1);
				_ctx.builder().mov(x86::r12, 2);
			});

		EXPECT_TRUE(block.calleeSavedSurvived());
		const auto& t = block.text();
		const auto pushRbx = t.find("push rbx");
		const auto pushR12 = t.find("push r12");
		const auto popR12 = t.find("pop r12");
		const auto popRbx = t.find("pop rbx");
		// npos is the largest size_t, so without this check a missing push would satisfy the next
		// comparison.
		ASSERT_NE(std::string::npos, pushRbx);
		EXPECT_LT(t.find("mov r8"), pushRbx);
		EXPECT_LT(pushRbx, pushR12);
		EXPECT_LT(pushR12, popR12);
		EXPECT_LT(popR12, popRbx);
		EXPECT_EQ(1u, block.count("push rbx"));
	}

	TEST(JitRegSaveStack, blockWithCallPadsEntryPushesToSixteenBytes)
	{
		JitTestBlock block;
		const auto probe = block.probeFunction();
		block.run(
			[&](JitEmitContext& _ctx)
			{
				_ctx.stack().setUsed(x86::rbx);
				_ctx.builder().mov(x86::rbx, 1);
				jitCall(_ctx, probe);
			});

		EXPECT_TRUE(block.calleeSavedSurvived());
		// A single 8-byte push would leave the entry pushes at an odd multiple of 8; pushing rbx a
		// second time makes them 16 bytes, and the exit pops it twice to match.
		EXPECT_EQ(2u, block.count("push rbx"));
		EXPECT_EQ(2u, block.count("pop rbx"));
		ASSERT_EQ(1u, block.probe().calls);
		// The stack is 16-byte aligned at the call instruction, which then pushes an 8-byte return
		// address.
		EXPECT_EQ(8u, block.probe().rspAtEntry[0] & 15);
	}

	TEST(JitRegSaveStack, xmmEntryPushesKeepAll128BitsAndRestoreRelativeToRsp)
	{
		JitTestBlock block;
		block.run(
			[](JitEmitContext& _ctx)
			{
				_ctx.stack().setUsed(x86::xmm6);
				_ctx.stack().setUsed(x86::rsi);
				// Comparing a register with itself sets all 128 bits, so a restore of the low half
				// alone would be noticed.
				_ctx.builder().pcmpeqd(x86::xmm6, x86::xmm6);
				_ctx.builder().mov(x86::rsi, 3);
			});

		EXPECT_TRUE(block.calleeSavedSurvived());
		EXPECT_EQ(0u, block.count("pop rsi"));
		// rsi was pushed last and so lies at rsp; the final add drops 16 bytes for xmm6 and 8 for
		// rsi, 24 with no padding because the block makes no call.
		EXPECT_EQ(1u, block.count("mov rsi, qword ptr [rsp]"));
		EXPECT_EQ(1u, block.count("add rsp, 24"));
	}

	// Calls made at every stack depth arrive with rsp = 8 mod 16 and 32 bytes of shadow space,
	// whatever the entry pushes: none, an odd count of GP registers, one with an XMM register pushed
	// last (whose 16 bytes cannot even out the odd 8), XMM only.
	TEST(JitRegSaveStack, callsAreAlignedAtEveryDepth)
	{
		const std::vector<std::vector<x86::Reg>> entrySets = {{}, {x86::rbx}, {x86::rbx, x86::xmm6}, {x86::xmm6, x86::xmm7}};
		for (const auto& entry : entrySets)
		{
			const bool oddEntryPushes = entry.size() == 1;
			JitTestBlock block;
			const auto probe = block.probeFunction();
			block.run(
				[&](JitEmitContext& _ctx)
				{
					auto& stack = _ctx.stack();
					for (const auto& r : entry)
						stack.setUsed(r);
					jitCall(_ctx, probe);
					stack.pushGp(x86::rax);
					// The offset counts only what the body pushed: it is 8 here whatever the entry
					// set.
					EXPECT_EQ(8u, stack.stackOffset());
					jitCall(_ctx, probe);
					stack.pushXmm(x86::xmm1);
					jitCall(_ctx, probe);
					stack.popXmm(x86::xmm1);
					stack.popGp(x86::rax);
				});

			EXPECT_TRUE(block.calleeSavedSurvived());
			ASSERT_EQ(3u, block.probe().calls);
			for (int i = 0; i < 3; ++i)
				EXPECT_EQ(8u, block.probe().rspAtEntry[i] & 15) << "call " << i << ", entry pushes " << entry.size();
			(void)oddEntryPushes;
			// offset 0 and 24 need padding, offset 8 does not
			EXPECT_EQ(2u, block.count("sub rsp, 40"));
			// 32 is the shadow space alone; the 40 above adds 8 bytes of padding.
			EXPECT_EQ(1u, block.count("sub rsp, 32"));
		}
	}

	TEST(JitRegSaveStack, volatileCacheRegistersSurviveACallButGivenUpOnesAreNotSaved)
	{
		JitTestBlock block;
		block.regs().r[0] = 0x10;
		block.regs().r[5] = 0x20;
		block.regs().pc = 0x100;
		const auto probe = block.probeFunction();
		block.run(
			[&](JitEmitContext& _ctx)
			{
				auto& cache = _ctx.cache();
				const auto r0 = cache.acquire(JitSlot_R0, JitAccess::ReadWrite);			 // rdx
				const auto r5 = cache.acquire(jitSlot(JitSlot_R0, 5), JitAccess::ReadWrite); // r9
				EXPECT_EQ(x86::rdx, r0);
				EXPECT_EQ(x86::r9, r5);
				cache.release(jitSlot(JitSlot_R0, 5)); // written back, r9 no longer in use
				_ctx.builder().add(r0.r32(), 1);
				jitCall(_ctx, probe);
				_ctx.builder().add(r0.r32(), 1);
			});

		EXPECT_TRUE(block.calleeSavedSurvived());
		// 0x10 plus one add on each side of the call; had rdx been lost, the second add would work
		// on whatever the call left there.
		EXPECT_EQ(0x12u, block.regs().r[0]);
		EXPECT_EQ(0x20u, block.regs().r[5]);
		EXPECT_EQ(1u, block.count("push rdx"));
		EXPECT_EQ(0u, block.count("push r9"));
		EXPECT_EQ(1u, block.count("push r8"));
	}

	TEST(JitRegSaveStack, takenTemporariesAndTheConditionCodeRegisterSurviveACall)
	{
		JitTestBlock block;
		const auto probe = block.probeFunction();
		block.run(
			[&](JitEmitContext& _ctx)
			{
				auto& b = _ctx.builder();
				JitGpTemp t(_ctx);					// r10
				JitTempReg x(_ctx, _ctx.xmmPool()); // xmm1
				// xmm0 is used directly, not through a holder like the two temporaries, so it has
				// to be marked as live for the call to save it.
				_ctx.stack().setUsed(x86::xmm0);
				b.mov(t.get(), 0x77);
				b.movq(x.xmm(), t.get());
				b.movq(x86::xmm0, t.get());
				b.paddq(x86::xmm0, x.xmm());
				jitCall(_ctx, probe);
				b.movq(x86::rax, x86::xmm0);
				b.add(x86::rax, t.get());
				b.movq(t.get(), x.xmm());
				b.add(x86::rax, t.get());
				b.mov(_ctx.cache().memOperand(&block.regs().pc, 4), x86::eax);
			});
		EXPECT_TRUE(block.calleeSavedSurvived());
		// xmm0 held 0x77 + 0x77 = 0xEE; adding t and then x gives 0x1DC, so losing any of the
		// three changes the sum.
		EXPECT_EQ(0x77u * 4, block.regs().pc);
	}

	TEST(JitRegSaveStack, callArgumentRegistersAreReservedAgainstTheVolatileSaver)
	{
		JitTestBlock block;
		block.regs().r[0] = 7;
		block.regs().r[5] = 9;
		block.regs().pc = 0x40;
		block.run(
			[&](JitEmitContext& _ctx)
			{
				auto& cache = _ctx.cache();
				auto& b = _ctx.builder();
				const auto r0 = cache.acquire(JitSlot_R0, JitAccess::ReadWrite); // rdx
				// Five more registers are taken so that R5 lands in rsi, which is callee-saved and
				// survives the call without a push there.
				for (int i = 1; i < 6; ++i)
					cache.acquire(jitSlot(JitSlot_R0, i), JitAccess::Read); // r9 r11 r12 r13 rsi
				EXPECT_EQ(x86::rsi, cache.gpReg(jitSlot(JitSlot_R0, 5)));
				jitCall(_ctx, &addToPc, &block.regs(), 5u);
				b.add(r0.r32(), cache.gpReg(jitSlot(JitSlot_R0, 5)).r32());
			});

		EXPECT_TRUE(block.calleeSavedSurvived());
		EXPECT_EQ(0x45u, block.regs().pc);
		// 7 from R0, restored to rdx after the argument 5 had replaced it, plus 9 from R5 in rsi.
		EXPECT_EQ(16u, block.regs().r[0]);
		// rdx pushed once, by its argument holder; rsi is callee-saved and pushed only at entry
		EXPECT_EQ(1u, block.count("push rdx"));
		// r12, r13 and rsi make three entry pushes, 24 bytes; repeating the last brings them to
		// 32.
		EXPECT_EQ(2u, block.count("push rsi")); // twice: one call, so the entry pushes are padded
		EXPECT_EQ(0u, block.count("push rcx"));
	}
} // namespace dsp56k::test
