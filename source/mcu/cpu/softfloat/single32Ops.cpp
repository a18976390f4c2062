/*
 * Implements arithmetic, remainder, square root and conversions for 32-bit floats. Addition,
 * subtraction and integral rounding forward to the shared HiddenBitOps template, while multiply,
 * divide and root let it settle special operands and then compute in 64-bit integers. Those
 * results reach roundPackSingle32 with the leading 1 at bit 30 and an exponent one too low, which
 * packing makes up. Remainder goes through the extended format.
 */
#include "mcu/cpu/softfloat/fpOperations.h"
#include "mcu/cpu/softfloat/hiddenBitFormat.h"

namespace cpu68k
{
	namespace
	{
		using F = detail::Single32Desc;
		using Ops = detail::HiddenBitOps<F>;

		// Exponent and significand (hidden bit set) of a finite non-zero operand.
		void unpack(Single32 _a, int32_t& _exp, uint32_t& _sig)
		{
			_exp = expSingle32(_a);
			_sig = fracSingle32(_a);
			if (_exp == 0)
			{
				const NormSingle32 n = normSubnormalSingle32(_sig);
				_exp = n.exp;
				_sig = n.sig;
			}
			// A subnormal has been normalised by now, so its leading 1 already sits at the hidden
			// position and the OR changes nothing.
			_sig |= F::hidden;
		}
	} // namespace

	Single32 single32AddMagnitudes(FpState& _st, Single32 _a, Single32 _b, bool _sign)
	{
		return Ops::addMagnitudes(_st, _a, _b, _sign);
	}
	Single32 single32SubMagnitudes(FpState& _st, Single32 _a, Single32 _b, bool _sign)
	{
		return Ops::subMagnitudes(_st, _a, _b, _sign);
	}
	Single32 single32Add(FpState& _st, Single32 _a, Single32 _b)
	{
		return Ops::add(_st, _a, _b);
	}
	Single32 single32Sub(FpState& _st, Single32 _a, Single32 _b)
	{
		return Ops::sub(_st, _a, _b);
	}
	Single32 single32RoundToIntegral(FpState& _st, Single32 _a)
	{
		return Ops::roundToIntegral(_st, _a);
	}

	Single32 single32Mul(FpState& _st, Single32 _a, Single32 _b)
	{
		Single32 special;
		// This has to run first, because unpack needs finite operands with a leading 1 to find.
		if (Ops::mulSpecial(_st, _a, _b, special))
			return special;
		int32_t expA, expB;
		uint32_t sigA, sigB;
		unpack(_a, expA, sigA);
		unpack(_b, expB, sigB);
		int32_t exp = expA + expB - 0x7F;
		const uint64_t product = static_cast<uint64_t>(sigA << 7) * (sigB << 8);
		uint32_t z = static_cast<uint32_t>(shiftRightSticky64(product, 32));
		// The product's leading 1 is at bit 29 or 30 of z. 1 * 1 gives bit 29, so z doubles and
		// exp drops from 0x7F to 0x7E; 1.5 * 1.5 = 2.25 already reaches bit 30.
		if (static_cast<int32_t>(z << 1) >= 0)
		{
			z <<= 1;
			--exp;
		}
		return roundPackSingle32(_st, signSingle32(_a) != signSingle32(_b), exp, z);
	}

	Single32 single32Div(FpState& _st, Single32 _a, Single32 _b)
	{
		Single32 special;
		if (Ops::divSpecial(_st, _a, _b, special))
			return special;
		int32_t expA, expB;
		uint32_t sigA, sigB;
		unpack(_a, expA, sigA);
		unpack(_b, expB, sigB);
		int32_t exp = expA - expB + 0x7D;
		sigA <<= 7;
		sigB <<= 8;
		// Halves the dividend when its significand is not below the divisor's, so the quotient's
		// leading 1 lands at bit 30. For 1 / 1, z is 0x40000000 and exp 0x7E.
		if (sigB <= sigA + sigA)
		{
			sigA >>= 1;
			++exp;
		}
		const uint64_t dividend = static_cast<uint64_t>(sigA) << 32;
		uint32_t z = static_cast<uint32_t>(dividend / sigB);
		// Rounding drops 7 bits, a half bit and six below it. If those six are non-zero the
		// quotient already reads as inexact; otherwise multiplying back reveals a lost remainder.
		if ((z & 0x3F) == 0)
			z |= static_cast<uint64_t>(sigB) * z != dividend;
		return roundPackSingle32(_st, signSingle32(_a) != signSingle32(_b), exp, z);
	}

	Single32 single32Sqrt(FpState& _st, Single32 _a)
	{
		Single32 special;
		if (Ops::sqrtSpecial(_st, _a, special))
			return special;
		int32_t expA;
		uint32_t sigA;
		unpack(_a, expA, sigA);
		const int32_t exp = ((expA - 0x7F) >> 1) + 0x7E;
		sigA <<= 8;
		uint32_t z = sqrtEstimate32(expA, sigA) + 2;
		// Only when the seven bits below the half bit are this small could an error in the
		// estimate change the rounding, so the exact remainder is computed just then.
		if ((z & 0x7F) <= 5)
		{
			// Adding 2 wrapped past 32 bits, so the root is just under the top of its range and
			// the largest significand goes to rounding.
			if (z < 2)
				return roundPackSingle32(_st, false, exp, 0x7FFFFFFF);
			sigA >>= expA & 1;
			uint64_t rem = (static_cast<uint64_t>(sigA) << 32) - static_cast<uint64_t>(z) * z;
			while (static_cast<int64_t>(rem) < 0)
			{
				--z;
				// Going from z + 1 to z lowers the square by 2z + 1, so rem stays exact without
				// another multiplication. For an input of 1.0 the exact root is z = 0x80000000,
				// where rem is 0.
				rem += (static_cast<uint64_t>(z) << 1) | 1;
			}
			z |= rem != 0;
		}
		return roundPackSingle32(_st, false, exp, shiftRightSticky32(z, 1));
	}

