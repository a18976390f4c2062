/*
 * Feeds hand-built bit patterns to the softfloat rounding, arithmetic, comparison and conversion
 * functions and compares the results bit for bit. Every operation takes an FpState, which supplies
 * the rounding mode and collects the exception flags. Flags accumulate and are not cleared between
 * operations, so a test either takes a fresh state for a case or checks the union of several
 * calls. Rounding is tested first through the roundPack functions, which accept an exponent and
 * extra fraction bits directly, and then through whole operations.
 */
#include "mcu/cpu/softfloat/fpOperations.h"

#include <gtest/gtest.h>

// The boundary cases of the formats and operations: overflow and tininess thresholds by mode,
// exact ties, the NaN rules, unnormals, the exponent-0x7FFF infinity rule, signed zeros and the
// integer saturation, each with its flags.

namespace
{
	using namespace cpu68k;

	constexpr uint64_t ones = ~0ull;
	constexpr uint64_t intBit = 0x8000000000000000ull;
	constexpr uint8_t O = fpFlagOverflow, U = fpFlagUnderflow, X = fpFlagInexact, V = fpFlagInvalid, Z = fpFlagDivideByZero;

	// The first word holds the sign in bit 15 and an exponent biased by 0x3FFF. The mantissa
	// carries its integer bit explicitly in bit 63, so 0x3FFF with only that bit set is 1.0 and
	// 0x4000 is 2.0.
	Extended80 ext(uint16_t _signExp, uint64_t _mantissa)
	{
		return {_signExp, _mantissa};
	}
	const Extended80 one = ext(0x3FFF, intBit);
	const Extended80 two = ext(0x4000, intBit);
	const Extended80 posZero = ext(0, 0);
	const Extended80 negZero = ext(0x8000, 0);
	const Extended80 posInf = ext(0x7FFF, intBit);
	const Extended80 negInf = ext(0xFFFF, intBit);

	// Changes only the rounding mode. The tests rely on a default FpState rounding to nearest even
	// with no flags set.
	FpState inMode(uint8_t _mode)
	{
		FpState st;
		st.fpRoundingMode = _mode;
		return st;
	}

	// Checks the two fields as raw bits, not as numbers, so two encodings of the same value count
	// as different. Either failure prints the whole value.
	void expectExt(const Extended80& _r, uint16_t _signExp, uint64_t _mantissa)
	{
		EXPECT_EQ(_r.signExp, _signExp) << std::hex << _r.signExp << ":" << _r.mantissa;
		EXPECT_EQ(_r.mantissa, _mantissa) << std::hex << _r.signExp << ":" << _r.mantissa;
	}

	TEST(SoftFloatRounding, SingleTiesGoToEven)
	{
		struct Case
		{
			// One result unit is 0x80 here. 0x40 is exactly half and falls back to the even
			// 0x3F800000; 0xC0 is one and a half and goes up to the even 0x3F800002; 0x41 and 0x3F
			// lie just beside the tie and go to the nearer side.
			uint32_t sig;
			Single32 expected;
		};
		// Exponent 0x7E with the leading 1 at bit 30 is 1.0; the low 7 bits are rounding bits.
		const Case cases[] = {{0x40000040, 0x3F800000}, {0x400000C0, 0x3F800002}, {0x40000041, 0x3F800001}, {0x4000003F, 0x3F800000}};
		for (const Case& c : cases)
		{
			FpState st;
			EXPECT_EQ(roundPackSingle32(st, false, 0x7E, c.sig), c.expected) << std::hex << c.sig;
			EXPECT_EQ(st.fpExceptionFlags, X);
		}
	}

