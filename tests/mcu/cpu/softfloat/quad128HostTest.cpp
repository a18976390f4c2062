/*
 * Feeds the same generated operands to the software quad operations and to a host implementation
 * and compares what comes back. The tests hand two callables to a shared driver such as binary,
 * unary or comparisons; the host callable for arithmetic takes the rounding mode as its first
 * argument. Operand sources are weighted by exponent towards the places where an operation changes
 * behaviour, such as overflow or the loss of the last fraction bit. Square root takes its expected
 * value from quadSqrtReference instead of the host. The availability check has to come first in a
 * test, before a host call.
 */
#include "hostCompare.h"
#include "quadSqrtReference.h"

// Quad against the compiler's __float128 (libgcc's soft-fp and libquadmath), which follows the
// C rounding mode and flags; skipped where the toolchain has no quad support.

namespace
{
	using namespace cpu68k;
	using namespace hostCompare;
	using hostFpu::BinaryOp;
	using hostFpu::UnaryOp;

// GTEST_SKIP returns from the function it is expanded in, so this has to be a macro used in the
// test body. Inside a helper function it would end only the helper and the test would carry on.
#define REQUIRE_QUAD()                                                                                                                     \
	if (!hostFpu::hasQuad())                                                                                                               \
	GTEST_SKIP() << "no __float128 / libquadmath on this host"

	auto host(BinaryOp _op)
	{
		// _op is captured by value because the closure is used after this function has returned.
		return [_op](uint8_t _mode, Quad128 _a, Quad128 _b) { return hostFpu::quad(_op, _mode, _a, _b); };
	}

	TEST(Quad128VsHost, Add)
	{
		REQUIRE_QUAD();
		binary<Quad128>("quad add", 401, false, quad128Add, host(BinaryOp::Add));
	}
	TEST(Quad128VsHost, Sub)
	{
		REQUIRE_QUAD();
		binary<Quad128>("quad sub", 402, false, quad128Sub, host(BinaryOp::Sub));
	}
	TEST(Quad128VsHost, Mul)
	{
		REQUIRE_QUAD();
		binary<Quad128>("quad mul", 403, true, quad128Mul, host(BinaryOp::Mul));
	}
	TEST(Quad128VsHost, Div)
	{
		REQUIRE_QUAD();
		binary<Quad128>("quad div", 404, true, quad128Div, host(BinaryOp::Div));
	}
	TEST(Quad128VsHost, Rem)
	{
		REQUIRE_QUAD();
		binary<Quad128>("quad rem", 405, false, quad128Rem, host(BinaryOp::Rem));
		// The integer quotient has about as many bits as the exponents differ by, so the gap
		// decides how much reduction is needed; the sweep exercises it separately from the general
		// operands.
		remainderSweep<Quad128>("quad rem by exponent difference", 406, 3000, quad128Rem, host(BinaryOp::Rem));
	}

	TEST(Quad128VsHost, SqrtAndRoundToIntegral)
	{
		REQUIRE_QUAD();
		unary<Quad128, Quad128>(
			"quad sqrt (exact integer reference)", 406, pairsPerMode,
			[](operandGen::Generator& _g)
			{
				operandGen::Fields f = _g.any();
				// A negative non-zero operand gives only NaN and invalid, so the sign is mostly
				// cleared to spend the run on real roots.
				if (_g.rng().chance(85))
					f.sign = false;
				return f;
			},
			quad128Sqrt, quadSqrtReference::sqrt);
		// The weighted exponents start at 2^-3 and pass 2^112, from where a quad has no fraction
		// bits left and must come back unchanged.
		unary<Quad128, Quad128>(
			"quad round to integral", 407, pairsPerMode,
			[](operandGen::Generator& _g) { return _g.rng().chance(25) ? _g.any() : _g.withExponent(0x3FFF + _g.rng().range(-3, 115)); },
			quad128RoundToIntegral, [](uint8_t _mode, Quad128 _a) { return hostFpu::quad(UnaryOp::RoundToIntegral, _mode, _a); });
	}

	operandGen::Fields nearIntegral(operandGen::Generator& _g)
	{
		// Reaches from fractions below one to beyond 2^63, so both the int32 and the int64 limits
		// are crossed.
		return _g.rng().chance(25) ? _g.any() : _g.withExponent(0x3FFF + _g.rng().range(-3, 66));
	}

	TEST(Quad128VsHost, ToIntegers)
	{
		REQUIRE_QUAD();
		for (int kind = 0; kind < 4; ++kind)
		{
			// Bit 0 of kind picks the width and bit 1 the truncating form: kind 3 is int64 toward
			// zero, kind 0 is int32 in the current rounding mode.
			const bool int64 = kind & 1;
			const bool towardZero = kind & 2;
			unary<Quad128, int64_t>(
				std::string("quad to int") + (int64 ? "64" : "32") + (towardZero ? " toward zero" : ""), 410 + kind, pairsPerMode / 2,
				nearIntegral,
				[&](FpState& _st, Quad128 _a) -> int64_t
				{
					if (int64)
						return towardZero ? quad128ToInt64TowardZero(_st, _a) : quad128ToInt64(_st, _a);
					return towardZero ? quad128ToInt32TowardZero(_st, _a) : quad128ToInt32(_st, _a);
				},
				[&](uint8_t _mode, Quad128 _a) {
					// The second argument is true for a NaN of either sign and for operands with a
					// clear sign bit, false for the other negative ones.
					return saturateOnInvalid(hostFpu::quadToInt(_mode, _a, int64, towardZero), isNanQuad128(_a) || !signQuad128(_a), int64);
				});
		}
	}

