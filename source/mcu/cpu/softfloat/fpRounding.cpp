/*
 * Turns intermediate results into single, double, extended, quad or integer values under the
 * rounding mode held in FpState, ORing exception flags into it on the way. The normalising entry
 * points shift the leading 1 into place and hand over to the round-and-pack function of the same
 * format. That function tests for overflow, denormalises results that are too small, then rounds
 * and packs. Single, double and int32 carry their rounding bits inside the significand and add an
 * increment; extended, quad and int64 take them in a separate word and get a yes or no. The
 * remaining helpers bring subnormal inputs into normalised form.
 */
#include "mcu/cpu/softfloat/fpRounding.h"

namespace cpu68k
{
	namespace
	{
		// Amount added below the kept bits of a single or double significand before truncation.
		template <typename T> T roundingIncrement(uint8_t _mode, bool _sign, T _allRoundingBits)
		{
			switch (_mode)
			{
			case roundTiesToEven:
				// Half a unit: 0x40 for 7 rounding bits, 0x200 for 10. An exact tie is pushed up
				// as well, so the caller has to clear the lowest kept bit afterwards.
				return (_allRoundingBits >> 1) + 1;
			case roundTowardZero:
				return 0;
			case roundTowardNegative:
				// All ones carry into the kept bits for any non-zero remainder but leave an exact
				// value alone: 0x01 + 0x7F = 0x80, while 0x00 + 0x7F stays below 0x80.
				return _sign ? _allRoundingBits : 0;
			default:
				return _sign ? 0 : _allRoundingBits;
			}
		}

		// Whether a significand followed by the rounding word _extra rounds up by one unit.
		bool incrementFromWord(uint8_t _mode, bool _sign, uint64_t _extra)
		{
			switch (_mode)
			{
			case roundTiesToEven:
				// The top bit of the word is worth half a unit, so a negative value means half or
				// more. Ties also answer true and are made even by the caller.
				return static_cast<int64_t>(_extra) < 0;
			case roundTowardZero:
				return false;
			case roundTowardNegative:
				return _sign && _extra;
			default:
				return !_sign && _extra;
			}
		}

		// Overflow gives the largest finite value when the mode rounds toward zero for this sign.
		bool overflowToLargestFinite(uint8_t _mode, bool _sign)
		{
			return _mode == roundTowardZero || (_mode == roundTowardPositive && _sign) || (_mode == roundTowardNegative && !_sign);
		}
	} // namespace

	Single32 roundPackSingle32(FpState& _st, bool _sign, int32_t _exp, uint32_t _sig)
	{
		const uint8_t mode = _st.fpRoundingMode;
		const uint32_t inc = roundingIncrement<uint32_t>(mode, _sign, 0x7F);
		uint32_t roundBits = _sig & 0x7F;
		// One unsigned comparison catches both rare ranges, because a negative exponent wraps to a
		// huge value.
		if (static_cast<uint32_t>(_exp) >= 0xFD)
		{
			// Exponent 0xFD still fits unless rounding carries into bit 31, which would pack as
			// the infinity exponent 0xFF.
			if (_exp > 0xFD || (_exp == 0xFD && _sig + inc >= 0x80000000u))
			{
				raiseFpFlags(_st, fpFlagOverflow | fpFlagInexact);
				// A zero increment means truncation for this sign. Subtracting 1 from the infinity
				// encoding then gives the largest finite value, 0x7F7FFFFF when positive.
				return packSingle32(_sign, 0xFF, 0) - (inc == 0);
			}
			if (_exp < 0)
			{
				// At exponent -1 a carry into bit 31 reaches the smallest normal number, which is
				// not tiny when judged after rounding. This has to be decided before the shift
				// changes _sig.
				const bool tiny = _st.fpTininessBeforeRounding || _exp < -1 || _sig + inc < 0x80000000u;
				_sig = shiftRightSticky32(_sig, -_exp);
				_exp = 0;
				// The shift brought new bits into the rounding area, so the earlier copy is stale.
				roundBits = _sig & 0x7F;
				if (tiny && roundBits)
					raiseFpFlags(_st, fpFlagUnderflow);
			}
		}
		if (roundBits)
			raiseFpFlags(_st, fpFlagInexact);
		_sig = (_sig + inc) >> 7;
		// An exact tie was rounded up; clearing bit 0 makes it even. 0x40000040 + 0x40 gives
		// 0x800001 after the shift, then 0x800000.
		if (mode == roundTiesToEven && roundBits == 0x40)
			_sig &= ~1u;
		// Without a leading 1 a leftover exponent would encode a non-zero number.
		if (_sig == 0)
			_exp = 0;
		// For 1.0 the exponent is 0x7E and _sig is now 0x800000, so the addition gives 0x3F800000.
		// A rounding carry to 0x1000000 raises the exponent by two with a zero fraction, which is
		// again correct.
		return packSingle32(_sign, _exp, _sig);
	}