	TEST(SoftFloatRounding, ExtendedOverflowByModeAndSign)
	{
		struct Case
		{
			uint8_t mode;
			bool sign;
			// Overflow gives the largest finite value when the mode rounds away from the infinity
			// of that sign, else the infinity. Toward zero does so for both signs, toward negative
			// only for positive results, toward positive only for negative ones.
			bool toLargest;
		};
		const Case cases[] = {{roundTiesToEven, false, false},	   {roundTiesToEven, true, false},	   {roundTowardZero, false, true},
							  {roundTowardZero, true, true},	   {roundTowardNegative, false, true}, {roundTowardNegative, true, false},
							  {roundTowardPositive, false, false}, {roundTowardPositive, true, true}};
		for (const Case& c : cases)
		{
			SCOPED_TRACE(testing::Message() << "mode " << int(c.mode) << " sign " << c.sign);
			const uint16_t signBit = c.sign ? 0x8000 : 0;
			// Far above the range: always overflow.
			FpState st = inMode(c.mode);
			const Extended80 r = roundPackExtended80(st, c.sign, 0x8000, intBit, 0);
			EXPECT_EQ(st.fpExceptionFlags, O | X);
			if (c.toLargest)
				expectExt(r, signBit | 0x7FFE, ones);
			else
				expectExt(r, signBit | 0x7FFF, intBit);
			// Doubling the largest finite value overflows the same way.
			FpState st2 = inMode(c.mode);
			// Doubling moves the exponent from 0x7FFE to 0x7FFF, which is reserved for infinities
			// and NaNs.
			const Extended80 r2 = extended80Mul(st2, ext(signBit | 0x7FFE, ones), two);
			EXPECT_EQ(st2.fpExceptionFlags, O | X);
			EXPECT_EQ(r2, r);
		}
	}

	TEST(SoftFloatRounding, ExtendedLargestFiniteWithTie)
	{
		FpState nearest;
		// The last argument is the fraction below the mantissa, so intBit there is exactly half a
		// unit. The all-ones mantissa is odd, so the tie goes up and carries out of the top
		// exponent.
		expectExt(roundPackExtended80(nearest, false, 0x7FFE, ones, intBit), 0x7FFF, intBit);
		EXPECT_EQ(nearest.fpExceptionFlags, O | X);
		FpState zero = inMode(roundTowardZero);
		// Toward zero just drops the half unit. The result stays in range, so it is inexact
		// without being an overflow.
		expectExt(roundPackExtended80(zero, false, 0x7FFE, ones, intBit), 0x7FFE, ones);
		EXPECT_EQ(zero.fpExceptionFlags, X);
	}

	TEST(SoftFloatRounding, ExtendedTininessAfterRounding)
	{
		// Exponent 0, all-ones mantissa, a half unit below: rounds up to the smallest normal, which
		// is not tiny after rounding.
		FpState st;
		expectExt(roundPackExtended80(st, false, 0, ones, intBit), 0x0001, intBit);
		EXPECT_EQ(st.fpExceptionFlags, X);

		// One binade lower the result is tiny either way.
		FpState lower;
		// Exponent -1 shifts the value right by two places: 0xFFFFFFFFFFFFFFFF.8 becomes
		// 0x3FFFFFFFFFFFFFFF.E and rounds up to 0x4000000000000000, still a denormal.
		expectExt(roundPackExtended80(lower, false, -1, ones, intBit), 0x0000, 0x4000000000000000ull);
		EXPECT_EQ(lower.fpExceptionFlags, U | X);

		// Toward zero the same intermediate stays a denormal and underflows.
		FpState zero = inMode(roundTowardZero);
		// Exponent 0 has the scale of exponent 1 without an integer bit, so the mantissa shifts
		// right by one and the lost bits are cut off.
		expectExt(roundPackExtended80(zero, false, 0, ones, intBit), 0x0000, 0x7FFFFFFFFFFFFFFFull);
		EXPECT_EQ(zero.fpExceptionFlags, U | X);

		// Toward +inf with an exact all-ones mantissa: tiny before the denormalising shift rounds it up.
		FpState up = inMode(roundTowardPositive);
		// With an unlimited exponent this value would need no rounding and stay below the smallest
		// normal, so it counts as tiny. Only the bit lost in the shift makes it inexact and lifts
		// it to the normal.
		expectExt(roundPackExtended80(up, false, 0, ones, 0), 0x0001, intBit);
		EXPECT_EQ(up.fpExceptionFlags, U | X);

		// An exact denormal raises nothing.
		FpState exact;
		// The shift by one loses no set bit. Underflow is flagged only when a tiny result is also
		// inexact.
		expectExt(roundPackExtended80(exact, false, 0, 0x4000000000000000ull, 0), 0x0000, 0x2000000000000000ull);
		EXPECT_EQ(exact.fpExceptionFlags, 0);
	}

