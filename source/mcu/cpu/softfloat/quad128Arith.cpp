/*
 * Adds, subtracts, multiplies and divides 128-bit floating-point values as integers, with a
 * 112-bit fraction split over two 64-bit words. Add and subtract compare signs and pass the work
 * to a magnitude routine that aligns the smaller operand; multiply and divide settle NaN, infinity
 * and zero before unpacking. Results that may need rounding go to the round-and-pack helpers with
 * an exponent one below the true biased one, since the significand's hidden bit adds one to the
 * exponent field when packed. The rounding mode and exception flags travel in FpState.
 */
#include "mcu/cpu/softfloat/fpOperations.h"

namespace cpu68k
{
	namespace
	{
		constexpr uint64_t hiddenBit = 0x0001000000000000ull; // bit 48 of the high word

		Quad128 infinityQuad128(bool _sign)
		{
			return packQuad128(_sign, 0x7FFF, 0, 0);
		}

		Quad128 invalidQuad128(FpState& _st)
		{
			raiseFpFlags(_st, fpFlagInvalid);
			return defaultNanQuad128;
		}

		Uint128 fracOf(Quad128 _a)
		{
			return {fracHighQuad128(_a), _a.low};
		}
		bool isZeroFrac(Uint128 _f)
		{
			return (_f.high | _f.low) == 0;
		}
	} // namespace

	Quad128 quad128AddMagnitudes(FpState& _st, Quad128 _a, Quad128 _b, bool _sign)
	{
		const int32_t expA = expQuad128(_a), expB = expQuad128(_b);
		Uint128 sigA = fracOf(_a), sigB = fracOf(_b);
		int32_t diff = expA - expB;
		int32_t exp;
		uint64_t extra = 0;
		Uint128 sum;
		if (diff > 0)
		{
			if (expA == 0x7FFF)
				return isZeroFrac(sigA) ? _a : pickNanQuad128(_st, _a, _b);
			// A subnormal has the scale of exponent 1 and no hidden bit, so its real distance is
			// one less than the exponent fields suggest.
			if (expB == 0)
				--diff;
			else
				sigB.high |= hiddenBit;
			const Uint128Extra shifted = shiftRightSticky128Extra(sigB, 0, diff);
			sigB = shifted.value;
			extra = shifted.extra;
			exp = expA;
		}
		else if (diff < 0)
		{
			if (expB == 0x7FFF)
				return isZeroFrac(sigB) ? infinityQuad128(_sign) : pickNanQuad128(_st, _a, _b);
			if (expA == 0)
				++diff;
			else
				sigA.high |= hiddenBit;
			const Uint128Extra shifted = shiftRightSticky128Extra(sigA, 0, -diff);
			sigA = shifted.value;
			extra = shifted.extra;
			exp = expB;
		}
		else
		{
			if (expA == 0x7FFF)
				return (isZeroFrac(sigA) && isZeroFrac(sigB)) ? _a : pickNanQuad128(_st, _a, _b);
			sum = wideAdd128(sigA, sigB);
			// Two subnormals add exactly. A carry into bit 48 lands in the exponent field and
			// forms the right normal number.
			if (expA == 0)
				return packQuad128(_sign, 0, sum.high, sum.low);
			// Two hidden bits: the sum always moves up one place.
			sum.high |= 0x0002000000000000ull;
			const Uint128Extra shifted = shiftRightSticky128Extra(sum, 0, 1);
			return roundPackQuad128(_st, _sign, expA, shifted.value.high, shifted.value.low, shifted.extra);
		}
		// Sets the hidden bit of the larger operand, even when that is B: sigA was then shifted
		// down or is subnormal, so its bit 48 is clear and the OR acts as an addition. sigB must
		// not have received that bit earlier.
		sigA.high |= hiddenBit;
		sum = wideAdd128(sigA, sigB);
		--exp;
		// A carry to bit 49 cancels the decrement above. For 3 + 1 the aligned sum is 1.5 + 0.5 =
		// 2.0, so it moves down one place and exp stays 0x4000, which packs as 0x4001, the
		// exponent of 4.
		if (sum.high >= 0x0002000000000000ull)
		{
			++exp;
			const Uint128Extra shifted = shiftRightSticky128Extra(sum, extra, 1);
			return roundPackQuad128(_st, _sign, exp, shifted.value.high, shifted.value.low, shifted.extra);
		}
		return roundPackQuad128(_st, _sign, exp, sum.high, sum.low, extra);
	}

