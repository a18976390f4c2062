/*
 * Implements addition, subtraction, rounding to an integral value and the special operands of
 * multiply, divide, square root and remainder for single and double, once for both. A descriptor
 * type supplies the widths and forwards to the functions of its format, and HiddenBitOps is
 * instantiated over it. Add and subtract choose by operand signs between adding and subtracting
 * magnitudes, which align the operands and finish in the rounding functions. unpackForInt prepares
 * a value for the integer conversions declared beside it.
 */
#pragma once

#include "mcu/cpu/softfloat/fpRounding.h"

#include <type_traits>

// The single and double operations that differ only in widths, written once over a format
// description. Internal to the library; the public names are in fpOperations.h.

namespace cpu68k::detail
{
	// Holds no data and is used only as a template argument. Double64Desc has to offer the same
	// names, since HiddenBitOps and unpackForInt reach the format through them alone.
	struct Single32Desc
	{
		using Bits = uint32_t;
		static constexpr int width = 32;
		static constexpr int fracBits = 23;
		static constexpr int32_t maxExp = 0xFF;
		static constexpr int32_t bias = 0x7F;
		static constexpr Bits hidden = Bits(1) << fracBits;
		static constexpr Bits fracMask = hidden - 1;
		static bool sign(Bits _a) { return signSingle32(_a); }
		static int32_t exp(Bits _a) { return expSingle32(_a); }
		static Bits frac(Bits _a) { return fracSingle32(_a); }
		static Bits pack(bool _s, int32_t _e, Bits _m) { return packSingle32(_s, _e, _m); }
		static Bits roundPack(FpState& _st, bool _s, int32_t _e, Bits _m) { return roundPackSingle32(_st, _s, _e, _m); }
		static Bits normRoundPack(FpState& _st, bool _s, int32_t _e, Bits _m) { return normRoundPackSingle32(_st, _s, _e, _m); }
		static NormSingle32 normSubnormal(Bits _m) { return normSubnormalSingle32(_m); }
		static Bits pickNan(FpState& _st, Bits _a, Bits _b) { return pickNanSingle32(_st, _a, _b); }
		static constexpr Bits defaultNan = defaultNanSingle32;
		static Bits shiftRightSticky(Bits _a, int _n) { return shiftRightSticky32(_a, _n); }
	};

	struct Double64Desc
	{
		using Bits = uint64_t;
		static constexpr int width = 64;
		static constexpr int fracBits = 52;
		static constexpr int32_t maxExp = 0x7FF;
		static constexpr int32_t bias = 0x3FF;
		static constexpr Bits hidden = Bits(1) << fracBits;
		static constexpr Bits fracMask = hidden - 1;
		static bool sign(Bits _a) { return signDouble64(_a); }
		static int32_t exp(Bits _a) { return expDouble64(_a); }
		static Bits frac(Bits _a) { return fracDouble64(_a); }
		static Bits pack(bool _s, int32_t _e, Bits _m) { return packDouble64(_s, _e, _m); }
		static Bits roundPack(FpState& _st, bool _s, int32_t _e, Bits _m) { return roundPackDouble64(_st, _s, _e, _m); }
		static Bits normRoundPack(FpState& _st, bool _s, int32_t _e, Bits _m) { return normRoundPackDouble64(_st, _s, _e, _m); }
		static NormDouble64 normSubnormal(Bits _m) { return normSubnormalDouble64(_m); }
		static Bits pickNan(FpState& _st, Bits _a, Bits _b) { return pickNanDouble64(_st, _a, _b); }
		static constexpr Bits defaultNan = defaultNanDouble64;
		static Bits shiftRightSticky(Bits _a, int _n) { return shiftRightSticky64(_a, _n); }
	};

