#include "dsp/jit/jitHostCall.h"
#include "jitDspFixture.h"
#include "jitTestSupport.h"

#include <algorithm>
#include <array>
#include <type_traits>
#include <utility>

// The call door takes a function of its convention only (checked at compile time below), and it
// places the arguments whatever registers the sources are in: every arrangement of four sources
// over the convention's four argument registers (moves in a chain, cycles of two, three and four
// registers) arrives in the right parameters, constants and narrow parameters too.

namespace dsp56k::test
{
	namespace
	{
		namespace x86 = asmjit::x86;

		std::array<uint64_t, 4> g_received{};

		void DSP56K_JIT_ABI receiveWin64(uint64_t _a, uint64_t _b, uint64_t _c, uint64_t _d)
		{
			g_received = {_a, _b, _c, _d};
		}
		void receiveHost(uint64_t _a, uint64_t _b, uint64_t _c, uint64_t _d)
		{
			g_received = {_a, _b, _c, _d};
		}
		void DSP56K_JIT_ABI receiveNarrow(DSP* _dsp, uint32_t _b, uint32_t _c)
		{
			g_received = {reinterpret_cast<uint64_t>(_dsp), _b, _c, 0};
		}

		constexpr uint64_t value(size_t _i)
		{
			return 0x1111111122222222ull * (_i + 1);
		}

		// Loads value(i) into _sources[i], then calls through the door with the sources in the
		// order _order gives.
		template <typename F> void checkEveryOrder(JitDsp& _d, const std::array<x86::Gp, 4>& _sources, F&& _call)
		{
			std::array<size_t, 4> order = {0, 1, 2, 3};
			do
			{
				g_received = {};
				runBuilderBlock(*_d.dsp, _d.jit().getRuntimeData(), _d.jit().getOptions(), nullptr,
								[&](JitBlockBuilder& _b)
								{
									for (const auto& r : _sources)
										_b.stack().setUsed(r);
									for (size_t i = 0; i < 4; ++i)
										_b.builder().mov(_sources[i], asmjit::imm(value(i)));
									_call(_b, _sources[order[0]], _sources[order[1]], _sources[order[2]], _sources[order[3]]);
								});
				for (size_t i = 0; i < 4; ++i)
					EXPECT_EQ(value(order[i]), g_received[i])
						<< "order " << order[0] << order[1] << order[2] << order[3] << " parameter " << i;
			} while (std::next_permutation(order.begin(), order.end()));
		}
	} // namespace

	namespace
	{
		// Whether the door takes _F with four 64-bit arguments: a function of the other convention
		// does not even match.
		template <typename F, typename = void> struct Win64Door : std::false_type
		{
		};
		template <typename F>
		struct Win64Door<F, std::void_t<decltype(jitCall(std::declval<JitEmitContext&>(), std::declval<F>(), uint64_t{}, uint64_t{},
														 uint64_t{}, uint64_t{}))>> : std::true_type
		{
		};
		template <typename F, typename = void> struct HostDoor : std::false_type
		{
		};
		template <typename F>
		struct HostDoor<F, std::void_t<decltype(jitCallHost(std::declval<JitBlockBuilder&>(), std::declval<F>(), uint64_t{}, uint64_t{},
															uint64_t{}, uint64_t{}))>> : std::true_type
		{
		};
		static_assert(Win64Door<decltype(&receiveWin64)>::value && !Win64Door<decltype(&receiveHost)>::value);
		static_assert(HostDoor<decltype(&receiveHost)>::value && !HostDoor<decltype(&receiveWin64)>::value);
	} // namespace

	TEST(JitHostCall, win64ArgumentsArriveFromAnyArrangementOfTheirRegisters)
	{
		JitDsp d;
		checkEveryOrder(d, {x86::rcx, x86::rdx, x86::r9, x86::r11},
						[](JitBlockBuilder& _b, auto _s0, auto _s1, auto _s2, auto _s3)
						{ jitCall(_b, &receiveWin64, _s0, _s1, _s2, _s3); });
	}

	TEST(JitHostCall, hostArgumentsArriveFromAnyArrangementOfTheirRegisters)
	{
		JitDsp d;
		checkEveryOrder(d, {x86::rdi, x86::rsi, x86::rdx, x86::rcx},
						[](JitBlockBuilder& _b, auto _s0, auto _s1, auto _s2, auto _s3)
						{ jitCallHost(_b, &receiveHost, _s0, _s1, _s2, _s3); });
	}

	// Constants, a DspValue and 32-bit parameters read from the low half of a register.
	TEST(JitHostCall, constantsValuesAndNarrowParameters)
	{
		JitDsp d;
		g_received = {};
		runBuilderBlock(*d.dsp, d.jit().getRuntimeData(), d.jit().getOptions(), nullptr,
						[&](JitBlockBuilder& _b)
						{
							DspValue v(_b, 0x123456, DspValue::Origin::Immediate24);
							_b.builder().mov(x86::r11, asmjit::imm(0xffffffff00abcdefull));
							jitCall(_b, &receiveNarrow, d.dsp.get(), x86::r11, v);
						});
		EXPECT_EQ(reinterpret_cast<uint64_t>(d.dsp.get()), g_received[0]);
		EXPECT_EQ(0xabcdefu, g_received[1]);
		EXPECT_EQ(0x123456u, g_received[2]);
	}
} // namespace dsp56k::test