	Single32 single32Rem(FpState& _st, Single32 _a, Single32 _b)
	{
		Single32 special;
		if (Ops::remSpecial(_st, _a, _b, special))
			return special;
		// Finite operands: the remainder is exact in the operands' own format, so the extended
		// remainder of the widened values narrows back without rounding.
		return extended80ToSingle32(_st, extended80Rem(_st, single32ToExtended80(_st, _a), single32ToExtended80(_st, _b)));
	}

	int32_t single32ToInt32(FpState& _st, Single32 _a)
	{
		return detail::unpackedToInt32(_st, detail::unpackForInt<F>(_a));
	}
	int32_t single32ToInt32TowardZero(FpState& _st, Single32 _a)
	{
		return detail::unpackedToInt32TowardZero(_st, detail::unpackForInt<F>(_a));
	}
	int64_t single32ToInt64(FpState& _st, Single32 _a)
	{
		return detail::unpackedToInt64(_st, detail::unpackForInt<F>(_a));
	}
	int64_t single32ToInt64TowardZero(FpState& _st, Single32 _a)
	{
		return detail::unpackedToInt64TowardZero(_st, detail::unpackForInt<F>(_a));
	}

	Double64 single32ToDouble64(FpState& _st, Single32 _a)
	{
		int32_t exp = expSingle32(_a);
		uint32_t frac = fracSingle32(_a);
		const bool sign = signSingle32(_a);
		if (exp == 0xFF)
			return frac ? fromNanPayloadDouble64(toNanPayloadSingle32(_st, _a)) : packDouble64(sign, 0x7FF, 0);
		if (exp == 0)
		{
			if (frac == 0)
				return packDouble64(sign, 0, 0);
			const NormSingle32 n = normSubnormalSingle32(frac);
			exp = n.exp;
			// The hidden bit is masked off because it would add one to the exponent when packed.
			// Every non-zero single subnormal is normal in the wider format: 2^-149 gets -22 +
			// 0x380 = 0x36A.
			frac = n.sig & F::fracMask;
		}
		return packDouble64(sign, exp + 0x380, static_cast<uint64_t>(frac) << 29);
	}

	Quad128 single32ToQuad128(FpState& _st, Single32 _a)
	{
		int32_t exp = expSingle32(_a);
		uint32_t frac = fracSingle32(_a);
		const bool sign = signSingle32(_a);
		if (exp == 0xFF)
			return frac ? fromNanPayloadQuad128(toNanPayloadSingle32(_st, _a)) : packQuad128(sign, 0x7FFF, 0, 0);
		if (exp == 0)
		{
			if (frac == 0)
				return packQuad128(sign, 0, 0, 0);
			const NormSingle32 n = normSubnormalSingle32(frac);
			exp = n.exp;
			frac = n.sig & F::fracMask;
		}
		// Rebiases by 0x3FFF - 0x7F and moves the 23-bit fraction to the top of the 48 bits in the
		// high word, so nothing is rounded.
		return packQuad128(sign, exp + 0x3F80, static_cast<uint64_t>(frac) << 25, 0);
	}

	Single32 int32ToSingle32(FpState& _st, int32_t _a)
	{
		if (_a == 0)
			return 0;
		// The magnitude 2^31 would occupy bit 31, above the bit 30 that exponent 0x9C assumes, so
		// its encoding is returned directly.
		if (_a == INT32_MIN)
			return 0xCF000000u;
		const bool sign = _a < 0;
		const uint32_t magnitude = sign ? 0u - static_cast<uint32_t>(_a) : static_cast<uint32_t>(_a);
		return normRoundPackSingle32(_st, sign, 0x9C, magnitude);
	}

	Single32 int64ToSingle32(FpState& _st, int64_t _a)
	{
		if (_a == 0)
			return 0;
		const bool sign = _a < 0;
		const uint64_t magnitude = sign ? 0ull - static_cast<uint64_t>(_a) : static_cast<uint64_t>(_a);
		// Distance from the leading 1 to bit 23. If it is not negative, the magnitude fits in 24
		// bits and converts exactly: 1 gives shift 23 and exponent 0x7E, which the hidden bit
		// raises to 0x7F.
		int shift = leadingZeros64(magnitude) - 40;
		if (shift >= 0)
			return packSingle32(sign, 0x95 - shift, static_cast<uint32_t>(magnitude << shift));
		// Aims for bit 30 instead, leaving 7 bits for rounding. Magnitudes of 2^31 and above must
		// move right, with lost bits kept as sticky.
		shift += 7;
		const uint64_t sig = shift < 0 ? shiftRightSticky64(magnitude, -shift) : magnitude << shift;
		return roundPackSingle32(_st, sign, 0x9C - shift, static_cast<uint32_t>(sig));
	}
} // namespace cpu68k
