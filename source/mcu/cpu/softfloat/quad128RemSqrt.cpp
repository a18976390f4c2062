/*
 * Computes the nearest-multiple remainder and the square root of 128-bit floats. Both settle
 * special operands first, then work on unpacked significands. The remainder is reduced by long
 * division in steps, while the root comes from a 32-bit estimate refined by sqrtTwoWords and then
 * rounded.
 */
#include "mcu/cpu/softfloat/fpOperations.h"
#include "mcu/cpu/softfloat/sqrtCore.h"

namespace cpu68k
{
	namespace
	{
		constexpr uint64_t hiddenBit = 0x0001000000000000ull;

		Uint128 fracOf(Quad128 _a)
		{
			return {fracHighQuad128(_a), _a.low};
		}
		bool isZeroFrac(Uint128 _f)
		{
			return (_f.high | _f.low) == 0;
		}

		Quad128 invalidQuad128(FpState& _st)
		{
			raiseFpFlags(_st, fpFlagInvalid);
			return defaultNanQuad128;
		}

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

		bool wideGe192(const Uint192& _a, const Uint128& _b)
		{
			// Treats _a as unsigned, so the caller must first bring a negative value back to zero
			// or above.
			return _a.high != 0 || !wideLt128({_a.mid, _a.low}, _b);
		}
	} // namespace

	Quad128 quad128Rem(FpState& _st, Quad128 _a, Quad128 _b)
	{
		const int32_t expA0 = expQuad128(_a), expB0 = expQuad128(_b);
		if (expA0 == 0x7FFF)
			return (!isZeroFrac(fracOf(_a)) || isNanQuad128(_b)) ? pickNanQuad128(_st, _a, _b) : invalidQuad128(_st);
		if (expB0 == 0x7FFF)
			return isZeroFrac(fracOf(_b)) ? _a : pickNanQuad128(_st, _a, _b);
		if (expB0 == 0 && isZeroFrac(fracOf(_b)))
			return invalidQuad128(_st);
		if (expA0 == 0 && isZeroFrac(fracOf(_a)))
			return _a;
		int32_t expA, expB;
		Uint128 sigA, sigB;
		unpack(_a, expA, sigA);
		unpack(_b, expB, sigB);
		int32_t diff = expA - expB;
		// Here |a| is below half of |b|, so the nearest multiple is zero and a is its own
		// remainder.
		if (diff < -1)
			return _a;

		// Partial remainder and divisor with the divisor's leading 1 at bit 127; a dividend one
		// binade below the divisor enters halved.
		const Uint128 divisor = shiftLeft128(sigB, 15);
		Uint128 rem = shiftLeft128(sigA, diff < 0 ? 14 : 15);
		if (diff < 0)
			diff = 0;
		// From here on rem stays below the divisor, which each step needs so that its quotient
		// fits in k bits. Later only q's lowest bit matters, so earlier quotient bits can be
		// dropped.
		uint64_t q = wideLe128(divisor, rem);
		if (q)
			rem = wideSub128(rem, divisor);
		// Up to 61 quotient bits per step: rem = (rem << k) mod divisor, with the step quotient from
		// the estimate by the divisor's top word and a few exact corrections either way.
		while (diff > 0)
		{
			const int k = diff < 61 ? diff : 61;
			q = estimateQuotient128By64(rem.high, rem.low, divisor.high) >> (64 - k);
			Uint192 t{rem.high >> (64 - k), (rem.high << k) | (rem.low >> (64 - k)), rem.low << k};
			t = wideSub192(t, wideMul128x64(divisor, q));
			while (static_cast<int64_t>(t.high) < 0)
			{
				t = wideAdd192(t, {0, divisor.high, divisor.low});
				--q;
			}
			while (wideGe192(t, divisor))
			{
				t = wideSub192(t, {0, divisor.high, divisor.low});
				++q;
			}
			rem = {t.mid, t.low};
			diff -= k;
		}
		// Nearest multiple: rem or rem - divisor, the even quotient on a tie.
		bool sign = signQuad128(_a);
		// For 5 and 3, rem stands for 2 with q = 1; the alternate 1 is nearer, so the result is
		// -1. For 3 and 2 both are 1 and q is odd, which also gives -1.
		const Uint128 alternate = wideSub128(divisor, rem);
		if (wideLt128(alternate, rem) || (wideEq128(alternate, rem) && (q & 1)))
		{
			rem = alternate;
			sign = !sign;
		}
		return normRoundPackQuad128(_st, sign, expB - 16, rem.high, rem.low);
	}

	Quad128 quad128Sqrt(FpState& _st, Quad128 _a)
	{
		const int32_t expA0 = expQuad128(_a);
		const bool sign = signQuad128(_a);
		const bool zero = expA0 == 0 && isZeroFrac(fracOf(_a));
		if (expA0 == 0x7FFF)
		{
			if (!isZeroFrac(fracOf(_a)))
				return pickNanQuad128(_st, _a, _a);
			return sign ? invalidQuad128(_st) : _a;
		}
		if (sign)
			return zero ? _a : invalidQuad128(_st);
		if (zero)
			return packQuad128(false, 0, 0, 0);
		int32_t expA;
		Uint128 sigA;
		unpack(_a, expA, sigA);
		// Halves the unbiased exponent, rounding down. An odd one leaves a factor of 2, which the
		// radicand takes up through one more place of left shift below.
		const int32_t exp = ((expA - 0x3FFF) >> 1) + 0x3FFE;
		const uint32_t estimate = sqrtEstimate32(expA, static_cast<uint32_t>(sigA.high >> 17));
		const Uint128 radicand = shiftLeft128(sigA, 13 - (expA & 1));
		// The shift by 14 drops a half bit and 13 bits below it; 0x1FFF covers those 13.
		const Uint128 z = detail::sqrtTwoWords(radicand, estimate, 0x1FFF);
		const Uint128Extra root = shiftRightSticky128Extra(z, 0, 14);
		return roundPackQuad128(_st, false, exp, root.value.high, root.value.low, root.extra);
	}
} // namespace cpu68k
