/*
 * Converts extended80 to and from integers and the other floating formats, and rounds it to an
 * integral value in place. Conversions that can lose bits shift the significand into the target's
 * layout, keep a trace of what falls off, and leave rounding to the target's pack helper. Those
 * into a wider format are exact and only rebias and realign, normalising denormals where needed.
 * NaNs travel between floating formats as a NanPayload, and the TowardZero forms truncate by
 * themselves without consulting the rounding mode.
 */
#include "mcu/cpu/softfloat/fpOperations.h"

namespace cpu68k
{
	namespace
	{
		uint64_t magnitudeOf(int64_t _a)
		{
			// Negation is done in unsigned arithmetic, so INT64_MIN becomes 2^63 without signed
			// overflow.
			return _a < 0 ? 0ull - static_cast<uint64_t>(_a) : static_cast<uint64_t>(_a);
		}

		Extended80 extendedFromMagnitude(bool _sign, uint64_t _magnitude)
		{
			if (_magnitude == 0)
				return packExtended80(false, 0, 0);
			// 0x403E is the bias plus 63, the exponent at which bit 63 weighs 2^63. For 5 the
			// shift is 61, giving exponent 0x4001 and mantissa 0xA000000000000000.
			const int shift = leadingZeros64(_magnitude);
			return packExtended80(_sign, 0x403E - shift, _magnitude << shift);
		}

		// _value << _count as a 128-bit number, _count 0..127.
		Uint128 wideShiftLeft64(uint64_t _value, int _count)
		{
			if (_count >= 64)
				return {_value << (_count - 64), 0};
			return shiftLeft128({0, _value}, _count);
		}
	} // namespace

	// The state is unnamed because a 64-bit significand holds any int32 or int64 exactly: nothing
	// is rounded and no flag can arise.
	Extended80 int32ToExtended80(FpState&, int32_t _a)
	{
		return extendedFromMagnitude(_a < 0, magnitudeOf(_a));
	}
	Extended80 int64ToExtended80(FpState&, int64_t _a)
	{
		return extendedFromMagnitude(_a < 0, magnitudeOf(_a));
	}

	int32_t extended80ToInt32(FpState& _st, Extended80 _a)
	{
		const int32_t exp = expExtended80(_a);
		bool sign = signExtended80(_a);
		if (isNanExtended80(_a))
			sign = false;
		if (exp == 0x7FFF && _a.mantissa == 0)
		{
			// An infinity without its integer bit would shift down to 0: it saturates like any infinity.
			raiseFpFlags(_st, fpFlagInvalid);
			return sign ? INT32_MIN : INT32_MAX;
		}
		// This leaves seven fraction bits below the integer part for rounding: 1.0 has shift 56
		// and becomes 128.
		int shift = 0x4037 - exp;
		// Large exponents are held at a shift of 1; a set integer bit then still stands for 2^55,
		// far outside int32.
		if (shift <= 0)
			shift = 1;
		return roundPackInt32(_st, sign, shiftRightSticky64(_a.mantissa, shift));
	}

	int32_t extended80ToInt32TowardZero(FpState& _st, Extended80 _a)
	{
		const int32_t exp = expExtended80(_a);
		const bool sign = signExtended80(_a);
		const uint64_t sig = _a.mantissa;
		if (exp > 0x401E)
		{
			raiseFpFlags(_st, fpFlagInvalid);
			return (isNanExtended80(_a) || !sign) ? INT32_MAX : INT32_MIN;
		}
		if (exp < 0x3FFF)
		{
			if (exp || sig)
				raiseFpFlags(_st, fpFlagInexact);
			return 0;
		}
		// The exponent is now 0x3FFF to 0x401E, so the shift is 63 to 32: the integer part fits 32
		// bits and both shifts of sig stay in range.
		const int shift = 0x403E - exp;
		uint32_t z = static_cast<uint32_t>(sig >> shift);
		if (sign)
			z = 0u - z;
		// Overflow shows as a top bit that disagrees with the sign. +2^31 gives 0x80000000 and is
		// rejected, while -2^31 gives the same bits and is returned.
		if (z && ((z >> 31) != 0) != sign)
		{
			raiseFpFlags(_st, fpFlagInvalid);
			return sign ? INT32_MIN : INT32_MAX;
		}
		// These are the discarded fraction bits. The test follows the overflow check, so an
		// out-of-range value raises invalid without inexact.
		if (sig << (64 - shift))
			raiseFpFlags(_st, fpFlagInexact);
		return static_cast<int32_t>(z);
	}

	int64_t extended80ToInt64(FpState& _st, Extended80 _a)
	{
		const int32_t exp = expExtended80(_a);
		const bool sign = signExtended80(_a);
		const int shift = 0x403E - exp;
		if (shift < 0)
		{
			raiseFpFlags(_st, fpFlagInvalid);
			return (isNanExtended80(_a) || !sign) ? INT64_MAX : INT64_MIN;
		}
		// The integer part goes to value and the fraction to extra. Magnitudes from 2^63 up to
		// 2^64 arrive with shift 0, and no range check is made for them here.
		const Uint64Extra split = shiftRightSticky64Extra(_a.mantissa, 0, shift);
		return roundPackInt64(_st, sign, split.value, split.extra);
	}