	TEST(SoftFloatRounding, TininessBeforeRoundingWhenAsked)
	{
		// The results stay the same; only the underflow flag of a result that rounds up to the
		// smallest normal changes.
		FpState before;
		// Tininess is now judged on the unrounded value, which lies below the smallest normal, so
		// underflow joins inexact.
		before.fpTininessBeforeRounding = 1;
		expectExt(roundPackExtended80(before, false, 0, ones, intBit), 0x0001, intBit);
		EXPECT_EQ(before.fpExceptionFlags, U | X);

		FpState singleBefore, singleAfter;
		singleBefore.fpTininessBeforeRounding = 1;
		// Just below the smallest normal single with rounding bits that carry into it.
		EXPECT_EQ(roundPackSingle32(singleBefore, false, -1, 0x7FFFFFC0), 0x00800000u);
		// 0x7FFFFFC0 is 24 ones plus half a unit. Exponent -1 shifts it right by one to
		// 0x3FFFFFE0, whose low bits 0x60 are above half and carry into 0x00800000.
		EXPECT_EQ(roundPackSingle32(singleAfter, false, -1, 0x7FFFFFC0), 0x00800000u);
		EXPECT_EQ(singleBefore.fpExceptionFlags, U | X);
		EXPECT_EQ(singleAfter.fpExceptionFlags, X);

		FpState quadBefore, quadAfter;
		quadBefore.fpTininessBeforeRounding = 1;
		const Quad128 smallestNormal{0x0001000000000000ull, 0};
		// The same pattern in quad: 113 ones followed by half a unit.
		EXPECT_EQ(roundPackQuad128(quadBefore, false, -1, 0x0001FFFFFFFFFFFFull, ones, intBit), smallestNormal);
		EXPECT_EQ(roundPackQuad128(quadAfter, false, -1, 0x0001FFFFFFFFFFFFull, ones, intBit), smallestNormal);
		EXPECT_EQ(quadBefore.fpExceptionFlags, U | X);
		EXPECT_EQ(quadAfter.fpExceptionFlags, X);
	}

	TEST(SoftFloatRounding, OtherFormatsOverflowAndUnderflowThresholds)
	{
		// The loop relies on the four rounding modes being numbered 0 to 3.
		for (uint8_t mode = 0; mode < 4; ++mode)
		{
			SCOPED_TRACE(testing::Message() << "mode " << int(mode));
			const bool toLargestPositive = mode == roundTowardZero || mode == roundTowardNegative;
			FpState s = inMode(mode), d = inMode(mode), q = inMode(mode);
			// The largest finite single times 2.0. The product is positive, so only toward zero
			// and toward negative keep it finite.
			EXPECT_EQ(single32Mul(s, 0x7F7FFFFF, 0x40000000), toLargestPositive ? 0x7F7FFFFFu : 0x7F800000u);
			EXPECT_EQ(double64Mul(d, 0x7FEFFFFFFFFFFFFFull, 0x4000000000000000ull),
					  toLargestPositive ? 0x7FEFFFFFFFFFFFFFull : 0x7FF0000000000000ull);
			const Quad128 largest{0x7FFEFFFFFFFFFFFFull, ones};
			const Quad128 r = quad128Mul(q, largest, Quad128{0x4000000000000000ull, 0});
			EXPECT_EQ(r, toLargestPositive ? largest : (Quad128{0x7FFF000000000000ull, 0}));
			EXPECT_EQ(s.fpExceptionFlags, O | X);
			EXPECT_EQ(d.fpExceptionFlags, O | X);
			EXPECT_EQ(q.fpExceptionFlags, O | X);

			// Half of the smallest subnormal: a tie to even under nearest, up under +inf, else zero.
			FpState su = inMode(mode);
			const Single32 tiny = single32Mul(su, 0x00000001, 0x3F000000);
			EXPECT_EQ(tiny, mode == roundTowardPositive ? 1u : 0u);
			EXPECT_EQ(su.fpExceptionFlags, U | X);
		}
	}