	template <typename F> struct HiddenBitOps
	{
		using Bits = typename F::Bits;

		// Significand positions: the sum keeps its hidden bit one below the round-and-pack leading
		// position (6 or 9 extra bits), the difference at it (7 or 10).
		static constexpr int addShift = F::width - 3 - F::fracBits;
		// One place more than the sum gets: a difference of magnitudes cannot carry upward, so its
		// hidden bit can start at the final position, bit 30 or 62.
		static constexpr int subShift = addShift + 1;
		static constexpr Bits addHidden = Bits(1) << (F::width - 3);
		static constexpr Bits subHidden = Bits(1) << (F::width - 2);

		static Bits infinity(bool _sign) { return F::pack(_sign, F::maxExp, 0); }

		static Bits invalid(FpState& _st)
		{
			raiseFpFlags(_st, fpFlagInvalid);
			return F::defaultNan;
		}

		// Adds magnitudes under the given result sign. The sign bit of _b is not consulted,
		// because for a subtraction it is the opposite of the effective one.
		static Bits addMagnitudes(FpState& _st, Bits _a, Bits _b, bool _sign)
		{
			const int32_t expA = F::exp(_a), expB = F::exp(_b);
			Bits sigA = F::frac(_a) << addShift;
			Bits sigB = F::frac(_b) << addShift;
			int32_t diff = expA - expB;
			int32_t exp;
			Bits sum;
			if (diff > 0)
			{
				if (expA == F::maxExp)
					return sigA ? F::pickNan(_st, _a, _b) : _a;
				// A subnormal has no hidden bit and the scale of exponent 1, so its distance to
				// the other operand is one less than the fields suggest.
				if (expB == 0)
					--diff;
				else
					sigB |= addHidden;
				sigB = F::shiftRightSticky(sigB, diff);
				exp = expA;
			}
			else if (diff < 0)
			{
				// Built from _sign instead of returning _b, whose own sign is wrong when this runs
				// for a subtraction.
				if (expB == F::maxExp)
					return sigB ? F::pickNan(_st, _a, _b) : infinity(_sign);
				if (expA == 0)
					++diff;
				else
					sigA |= addHidden;
				sigA = F::shiftRightSticky(sigA, -diff);
				exp = expB;
			}
			else
			{
				if (expA == F::maxExp)
					return (sigA | sigB) ? F::pickNan(_st, _a, _b) : _a;
				// Two subnormals add exactly and need no rounding. A carry into the hidden-bit
				// position becomes exponent 1 through the addition in pack.
				if (expA == 0)
					return F::pack(_sign, 0, (sigA + sigB) >> addShift);
				// The two hidden bits add up to subHidden, already the rounding position. For 1.0
				// + 1.0 in single, exponent 0x7F and 0x40000000 pack to 0x40000000, which is 2.0.
				return F::roundPack(_st, _sign, expA, subHidden + sigA + sigB);
			}
			// Supplies the hidden bit of the larger operand, even when that is _b. The bit is
			// clear in sigA in both cases, so setting it equals adding it to the sum.
			sigA |= addHidden;
			sum = (sigA + sigB) << 1;
			--exp;
			// Doubling assumed that the sum stayed below the next power of two. A set top bit
			// shows that it did not, so the undoubled sum and the original exponent are used.
			if (static_cast<typename std::make_signed<Bits>::type>(sum) < 0)
			{
				sum = sigA + sigB;
				++exp;
			}
			return F::roundPack(_st, _sign, exp, sum);
		}

		// Subtracts the smaller magnitude from the larger. _sign is the result's sign if _a is
		// larger and is inverted if _b is.
		static Bits subMagnitudes(FpState& _st, Bits _a, Bits _b, bool _sign)
		{
			int32_t expA = F::exp(_a), expB = F::exp(_b);
			Bits sigA = F::frac(_a) << subShift;
			Bits sigB = F::frac(_b) << subShift;
			int32_t diff = expA - expB;
			if (diff > 0)
			{
				if (expA == F::maxExp)
					return sigA ? F::pickNan(_st, _a, _b) : _a;
				if (expB == 0)
					--diff;
				else
					sigB |= subHidden;
				sigB = F::shiftRightSticky(sigB, diff);
				sigA |= subHidden;
				// The difference may have lost leading bits, so it is normalised first. It stays
				// below the top bit, as the normalising function requires, and the exponent passed
				// is biased - 1.
				return F::normRoundPack(_st, _sign, expA - 1, sigA - sigB);
			}
			if (diff < 0)
			{
				if (expB == F::maxExp)
					return sigB ? F::pickNan(_st, _a, _b) : infinity(!_sign);
				if (expA == 0)
					++diff;
				else
					sigA |= subHidden;
				sigA = F::shiftRightSticky(sigA, -diff);
				sigB |= subHidden;
				return F::normRoundPack(_st, !_sign, expB - 1, sigB - sigA);
			}
			// Infinity minus infinity has no value and is invalid unless one operand is a NaN.
			if (expA == F::maxExp)
				return (sigA | sigB) ? F::pickNan(_st, _a, _b) : invalid(_st);
			// Two subnormals share the scale of exponent 1, so the exponent passed on becomes 0.
			if (expA == 0)
				expA = 1;
			// Equal exponents: the hidden bits cancel.
			if (sigB < sigA)
				return F::normRoundPack(_st, _sign, expA - 1, sigA - sigB);
			if (sigA < sigB)
				return F::normRoundPack(_st, !_sign, expA - 1, sigB - sigA);
			// Equal magnitudes cancel to +0, or to -0 when rounding toward negative; the operand
			// signs do not matter.
			return F::pack(_st.fpRoundingMode == roundTowardNegative, 0, 0);
		}

		static Bits add(FpState& _st, Bits _a, Bits _b)
		{
			const bool signA = F::sign(_a);
			return signA == F::sign(_b) ? addMagnitudes(_st, _a, _b, signA) : subMagnitudes(_st, _a, _b, signA);
		}

		// Inverts the choice made by add instead of flipping the sign of _b, so a NaN operand
		// reaches pickNan with its bits unchanged.
		static Bits sub(FpState& _st, Bits _a, Bits _b)
		{
			const bool signA = F::sign(_a);
			return signA == F::sign(_b) ? subMagnitudes(_st, _a, _b, signA) : addMagnitudes(_st, _a, _b, signA);
		}

		// The special operands of multiply; returns true with the result in _r when one applies.
		static bool mulSpecial(FpState& _st, Bits _a, Bits _b, Bits& _r)
		{
			const int32_t expA = F::exp(_a), expB = F::exp(_b);
			const Bits fracA = F::frac(_a), fracB = F::frac(_b);
			const bool sign = F::sign(_a) != F::sign(_b);
			if (expA == F::maxExp)
			{
				if (fracA || (expB == F::maxExp && fracB))
					_r = F::pickNan(_st, _a, _b);
				else
					_r = (expB | fracB) == 0 ? invalid(_st) : infinity(sign);
				return true;
			}
			if (expB == F::maxExp)
			{
				if (fracB)
					_r = F::pickNan(_st, _a, _b);
				else
					_r = (expA | fracA) == 0 ? invalid(_st) : infinity(sign);
				return true;
			}
			if ((expA == 0 && fracA == 0) || (expB == 0 && fracB == 0))
			{
				_r = F::pack(sign, 0, 0);
				return true;
			}
			// Both operands are now finite and non-zero, as normalising a subnormal requires.
			return false;
		}

		// The special operands of divide.
		static bool divSpecial(FpState& _st, Bits _a, Bits _b, Bits& _r)
		{
			const int32_t expA = F::exp(_a), expB = F::exp(_b);
			const Bits fracA = F::frac(_a), fracB = F::frac(_b);
			const bool sign = F::sign(_a) != F::sign(_b);
			// Tested before the zero divisor, so infinity divided by zero gives infinity without
			// raising divide-by-zero.
			if (expA == F::maxExp)
			{
				if (fracA)
					_r = F::pickNan(_st, _a, _b);
				else if (expB == F::maxExp)
					_r = fracB ? F::pickNan(_st, _a, _b) : invalid(_st);
				else
					_r = infinity(sign);
				return true;
			}
			if (expB == F::maxExp)
			{
				_r = fracB ? F::pickNan(_st, _a, _b) : F::pack(sign, 0, 0);
				return true;
			}
			if (expB == 0 && fracB == 0)
			{
				// Zero over zero is invalid, not a division by zero.
				if (expA == 0 && fracA == 0)
				{
					_r = invalid(_st);
				}
				else
				{
					raiseFpFlags(_st, fpFlagDivideByZero);
					_r = infinity(sign);
				}
				return true;
			}
			if (expA == 0 && fracA == 0)
			{
				_r = F::pack(sign, 0, 0);
				return true;
			}
			return false;
		}

		// Special operands of square root.
		static bool sqrtSpecial(FpState& _st, Bits _a, Bits& _r)
		{
			const int32_t expA = F::exp(_a);
			const Bits fracA = F::frac(_a);
			if (expA == F::maxExp)
			{
				if (fracA)
					_r = F::pickNan(_st, _a, _a);
				else
					_r = F::sign(_a) ? invalid(_st) : _a;
				return true;
			}
			if (F::sign(_a))
			{
				// -0 is its own square root; any other negative value, subnormals included, is
				// invalid.
				_r = (expA | fracA) == 0 ? _a : invalid(_st);
				return true;
			}
			if (expA == 0 && fracA == 0)
			{
				_r = 0;
				return true;
			}
			return false;
		}

		// Special operands of the remainder.
		static bool remSpecial(FpState& _st, Bits _a, Bits _b, Bits& _r)
		{
			const int32_t expA = F::exp(_a), expB = F::exp(_b);
			const Bits fracA = F::frac(_a), fracB = F::frac(_b);
			if (expA == F::maxExp)
			{
				_r = (fracA || (expB == F::maxExp && fracB)) ? F::pickNan(_st, _a, _b) : invalid(_st);
				return true;
			}
			if (expB == F::maxExp)
			{
				// A finite value is smaller than an infinite divisor and is its own remainder.
				_r = fracB ? F::pickNan(_st, _a, _b) : _a;
				return true;
			}
			// Comes before the test for a zero _a, so that 0 rem 0 is invalid instead of 0.
			if (expB == 0 && fracB == 0)
			{
				_r = invalid(_st);
				return true;
			}
			if (expA == 0 && fracA == 0)
			{
				_r = _a;
				return true;
			}
			return false;
		}

		static Bits roundToIntegral(FpState& _st, Bits _a)
		{
			const int32_t expA = F::exp(_a);
			const bool sign = F::sign(_a);
			// From this exponent on, 150 for single, the last fraction bit is worth at least 1 and
			// the value is already integral.
			if (expA >= F::bias + F::fracBits)
				return (expA == F::maxExp && F::frac(_a)) ? F::pickNan(_st, _a, _a) : _a;
			if (expA <= F::bias - 1)
			{
				// The shift drops the sign, so both zeros return unchanged without raising
				// inexact.
				if (static_cast<Bits>(_a << 1) == 0)
					return _a;
				raiseFpFlags(_st, fpFlagInexact);
				const Bits one = F::pack(sign, F::bias, 0);
				const Bits zero = F::pack(sign, 0, 0);
				switch (_st.fpRoundingMode)
				{
				case roundTiesToEven:
					// Exponent bias - 1 covers 0.5 up to 1. A zero fraction there is exactly 0.5,
					// a tie that goes to the even 0.
					return (expA == F::bias - 1 && F::frac(_a)) ? one : zero;
				case roundTowardNegative:
					return sign ? one : zero;
				case roundTowardPositive:
					return sign ? zero : one;
				default:
					return zero;
				}
			}
			// The whole encoding is rounded as one integer: a carry runs into the exponent.
			const Bits lastBit = Bits(1) << (F::bias + F::fracBits - expA);
			const Bits roundMask = lastBit - 1;
			Bits z = _a;
			const uint8_t mode = _st.fpRoundingMode;
			if (mode == roundTiesToEven)
			{
				z += lastBit >> 1;
				// No bits left below the units place after adding half means a tie. Single 2.5 is
				// 0x40200000, becomes 0x40400000 (3.0), and clearing lastBit gives 0x40000000
				// (2.0).
				if ((z & roundMask) == 0)
					z &= ~lastBit;
			}
			else if ((mode == roundTowardNegative && sign) || (mode == roundTowardPositive && !sign))
			{
				z += roundMask;
			}
			z &= ~roundMask;
			if (z != _a)
				raiseFpFlags(_st, fpFlagInexact);
			return z;
		}
	};

