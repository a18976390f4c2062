#include "dsp/jit/jit.h"
#include "dsp/jit/jitBlockChain.h"
#include "dsp/jitops/jitOpEmitter.h"
#include "jitTestSupport.h"

#include <gtest/gtest.h>

// The lazy condition codes: bits left pending with a result in xmm0 and computed into SR when
// something needs them, with the scaling mode fixed by a chain's key or read from SR at run time.

namespace dsp56k::test
{
	namespace
	{
		constexpr uint32_t LazyBits = 0x3e;

		// V, Z, N, U, E of a pending value as the translator computes them.
		uint32_t expectedBits(uint64_t _value, TWord _sr, uint32_t _mask)
		{
			const int s0 = (_sr & SR_S0) ? 1 : 0, s1 = (_sr & SR_S1) ? 1 : 0;
			uint32_t bits = 0;
			const bool overflow = static_cast<uint64_t>(signextend56(_value)) != _value;
			if (overflow)
				bits |= SR_V | SR_L;
			const uint64_t v = (_mask & SR_V) ? mask56(_value) : _value;
			if (v == 0)
				bits |= SR_Z;
			if ((v >> 55) & 1)
				bits |= SR_N;
			const int top = 55 - (47 + s0 - s1) + 1; // bits 55 down to 47 + s0 - s1
			const uint64_t window = (v >> (55 - top + 1)) & ((1ull << top) - 1);
			if (window != 0 && window != (1ull << top) - 1)
				bits |= SR_E;
			if (((v >> (47 + s0 - s1)) & 1) == ((v >> (46 + s0 - s1)) & 1))
				bits |= SR_U;
			const uint32_t sticky = overflow && (_mask & SR_V) ? static_cast<uint32_t>(SR_L) : 0u;
			return bits & (_mask | sticky);
		}

		struct Rig
		{
			Rig() : memory(nullptr, false), dsp(memory, &periph, &periph, &createJit) {}

			// One block around _body; with _key a chain of that mode key fixes the scaling mode,
			// else the generated code reads it from SR.
			void run(const std::function<void(JitBlockBuilder&, JitOpEmitter&)>& _body, const uint32_t* _key = nullptr)
			{
				auto& jit = static_cast<Jit&>(dsp.getJit());
				std::unique_ptr<JitBlockChain> chain;
				if (_key)
					chain = std::make_unique<JitBlockChain>(jit, *_key);
				runBuilderBlock(dsp, runtimeData, options, chain.get(),
								[&](JitBlockBuilder& _b)
								{
									JitBlockInfo block;
									JitOpEmitter e(_b, block);
									_body(_b, e);
								});
			}

			// _value made pending with _pending, then the bits of _compute computed.
			void pendThenCompute(uint64_t _value, uint32_t _pending, uint32_t _compute, const uint32_t* _key)
			{
				run(
					[&](JitBlockBuilder& _b, JitOpEmitter& _e)
					{
						{
							JitGpTemp t(_b);
							_b.builder().mov(t.get(), asmjit::imm(_value));
							_e.ccrDirty(t.get(), _pending);
						}
						_e.updateDirtyCcr(_compute);
						// What stays pending is not this test's: dropped.
						_b.dirtyCcr() = 0;
					},
					_key);
			}

			Memory memory;
			PeripheralsNop periph;
			DSP dsp;
			JitRuntimeData runtimeData;
			JitOptions options;
		};
	} // namespace

	// Each value under each scaling mode, with the mode known while translating and read from SR
	// at run time: exactly the requested bits change, L only ever gets set, the rest of SR stays.
	TEST(JitCcr, pendingBitsAreComputedAsRequested)
	{
		const uint64_t values[] = {0,
								   0x0000400000000000ull, // U boundary
								   0x007fffffffffffffull,
								   0x0080000000000000ull,
								   0x00ff800000000000ull,
								   0x0000800000000000ull,
								   0x0001000000000000ull,
								   0x00003fffffffffffull,
								   0xff80000000000000ull, // bits above 55 set: overflowed
								   0x0100000000000000ull};
		const TWord scalings[] = {0, SR_S0, SR_S1};
		const uint32_t masks[] = {LazyBits, SR_Z, SR_E | SR_U, SR_V | SR_Z};
		Rig rig;
		for (const bool fixedMode : {true, false})
		{
			for (const TWord scaling : scalings)
			{
				for (const uint32_t mask : masks)
				{
					for (const uint64_t v : values)
					{
						for (const TWord before : {0x000000u, 0x0000ffu})
						{
							const TWord sr = 0x300 | scaling | before;
							rig.dsp.reg.sr = sr;
							const uint32_t key = (sr & 0x300c00) << 8;
							rig.pendThenCompute(v, LazyBits, mask, fixedMode ? &key : nullptr);
							const uint32_t expected = (sr & ~mask) | expectedBits(v, sr, mask) | (sr & SR_L);
							EXPECT_EQ(expected, rig.dsp.reg.sr)
								<< std::hex << "value " << v << " sr " << sr << " mask " << mask << (fixedMode ? " fixed" : " from SR");
						}
					}
				}
			}
		}
	}

	// A new result that leaves V pending while an older one had V pending computes the older V
	// first (it may set L); the older Z, N, U and E are replaced without being computed.
	TEST(JitCcr, aNewResultComputesOnlyThePendingBitsItDoesNotReplace)
	{
		Rig rig;
		rig.dsp.reg.sr = 0x300;
		rig.run(
			[](JitBlockBuilder& _b, JitOpEmitter& _e)
			{
				JitGpTemp t(_b);
				// The older result overflowed: its V (and L) are computed before it is replaced.
				_b.builder().mov(t.get(), asmjit::imm(0xff00000000000001ull));
				_e.ccrDirty(t.get(), LazyBits);
				_b.builder().mov(t.get(), asmjit::imm(0));
				_e.ccrDirty(t.get(), SR_Z | SR_N | SR_U | SR_E);
				_e.updateDirtyCcr(SR_Z);
				EXPECT_EQ(SR_N | SR_U | SR_E, _b.dirtyCcr());
				_b.dirtyCcr() = 0;
			});
		EXPECT_EQ(0x300u | SR_V | SR_L | SR_Z, rig.dsp.reg.sr);
	}
} // namespace dsp56k::test
