/*
 * Implements equality, less-than and less-or-equal for the four formats from one set of templates.
 * A traits struct per format supplies the bit-level tests, the templates hold the ordering logic,
 * and a macro at the end stamps out the named functions. Each comparison first asks whether an
 * operand is a NaN, which also raises the invalid flag where due; after that, signs decide, and
 * magnitudes are compared only when the signs agree.
 */
#include "mcu/cpu/softfloat/fpOperations.h"

namespace cpu68k
{
	namespace
	{
		// What the comparisons need of a format: NaN tests, sign, raw equality, "both are zeros"
		// and the unsigned order of two magnitudes of the same sign.
		struct Single32Traits
		{
			using T = Single32;
			static bool isNan(T _a) { return isNanSingle32(_a); }
			static bool isSignaling(T _a) { return isSignalingNanSingle32(_a); }
			static bool sign(T _a) { return signSingle32(_a); }
			static bool same(T _a, T _b) { return _a == _b; }
			// The left shift pushes the sign bits out, so +0 and -0 both count as zero.
			static bool bothZero(T _a, T _b) { return ((_a | _b) << 1) == 0; }
			// The exponent sits above the fraction, so without the sign the bits order like the
			// magnitudes: 1.0 is 0x3F800000 and 2.0 is 0x40000000. The sign is ignored, so callers
			// swap the operands for negative values.
			static bool less(T _a, T _b) { return (_a & 0x7FFFFFFFu) < (_b & 0x7FFFFFFFu); }
		};

		struct Double64Traits
		{
			using T = Double64;
			static bool isNan(T _a) { return isNanDouble64(_a); }
			static bool isSignaling(T _a) { return isSignalingNanDouble64(_a); }
			static bool sign(T _a) { return signDouble64(_a); }
			static bool same(T _a, T _b) { return _a == _b; }
			static bool bothZero(T _a, T _b) { return ((_a | _b) << 1) == 0; }
			// Shifting both sides drops the sign just as masking would, and keeps the order of the
			// rest.
			static bool less(T _a, T _b) { return (_a << 1) < (_b << 1); }
		};

		struct Extended80Traits
		{
			using T = Extended80;
			static bool isNan(T _a) { return isNanExtended80(_a); }
			static bool isSignaling(T _a) { return isSignalingNanExtended80(_a); }
			static bool sign(T _a) { return signExtended80(_a); }
			static bool same(T _a, T _b) { return _a == _b; }
			// The sign shares signExp with the exponent and has to be masked off; the mantissa has
			// no sign bit and is used whole.
			static bool bothZero(T _a, T _b) { return (((_a.signExp | _b.signExp) & 0x7FFF) | _a.mantissa | _b.mantissa) == 0; }
			static bool less(T _a, T _b)
			{
				// The exponent becomes the high word and the mantissa the low one, so a difference
				// in exponent outweighs any mantissa.
				return wideLt128({static_cast<uint64_t>(expExtended80(_a)), _a.mantissa},
								 {static_cast<uint64_t>(expExtended80(_b)), _b.mantissa});
			}
		};

		struct Quad128Traits
		{
			using T = Quad128;
			static bool isNan(T _a) { return isNanQuad128(_a); }
			static bool isSignaling(T _a) { return isSignalingNanQuad128(_a); }
			static bool sign(T _a) { return signQuad128(_a); }
			static bool same(T _a, T _b) { return _a == _b; }
			// Only the high word carries a sign, so only that one is shifted.
			static bool bothZero(T _a, T _b) { return (((_a.high | _b.high) << 1) | _a.low | _b.low) == 0; }
			static bool less(T _a, T _b) { return wideLt128({_a.high << 1, _a.low}, {_b.high << 1, _b.low}); }
		};

		// True when an operand is a NaN; raises invalid for any NaN (signaling forms) or only for a
		// signaling one (quiet forms).
		template <typename F> bool unordered(FpState& _st, typename F::T _a, typename F::T _b, bool _signaling)
		{
			// This has to run before any ordering test: NaN bit patterns would otherwise compare
			// as very large numbers, and a NaN would equal itself.
			if (!F::isNan(_a) && !F::isNan(_b))
				return false;
			if (_signaling || F::isSignaling(_a) || F::isSignaling(_b))
				raiseFpFlags(_st, fpFlagInvalid);
			return true;
		}

