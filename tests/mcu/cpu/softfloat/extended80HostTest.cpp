/*
 * Feeds seeded random 80-bit operands to the software arithmetic and to the x87, then compares
 * value and exception flags. The hostCompare templates draw operands, set the rounding mode, call
 * both sides and report through a Tally, whose destructor fails the test on a mismatch. The tests
 * here supply the seed, the operand source and the two callables. Pseudo-denormals and integer
 * sources need operands those templates do not draw, so they run their own loops.
 */
#include "hostCompare.h"

// The extended format against the x87, which computes in the same 80-bit format.

namespace
{
	using namespace cpu68k;
	using namespace hostCompare;
	using hostFpu::BinaryOp;
	using hostFpu::UnaryOp;

	// Captures the operation by value, since the lambda outlives this call, and gives it the
	// (mode, a, b) signature that binary and remainderSweep expect from the host.
	auto x87(BinaryOp _op)
	{
		return [_op](uint8_t _mode, Extended80 _a, Extended80 _b) { return hostFpu::extended(_op, _mode, _a, _b); };
	}

	TEST(Extended80VsX87, Add)
	{
		binary<Extended80>("extended add", 101, false, extended80Add, x87(BinaryOp::Add), extendedPairsPerMode);
	}
	TEST(Extended80VsX87, Sub)
	{
		binary<Extended80>("extended sub", 102, false, extended80Sub, x87(BinaryOp::Sub), extendedPairsPerMode);
	}
	TEST(Extended80VsX87, Mul)
	{
		binary<Extended80>("extended mul", 103, true, extended80Mul, x87(BinaryOp::Mul), extendedPairsPerMode);
	}
	TEST(Extended80VsX87, Div)
	{
		binary<Extended80>("extended div", 104, true, extended80Div, x87(BinaryOp::Div), extendedPairsPerMode);
	}
	TEST(Extended80VsX87, Rem)
	{
		binary<Extended80>("extended rem", 105, false, extended80Rem, x87(BinaryOp::Rem), extendedPairsPerMode);
	}

	// Each of the 203 differences from -2 to 200 gets 48 pairs. The limit of 3000 also caps the
	// divisor's exponent, so that adding the difference stays within the finite range.
	TEST(Extended80VsX87, RemByExponentDifference)
	{
		remainderSweep<Extended80>("extended rem by exponent difference", 106, 3000, extended80Rem, x87(BinaryOp::Rem));
	}

	// Exponent 0 with the integer bit set reads as exponent 1 on both sides. Results are compared by
	// value: an operand returned unchanged keeps its pseudo-denormal encoding, the x87 normalises it.
	TEST(Extended80VsX87, PseudoDenormalOperands)
	{
		const auto byValue = [](Extended80 _x)
		{
			// The exponent's low bit sits in signExp bit 0, so 0x8000 becomes 0x8001: exponent 1,
			// same sign and same value.
			if (expExtended80(_x) == 0 && (_x.mantissa >> 63))
				_x.signExp |= 1;
			return _x;
		};
		struct Op
		{
			const char* name;
			BinaryOp op;
			Extended80 (*ours)(FpState&, Extended80, Extended80);
		};
		const Op ops[] = {{"add", BinaryOp::Add, extended80Add},
						  {"sub", BinaryOp::Sub, extended80Sub},
						  {"mul", BinaryOp::Mul, extended80Mul},
						  {"div", BinaryOp::Div, extended80Div},
						  {"rem", BinaryOp::Rem, extended80Rem}};
		for (const Op& op : ops)
		{
			Tally tally(std::string("extended ") + op.name + " with pseudo-denormals");
			operandGen::Generator gen(operandGen::extended80Format, 130 + static_cast<int>(op.op));
			// The mode is drawn per pair here, so this count covers all four modes together.
			for (uint32_t i = 0; i < pairsPerMode / 2; ++i)
			{
				const operandGen::Fields fa = gen.rng().chance(50) ? gen.withExponent(0) : gen.any();
				const operandGen::Fields fb = gen.rng().chance(50) ? gen.withExponent(gen.rng().range(0, 70)) : gen.any();
				Extended80 a = operandGen::toExtended80(fa), b = operandGen::toExtended80(fb);
				// A zero mantissa usually stays zero, but now and then becomes the pseudo-denormal
				// with the integer bit alone.
				if (expExtended80(a) == 0 && (a.mantissa || gen.rng().chance(5)))
					a.mantissa |= 0x8000000000000000ull;
				// Only some draws of b get the bit, which keeps ordinary denormals and zeros among
				// the partners.
				if (expExtended80(b) == 0 && b.mantissa && gen.rng().chance(50))
					b.mantissa |= 0x8000000000000000ull;
				// a is the operand more often pseudo-denormal, so swapping puts such values on
				// both sides of the non-commutative operations.
				if (gen.rng().chance(50))
					std::swap(a, b);
				const uint8_t mode = static_cast<uint8_t>(gen.rng().below(4));
				FpState st;
				st.fpRoundingMode = mode;
				const Extended80 ours = byValue(op.ours(st, a, b));
				const auto host = hostFpu::extended(op.op, mode, a, b);
				tally.check(sameValue(ours, host.value) && st.fpExceptionFlags == host.flags, mode,
							Traits<Extended80>::text(a) + " , " + Traits<Extended80>::text(b), ours, st.fpExceptionFlags, host.value,
							host.flags);
			}
		}
	}