	TEST(SoftFloatNan, ConversionAndPickRule)
	{
		FpState st;
		// The operand is signaling, so widening raises invalid and sets the quiet bit, bit 62. The
		// payload moves up by 40 places, which turns bit 0 into 0x0000010000000000.
		expectExt(single32ToExtended80(st, 0x7F800001), 0x7FFF, 0xC000010000000000ull);
		EXPECT_EQ(st.fpExceptionFlags, V);

		const Extended80 quiet = ext(0x7FFF, 0xC000000000001234ull);
		const Extended80 signaling = ext(0xFFFF, 0x8000000000005678ull);
		FpState a;
		// Beside a signaling NaN the quiet one is returned, whichever comes first. Invalid is
		// raised all the same, because one operand was signaling.
		expectExt(pickNanExtended80(a, quiet, signaling), 0x7FFF, 0xC000000000001234ull);
		EXPECT_EQ(a.fpExceptionFlags, V);
		FpState b;
		expectExt(pickNanExtended80(b, signaling, quiet), 0x7FFF, 0xC000000000001234ull);
		EXPECT_EQ(b.fpExceptionFlags, V);
		FpState c;
		// With no quiet NaN to prefer, the signaling one is returned with bit 62 set; its sign and
		// payload stay.
		expectExt(pickNanExtended80(c, signaling, one), 0xFFFF, 0xC000000000005678ull);
		EXPECT_EQ(c.fpExceptionFlags, V);
		FpState d;
		// Of these two quiet NaNs the first operand wins, and no flag is raised.
		EXPECT_EQ(pickNanSingle32(d, 0x7FC00001, 0x7FC00002), 0x7FC00001u);
		EXPECT_EQ(d.fpExceptionFlags, 0);

		// Payload round trips between formats keep the high payload bits and the sign.
		FpState e;
		EXPECT_EQ(extended80ToDouble64(e, double64ToExtended80(e, 0xFFF8123456789ABCull)), 0xFFF8123456789ABCull);
		const Quad128 qn{0x7FFF8123456789ABull, 0xCDEE000000000000ull}; // 62 payload bits fit the extended format
		EXPECT_EQ(extended80ToQuad128(e, quad128ToExtended80(e, qn)), qn);
		EXPECT_EQ(e.fpExceptionFlags, 0);
	}