	// Follows the single version step for step with wider constants, so a change to one normally
	// belongs in both.
	Double64 roundPackDouble64(FpState& _st, bool _sign, int32_t _exp, uint64_t _sig)
	{
		const uint8_t mode = _st.fpRoundingMode;
		const uint64_t inc = roundingIncrement<uint64_t>(mode, _sign, 0x3FF);
		uint64_t roundBits = _sig & 0x3FF;
		if (static_cast<uint32_t>(_exp) >= 0x7FD)
		{
			if (_exp > 0x7FD || (_exp == 0x7FD && _sig + inc >= 0x8000000000000000ull))
			{
				raiseFpFlags(_st, fpFlagOverflow | fpFlagInexact);
				return packDouble64(_sign, 0x7FF, 0) - (inc == 0);
			}
			if (_exp < 0)
			{
				const bool tiny = _st.fpTininessBeforeRounding || _exp < -1 || _sig + inc < 0x8000000000000000ull;
				_sig = shiftRightSticky64(_sig, -_exp);
				_exp = 0;
				roundBits = _sig & 0x3FF;
				if (tiny && roundBits)
					raiseFpFlags(_st, fpFlagUnderflow);
			}
		}
		if (roundBits)
			raiseFpFlags(_st, fpFlagInexact);
		_sig = (_sig + inc) >> 10;
		if (mode == roundTiesToEven && roundBits == 0x200)
			_sig &= ~1ull;
		if (_sig == 0)
			_exp = 0;
		return packDouble64(_sign, _exp, _sig);
	}

	Extended80 roundPackExtended80(FpState& _st, bool _sign, int32_t _exp, uint64_t _mantissa, uint64_t _extra)
	{
		const uint8_t mode = _st.fpRoundingMode;
		bool inc = incrementFromWord(mode, _sign, _extra);
		if (_exp < 1 || _exp > 0x7FFD)
		{
			// The exponent is the true biased one here, so 0x7FFE is the last finite value and
			// overflows only if an all-ones mantissa is incremented.
			if (_exp > 0x7FFE || (_exp == 0x7FFE && _mantissa == ~0ull && inc))
			{
				raiseFpFlags(_st, fpFlagOverflow | fpFlagInexact);
				if (overflowToLargestFinite(mode, _sign))
					return packExtended80(_sign, 0x7FFE, ~0ull);
				return packExtended80(_sign, 0x7FFF, 0x8000000000000000ull);
			}
			if (_exp <= 0)
			{
				// Exponent 0 with an all-ones mantissa that rounds up becomes the smallest normal
				// number, so it is not tiny after rounding.
				const bool tiny = _st.fpTininessBeforeRounding || _exp < 0 || !inc || _mantissa != ~0ull;
				// Exponent field 0 has the same scale as 1, hence the extra place in the shift
				// count.
				const Uint64Extra shifted = shiftRightSticky64Extra(_mantissa, _extra, 1 - _exp);
				_mantissa = shifted.value;
				_extra = shifted.extra;
				if (tiny && _extra)
					raiseFpFlags(_st, fpFlagUnderflow);
				if (_extra)
					raiseFpFlags(_st, fpFlagInexact);
				int32_t exp = 0;
				if (incrementFromWord(mode, _sign, _extra))
				{
					++_mantissa;
					// The increment already proved the top bit set, so no bits below it means an
					// exact tie.
					if (mode == roundTiesToEven && (_extra << 1) == 0)
						_mantissa &= ~1ull;
					// The shift was at least one place, so bit 63 can only be set by the carry,
					// and the result is then normal with exponent 1.
					if (static_cast<int64_t>(_mantissa) < 0)
						exp = 1;
				}
				return packExtended80(_sign, exp, _mantissa);
			}
		}
		if (_extra)
			raiseFpFlags(_st, fpFlagInexact);
		if (inc)
		{
			++_mantissa;
			// An all-ones mantissa wrapped to zero. The integer bit is explicit, so packing cannot
			// absorb the carry and both parts are corrected here.
			if (_mantissa == 0)
			{
				++_exp;
				_mantissa = 0x8000000000000000ull;
			}
			else if (mode == roundTiesToEven && _extra == 0x8000000000000000ull)
			{
				_mantissa &= ~1ull;
			}
		}
		else if (_mantissa == 0)
		{
			_exp = 0;
		}
		return packExtended80(_sign, _exp, _mantissa);
	}

