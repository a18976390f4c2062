/*
 * Does binary64 arithmetic and conversion on integer bit patterns. Addition, subtraction, rounding
 * to integral and special operands go to the shared HiddenBitOps template, while multiply, divide
 * and square root are worked out here. Those three settle special operands first, then unpack,
 * build a significand with its leading one at bit 62 and a sticky bit 0, and leave rounding to
 * roundPackDouble64.
 */
#include "mcu/cpu/softfloat/fpOperations.h"
#include "mcu/cpu/softfloat/hiddenBitFormat.h"

namespace cpu68k
{
	namespace
	{
		using F = detail::Double64Desc;
		using Ops = detail::HiddenBitOps<F>;

		// Needs a finite, nonzero operand: a zero fraction has no leading one to normalize, so the
		// special-case tests must run first. The significand returns with its leading one at bit
		// 52.
		void unpack(Double64 _a, int32_t& _exp, uint64_t& _sig)
		{
			_exp = expDouble64(_a);
			_sig = fracDouble64(_a);
			if (_exp == 0)
			{
				const NormDouble64 n = normSubnormalDouble64(_sig);
				_exp = n.exp;
				_sig = n.sig;
			}
			_sig |= F::hidden;
		}
	} // namespace

	Double64 double64AddMagnitudes(FpState& _st, Double64 _a, Double64 _b, bool _sign)
	{
		return Ops::addMagnitudes(_st, _a, _b, _sign);
	}
	Double64 double64SubMagnitudes(FpState& _st, Double64 _a, Double64 _b, bool _sign)
	{
		return Ops::subMagnitudes(_st, _a, _b, _sign);
	}
	Double64 double64Add(FpState& _st, Double64 _a, Double64 _b)
	{
		return Ops::add(_st, _a, _b);
	}
	Double64 double64Sub(FpState& _st, Double64 _a, Double64 _b)
	{
		return Ops::sub(_st, _a, _b);
	}
	Double64 double64RoundToIntegral(FpState& _st, Double64 _a)
	{
		return Ops::roundToIntegral(_st, _a);
	}

	Double64 double64Mul(FpState& _st, Double64 _a, Double64 _b)
	{
		Double64 special;
		if (Ops::mulSpecial(_st, _a, _b, special))
			return special;
		int32_t expA, expB;
		uint64_t sigA, sigB;
		unpack(_a, expA, sigA);
		unpack(_b, expB, sigB);
		int32_t exp = expA + expB - 0x3FF;
		const Uint128 product = wideMul64x64(sigA << 10, sigB << 11);
		// The discarded low half survives as a sticky bit, so an inexact product is not mistaken
		// for a tie.
		uint64_t z = product.high | (product.low != 0);
		// Moves the leading one from bit 61 to 62. The exponent passed on is one below the biased
		// one, since packing adds the leading one into it: 1.0 x 1.0 gives z = 2^62 and exp 0x3FE.
		if (static_cast<int64_t>(z << 1) >= 0)
		{
			z <<= 1;
			--exp;
		}
		return roundPackDouble64(_st, signDouble64(_a) != signDouble64(_b), exp, z);
	}

	Double64 double64Div(FpState& _st, Double64 _a, Double64 _b)
	{
		Double64 special;
		if (Ops::divSpecial(_st, _a, _b, special))
			return special;
		int32_t expA, expB;
		uint64_t sigA, sigB;
		unpack(_a, expA, sigA);
		unpack(_b, expB, sigB);
		int32_t exp = expA - expB + 0x3FD;
		sigA <<= 10;
		sigB <<= 11;
		// Halving keeps the quotient in [2^62, 2^63), so it fits in 64 bits already normalized.
		if (sigB <= sigA + sigA)
		{
			sigA >>= 1;
			++exp;
		}
		uint64_t z = estimateQuotient128By64(sigA, 0, sigB);
		// The estimate may be slightly too large, which can alter rounding only next to a tie or
		// an exact value. Only then is the remainder computed and z stepped down until it is no
		// longer negative.
		if ((z & 0x1FF) <= 2)
		{
			Uint128 rem = wideSub128({sigA, 0}, wideMul64x64(sigB, z));
			while (static_cast<int64_t>(rem.high) < 0)
			{
				--z;
				rem = wideAdd128(rem, {0, sigB});
			}
			z |= rem.low != 0;
		}
		return roundPackDouble64(_st, signDouble64(_a) != signDouble64(_b), exp, z);
	}