	int64_t extended80ToInt64TowardZero(FpState& _st, Extended80 _a)
	{
		const int32_t exp = expExtended80(_a);
		const bool sign = signExtended80(_a);
		const uint64_t sig = _a.mantissa;
		const int shift = exp - 0x403E;
		if (shift >= 0)
		{
			// 0xC03E is the sign bit with exponent 0x403E: -2^63 is the one value of this size
			// that fits, so it returns without a flag.
			if (_a.signExp == 0xC03E && (sig << 1) == 0)
				return INT64_MIN;
			raiseFpFlags(_st, fpFlagInvalid);
			return (isNanExtended80(_a) || !sign) ? INT64_MAX : INT64_MIN;
		}
		if (exp < 0x3FFF)
		{
			if (exp || sig)
				raiseFpFlags(_st, fpFlagInexact);
			return 0;
		}
		const uint64_t z = sig >> -shift;
		// shift is -1 to -63 here, so masking gives 64 + shift and selects the fraction. For 1.5,
		// sig >> 63 is 1 and sig << 1 is nonzero, hence inexact.
		if (sig << (shift & 63))
			raiseFpFlags(_st, fpFlagInexact);
		return static_cast<int64_t>(sign ? 0ull - z : z);
	}

	Single32 extended80ToSingle32(FpState& _st, Extended80 _a)
	{
		int32_t exp = expExtended80(_a);
		const bool sign = signExtended80(_a);
		if (exp == 0x7FFF)
		{
			if (_a.mantissa << 1)
				return fromNanPayloadSingle32(toNanPayloadExtended80(_st, _a));
			return packSingle32(sign, 0xFF, 0);
		}
		const uint32_t sig = static_cast<uint32_t>(shiftRightSticky64(_a.mantissa, 33));
		// 1.0 becomes exponent 0x7E, one below single's own 0x7F, with the leading one kept at bit
		// 30 of sig. A true zero keeps exponent 0.
		if (exp || _a.mantissa)
			exp -= 0x3F81;
		return roundPackSingle32(_st, sign, exp, sig);
	}

	Double64 extended80ToDouble64(FpState& _st, Extended80 _a)
	{
		int32_t exp = expExtended80(_a);
		const bool sign = signExtended80(_a);
		if (exp == 0x7FFF)
		{
			if (_a.mantissa << 1)
				return fromNanPayloadDouble64(toNanPayloadExtended80(_st, _a));
			return packDouble64(sign, 0x7FF, 0);
		}
		const uint64_t sig = shiftRightSticky64(_a.mantissa, 1);
		// Same scheme as for single: 1.0 becomes exponent 0x3FE with its leading one at bit 62.
		if (exp || _a.mantissa)
			exp -= 0x3C01;
		return roundPackDouble64(_st, sign, exp, sig);
	}

	Quad128 extended80ToQuad128(FpState& _st, Extended80 _a)
	{
		int32_t exp = expExtended80(_a);
		const bool sign = signExtended80(_a);
		uint64_t sig = _a.mantissa;
		if (exp == 0x7FFF)
		{
			if (sig << 1)
				return fromNanPayloadQuad128(toNanPayloadExtended80(_st, _a));
			return packQuad128(sign, 0x7FFF, 0, 0);
		}
		if (sig == 0)
			return packQuad128(sign, 0, 0, 0);
		// Denormals and unnormals are taken by value: the quad range holds all of them exactly.
		int32_t effectiveExp = exp == 0 ? 1 : exp;
		if (!(sig >> 63))
		{
			const int shift = leadingZeros64(sig);
			if (effectiveExp - shift < 1)
			{
				// The lowest bit of sig weighs 2^(effectiveExp - 16446) and that of a quad
				// denormal 2^-16494, hence the 48. effectiveExp is at most shift here, so the
				// count stays within 111.
				const Uint128 frac = wideShiftLeft64(sig, 48 + effectiveExp);
				return packQuad128(sign, 0, frac.high, frac.low);
			}
			sig <<= shift;
			effectiveExp -= shift;
		}
		// Both formats share a bias, so the exponent carries over. The integer bit is dropped
		// because quad implies it; of the 63 fraction bits 48 go to the high word and 15 to the
		// top of the low one.
		return packQuad128(sign, effectiveExp, (sig << 1) >> 16, sig << 49);
	}