	TEST(SoftFloatNan, InvalidOperationsGiveTheDefaultNan)
	{
		struct Case
		{
			const char* what;
			Extended80 (*op)(FpState&, Extended80, Extended80);
			Extended80 a, b;
		};
		const Case cases[] = {{"inf + -inf", extended80Add, posInf, negInf}, {"inf - inf", extended80Sub, posInf, posInf},
							  {"inf * 0", extended80Mul, posInf, posZero},	 {"0 * -inf", extended80Mul, posZero, negInf},
							  {"0 / 0", extended80Div, negZero, posZero},	 {"inf / inf", extended80Div, posInf, negInf},
							  {"rem inf", extended80Rem, posInf, one},		 {"rem by 0", extended80Rem, one, negZero}};
		for (const Case& c : cases)
		{
			FpState st;
			// The default extended NaN has its sign bit set and a mantissa of all ones.
			expectExt(c.op(st, c.a, c.b), 0xFFFF, ones);
			EXPECT_EQ(st.fpExceptionFlags, V) << c.what;
		}
		FpState s;
		EXPECT_EQ(single32Sqrt(s, 0xBF800000), defaultNanSingle32);
		// Zero over negative zero is invalid, not a division by zero, so the shared state must end
		// with V alone.
		EXPECT_EQ(double64Div(s, 0, 0x8000000000000000ull), defaultNanDouble64);
		EXPECT_EQ(quad128Mul(s, Quad128{0x7FFF000000000000ull, 0}, Quad128{}), defaultNanQuad128);
		EXPECT_EQ(s.fpExceptionFlags, V);
	}

	TEST(SoftFloatOps, InfinityArithmetic)
	{
		FpState st;
		expectExt(extended80Add(st, posInf, posInf), 0x7FFF, intBit);
		expectExt(extended80Div(st, one, posInf), 0, 0);
		// The remainder of a finite value by an infinity is the dividend, exactly.
		expectExt(extended80Rem(st, one, negInf), 0x3FFF, intBit);
		EXPECT_EQ(st.fpExceptionFlags, 0);
		FpState dz;
		expectExt(extended80Div(dz, one, posZero), 0x7FFF, intBit);
		// The sign of the zero divisor takes part in the sign of the infinity.
		expectExt(extended80Div(dz, one, negZero), 0xFFFF, intBit);
		EXPECT_EQ(dz.fpExceptionFlags, Z);
	}

	TEST(SoftFloatOps, ExponentMaxWithClearIntegerBitIsInfinity)
	{
		// At exponent 0x7FFF only the low 63 bits separate a NaN from an infinity; the integer bit
		// takes no part.
		const Extended80 oddInfinity = ext(0x7FFF, 0);
		EXPECT_FALSE(isNanExtended80(oddInfinity));
		EXPECT_FALSE(isNanExtended80(ext(0x7FFF, intBit)));
		EXPECT_TRUE(isNanExtended80(ext(0x7FFF, 1)));
		FpState st;
		expectExt(extended80Mul(st, oddInfinity, two), 0x7FFF, intBit);
		// Multiply returns the infinity with its integer bit set, while add passes this operand's
		// clear bit through. Callers therefore can't recognise an infinity by comparing with a
		// single bit pattern.
		expectExt(extended80Add(st, oddInfinity, one), 0x7FFF, 0);
		EXPECT_EQ(st.fpExceptionFlags, 0);
		FpState inv;
		expectExt(extended80Sub(inv, oddInfinity, posInf), 0xFFFF, ones);
		// Converting an infinity saturates by its sign, here to the minimum, and raises invalid.
		EXPECT_EQ(extended80ToInt32(inv, ext(0xFFFF, 0)), INT32_MIN);
		EXPECT_EQ(inv.fpExceptionFlags, V);
	}