	Double64 double64Sqrt(FpState& _st, Double64 _a)
	{
		Double64 special;
		if (Ops::sqrtSpecial(_st, _a, special))
			return special;
		int32_t expA;
		uint64_t sigA;
		unpack(_a, expA, sigA);
		const int32_t exp = ((expA - 0x3FF) >> 1) + 0x3FE;
		uint64_t z = sqrtEstimate32(expA, static_cast<uint32_t>(sigA >> 21));
		// An odd biased exponent is an even power of two and shifts by 8, an even one by 9,
		// leaving the exponent halved exactly: 1.0 gives 2^60 and the root 2^62.
		sigA <<= 9 - (expA & 1);
		// One Newton step, the mean of a/z and z, with both halves already divided by 2.
		z = estimateQuotient128By64(sigA, 0, z << 32) + (z << 30);
		if ((z & 0x1FF) <= 5)
		{
			uint64_t doubleZ = z << 1;
			Uint128 rem = wideSub128({sigA, 0}, wideMul64x64(z, z));
			while (static_cast<int64_t>(rem.high) < 0)
			{
				--z;
				doubleZ -= 2;
				// Lowering z by one raises the remainder by 2z + 1, taken with the new z.
				rem = wideAdd128(rem, {z >> 63, doubleZ | 1});
			}
			z |= (rem.high | rem.low) != 0;
		}
		return roundPackDouble64(_st, false, exp, z);
	}

	Double64 double64Rem(FpState& _st, Double64 _a, Double64 _b)
	{
		Double64 special;
		if (Ops::remSpecial(_st, _a, _b, special))
			return special;
		// Exact in the operands' format: the extended remainder of the widened values narrows back unrounded.
		return extended80ToDouble64(_st, extended80Rem(_st, double64ToExtended80(_st, _a), double64ToExtended80(_st, _b)));
	}

	int32_t double64ToInt32(FpState& _st, Double64 _a)
	{
		return detail::unpackedToInt32(_st, detail::unpackForInt<F>(_a));
	}
	int32_t double64ToInt32TowardZero(FpState& _st, Double64 _a)
	{
		return detail::unpackedToInt32TowardZero(_st, detail::unpackForInt<F>(_a));
	}
	int64_t double64ToInt64(FpState& _st, Double64 _a)
	{
		return detail::unpackedToInt64(_st, detail::unpackForInt<F>(_a));
	}
	int64_t double64ToInt64TowardZero(FpState& _st, Double64 _a)
	{
		return detail::unpackedToInt64TowardZero(_st, detail::unpackForInt<F>(_a));
	}

	Single32 double64ToSingle32(FpState& _st, Double64 _a)
	{
		int32_t exp = expDouble64(_a);
		const uint64_t frac = fracDouble64(_a);
		const bool sign = signDouble64(_a);
		if (exp == 0x7FF)
			return frac ? fromNanPayloadSingle32(toNanPayloadDouble64(_st, _a)) : packSingle32(sign, 0xFF, 0);
		uint32_t sig = static_cast<uint32_t>(shiftRightSticky64(frac, 22));
		// Zero must stay without a leading one. 0x381 is the bias difference 0x380 plus the one
		// that packing adds back: 1.0 goes from 0x3FF to 0x7E.
		if (exp || sig)
		{
			sig |= 0x40000000u;
			exp -= 0x381;
		}
		return roundPackSingle32(_st, sign, exp, sig);
	}

	Quad128 double64ToQuad128(FpState& _st, Double64 _a)
	{
		int32_t exp = expDouble64(_a);
		uint64_t frac = fracDouble64(_a);
		const bool sign = signDouble64(_a);
		if (exp == 0x7FF)
			return frac ? fromNanPayloadQuad128(toNanPayloadDouble64(_st, _a)) : packQuad128(sign, 0x7FFF, 0, 0);
		if (exp == 0)
		{
			if (frac == 0)
				return packQuad128(sign, 0, 0, 0);
			const NormDouble64 n = normSubnormalDouble64(frac);
			exp = n.exp;
			frac = n.sig & F::fracMask;
		}
		// Always exact: the 52 fraction bits move up by 60 across the two words.
		return packQuad128(sign, exp + 0x3C00, frac >> 4, frac << 60);
	}

	Double64 int32ToDouble64(FpState&, int32_t _a)
	{
		if (_a == 0)
			return 0;
		const bool sign = _a < 0;
		const uint32_t magnitude = sign ? 0u - static_cast<uint32_t>(_a) : static_cast<uint32_t>(_a);
		// Brings the leading one to bit 52, where it carries into the exponent: 1 shifts by 52 and
		// 0x3FE becomes 0x3FF.
		const int shift = leadingZeros32(magnitude) + 21;
		return packDouble64(sign, 0x432 - shift, static_cast<uint64_t>(magnitude) << shift);
	}

	Double64 int64ToDouble64(FpState& _st, int64_t _a)
	{
		if (_a == 0)
			return 0;
		// Its magnitude 2^63 occupies bit 63, one above the leading position used for rounding, so
		// -2^63 is returned as a constant.
		if (_a == INT64_MIN)
			return 0xC3E0000000000000ull;
		const bool sign = _a < 0;
		const uint64_t magnitude = sign ? 0ull - static_cast<uint64_t>(_a) : static_cast<uint64_t>(_a);
		return normRoundPackDouble64(_st, sign, 0x43C, magnitude);
	}
} // namespace cpu68k