	Extended80 single32ToExtended80(FpState& _st, Single32 _a)
	{
		int32_t exp = expSingle32(_a);
		uint32_t frac = fracSingle32(_a);
		const bool sign = signSingle32(_a);
		if (exp == 0xFF)
		{
			if (frac)
				return fromNanPayloadExtended80(toNanPayloadSingle32(_st, _a));
			return packExtended80(sign, 0x7FFF, 0x8000000000000000ull);
		}
		if (exp == 0)
		{
			if (frac == 0)
				return packExtended80(sign, 0, 0);
			const NormSingle32 n = normSubnormalSingle32(frac);
			exp = n.exp;
			frac = n.sig;
		}
		// 0x3F80 is the difference of the two biases, and 40 moves the leading one from bit 23 to
		// bit 63.
		return packExtended80(sign, exp + 0x3F80, static_cast<uint64_t>(frac | 0x00800000u) << 40);
	}

	Extended80 double64ToExtended80(FpState& _st, Double64 _a)
	{
		int32_t exp = expDouble64(_a);
		uint64_t frac = fracDouble64(_a);
		const bool sign = signDouble64(_a);
		if (exp == 0x7FF)
		{
			if (frac)
				return fromNanPayloadExtended80(toNanPayloadDouble64(_st, _a));
			return packExtended80(sign, 0x7FFF, 0x8000000000000000ull);
		}
		if (exp == 0)
		{
			if (frac == 0)
				return packExtended80(sign, 0, 0);
			const NormDouble64 n = normSubnormalDouble64(frac);
			exp = n.exp;
			frac = n.sig;
		}
		return packExtended80(sign, exp + 0x3C00, (frac << 11) | 0x8000000000000000ull);
	}

	Extended80 quad128ToExtended80(FpState& _st, Quad128 _a)
	{
		int32_t exp = expQuad128(_a);
		uint64_t high = fracHighQuad128(_a);
		uint64_t low = _a.low;
		const bool sign = signQuad128(_a);
		if (exp == 0x7FFF)
		{
			if (high | low)
				return fromNanPayloadExtended80(toNanPayloadQuad128(_st, _a));
			return packExtended80(sign, 0x7FFF, 0x8000000000000000ull);
		}
		if (exp == 0)
		{
			if ((high | low) == 0)
				return packExtended80(sign, 0, 0);
			const NormQuad128 n = normSubnormalQuad128(high, low);
			exp = n.exp;
			high = n.sigHigh;
			low = n.sigLow;
		}
		else
		{
			high |= 0x0001000000000000ull;
		}
		// Moves the leading one from bit 48 to bit 63 of the high word; the low word then holds
		// just the bits to be rounded away.
		const Uint128 sig = shiftLeft128({high, low}, 15);
		return roundPackExtended80(_st, sign, exp, sig.high, sig.low);
	}

	Extended80 extended80RoundToIntegral(FpState& _st, Extended80 _a)
	{
		int32_t exp = expExtended80(_a);
		const bool sign = signExtended80(_a);
		// From this exponent on the lowest mantissa bit weighs at least 1, so there is no fraction
		// to remove.
		if (exp >= 0x403E)
		{
			if (isNanExtended80(_a))
				return pickNanExtended80(_st, _a, _a);
			return _a;
		}
		if (exp <= 0x3FFE)
		{
			if (exp == 0 && (_a.mantissa << 1) == 0)
				return _a;
			raiseFpFlags(_st, fpFlagInexact);
			const Extended80 one = packExtended80(sign, 0x3FFF, 0x8000000000000000ull);
			const Extended80 zero = packExtended80(sign, 0, 0);
			switch (_st.fpRoundingMode)
			{
			case roundTiesToEven:
				// Exponent 0x3FFE covers 0.5 up to 1: exactly 0.5 ties to the even 0, anything
				// above goes to 1.
				return (exp == 0x3FFE && (_a.mantissa << 1)) ? one : zero;
			case roundTowardNegative:
				return sign ? one : zero;
			case roundTowardPositive:
				return sign ? zero : one;
			default:
				return zero;
			}
		}
		const uint64_t lastBit = 1ull << (0x403E - exp);
		const uint64_t roundMask = lastBit - 1;
		uint64_t z = _a.mantissa;
		const uint8_t mode = _st.fpRoundingMode;
		if (mode == roundTiesToEven)
		{
			// Adds half a unit; if nothing remains below lastBit it was a tie, and clearing that
			// bit picks the even neighbour. 2.5 goes from 0xA000000000000000 to 0xC000000000000000
			// and then to 0x8000000000000000, which is 2.0.
			z += lastBit >> 1;
			if ((z & roundMask) == 0)
				z &= ~lastBit;
		}
		else if ((mode == roundTowardNegative && sign) || (mode == roundTowardPositive && !sign))
		{
			z += roundMask;
		}
		z &= ~roundMask;
		// Rounding up carried out of the mantissa, as when 1.5 becomes 2.0: the next exponent with
		// only the integer bit set.
		if (z == 0)
		{
			++exp;
			z = 0x8000000000000000ull;
		}
		if (z != _a.mantissa)
			raiseFpFlags(_st, fpFlagInexact);
		return packExtended80(sign, exp, z);
	}
} // namespace cpu68k
