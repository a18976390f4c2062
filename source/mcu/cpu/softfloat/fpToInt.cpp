/*
 * Converts unpacked floating-point values to 32-bit and 64-bit signed integers. The two general
 * conversions align the significand and leave rounding and range checks to roundPackInt32 and
 * roundPackInt64, while the toward-zero pair truncates here and ignores the mode in FpState. NaN
 * and infinity are dealt with before the zero test and the shifts.
 */
#include "mcu/cpu/softfloat/hiddenBitFormat.h"

namespace cpu68k::detail
{
	namespace
	{
		bool isZero(const UnpackedForInt& _u)
		{
			return !_u.nan && !_u.infinite && (_u.sig.high | _u.sig.low) == 0;
		}

		// Too large, infinite or NaN: a NaN saturates as if positive, everything else by its sign.
		template <typename T> T saturate(FpState& _st, const UnpackedForInt& _u, T _max, T _min)
		{
			raiseFpFlags(_st, fpFlagInvalid);
			return (_u.nan || !_u.sign) ? _max : _min;
		}
	} // namespace

	int32_t unpackedToInt32(FpState& _st, const UnpackedForInt& _u)
	{
		if (_u.nan || _u.infinite)
			return saturate<int32_t>(_st, _u, INT32_MAX, INT32_MIN);
		if (isZero(_u))
			return 0;
		// Magnitude with 7 fraction bits; exponents of 56 and more leave no fraction and cannot fit.
		int shift = 56 - _u.exp;
		// The clamp keeps the shift count positive for large exponents.
		if (shift < 1)
			shift = 1;
		// Folds the low word into bit 0 so that a remainder there still counts as inexact. For 1.0
		// the shift of 56 then gives 0x80, which is 1 with 7 fraction bits.
		const uint64_t top = _u.sig.high | (_u.sig.low != 0);
		return roundPackInt32(_st, _u.sign, shiftRightSticky64(top, shift));
	}

	int64_t unpackedToInt64(FpState& _st, const UnpackedForInt& _u)
	{
		if (_u.nan || _u.infinite || _u.exp > 63)
			return saturate<int64_t>(_st, _u, INT64_MAX, INT64_MIN);
		if (isZero(_u))
			return 0;
		// Exponent 63 gives a shift of 0 and is let through because -2^63 fits. 1.5 splits into 1
		// and 0x8000000000000000, an exact tie.
		const Uint64Extra split = shiftRightSticky64Extra(_u.sig.high, _u.sig.low, 63 - _u.exp);
		return roundPackInt64(_st, _u.sign, split.value, split.extra);
	}

	int32_t unpackedToInt32TowardZero(FpState& _st, const UnpackedForInt& _u)
	{
		if (_u.nan || _u.infinite || _u.exp > 31)
			return saturate<int32_t>(_st, _u, INT32_MAX, INT32_MIN);
		if (isZero(_u))
			return 0;
		if (_u.exp < 0)
		{
			raiseFpFlags(_st, fpFlagInexact);
			return 0;
		}
		const uint64_t magnitude = _u.sig.high >> (63 - _u.exp);
		uint32_t z = static_cast<uint32_t>(magnitude);
		if (_u.sign)
			z = 0u - z;
		// Exponent 31 leaves only -2^31 in range; the sign test rejects the rest.
		if (z && ((z >> 31) != 0) != _u.sign)
			return saturate<int32_t>(_st, _u, INT32_MAX, INT32_MIN);
		if ((_u.sig.high << (_u.exp + 1)) || _u.sig.low)
			raiseFpFlags(_st, fpFlagInexact);
		return static_cast<int32_t>(z);
	}

	int64_t unpackedToInt64TowardZero(FpState& _st, const UnpackedForInt& _u)
	{
		if (!_u.nan && !_u.infinite && _u.exp == 63 && _u.sign && _u.sig.high == 0x8000000000000000ull)
		{
			// -2^63 and anything between it and -2^63-1 truncates to the most negative integer.
			if (_u.sig.low)
				raiseFpFlags(_st, fpFlagInexact);
			return INT64_MIN;
		}
		if (_u.nan || _u.infinite || _u.exp > 62)
			return saturate<int64_t>(_st, _u, INT64_MAX, INT64_MIN);
		if (isZero(_u))
			return 0;
		if (_u.exp < 0)
		{
			raiseFpFlags(_st, fpFlagInexact);
			return 0;
		}
		const uint64_t magnitude = _u.sig.high >> (63 - _u.exp);
		// The shift drops the integer bits and keeps the fraction. With the exponent at most 62
		// here, the count stays below 64.
		if ((_u.sig.high << (_u.exp + 1)) || _u.sig.low)
			raiseFpFlags(_st, fpFlagInexact);
		return static_cast<int64_t>(_u.sign ? 0ull - magnitude : magnitude);
	}
} // namespace cpu68k::detail