		template <typename F> bool compareEqual(FpState& _st, typename F::T _a, typename F::T _b, bool _signaling)
		{
			// A NaN makes every comparison false, so a false result from less-or-equal does not
			// prove that a is greater.
			if (unordered<F>(_st, _a, _b, _signaling))
				return false;
			// The second test is needed because +0 and -0 are equal in value but differ in their
			// bits.
			return F::same(_a, _b) || F::bothZero(_a, _b);
		}

		template <typename F> bool compareLessEqual(FpState& _st, typename F::T _a, typename F::T _b, bool _signaling)
		{
			if (unordered<F>(_st, _a, _b, _signaling))
				return false;
			const bool signA = F::sign(_a);
			// With different signs the negative operand is the smaller, whatever the magnitudes.
			// The zero test adds the case +0 <= -0, which the sign alone would deny.
			if (signA != F::sign(_b))
				return signA || F::bothZero(_a, _b);
			if (F::same(_a, _b))
				return true;
			// Among negative values the larger magnitude is the smaller number: for -2 and -1 the
			// test becomes |-1| < |-2|, which is true.
			return signA ? F::less(_b, _a) : F::less(_a, _b);
		}

		template <typename F> bool compareLess(FpState& _st, typename F::T _a, typename F::T _b, bool _signaling)
		{
			if (unordered<F>(_st, _a, _b, _signaling))
				return false;
			const bool signA = F::sign(_a);
			// Here zeros work the other way: -0 < +0 must be false although the signs differ.
			if (signA != F::sign(_b))
				return signA && !F::bothZero(_a, _b);
			// Identical operands need no test of their own, since a strict magnitude comparison is
			// false for them in either order.
			return signA ? F::less(_b, _a) : F::less(_a, _b);
		}
	} // namespace

// Defines the six comparisons of one format. Quiet and signaling variants differ just in the flag
// passed down, so their results are always the same and only the invalid flag can differ. The
// prefix is pasted onto the names, which must match the declarations in fpOperations.h. An
// expansion ends with a function body, so its uses take no semicolon.
#define ORVEK_FP_COMPARISONS(prefix, Type, Traits)                                                                                         \
	bool prefix##CompareQuietEqual(FpState& _st, Type _a, Type _b)                                                                         \
	{                                                                                                                                      \
		return compareEqual<Traits>(_st, _a, _b, false);                                                                                   \
	}                                                                                                                                      \
	bool prefix##CompareSignalingEqual(FpState& _st, Type _a, Type _b)                                                                     \
	{                                                                                                                                      \
		return compareEqual<Traits>(_st, _a, _b, true);                                                                                    \
	}                                                                                                                                      \
	bool prefix##CompareSignalingLessEqual(FpState& _st, Type _a, Type _b)                                                                 \
	{                                                                                                                                      \
		return compareLessEqual<Traits>(_st, _a, _b, true);                                                                                \
	}                                                                                                                                      \
	bool prefix##CompareSignalingLess(FpState& _st, Type _a, Type _b)                                                                      \
	{                                                                                                                                      \
		return compareLess<Traits>(_st, _a, _b, true);                                                                                     \
	}                                                                                                                                      \
	bool prefix##CompareQuietLessEqual(FpState& _st, Type _a, Type _b)                                                                     \
	{                                                                                                                                      \
		return compareLessEqual<Traits>(_st, _a, _b, false);                                                                               \
	}                                                                                                                                      \
	bool prefix##CompareQuietLess(FpState& _st, Type _a, Type _b)                                                                          \
	{                                                                                                                                      \
		return compareLess<Traits>(_st, _a, _b, false);                                                                                    \
	}

	// A further format would need a traits struct with the same six tests and one more line here;
	// the templates stay as they are.
	ORVEK_FP_COMPARISONS(single32, Single32, Single32Traits)
	ORVEK_FP_COMPARISONS(double64, Double64, Double64Traits)
	ORVEK_FP_COMPARISONS(extended80, Extended80, Extended80Traits)
	ORVEK_FP_COMPARISONS(quad128, Quad128, Quad128Traits)

#undef ORVEK_FP_COMPARISONS
} // namespace cpu68k
