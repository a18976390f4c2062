#include "dsp/jit/jit.h"
#include "dsp/jit/jitDspRegCache.h"
#include "dsp/jitops/jitOpEmitter.h"
#include "jitTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

// The sixteen DSP conditions as host flags, and the conditional constructs that keep the register
// cache and the pending condition codes alike on every path.

namespace dsp56k::test
{
	namespace
	{
		namespace x86 = asmjit::x86;

		struct Rig
		{
			Rig() : memory(nullptr, false), dsp(memory, &periph, &periph, &createJit) {}

			std::unique_ptr<BuiltBlock> build(const std::function<void(JitBlockBuilder&, JitOpEmitter&)>& _body)
			{
				return std::make_unique<BuiltBlock>(dsp, runtimeData, options, nullptr,
													[&](JitBlockBuilder& _b)
													{
														JitBlockInfo block;
														JitOpEmitter e(_b, block);
														_body(_b, e);
													});
			}

			// The host condition _cc stored as 0 or 1 into the register block's field _dst.
			static void storeCondition(JitBlockBuilder& _b, x86::CondCode _cc, TWord* _dst)
			{
				JitScratchLock rax(_b);
				_b.builder().set(_cc, x86::al);
				_b.builder().movzx(x86::eax, x86::al);
				_b.builder().mov(_b.cache().memOperand(_dst, 4), x86::eax);
			}

			// A pending result: _value in xmm0 with V, Z, N, U and E pending.
			static void pend(JitBlockBuilder& _b, JitOpEmitter& _e, uint64_t _value)
			{
				JitGpTemp t(_b);
				_b.builder().mov(t.get(), asmjit::imm(_value));
				_e.ccrDirty(t.get(), 0x3e);
			}

			Memory memory;
			PeripheralsNop periph;
			DSP dsp;
			JitRuntimeData runtimeData;
			JitOptions options;
		};
	} // namespace

	// Every condition over every CCR value, against the interpreter's evaluation.
	TEST(JitCondition, everyConditionOverEveryCcrValue)
	{
		Rig rig;
		for (TWord cc = 0; cc < 16; ++cc)
		{
			const auto block = rig.build([&](JitBlockBuilder& _b, JitOpEmitter& _e)
										 { Rig::storeCondition(_b, _e.checkCondition(cc), &rig.dsp.reg.r[0]); });
			for (TWord ccr = 0; ccr < 256; ++ccr)
			{
				const TWord sr = 0xc00300 | ccr;
				rig.dsp.reg.sr = sr;
				rig.dsp.reg.r[0] = 0xdead;
				block->run();
				ASSERT_EQ(sr, rig.dsp.reg.sr);
				ASSERT_EQ(static_cast<TWord>(rig.dsp.decode_cccc(cc)), rig.dsp.reg.r[0]) << "cc " << cc << " ccr $" << std::hex << ccr;
			}
		}
	}

	// After a result left V, Z, N, U and E pending, a condition computes exactly the bits it reads
	// (the others stay pending, their old values untouched in SR) and answers from them.
	TEST(JitCondition, aConditionComputesOnlyThePendingBitsItReads)
	{
		const uint64_t values[] = {0, 0x00ff800000000000ull, 0x0000400000000000ull, 0x007fffffffffffffull, 0xff00000000000001ull};
		Rig rig;
		for (TWord cc = 0; cc < 16; ++cc)
		{
			const uint32_t reads = JitOpEmitter::conditionCcrBits(cc);
			for (const uint64_t v : values)
			{
				for (const TWord before : {0x00u, 0xffu})
				{
					// What SR becomes when every pending bit is computed.
					rig.dsp.reg.sr = 0x300 | before;
					rig.build(
						   [&](JitBlockBuilder& _b, JitOpEmitter& _e)
						   {
							   Rig::pend(_b, _e, v);
							   _e.updateDirtyCcr();
						   })
						->run();
					const TWord full = rig.dsp.reg.sr;

					rig.dsp.reg.sr = 0x300 | before;
					uint32_t stillPending = 0;
					rig.build(
						   [&](JitBlockBuilder& _b, JitOpEmitter& _e)
						   {
							   Rig::pend(_b, _e, v);
							   Rig::storeCondition(_b, _e.checkCondition(cc), &rig.dsp.reg.r[0]);
							   stillPending = _b.dirtyCcr();
							   _b.dirtyCcr() = 0;
						   })
						->run();
					const TWord sr = rig.dsp.reg.sr;
					const std::string what =
						"cc " + std::to_string(cc) + " value " + std::to_string(v) + " before " + std::to_string(before);

					EXPECT_EQ(0x3eu & ~reads, stillPending) << what;
					// L may follow a computed V; every other bit not read keeps its old value.
					const uint32_t computed = (reads & 0x3e) | ((reads & SR_V) ? static_cast<uint32_t>(SR_L) : 0u);
					EXPECT_EQ(full & computed, sr & computed) << what;
					EXPECT_EQ((0x300 | before) & ~computed, sr & ~computed) << what;

					rig.dsp.reg.sr = full;
					EXPECT_EQ(static_cast<TWord>(rig.dsp.decode_cccc(cc)), rig.dsp.reg.r[0]) << what;
				}
			}
		}
	}