	Quad128 roundPackQuad128(FpState& _st, bool _sign, int32_t _exp, uint64_t _sigHigh, uint64_t _sigLow, uint64_t _extra)
	{
		// The high part of a 49-bit significand with every bit set, the only one that an increment
		// can carry out of.
		constexpr uint64_t allOnesHigh = 0x0001FFFFFFFFFFFFull;
		const uint8_t mode = _st.fpRoundingMode;
		bool inc = incrementFromWord(mode, _sign, _extra);
		if (static_cast<uint32_t>(_exp) >= 0x7FFD)
		{
			if (_exp > 0x7FFD || (_exp == 0x7FFD && _sigHigh == allOnesHigh && _sigLow == ~0ull && inc))
			{
				raiseFpFlags(_st, fpFlagOverflow | fpFlagInexact);
				if (overflowToLargestFinite(mode, _sign))
					return packQuad128(_sign, 0x7FFE, 0x0000FFFFFFFFFFFFull, ~0ull);
				return packQuad128(_sign, 0x7FFF, 0, 0);
			}
			if (_exp < 0)
			{
				const bool tiny = _st.fpTininessBeforeRounding || _exp < -1 || !inc || wideLt128({_sigHigh, _sigLow}, {allOnesHigh, ~0ull});
				const Uint128Extra shifted = shiftRightSticky128Extra({_sigHigh, _sigLow}, _extra, -_exp);
				_sigHigh = shifted.value.high;
				_sigLow = shifted.value.low;
				_extra = shifted.extra;
				_exp = 0;
				if (tiny && _extra)
					raiseFpFlags(_st, fpFlagUnderflow);
				// The decision made on entry belongs to the unshifted rounding word.
				inc = incrementFromWord(mode, _sign, _extra);
			}
		}
		if (_extra)
			raiseFpFlags(_st, fpFlagInexact);
		if (inc)
		{
			// A carry out of bit 48 needs no correction: packing adds it to the exponent, as in
			// the single version.
			const Uint128 sum = wideAdd128({_sigHigh, _sigLow}, {0, 1});
			_sigHigh = sum.high;
			_sigLow = sum.low;
			if (mode == roundTiesToEven && (_extra << 1) == 0)
				_sigLow &= ~1ull;
		}
		else if ((_sigHigh | _sigLow) == 0)
		{
			_exp = 0;
		}
		return packQuad128(_sign, _exp, _sigHigh, _sigLow);
	}

	Single32 normRoundPackSingle32(FpState& _st, bool _sign, int32_t _exp, uint32_t _sig)
	{
		// Bit 31 of _sig must be clear, or the shift count would be -1.
		const int shift = leadingZeros32(_sig) - 1;
		return roundPackSingle32(_st, _sign, _exp - shift, _sig << shift);
	}

	Double64 normRoundPackDouble64(FpState& _st, bool _sign, int32_t _exp, uint64_t _sig)
	{
		const int shift = leadingZeros64(_sig) - 1;
		return roundPackDouble64(_st, _sign, _exp - shift, _sig << shift);
	}

	Extended80 normRoundPackExtended80(FpState& _st, bool _sign, int32_t _exp, uint64_t _sigHigh, uint64_t _sigLow)
	{
		if (_sigHigh == 0)
		{
			if (_sigLow == 0)
				return packExtended80(_sign, 0, 0);
			// Moving the low word up is a left shift by 64, so the exponent drops by 64.
			_sigHigh = _sigLow;
			_sigLow = 0;
			_exp -= 64;
		}
		const int shift = leadingZeros64(_sigHigh);
		const Uint128 sig = shiftLeft128({_sigHigh, _sigLow}, shift);
		return roundPackExtended80(_st, _sign, _exp - shift, sig.high, sig.low);
	}