	// Around the narrower format's overflow and subnormal thresholds, or anything.
	template <int32_t NarrowBias, int32_t NarrowMax, int FracBits> operandGen::Fields narrowing(operandGen::Generator& _g)
	{
		if (_g.rng().chance(40))
			return _g.any();
		// Rebiases a narrow exponent to quad. For single it is 16383 - 127 = 16256, so narrow
		// exponent 0xFE becomes 16510, which is 2^127.
		const int32_t offset = 0x3FFF - NarrowBias;
		// One half straddles the largest finite exponent, the other runs from just above the
		// smallest normal exponent down past the last subnormal bit.
		return _g.withExponent(offset + (_g.rng().chance(50) ? NarrowMax + _g.rng().range(-2, 1) : _g.rng().range(-FracBits - 3, 3)));
	}

	TEST(Quad128VsHost, Narrowing)
	{
		REQUIRE_QUAD();
		unary<Quad128, Single32>("quad to single", 420, pairsPerMode, narrowing<127, 0xFE, 23>, quad128ToSingle32, hostFpu::quadToSingle);
		unary<Quad128, Double64>("quad to double", 421, pairsPerMode, narrowing<1023, 0x7FE, 52>, quad128ToDouble64, hostFpu::quadToDouble);
		unary<Quad128, Extended80>("quad to extended", 422, pairsPerMode, narrowing<0x3FFF, 0x7FFE, 63>, quad128ToExtended80,
								   hostFpu::quadToExtended);
	}

	TEST(Quad128VsHost, Widening)
	{
		REQUIRE_QUAD();
		// A quad holds each value of the three narrower formats exactly, so the rounding mode
		// cannot change the result.
		const auto any = [](operandGen::Generator& _g) { return _g.any(); };
		unary<Single32, Quad128>("single to quad", 423, pairsPerMode / 4, any, single32ToQuad128,
								 [](uint8_t, Single32 _a) { return hostFpu::singleToQuad(_a); });
		unary<Double64, Quad128>("double to quad", 424, pairsPerMode / 4, any, double64ToQuad128,
								 [](uint8_t, Double64 _a) { return hostFpu::doubleToQuad(_a); });
		unary<Extended80, Quad128>("extended to quad", 425, pairsPerMode / 4, any, extended80ToQuad128, hostFpu::extendedToQuad);

		Tally tally("int32/int64 to quad");
		operandGen::Random rng(426);
		for (uint32_t i = 0; i < pairsPerMode; ++i)
		{
			// The random shift varies the bit length, so small integers turn up as well as full
			// 64-bit ones; a shift of 60 leaves 0 to 15.
			const int64_t v = static_cast<int64_t>(rng.next() >> rng.below(64));
			const int64_t value = rng.chance(50) ? -v : v;
			for (const bool int64 : {false, true})
			{
				// A fresh state for each conversion keeps flags of an earlier one out of the
				// comparison.
				FpState st;
				const Quad128 ours = int64 ? int64ToQuad128(st, value) : int32ToQuad128(st, static_cast<int32_t>(value));
				// Mode 0 is enough: a 64-bit integer fits the 113-bit significand, so nothing is
				// rounded.
				const auto host = hostFpu::intToQuad(0, value, int64);
				tally.check(ours == host.value && st.fpExceptionFlags == host.flags, 0, hex(static_cast<uint64_t>(value), 16), ours,
							st.fpExceptionFlags, host.value, host.flags);
			}
		}
	}

	// The host's quiet equality raises what every quiet form must, its signaling less-than what
	// every signaling form must.
	TEST(Quad128VsHost, Comparisons)
	{
		REQUIRE_QUAD();
		comparisons<Quad128>(
			"quad comparisons", 430,
			[](int _kind, FpState& _st, Quad128 _a, Quad128 _b)
			{
				// Even kinds are quiet and odd kinds signaling, in the order equal, less-equal,
				// less. The index comes from the driver, so the order must agree with the one
				// compareQuad uses.
				bool (*const fns[6])(FpState&, Quad128, Quad128) = {quad128CompareQuietEqual,	  quad128CompareSignalingEqual,
																	quad128CompareQuietLessEqual, quad128CompareSignalingLessEqual,
																	quad128CompareQuietLess,	  quad128CompareSignalingLess};
				return fns[_kind](_st, _a, _b);
			},
			hostFpu::compareQuad);
	}
} // namespace