	TEST(Extended80VsX87, Sqrt)
	{
		unary<Extended80, Extended80>(
			"extended sqrt", 108, extendedPairsPerMode,
			[](operandGen::Generator& _g)
			{
				operandGen::Fields f = _g.any();
				// A negative nonzero operand only yields invalid, so the sign is mostly cleared to
				// reach the actual root computation.
				if (_g.rng().chance(85))
					f.sign = false;
				return f;
			},
			extended80Sqrt, [](uint8_t _mode, Extended80 _a) { return hostFpu::extended(UnaryOp::Sqrt, _mode, _a); });
	}

	operandGen::Fields nearIntegral(operandGen::Generator& _g)
	{
		if (_g.rng().chance(25))
			return _g.any();
		// 0x3FFF is the exponent of 1.0. The range runs from values near 1/8, which round to 0 or
		// 1 by mode, past 2^63, where the mantissa has no fraction bits left and int64 overflows.
		return _g.withExponent(0x3FFF + _g.rng().range(-3, 66));
	}

	TEST(Extended80VsX87, RoundToIntegral)
	{
		unary<Extended80, Extended80>("extended round to integral", 109, pairsPerMode, nearIntegral, extended80RoundToIntegral,
									  [](uint8_t _mode, Extended80 _a) { return hostFpu::extended(UnaryOp::RoundToIntegral, _mode, _a); });
	}

	TEST(Extended80VsX87, ToIntegers)
	{
		// Bit 0 of kind selects the width and bit 1 truncation, so kind 2 is int32 toward zero.
		for (int kind = 0; kind < 4; ++kind)
		{
			const bool int64 = kind & 1;
			const bool towardZero = kind & 2;
			unary<Extended80, int64_t>(
				std::string("extended to int") + (int64 ? "64" : "32") + (towardZero ? " toward zero" : ""), 110 + kind, pairsPerMode / 2,
				nearIntegral,
				[&](FpState& _st, Extended80 _a) -> int64_t
				{
					if (int64)
						return towardZero ? extended80ToInt64TowardZero(_st, _a) : extended80ToInt64(_st, _a);
					return towardZero ? extended80ToInt32TowardZero(_st, _a) : extended80ToInt32(_st, _a);
				},
				[&](uint8_t _mode, Extended80 _a) {
					// The NaN test comes first so that a NaN with its sign set still saturates to
					// the maximum. For int32, -3e9 is invalid and becomes INT32_MIN.
					return saturateOnInvalid(hostFpu::extendedToInt(_mode, _a, int64, towardZero),
											 isNanExtended80(_a) || !signExtended80(_a), int64);
				});
		}
	}

