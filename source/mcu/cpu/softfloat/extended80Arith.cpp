/*
 * Adds, subtracts, multiplies and divides extended80 values using integer words alone. Each
 * routine settles NaNs and infinities first, then zeros, because the arithmetic below those tests
 * assumes finite operands. What remains is a sign, a biased exponent and a 64-bit significand with
 * a second word of lower bits, which the round-and-pack helpers turn into the result. Addition and
 * subtraction merely compare signs and hand over to two magnitude routines, so each of those
 * serves both operations.
 */
#include "mcu/cpu/softfloat/fpOperations.h"

namespace cpu68k
{
	namespace
	{
		// Bit 63 is the explicit leading one of this format; shifting a mantissa left by one drops
		// it and leaves just the fraction.
		constexpr uint64_t integerBit = 0x8000000000000000ull;

		Extended80 infinityExtended80(bool _sign)
		{
			return packExtended80(_sign, 0x7FFF, integerBit);
		}

		Extended80 invalidExtended80(FpState& _st)
		{
			raiseFpFlags(_st, fpFlagInvalid);
			return defaultNanExtended80;
		}

		// Divide needs the integer bit set (its estimates divide by the top word), so an unnormal
		// operand is normalised by value here, like a denormal. Exponent 0 reads as 1.
		void normaliseForDivision(int32_t& _exp, uint64_t& _mantissa)
		{
			if (_mantissa == 0)
				return;
			if (_exp == 0)
				_exp = 1;
			if (_mantissa & integerBit)
				return;
			// With exponent 5 and mantissa 0x2000000000000000 the shift is 2, giving exponent 3
			// and 0x8000000000000000. The exponent is signed because a denormal ends at 1 - shift,
			// which can be zero or negative.
			const int shift = leadingZeros64(_mantissa);
			_mantissa <<= shift;
			_exp -= shift;
		}

		// A pseudo-denormal (exponent 0 with the integer bit set) has the value of exponent 1; the
		// magnitude routines rely on the larger exponent meaning the larger magnitude.
		Extended80 withoutPseudoDenormal(Extended80 _a)
		{
			// The exponent field is 0 here, so OR-ing in 1 makes it exactly 1 and leaves the sign
			// bit alone.
			if (expExtended80(_a) == 0 && (_a.mantissa & integerBit))
				_a.signExp |= 1;
			return _a;
		}
	} // namespace

	Extended80 extended80AddMagnitudes(FpState& _st, Extended80 _a, Extended80 _b, bool _sign)
	{
		_a = withoutPseudoDenormal(_a);
		_b = withoutPseudoDenormal(_b);
		int32_t expA = expExtended80(_a);
		int32_t expB = expExtended80(_b);
		uint64_t sigA = _a.mantissa;
		uint64_t sigB = _b.mantissa;
		int32_t diff = expA - expB;
		int32_t exp;
		uint64_t extra = 0;

		if (diff > 0)
		{
			if (expA == 0x7FFF)
				return (sigA << 1) ? pickNanExtended80(_st, _a, _b) : _a;
			// Exponent 0 weighs the same as exponent 1, so the real distance is one less:
			// exponents 3 and 0 need a shift of 2.
			if (expB == 0)
				--diff;
			const Uint64Extra shifted = shiftRightSticky64Extra(sigB, 0, diff);
			sigB = shifted.value;
			extra = shifted.extra;
			exp = expA;
		}
		else if (diff < 0)
		{
			// The infinity is built from _sign, since b's own sign is the opposite one when a
			// subtraction led here.
			if (expB == 0x7FFF)
				return (sigB << 1) ? pickNanExtended80(_st, _a, _b) : infinityExtended80(_sign);
			if (expA == 0)
				++diff;
			const Uint64Extra shifted = shiftRightSticky64Extra(sigA, 0, -diff);
			sigA = shifted.value;
			extra = shifted.extra;
			exp = expB;
		}
		else
		{
			if (expA == 0x7FFF)
				return ((sigA | sigB) << 1) ? pickNanExtended80(_st, _a, _b) : _a;
			const uint64_t sum = sigA + sigB;
			if (expA == 0 && sum >= sigA)
			{
				// Two denormals: the sum is exact and at most reaches the smallest normal.
				if (sum == 0)
					return packExtended80(_sign, 0, 0);
				// The shift normalises the sum and the exponent follows from 1: a sum of 1 gives
				// shift 63 and exponent -62, while 2^63 gives shift 0 and exponent 1.
				const int shift = leadingZeros64(sum);
				return roundPackExtended80(_st, _sign, 1 - shift, sum << shift, 0);
			}
			exp = expA == 0 ? 1 : expA;
		}

		// A carry out of the 64-bit sum moves the result up by one binary place.
		uint64_t sum = sigA + sigB;
		// Unsigned wrap-around is the carry. For 1.0 + 1.0 both significands are 2^63, the sum
		// wraps to 0, and restoring the top bit with exponent 0x4000 gives 2.0.
		if (sum < sigA)
		{
			const Uint64Extra shifted = shiftRightSticky64Extra(sum, extra, 1);
			sum = shifted.value | integerBit;
			extra = shifted.extra;
			++exp;
		}
		return roundPackExtended80(_st, _sign, exp, sum, extra);
	}