	Quad128 normRoundPackQuad128(FpState& _st, bool _sign, int32_t _exp, uint64_t _sigHigh, uint64_t _sigLow)
	{
		if (_sigHigh == 0)
		{
			if (_sigLow == 0)
				return packQuad128(_sign, 0, 0, 0);
			_sigHigh = _sigLow;
			_sigLow = 0;
			_exp -= 64;
		}
		// Negative when the leading 1 lies above bit 48. The value then moves right, the exponent
		// rises and the lost bits go to the rounding word.
		const int shift = leadingZeros64(_sigHigh) - 15;
		if (shift >= 0)
		{
			const Uint128 sig = shiftLeft128({_sigHigh, _sigLow}, shift);
			return roundPackQuad128(_st, _sign, _exp - shift, sig.high, sig.low, 0);
		}
		const Uint128Extra sig = shiftRightSticky128Extra({_sigHigh, _sigLow}, 0, -shift);
		return roundPackQuad128(_st, _sign, _exp - shift, sig.value.high, sig.value.low, sig.extra);
	}

	NormSingle32 normSubnormalSingle32(uint32_t _frac)
	{
		// A fraction of 1 has 31 leading zeros, so the shift is 23, the result 0x800000 and the
		// exponent -22.
		const int shift = leadingZeros32(_frac) - 8;
		return {1 - shift, _frac << shift};
	}

	NormDouble64 normSubnormalDouble64(uint64_t _frac)
	{
		const int shift = leadingZeros64(_frac) - 11;
		return {1 - shift, _frac << shift};
	}

	NormExtended80 normSubnormalExtended80(uint64_t _mantissa)
	{
		const int shift = leadingZeros64(_mantissa);
		return {1 - shift, _mantissa << shift};
	}

	NormQuad128 normSubnormalQuad128(uint64_t _fracHigh, uint64_t _fracLow)
	{
		if (_fracHigh == 0)
		{
			// The low word moves up by 64 and then by this count, which is negative if its leading
			// 1 is above bit 48. The net shift of 64 + shift gives the exponent 1 - (64 + shift).
			const int shift = leadingZeros64(_fracLow) - 15;
			if (shift < 0)
				return {-shift - 63, _fracLow >> -shift, _fracLow << (shift & 63)};
			return {-shift - 63, _fracLow << shift, 0};
		}
		const int shift = leadingZeros64(_fracHigh) - 15;
		const Uint128 sig = shiftLeft128({_fracHigh, _fracLow}, shift);
		return {1 - shift, sig.high, sig.low};
	}

	int32_t roundPackInt32(FpState& _st, bool _sign, uint64_t _magnitude)
	{
		const uint8_t mode = _st.fpRoundingMode;
		const uint64_t inc = roundingIncrement<uint64_t>(mode, _sign, 0x7F);
		const uint64_t roundBits = _magnitude & 0x7F;
		const int32_t saturated = _sign ? INT32_MIN : INT32_MAX;
		// The rounded integer part needs more than 32 bits, which the cast below would silently
		// drop.
		if (_magnitude + inc >= (1ull << 39))
		{
			raiseFpFlags(_st, fpFlagInvalid);
			return saturated;
		}
		uint32_t z = static_cast<uint32_t>((_magnitude + inc) >> 7);
		if (mode == roundTiesToEven && roundBits == 0x40)
			z &= ~1u;
		if (_sign)
			z = 0u - z;
		// The sign bit must agree with _sign, except for zero. A magnitude of 2^31 passes when
		// negative and fails when positive.
		if (z && ((z >> 31) != 0) != _sign)
		{
			raiseFpFlags(_st, fpFlagInvalid);
			return saturated;
		}
		// Raised only after the range checks, so an invalid conversion does not also report
		// inexact.
		if (roundBits)
			raiseFpFlags(_st, fpFlagInexact);
		return static_cast<int32_t>(z);
	}

	int64_t roundPackInt64(FpState& _st, bool _sign, uint64_t _magnitude, uint64_t _fraction)
	{
		const uint8_t mode = _st.fpRoundingMode;
		const int64_t saturated = _sign ? INT64_MIN : INT64_MAX;
		if (incrementFromWord(mode, _sign, _fraction))
		{
			// Incrementing would wrap to zero, which the sign check below accepts as a valid
			// result.
			if (_magnitude == ~0ull)
			{
				raiseFpFlags(_st, fpFlagInvalid);
				return saturated;
			}
			++_magnitude;
			if (mode == roundTiesToEven && _fraction == 0x8000000000000000ull)
				_magnitude &= ~1ull;
		}
		const uint64_t z = _sign ? 0ull - _magnitude : _magnitude;
		if (z && ((z >> 63) != 0) != _sign)
		{
			raiseFpFlags(_st, fpFlagInvalid);
			return saturated;
		}
		if (_fraction)
			raiseFpFlags(_st, fpFlagInexact);
		return static_cast<int64_t>(z);
	}
} // namespace cpu68k
