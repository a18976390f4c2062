/*
 * Computes the remainder and the square root of extended80 values, the two operations that build
 * their result through repeated or refined estimates. Both settle special operands first and
 * normalise the rest, since the estimates divide by a word whose top bit must be set. The
 * remainder runs a long division that keeps only the partial remainder and the latest quotient
 * bits, while the root refines a 32-bit estimate into two words. The final packing is left to the
 * shared rounding helpers.
 */
#include "mcu/cpu/softfloat/fpOperations.h"
#include "mcu/cpu/softfloat/sqrtCore.h"

namespace cpu68k
{
	Extended80 extended80Rem(FpState& _st, Extended80 _a, Extended80 _b)
	{
		int32_t expA = expExtended80(_a);
		int32_t expB = expExtended80(_b);
		uint64_t sigA = _a.mantissa;
		uint64_t sigB = _b.mantissa;
		bool sign = signExtended80(_a);

		if (expA == 0x7FFF)
		{
			if ((sigA << 1) || isNanExtended80(_b))
				return pickNanExtended80(_st, _a, _b);
			raiseFpFlags(_st, fpFlagInvalid);
			return defaultNanExtended80;
		}
		if (expB == 0x7FFF)
		{
			if (sigB << 1)
				return pickNanExtended80(_st, _a, _b);
			return _a;
		}
		if (expB == 0)
		{
			if (sigB == 0)
			{
				raiseFpFlags(_st, fpFlagInvalid);
				return defaultNanExtended80;
			}
			const NormExtended80 n = normSubnormalExtended80(sigB);
			expB = n.exp;
			sigB = n.mantissa;
		}
		if (expA == 0)
		{
			// Only a zero mantissa is a zero: exponent 0 with just the integer bit is 2^-16382.
			if (sigA == 0)
				return _a;
			const NormExtended80 n = normSubnormalExtended80(sigA);
			expA = n.exp;
			sigA = n.mantissa;
		}

		int32_t diff = expA - expB;
		Uint128 rem = {sigA, 0};
		// With a at least two exponents lower, |a| is under half of |b|, so the nearest quotient
		// is 0 and a itself is the remainder.
		if (diff < -1)
			return _a;
		if (diff == -1)
		{
			rem = {sigA >> 1, sigA << 63};
			diff = 0;
		}
		const uint64_t divisor = sigB | 0x8000000000000000ull;

		// Integer quotient bits come 62 at a time; only the last (partial) step and its parity matter.
		uint64_t q = divisor <= rem.high;
		if (q)
			rem.high -= divisor;
		diff -= 64;
		while (diff > 0)
		{
			q = estimateQuotient128By64(rem.high, rem.low, divisor);
			// The estimate may be slightly high; taking off 2 keeps the remainder from going
			// negative, and what is missed stays in rem for later steps.
			q = q > 2 ? q - 2 : 0;
			rem = wideSub128(rem, wideMul64x64(divisor, q));
			rem = shiftLeft128(rem, 62);
			diff -= 62;
		}
		diff += 64;
		Uint128 term;
		if (diff > 0)
		{
			q = estimateQuotient128By64(rem.high, rem.low, divisor);
			q = q > 2 ? q - 2 : 0;
			q >>= 64 - diff;
			rem = wideSub128(rem, wideMul64x64(divisor, q << (64 - diff)));
			term = shiftLeft128({0, divisor}, 64 - diff);
			// Makes up for the quotient units given away above, so that rem ends below one divisor
			// and the parity of q is right.
			while (wideLe128(term, rem))
			{
				++q;
				rem = wideSub128(rem, term);
			}
		}
		else
		{
			term = {divisor, 0};
		}
		// Choose between rem and rem - divisor: the smaller magnitude, the even quotient on a tie.
		const Uint128 alternate = wideSub128(term, rem);
		// For 5 rem 3, q is 1 and rem stands for 2; the alternate, 1, is smaller, so the result is
		// -1, that is 5 - 2*3.
		if (wideLt128(alternate, rem) || (wideEq128(alternate, rem) && (q & 1)))
		{
			rem = alternate;
			sign = !sign;
		}
		return normRoundPackExtended80(_st, sign, expB + diff, rem.high, rem.low);
	}

	Extended80 extended80Sqrt(FpState& _st, Extended80 _a)
	{
		int32_t expA = expExtended80(_a);
		uint64_t sigA = _a.mantissa;
		const bool sign = signExtended80(_a);

		if (expA == 0x7FFF)
		{
			if (sigA << 1)
				return pickNanExtended80(_st, _a, _a);
			if (!sign)
				return _a;
			raiseFpFlags(_st, fpFlagInvalid);
			return defaultNanExtended80;
		}
		if (sign)
		{
			if (sigA == 0)
				return expA == 0 ? _a : packExtended80(true, 0, 0);
			raiseFpFlags(_st, fpFlagInvalid);
			return defaultNanExtended80;
		}
		if (sigA == 0)
			return packExtended80(false, 0, 0);
		// The estimates divide by the root's top word: unnormals are normalised by value like
		// denormals, and exponent 0 reads as 1.
		if (expA == 0)
			expA = 1;
		if (!(sigA & 0x8000000000000000ull))
		{
			const int shift = leadingZeros64(sigA);
			sigA <<= shift;
			expA -= shift;
		}

		// Halves the unbiased exponent, rounding down: 4.0 has 0x4001 and its root gets 0x4000.
		const int32_t exp = ((expA - 0x3FFF) >> 1) + 0x3FFF;
		const uint32_t estimate = sqrtEstimate32(expA, static_cast<uint32_t>(sigA >> 32));
		// The bias is odd, so an even expA means an odd power of two; shifting one place less
		// doubles the radicand and makes up for the half lost above.
		const Uint128 radicand = shiftRightSticky128({sigA, 0}, 2 + (expA & 1));
		const Uint128 z = detail::sqrtTwoWords(radicand, estimate, 0x3FFFFFFFFFFFFFFFull);
		const Uint128 root = shiftLeft128(z, 1);
		return roundPackExtended80(_st, false, exp, root.high, root.low);
	}
} // namespace cpu68k