	TEST(SoftFloatOps, SignedZeros)
	{
		for (uint8_t mode = 0; mode < 4; ++mode)
		{
			SCOPED_TRACE(testing::Message() << "mode " << int(mode));
			// An exact zero from operands of opposite sign is positive, except toward negative,
			// where it is negative. Two negative zeros give a negative zero in every mode.
			const uint16_t exactZeroSign = mode == roundTowardNegative ? 0x8000 : 0;
			FpState st = inMode(mode);
			expectExt(extended80SubMagnitudes(st, two, two, false), exactZeroSign, 0);
			expectExt(extended80Add(st, posZero, negZero), exactZeroSign, 0);
			expectExt(extended80Add(st, negZero, negZero), 0x8000, 0);
			expectExt(extended80Mul(st, negZero, two), 0x8000, 0);
			expectExt(extended80Sqrt(st, negZero), 0x8000, 0);
			expectExt(extended80Rem(st, negZero, two), 0x8000, 0);
			EXPECT_EQ(single32Sub(st, 0x3F800000, 0x3F800000), mode == roundTowardNegative ? 0x80000000u : 0u);
			EXPECT_EQ(extended80ToInt32(st, negZero), 0);
			EXPECT_EQ(st.fpExceptionFlags, 0);
		}
		FpState st;
		EXPECT_TRUE(extended80CompareQuietEqual(st, posZero, negZero));
		// The zeros compare equal despite their signs, so neither is less than the other.
		EXPECT_FALSE(extended80CompareQuietLess(st, negZero, posZero));
		EXPECT_TRUE(extended80CompareQuietLessEqual(st, negZero, posZero));
		EXPECT_TRUE(quad128CompareQuietEqual(st, Quad128{0x8000000000000000ull, 0}, Quad128{}));
		EXPECT_EQ(st.fpExceptionFlags, 0);
	}

	TEST(SoftFloatOps, RemainderRoundsTheQuotientToEven)
	{
		struct Case
		{
			Extended80 a, b;
			uint16_t signExp;
			uint64_t mantissa;
		};
		// 5 is 1.25 * 4, 7 is 1.75 * 4 and 4 is 1.0 * 4, so all three share the exponent 0x4001.
		const Extended80 five = ext(0x4001, 0xA000000000000000ull), seven = ext(0x4001, 0xE000000000000000ull), four = ext(0x4001, intBit);
		const Case cases[] = {
			{five, two, 0x3FFF, intBit},							   // 2.5 -> 2: remainder 1
			{seven, two, 0xBFFF, intBit},							   // 3.5 -> 4: remainder -1
			{one, four, 0x3FFF, intBit},							   // exponent difference below -1: the dividend
			{ext(0x4000, 0xC000000000000000ull), two, 0xBFFF, intBit}, // 3 / 2 = 1.5 -> 2: remainder -1
		};
		for (const Case& c : cases)
		{
			FpState st;
			expectExt(extended80Rem(st, c.a, c.b), c.signExp, c.mantissa);
			EXPECT_EQ(st.fpExceptionFlags, 0);
		}
		FpState s;
		// The other formats repeat two of the cases: 7 rem 2 is -1 in single and quad, 5 rem 2 is
		// 1 in double.
		EXPECT_EQ(single32Rem(s, 0x40E00000, 0x40000000), 0xBF800000u);
		EXPECT_EQ(double64Rem(s, 0x4014000000000000ull, 0x4000000000000000ull), 0x3FF0000000000000ull);
		EXPECT_EQ(quad128Rem(s, Quad128{0x4001C00000000000ull, 0}, Quad128{0x4000000000000000ull, 0}), (Quad128{0xBFFF000000000000ull, 0}));
		EXPECT_EQ(s.fpExceptionFlags, 0);
	}

	TEST(SoftFloatOps, SquareRoots)
	{
		FpState st;
		// The root of 2 has no finite binary expansion, so it must raise inexact; the root of 4
		// below is exact and must not.
		expectExt(extended80Sqrt(st, two), 0x3FFF, 0xB504F333F9DE6484ull);
		EXPECT_EQ(st.fpExceptionFlags, X);
		FpState exact;
		expectExt(extended80Sqrt(exact, ext(0x4001, intBit)), 0x4000, intBit);
		EXPECT_EQ(exact.fpExceptionFlags, 0);
		FpState neg;
		expectExt(extended80Sqrt(neg, ext(0xBFFF, intBit)), 0xFFFF, ones);
		EXPECT_EQ(neg.fpExceptionFlags, V);
	}