	Extended80 extended80SubMagnitudes(FpState& _st, Extended80 _a, Extended80 _b, bool _sign)
	{
		_a = withoutPseudoDenormal(_a);
		_b = withoutPseudoDenormal(_b);
		int32_t expA = expExtended80(_a);
		int32_t expB = expExtended80(_b);
		const uint64_t sigA = _a.mantissa;
		const uint64_t sigB = _b.mantissa;
		int32_t diff = expA - expB;
		int32_t exp;
		Uint128 difference;

		if (diff > 0)
		{
			if (expA == 0x7FFF)
				return (sigA << 1) ? pickNanExtended80(_st, _a, _b) : _a;
			if (expB == 0)
				--diff;
			// The subtraction is 128 bits wide so that bits shifted out of the smaller operand
			// still borrow from the larger one; the sticky bit records those lost beyond that.
			difference = wideSub128({sigA, 0}, shiftRightSticky128({sigB, 0}, diff));
			exp = expA;
		}
		else if (diff < 0)
		{
			if (expB == 0x7FFF)
				return (sigB << 1) ? pickNanExtended80(_st, _a, _b) : infinityExtended80(!_sign);
			if (expA == 0)
				++diff;
			difference = wideSub128({sigB, 0}, shiftRightSticky128({sigA, 0}, -diff));
			// The operands were swapped to keep the difference positive, so the sign has to flip.
			_sign = !_sign;
			exp = expB;
		}
		else
		{
			if (expA == 0x7FFF)
			{
				if ((sigA | sigB) << 1)
					return pickNanExtended80(_st, _a, _b);
				// Infinity minus infinity has no value.
				return invalidExtended80(_st);
			}
			if (expA == 0)
				expA = expB = 1;
			if (sigB < sigA)
			{
				difference = {sigA - sigB, 0};
			}
			else if (sigA < sigB)
			{
				difference = {sigB - sigA, 0};
				_sign = !_sign;
			}
			else
			{
				// An exact zero is +0, except when rounding toward negative, where it is -0; the
				// operands' signs play no part.
				return packExtended80(_st.fpRoundingMode == roundTowardNegative, 0, 0);
			}
			exp = expA;
		}
		// Cancellation can clear leading bits, hence the normalising variant: 1.0 - 0.75 leaves
		// 0x2000000000000000 at exponent 0x3FFF, which is 0.25.
		return normRoundPackExtended80(_st, _sign, exp, difference.high, difference.low);
	}

	Extended80 extended80Add(FpState& _st, Extended80 _a, Extended80 _b)
	{
		const bool signA = signExtended80(_a);
		if (signA == signExtended80(_b))
			return extended80AddMagnitudes(_st, _a, _b, signA);
		return extended80SubMagnitudes(_st, _a, _b, signA);
	}

	Extended80 extended80Sub(FpState& _st, Extended80 _a, Extended80 _b)
	{
		const bool signA = signExtended80(_a);
		if (signA == signExtended80(_b))
			return extended80SubMagnitudes(_st, _a, _b, signA);
		return extended80AddMagnitudes(_st, _a, _b, signA);
	}