	operandGen::Fields anyOrNarrowBoundary(operandGen::Generator& _g, int32_t _narrowBias, int32_t _narrowMax, int _fracBits)
	{
		if (_g.rng().chance(40))
			return _g.any();
		// Around the target format's overflow and subnormal thresholds.
		const int32_t shift = 0x3FFF - _narrowBias;
		// Adding shift turns a narrow exponent into an extended one. For single, shift is 16256,
		// so 0xFE + 1 lands on 16511, which is 2^128 and overflows. The low range starts at -26,
		// below the smallest subnormal at -22, where results round to zero or to that subnormal.
		return _g.withExponent(shift + (_g.rng().chance(50) ? _narrowMax + _g.rng().range(-2, 1) : _g.rng().range(-_fracBits - 3, 3)));
	}

	TEST(Extended80VsX87, ToSingleAndDouble)
	{
		unary<Extended80, Single32>(
			"extended to single", 120, pairsPerMode, [](operandGen::Generator& _g) { return anyOrNarrowBoundary(_g, 127, 0xFE, 23); },
			extended80ToSingle32, hostFpu::extendedToSingle);
		unary<Extended80, Double64>(
			"extended to double", 121, pairsPerMode, [](operandGen::Generator& _g) { return anyOrNarrowBoundary(_g, 1023, 0x7FE, 52); },
			extended80ToDouble64, hostFpu::extendedToDouble);
	}

	TEST(Extended80VsX87, FromSingleDoubleAndIntegers)
	{
		unary<Single32, Extended80>(
			"single to extended", 122, pairsPerMode / 4, [](operandGen::Generator& _g) { return _g.any(); }, single32ToExtended80,
			[](uint8_t, Single32 _a) { return hostFpu::singleToExtended(_a); });
		unary<Double64, Extended80>(
			"double to extended", 123, pairsPerMode / 4, [](operandGen::Generator& _g) { return _g.any(); }, double64ToExtended80,
			[](uint8_t, Double64 _a) { return hostFpu::doubleToExtended(_a); });

		Tally tally("int32/int64 to extended");
		operandGen::Random rng(124);
		for (uint32_t i = 0; i < pairsPerMode; ++i)
		{
			// The variable shift spreads values over all bit lengths instead of leaving nearly all
			// of them huge.
			const int64_t v = static_cast<int64_t>(rng.next() >> rng.below(64));
			const int64_t value = rng.chance(50) ? -v : v;
			// Separate states keep the flags of one conversion out of the other's comparison.
			FpState st32, st64;
			const Extended80 ours32 = int32ToExtended80(st32, static_cast<int32_t>(value));
			const Extended80 ours64 = int64ToExtended80(st64, value);
			const auto host32 = hostFpu::intToExtended(value, false);
			const auto host64 = hostFpu::intToExtended(value, true);
			// Mode 0 is only a label: the 64-bit mantissa holds either integer exactly, so no
			// rounding occurs.
			tally.check(ours32 == host32.value && st32.fpExceptionFlags == host32.flags, 0, hex(static_cast<uint32_t>(value), 8), ours32,
						st32.fpExceptionFlags, host32.value, host32.flags);
			tally.check(ours64 == host64.value && st64.fpExceptionFlags == host64.flags, 0, hex(static_cast<uint64_t>(value), 16), ours64,
						st64.fpExceptionFlags, host64.value, host64.flags);
		}
	}

	// The numbering must match hostCompare::comparisons, which treats odd kinds as signaling and
	// takes the expected result from kind / 2: kind 3 is checked against lessEqual with the
	// signaling flags.
	bool ourComparison(int _kind, FpState& _st, Extended80 _a, Extended80 _b)
	{
		switch (_kind)
		{
		case 0:
			return extended80CompareQuietEqual(_st, _a, _b);
		case 1:
			return extended80CompareSignalingEqual(_st, _a, _b);
		case 2:
			return extended80CompareQuietLessEqual(_st, _a, _b);
		case 3:
			return extended80CompareSignalingLessEqual(_st, _a, _b);
		case 4:
			return extended80CompareQuietLess(_st, _a, _b);
		default:
			return extended80CompareSignalingLess(_st, _a, _b);
		}
	}

	TEST(Extended80VsX87, Comparisons)
	{
		comparisons<Extended80>("extended comparisons", 125, ourComparison, hostFpu::compareExtended);
	}
} // namespace