	TEST(SoftFloatOps, Unnormals)
	{
		// Exponent 0x3FFF with a clear integer bit: the value 0.5, carried as it is by add and multiply.
		const Extended80 half = ext(0x3FFF, 0x4000000000000000ull);
		FpState st;
		// The product keeps exponent 0x3FFF and the clear integer bit; it is not normalized to
		// 0x3FFE.
		expectExt(extended80Mul(st, half, one), 0x3FFF, 0x4000000000000000ull);
		// The mantissas add to 0x8000000000000000, which is 1.0 without any change of exponent.
		expectExt(extended80AddMagnitudes(st, half, half, false), 0x3FFF, intBit);
		// Divide and square root take it by value.
		expectExt(extended80Div(st, one, half), 0x4000, intBit);
		// Exponent 0x4000 with half a mantissa is 2 * 0.5 = 1, whose root is 1.
		expectExt(extended80Sqrt(st, ext(0x4000, 0x4000000000000000ull)), 0x3FFF, intBit);
		EXPECT_EQ(st.fpExceptionFlags, 0);
		// An unnormal zero divisor divides by zero rather than dividing by an empty top word.
		FpState dz;
		expectExt(extended80Div(dz, one, ext(0x4000, 0)), 0x7FFF, intBit);
		EXPECT_EQ(dz.fpExceptionFlags, Z);
		// Widening to quad keeps the value.
		FpState q;
		// Quad has an implied leading bit, so 0.5 has to be normalized to exponent 0x3FFE.
		EXPECT_EQ(extended80ToQuad128(q, half), (Quad128{0x3FFE000000000000ull, 0}));
	}

	TEST(SoftFloatConvert, ExtendedAndDouble)
	{
		FpState st;
		expectExt(double64ToExtended80(st, 0x3FF0000000000000ull), 0x3FFF, intBit);
		// The smallest subnormal double is 2^-1074, a normal number in the extended format: 0x3FFF
		// - 1074 = 0x3BCD.
		expectExt(double64ToExtended80(st, 0x0000000000000001ull), 0x3BCD, intBit);
		// -2^31 has the exponent 0x3FFF + 31 = 0x401E, which the sign bit turns into 0xC01E.
		expectExt(int32ToExtended80(st, INT32_MIN), 0xC01E, intBit);
		expectExt(int64ToExtended80(st, INT64_MIN), 0xC03E, intBit);
		expectExt(int32ToExtended80(st, 0), 0, 0);
		EXPECT_EQ(st.fpExceptionFlags, 0);

		FpState nearest, zero = inMode(roundTowardZero);
		// 0x4400 - 0x3FFF is 1025, and 2^1025 is beyond the largest double. The mode chooses
		// between infinity and the largest finite value, but the flags are the same.
		EXPECT_EQ(extended80ToDouble64(nearest, ext(0x4400, intBit)), 0x7FF0000000000000ull);
		EXPECT_EQ(extended80ToDouble64(zero, ext(0x4400, intBit)), 0x7FEFFFFFFFFFFFFFull);
		EXPECT_EQ(nearest.fpExceptionFlags, O | X);
		EXPECT_EQ(zero.fpExceptionFlags, O | X);
	}