	Extended80 extended80Mul(FpState& _st, Extended80 _a, Extended80 _b)
	{
		int32_t expA = expExtended80(_a);
		int32_t expB = expExtended80(_b);
		uint64_t sigA = _a.mantissa;
		uint64_t sigB = _b.mantissa;
		const bool sign = signExtended80(_a) != signExtended80(_b);

		if (expA == 0x7FFF)
		{
			// b is tested for NaN here too, so that infinity times NaN yields the NaN and not the
			// result for infinity times zero.
			if ((sigA << 1) || isNanExtended80(_b))
				return pickNanExtended80(_st, _a, _b);
			if (expB == 0 && sigB == 0)
				return invalidExtended80(_st);
			return infinityExtended80(sign);
		}
		if (expB == 0x7FFF)
		{
			if (sigB << 1)
				return pickNanExtended80(_st, _a, _b);
			if (expA == 0 && sigA == 0)
				return invalidExtended80(_st);
			return infinityExtended80(sign);
		}
		if (expA == 0)
		{
			if (sigA == 0)
				return packExtended80(sign, 0, 0);
			const NormExtended80 n = normSubnormalExtended80(sigA);
			expA = n.exp;
			sigA = n.mantissa;
		}
		if (expB == 0)
		{
			if (sigB == 0)
				return packExtended80(sign, 0, 0);
			const NormExtended80 n = normSubnormalExtended80(sigB);
			expB = n.exp;
			sigB = n.mantissa;
		}
		// One bias is removed, less one, because the product is read with its leading one at bit
		// 127. For 1.0 * 1.0 this gives 0x4000; the product's leading one is at bit 126, so the
		// step below shifts once and returns to 0x3FFF.
		int32_t exp = expA + expB - 0x3FFE;
		Uint128 product = wideMul64x64(sigA, sigB);
		if (static_cast<int64_t>(product.high) > 0)
		{
			product = shiftLeft128(product, 1);
			--exp;
		}
		return roundPackExtended80(_st, sign, exp, product.high, product.low);
	}

	Extended80 extended80Div(FpState& _st, Extended80 _a, Extended80 _b)
	{
		int32_t expA = expExtended80(_a);
		int32_t expB = expExtended80(_b);
		uint64_t sigA = _a.mantissa;
		uint64_t sigB = _b.mantissa;
		const bool sign = signExtended80(_a) != signExtended80(_b);

		if (expA == 0x7FFF)
		{
			if (sigA << 1)
				return pickNanExtended80(_st, _a, _b);
			if (expB == 0x7FFF)
			{
				if (sigB << 1)
					return pickNanExtended80(_st, _a, _b);
				return invalidExtended80(_st);
			}
			return infinityExtended80(sign);
		}
		if (expB == 0x7FFF)
		{
			if (sigB << 1)
				return pickNanExtended80(_st, _a, _b);
			return packExtended80(sign, 0, 0);
		}
		// Zero is recognised by the mantissa alone, and must be caught before normalisation and
		// the estimates divide by sigB.
		if (sigB == 0)
		{
			if (sigA == 0)
				return invalidExtended80(_st);
			raiseFpFlags(_st, fpFlagDivideByZero);
			return infinityExtended80(sign);
		}
		if (sigA == 0)
			return packExtended80(sign, 0, 0);
		normaliseForDivision(expA, sigA);
		normaliseForDivision(expB, sigB);

		int32_t exp = expA - expB + 0x3FFE;
		Uint128 rem = {sigA, 0};
		// Halving the dividend keeps its high word below the divisor, so the quotient fits 64 bits
		// with its top bit set. For 1.0 / 1.0 the exponent goes from 0x3FFE to 0x3FFF and q0 is
		// 2^63.
		if (sigB <= sigA)
		{
			rem = {sigA >> 1, sigA << 63};
			++exp;
		}
		uint64_t q0 = estimateQuotient128By64(rem.high, rem.low, sigB);
		rem = wideSub128(rem, wideMul64x64(sigB, q0));
		// A negative remainder means the estimate was too high; each step takes one off q0 and
		// gives one divisor back.
		while (static_cast<int64_t>(rem.high) < 0)
		{
			--q0;
			rem = wideAdd128(rem, {0, sigB});
		}
		uint64_t q1 = estimateQuotient128By64(rem.low, 0, sigB);
		// A small error in q1 matters only near zero or the halfway point, where the low 63 bits
		// are tiny. Just then is the remainder worked out exactly and folded into the lowest bit
		// as sticky.
		if ((q1 & 0x7FFFFFFFFFFFFFFFull) < 5)
		{
			Uint128 exact = wideSub128({rem.low, 0}, wideMul64x64(sigB, q1));
			while (static_cast<int64_t>(exact.high) < 0)
			{
				--q1;
				exact = wideAdd128(exact, {0, sigB});
			}
			q1 |= (exact.high | exact.low) != 0;
		}
		return roundPackExtended80(_st, sign, exp, q0, q1);
	}
} // namespace cpu68k
