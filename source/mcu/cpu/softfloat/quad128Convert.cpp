/*
 * Converts 128-bit floats to and from integers and narrower floats, and rounds them to integral
 * values. Integer results start from one unpacked form handed to shared detail helpers, while
 * integer inputs are reduced to a sign and an unsigned magnitude. Narrowing folds discarded bits
 * into a sticky bit before the target format's rounding helper runs.
 */
#include "mcu/cpu/softfloat/fpOperations.h"
#include "mcu/cpu/softfloat/hiddenBitFormat.h"

namespace cpu68k
{
	namespace
	{
		detail::UnpackedForInt unpackForInt(Quad128 _a)
		{
			detail::UnpackedForInt u;
			u.sign = signQuad128(_a);
			const int32_t e = expQuad128(_a);
			Uint128 sig{fracHighQuad128(_a), _a.low};
			if (e == 0x7FFF)
			{
				u.nan = (sig.high | sig.low) != 0;
				u.infinite = !u.nan;
				return u;
			}
			if (e != 0)
				sig.high |= 0x0001000000000000ull;
			// Subnormals share the scale of exponent 1. The shift below puts a normal number's
			// leading 1 at bit 127.
			u.exp = (e == 0 ? 1 : e) - 0x3FFF;
			u.sig = shiftLeft128(sig, 15);
			return u;
		}

		Quad128 quadFromMagnitude(bool _sign, uint64_t _magnitude)
		{
			// Zero has no leading 1 to normalise, and it is given a positive sign.
			if (_magnitude == 0)
				return packQuad128(false, 0, 0, 0);
			// Leading 1 to bit 48 of the high word: shift the 64-bit magnitude left by lz + 49.
			const int shift = leadingZeros64(_magnitude) + 49;
			Uint128 sig = shift >= 64 ? Uint128{_magnitude << (shift - 64), 0} : shiftLeft128({0, _magnitude}, shift);
			// The hidden bit is still in sig and adds one to the exponent: magnitude 1 has shift
			// 112, so 0x3FFE becomes 0x3FFF.
			return packQuad128(_sign, 0x406E - shift, sig.high, sig.low);
		}

		uint64_t magnitudeOf(int64_t _a)
		{
			// Negating as unsigned avoids signed overflow, so INT64_MIN gives 2^63.
			return _a < 0 ? 0ull - static_cast<uint64_t>(_a) : static_cast<uint64_t>(_a);
		}
	} // namespace

	int32_t quad128ToInt32(FpState& _st, Quad128 _a)
	{
		return detail::unpackedToInt32(_st, unpackForInt(_a));
	}
	int32_t quad128ToInt32TowardZero(FpState& _st, Quad128 _a)
	{
		return detail::unpackedToInt32TowardZero(_st, unpackForInt(_a));
	}
	int64_t quad128ToInt64(FpState& _st, Quad128 _a)
	{
		return detail::unpackedToInt64(_st, unpackForInt(_a));
	}
	int64_t quad128ToInt64TowardZero(FpState& _st, Quad128 _a)
	{
		return detail::unpackedToInt64TowardZero(_st, unpackForInt(_a));
	}

	Quad128 int32ToQuad128(FpState&, int32_t _a)
	{
		return quadFromMagnitude(_a < 0, magnitudeOf(_a));
	}
	Quad128 int64ToQuad128(FpState&, int64_t _a)
	{
		return quadFromMagnitude(_a < 0, magnitudeOf(_a));
	}

	Single32 quad128ToSingle32(FpState& _st, Quad128 _a)
	{
		int32_t exp = expQuad128(_a);
		const bool sign = signQuad128(_a);
		const uint64_t high = fracHighQuad128(_a) | (_a.low != 0);
		if (exp == 0x7FFF)
			return high ? fromNanPayloadSingle32(toNanPayloadQuad128(_st, _a)) : packSingle32(sign, 0xFF, 0);
		uint32_t sig = static_cast<uint32_t>(shiftRightSticky64(high, 18));
		// A true zero skips this and stays a signed zero. Any other fraction leaves sig non-zero
		// through its sticky bit.
		if (exp || sig)
		{
			sig |= 0x40000000u;
			// This is the bias difference 0x3F80 plus one for packing: 1.0 goes from 0x3FFF to
			// 0x7E, which packs as 0x7F.
			exp -= 0x3F81;
		}
		return roundPackSingle32(_st, sign, exp, sig);
	}