	Quad128 quad128SubMagnitudes(FpState& _st, Quad128 _a, Quad128 _b, bool _sign)
	{
		int32_t expA = expQuad128(_a), expB = expQuad128(_b);
		// 14 extra bits: the hidden bit sits at bit 62 of the high word.
		Uint128 sigA = shiftLeft128(fracOf(_a), 14), sigB = shiftLeft128(fracOf(_b), 14);
		constexpr uint64_t subHidden = 0x4000000000000000ull;
		const int32_t diff = expA - expB;
		if (diff > 0)
		{
			if (expA == 0x7FFF)
				return isZeroFrac(sigA) ? _a : pickNanQuad128(_st, _a, _b);
			int32_t d = diff;
			if (expB == 0)
				--d;
			else
				sigB.high |= subHidden;
			// Lost bits must survive as a sticky bit, or a difference just below a rounding
			// boundary would look exact.
			sigB = shiftRightSticky128(sigB, d);
			sigA.high |= subHidden;
			const Uint128 z = wideSub128(sigA, sigB);
			// The 14 compensates for the extra left shift and the 1 for the hidden bit added on
			// packing.
			return normRoundPackQuad128(_st, _sign, expA - 1 - 14, z.high, z.low);
		}
		if (diff < 0)
		{
			// B is subtracted, so an infinite B gives an infinity of the opposite sign to _sign.
			if (expB == 0x7FFF)
				return isZeroFrac(sigB) ? infinityQuad128(!_sign) : pickNanQuad128(_st, _a, _b);
			int32_t d = -diff;
			if (expA == 0)
				--d;
			else
				sigA.high |= subHidden;
			sigA = shiftRightSticky128(sigA, d);
			sigB.high |= subHidden;
			const Uint128 z = wideSub128(sigB, sigA);
			return normRoundPackQuad128(_st, !_sign, expB - 1 - 14, z.high, z.low);
		}
		if (expA == 0x7FFF)
			return (isZeroFrac(sigA) && isZeroFrac(sigB)) ? invalidQuad128(_st) : pickNanQuad128(_st, _a, _b);
		// Equal exponents need no hidden bits, because they would cancel. Two subnormals only need
		// their scale corrected to 1.
		if (expA == 0)
			expA = expB = 1;
		if (wideLt128(sigB, sigA))
		{
			const Uint128 z = wideSub128(sigA, sigB);
			return normRoundPackQuad128(_st, _sign, expA - 1 - 14, z.high, z.low);
		}
		if (wideLt128(sigA, sigB))
		{
			const Uint128 z = wideSub128(sigB, sigA);
			return normRoundPackQuad128(_st, !_sign, expB - 1 - 14, z.high, z.low);
		}
		// An exact zero difference is +0, except when rounding toward negative, where it is -0.
		return packQuad128(_st.fpRoundingMode == roundTowardNegative, 0, 0, 0);
	}

	Quad128 quad128Add(FpState& _st, Quad128 _a, Quad128 _b)
	{
		const bool signA = signQuad128(_a);
		return signA == signQuad128(_b) ? quad128AddMagnitudes(_st, _a, _b, signA) : quad128SubMagnitudes(_st, _a, _b, signA);
	}

	Quad128 quad128Sub(FpState& _st, Quad128 _a, Quad128 _b)
	{
		const bool signA = signQuad128(_a);
		return signA == signQuad128(_b) ? quad128SubMagnitudes(_st, _a, _b, signA) : quad128AddMagnitudes(_st, _a, _b, signA);
	}

	namespace
	{
		// Exponent and significand of a finite non-zero operand, hidden bit set at bit 48 of high.
		void unpack(Quad128 _a, int32_t& _exp, Uint128& _sig)
		{
			_exp = expQuad128(_a);
			_sig = fracOf(_a);
			if (_exp == 0)
			{
				const NormQuad128 n = normSubnormalQuad128(_sig.high, _sig.low);
				_exp = n.exp;
				_sig = {n.sigHigh, n.sigLow};
			}
			_sig.high |= hiddenBit;
		}
	} // namespace