	// Registers loaded before and inside the construct are written back and no longer cached at
	// its end, on the path through each part as on the path around it; pending bits are computed
	// on every path.
	TEST(JitCondition, everyJoinLeavesTheCacheEmptyAndNothingPending)
	{
		for (const bool withElse : {false, true})
		{
			Rig rig;
			bool cachedAfter = true;
			uint32_t pendingAfter = 0;
			const auto block = rig.build(
				[&](JitBlockBuilder& _b, JitOpEmitter& _e)
				{
					auto& b = _b.builder();
					const auto write = [&](uint32_t _n, TWord _value)
					{
						const DspValue v(_b, _value, DspValue::Origin::Immediate24);
						_b.cache().write(jitSlot(JitSlot_R0, _n), v);
					};
					write(0, 0x100);
					Rig::pend(_b, _e, 0); // Z, U pending
					_e.emitIfElse(
						[&](const asmjit::Label& _skip)
						{
							b.cmp(_b.cache().memOperand(&rig.dsp.reg.n[0], 4), asmjit::imm(0));
							b.je(_skip);
						},
						[&]() { write(1, 0x111); }, [&]() { write(2, 0x222); }, withElse, true, true);
					cachedAfter = _b.cache().isCached(JitSlot_R0) || _b.cache().isCached(jitSlot(JitSlot_R0, 1)) ||
								  _b.cache().isCached(jitSlot(JitSlot_R0, 2));
					pendingAfter = _b.dirtyCcr();
				});
			EXPECT_FALSE(cachedAfter);
			EXPECT_EQ(0u, pendingAfter);

			for (const TWord n0 : {0u, 1u})
			{
				rig.dsp.reg.n[0] = n0;
				rig.dsp.reg.r[1] = rig.dsp.reg.r[2] = 0;
				rig.dsp.reg.sr = 0x300;
				block->run();
				EXPECT_EQ(0x100u, rig.dsp.reg.r[0]);
				EXPECT_EQ(n0 ? 0x111u : 0u, rig.dsp.reg.r[1]);
				EXPECT_EQ(!n0 && withElse ? 0x222u : 0u, rig.dsp.reg.r[2]);
				EXPECT_EQ(0x300u | SR_Z | SR_U, rig.dsp.reg.sr);
			}
		}
	}

	// The then-part runs only when the condition holds; the alternative is never emitted; SR,
	// locked throughout, is stored once the construct is over.
	TEST(JitCondition, aConditionalBlockRunsItsPartOnlyWhenTheConditionHolds)
	{
		Rig rig;
		bool alternativeEmitted = false;
		const auto block = rig.build(
			[&](JitBlockBuilder& _b, JitOpEmitter& _e)
			{
				_e.setSrBits(SR_S); // SR dirty in its host register before the construct
				_e.emitConditionalBlock(
					10, // EQ
					[&]()
					{
						const DspValue v(_b, 0x123, DspValue::Origin::Immediate24);
						_b.cache().write(JitSlot_R0, v);
					},
					[&]() { alternativeEmitted = true; }, true);
			});
		EXPECT_FALSE(alternativeEmitted);
		for (const TWord z : {0u, static_cast<TWord>(SR_Z)})
		{
			rig.dsp.reg.sr = 0x300 | z;
			rig.dsp.reg.r[0] = 0;
			block->run();
			EXPECT_EQ(z ? 0x123u : 0u, rig.dsp.reg.r[0]);
			EXPECT_EQ(0x300u | z | SR_S, rig.dsp.reg.sr);
		}
	}
} // namespace dsp56k::test