	Double64 quad128ToDouble64(FpState& _st, Quad128 _a)
	{
		int32_t exp = expQuad128(_a);
		const bool sign = signQuad128(_a);
		const Uint128 frac{fracHighQuad128(_a), _a.low};
		if (exp == 0x7FFF)
			return (frac.high | frac.low) ? fromNanPayloadDouble64(toNanPayloadQuad128(_st, _a)) : packDouble64(sign, 0x7FF, 0);
		const Uint128 shifted = shiftLeft128(frac, 14);
		uint64_t sig = shifted.high | (shifted.low != 0);
		if (exp || sig)
		{
			sig |= 0x4000000000000000ull;
			exp -= 0x3C01;
		}
		return roundPackDouble64(_st, sign, exp, sig);
	}

	Quad128 quad128RoundToIntegral(FpState& _st, Quad128 _a)
	{
		const int32_t exp = expQuad128(_a);
		const bool sign = signQuad128(_a);
		// From 0x406F, which is 0x3FFF + 112, the lowest fraction bit weighs at least 1, so finite
		// values are already integral.
		if (exp >= 0x406F)
			return isNanQuad128(_a) ? pickNanQuad128(_st, _a, _a) : _a;
		if (exp <= 0x3FFE)
		{
			if (((_a.high << 1) | _a.low) == 0)
				return _a;
			raiseFpFlags(_st, fpFlagInexact);
			const Quad128 one = packQuad128(sign, 0x3FFF, 0, 0);
			const Quad128 zero = packQuad128(sign, 0, 0, 0);
			switch (_st.fpRoundingMode)
			{
			case roundTiesToEven:
				// Exponent 0x3FFE covers 0.5 up to 1. Exactly 0.5 has a zero fraction and ties to
				// the even value, zero.
				return (exp == 0x3FFE && (fracHighQuad128(_a) | _a.low)) ? one : zero;
			case roundTowardNegative:
				return sign ? one : zero;
			case roundTowardPositive:
				return sign ? zero : one;
			default:
				return zero;
			}
		}
		// Round the whole encoding as one 128-bit integer; a carry runs into the exponent.
		const int lastBitIndex = 0x406F - exp; // 1..112
		const Uint128 lastBit = lastBitIndex >= 64 ? Uint128{1ull << (lastBitIndex - 64), 0} : Uint128{0, 1ull << lastBitIndex};
		const Uint128 roundMask = wideSub128(lastBit, {0, 1});
		Uint128 z{_a.high, _a.low};
		const uint8_t mode = _st.fpRoundingMode;
		if (mode == roundTiesToEven)
		{
			// Adds one half. At index 64 the unit bit is in the high word but the half bit is bit
			// 63 of the low word, hence the special case.
			z = wideAdd128(z, lastBitIndex >= 65 ? Uint128{lastBit.high >> 1, 0}
												 : Uint128{0, lastBitIndex == 64 ? 0x8000000000000000ull : lastBit.low >> 1});
			// All-zero bits below the unit mean an exact tie, so the unit bit is cleared to make
			// the result even: 2.5 becomes 3.0, then 2.0.
			if (((z.high & roundMask.high) | (z.low & roundMask.low)) == 0)
			{
				z.high &= ~lastBit.high;
				z.low &= ~lastBit.low;
			}
		}
		else if ((mode == roundTowardNegative && sign) || (mode == roundTowardPositive && !sign))
		{
			// Adding the full mask carries into the unit bit whenever any fraction bit is set, and
			// leaves integral values alone.
			z = wideAdd128(z, roundMask);
		}
		z.high &= ~roundMask.high;
		z.low &= ~roundMask.low;
		const Quad128 result{z.high, z.low};
		if (result != _a)
			raiseFpFlags(_st, fpFlagInexact);
		return result;
	}
} // namespace cpu68k