	TEST(SoftFloatConvert, ToIntegersRoundAndSaturate)
	{
		const Extended80 twoAndHalf = ext(0x4000, 0xA000000000000000ull);
		FpState nearest, up = inMode(roundTowardPositive);
		// 2.5 is a tie: nearest takes the even 2, toward positive takes 3.
		EXPECT_EQ(extended80ToInt32(nearest, twoAndHalf), 2);
		EXPECT_EQ(extended80ToInt32(up, twoAndHalf), 3);
		EXPECT_EQ(nearest.fpExceptionFlags, X);
		EXPECT_EQ(up.fpExceptionFlags, X);

		FpState trunc;
		EXPECT_EQ(extended80ToInt32TowardZero(trunc, ext(0xC000, 0xB99999999999999Aull)), -2); // -2.9
		EXPECT_EQ(trunc.fpExceptionFlags, X);

		FpState big;
		// 2^31 is one more than INT32_MAX. A saturated result reports invalid alone, without
		// inexact.
		EXPECT_EQ(extended80ToInt32(big, ext(0x401E, intBit)), INT32_MAX); // 2^31
		EXPECT_EQ(big.fpExceptionFlags, V);

		// Exactly -2^31 fits; one unit more does not.
		FpState edge;
		// roundPackInt32() takes the sign apart from a magnitude with 7 fraction bits, hence the
		// shift. The magnitude 0x80000000 is in range only when the sign is negative.
		EXPECT_EQ(roundPackInt32(edge, true, 0x80000000ull << 7), INT32_MIN);
		EXPECT_EQ(edge.fpExceptionFlags, 0);
		EXPECT_EQ(roundPackInt32(edge, true, 0x80000001ull << 7), INT32_MIN);
		EXPECT_EQ(edge.fpExceptionFlags, V);

		FpState min64;
		EXPECT_EQ(extended80ToInt64TowardZero(min64, ext(0xC03E, intBit)), INT64_MIN);
		EXPECT_EQ(min64.fpExceptionFlags, 0);
	}

	TEST(SoftFloatConvert, NanToIntegerSaturatesPositive)
	{
		const Extended80 nans[] = {ext(0x7FFF, 0xC000000000000001ull), ext(0xFFFF, 0xC000000000000000ull),
								   ext(0xFFFF, 0x8000000000000001ull)};
		for (const Extended80& n : nans)
		{
			FpState st;
			// Quiet and signaling NaNs of either sign all give the positive maximum and raise
			// invalid, so the sign bit of a NaN must not choose the limit.
			EXPECT_EQ(extended80ToInt32(st, n), INT32_MAX);
			EXPECT_EQ(extended80ToInt32TowardZero(st, n), INT32_MAX);
			EXPECT_EQ(extended80ToInt64(st, n), INT64_MAX);
			EXPECT_EQ(extended80ToInt64TowardZero(st, n), INT64_MAX);
			EXPECT_EQ(st.fpExceptionFlags, V);
		}
		FpState st;
		EXPECT_EQ(single32ToInt32(st, 0xFFC00000), INT32_MAX);
		EXPECT_EQ(double64ToInt64TowardZero(st, 0xFFF0000000000001ull), INT64_MAX);
		EXPECT_EQ(quad128ToInt32TowardZero(st, Quad128{0xFFFF800000000000ull, 0}), INT32_MAX);
		EXPECT_EQ(single32ToInt32(st, 0xFF800000), INT32_MIN); // -inf keeps its sign
		EXPECT_EQ(st.fpExceptionFlags, V);
	}

	TEST(SoftFloatState, EachUnitKeepsItsOwnModeAndFlags)
	{
		FpState first = inMode(roundTowardPositive);
		FpState second;
		const Extended80 third = ext(0x3FFD, 0xAAAAAAAAAAAAAAABull); // about 1/3
		// The operand is slightly more than 1/3, so three times it is 1 + 2^-65, a quarter of a
		// unit above 1.0. Toward positive goes to the next value up, nearest returns 1.0, and both
		// are inexact.
		const Extended80 up = extended80Mul(first, third, ext(0x4000, 0xC000000000000000ull));
		const Extended80 nearest = extended80Mul(second, third, ext(0x4000, 0xC000000000000000ull));
		EXPECT_NE(up, nearest);
		FpState untouched;
		extended80Div(first, one, posZero);
		// The division adds its flag to the inexact left by the multiplication. The other two
		// states show that neither call reaches beyond the FpState passed to it.
		EXPECT_EQ(first.fpExceptionFlags, X | Z);
		EXPECT_EQ(second.fpExceptionFlags, X);
		EXPECT_EQ(untouched.fpExceptionFlags, 0);
	}
} // namespace