	Quad128 quad128Mul(FpState& _st, Quad128 _a, Quad128 _b)
	{
		const int32_t expA0 = expQuad128(_a), expB0 = expQuad128(_b);
		const bool zeroA = expA0 == 0 && isZeroFrac(fracOf(_a));
		const bool zeroB = expB0 == 0 && isZeroFrac(fracOf(_b));
		const bool sign = signQuad128(_a) != signQuad128(_b);
		if (expA0 == 0x7FFF)
		{
			// B is tested for NaN here as well, so that infinity times NaN yields a NaN and not an
			// infinity.
			if (!isZeroFrac(fracOf(_a)) || isNanQuad128(_b))
				return pickNanQuad128(_st, _a, _b);
			return zeroB ? invalidQuad128(_st) : infinityQuad128(sign);
		}
		if (expB0 == 0x7FFF)
		{
			if (!isZeroFrac(fracOf(_b)))
				return pickNanQuad128(_st, _a, _b);
			return zeroA ? invalidQuad128(_st) : infinityQuad128(sign);
		}
		if (zeroA || zeroB)
			return packQuad128(sign, 0, 0, 0);
		int32_t expA, expB;
		Uint128 sigA, sigB;
		unpack(_a, expA, sigA);
		unpack(_b, expB, sigB);
		// Removes one bias of 0x3FFF plus one for packing: 1 * 1 gives 0x3FFE, which packs as
		// 0x3FFF.
		int32_t exp = expA + expB - 0x4000;
		// a * (b's fraction << 16) plus a << 128 for b's hidden bit: the 113x113-bit product shifted left 16.
		sigB.high &= ~hiddenBit;
		const Uint256 product = wideMul128x128(sigA, shiftLeft128(sigB, 16));
		Uint128 top = wideAdd128({product.w3, product.w2}, sigA);
		// Any non-zero bit in the lowest word is folded into bit 0, so rounding still sees the
		// product as inexact.
		uint64_t extra = product.w1 | (product.w0 != 0);
		if (top.high >= 0x0002000000000000ull)
		{
			const Uint128Extra shifted = shiftRightSticky128Extra(top, extra, 1);
			top = shifted.value;
			extra = shifted.extra;
			++exp;
		}
		return roundPackQuad128(_st, sign, exp, top.high, top.low, extra);
	}

	Quad128 quad128Div(FpState& _st, Quad128 _a, Quad128 _b)
	{
		const int32_t expA0 = expQuad128(_a), expB0 = expQuad128(_b);
		const bool zeroA = expA0 == 0 && isZeroFrac(fracOf(_a));
		const bool zeroB = expB0 == 0 && isZeroFrac(fracOf(_b));
		const bool sign = signQuad128(_a) != signQuad128(_b);
		if (expA0 == 0x7FFF)
		{
			if (!isZeroFrac(fracOf(_a)))
				return pickNanQuad128(_st, _a, _b);
			if (expB0 == 0x7FFF)
				return isZeroFrac(fracOf(_b)) ? invalidQuad128(_st) : pickNanQuad128(_st, _a, _b);
			// Infinity over zero ends here as an infinity, without the divide-by-zero flag.
			return infinityQuad128(sign);
		}
		if (expB0 == 0x7FFF)
			return isZeroFrac(fracOf(_b)) ? packQuad128(sign, 0, 0, 0) : pickNanQuad128(_st, _a, _b);
		if (zeroB)
		{
			if (zeroA)
				return invalidQuad128(_st);
			raiseFpFlags(_st, fpFlagDivideByZero);
			return infinityQuad128(sign);
		}
		if (zeroA)
			return packQuad128(sign, 0, 0, 0);
		int32_t expA, expB;
		Uint128 sigA, sigB;
		unpack(_a, expA, sigA);
		unpack(_b, expB, sigB);
		int32_t exp = expA - expB + 0x3FFD;
		sigA = shiftLeft128(sigA, 15);
		sigB = shiftLeft128(sigB, 15);
		// Halving keeps the dividend below the divisor, so the quotient fits in 128 bits with its
		// leading 1 at bit 127. The bit shifted out is zero after the shift by 15. For 1 / 1 the
		// quotient becomes 0.5 and exp 0x3FFE, which packs as 1.0.
		if (wideLe128(sigB, sigA))
		{
			sigA = {sigA.high >> 1, (sigA.high << 63) | (sigA.low >> 1)};
			++exp;
		}
		uint64_t q0 = estimateQuotient128By64(sigA.high, sigA.low, sigB.high);
		Uint192 rem = wideSub192({sigA.high, sigA.low, 0}, wideMul128x64(sigB, q0));
		// The estimate uses just the divisor's top word and can be too large; each pass takes one
		// off and adds the divisor back until the remainder is no longer negative.
		while (static_cast<int64_t>(rem.high) < 0)
		{
			--q0;
			rem = wideAdd192(rem, {0, sigB.high, sigB.low});
		}
		uint64_t q1 = estimateQuotient128By64(rem.mid, rem.low, sigB.high);
		// The final shift drops 15 bits: a half bit and 14 below it. If those 14 hold more than 4,
		// a slight overshoot cannot change the half bit or clear the sticky bits, so the exact
		// remainder is worked out only near a boundary.
		if ((q1 & 0x3FFF) <= 4)
		{
			Uint192 exact = wideSub192({rem.mid, rem.low, 0}, wideMul128x64(sigB, q1));
			while (static_cast<int64_t>(exact.high) < 0)
			{
				--q1;
				exact = wideAdd192(exact, {0, sigB.high, sigB.low});
			}
			q1 |= (exact.high | exact.mid | exact.low) != 0;
		}
		const Uint128Extra z = shiftRightSticky128Extra({q0, q1}, 0, 15);
		return roundPackQuad128(_st, sign, exp, z.value.high, z.value.low, z.extra);
	}
} // namespace cpu68k