	// A finite or infinite value unpacked for the conversions to integers: the significand with its
	// leading bit position fixed at bit 127 of high:low (denormals simply have leading zeros) and
	// value = (high:low) / 2^127 * 2^exp.
	struct UnpackedForInt
	{
		bool sign = false;
		// With nan or infinite set, exp and sig keep their zero defaults, so users have to test
		// these flags before reading the value.
		bool nan = false;
		bool infinite = false;
		int32_t exp = 0;
		Uint128 sig;
	};

	// The plain conversions round by the mode in the state; the TowardZero ones truncate whatever
	// that mode is.
	int32_t unpackedToInt32(FpState& _st, const UnpackedForInt& _u);
	int32_t unpackedToInt32TowardZero(FpState& _st, const UnpackedForInt& _u);
	int64_t unpackedToInt64(FpState& _st, const UnpackedForInt& _u);
	int64_t unpackedToInt64TowardZero(FpState& _st, const UnpackedForInt& _u);

	template <typename F> UnpackedForInt unpackForInt(typename F::Bits _a)
	{
		UnpackedForInt u;
		u.sign = F::sign(_a);
		const int32_t e = F::exp(_a);
		typename F::Bits m = F::frac(_a);
		if (e == F::maxExp)
		{
			u.nan = m != 0;
			u.infinite = m == 0;
			return u;
		}
		if (e != 0)
			m |= F::hidden;
		// Subnormals use exponent 1 because they share its scale and lack only the hidden bit.
		u.exp = (e == 0 ? 1 : e) - F::bias;
		// Puts the hidden-bit position at bit 63 of the high word: single 1.0 becomes 0x800000 <<
		// 40 with exponent 0. Both formats fit in that word, so the low one is zero.
		u.sig = {static_cast<uint64_t>(m) << (63 - F::fracBits), 0};
		return u;
	}
} // namespace cpu68k::detail
