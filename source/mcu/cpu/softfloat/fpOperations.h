/*
 * Declares the arithmetic, comparison and conversion functions of the software floating point,
 * grouped by the format of the first operand. Operands and results are passed by value, and the
 * FpState argument is the only thing an operation shares with the next one: flags raised by one
 * call are still there after later calls unless someone clears them. The groups follow a common
 * pattern of names, so the same operation is found under each format's prefix.
 */
#pragma once

#include "mcu/cpu/softfloat/fpRounding.h"

// The operations of the software floating point, once per format. Every operation rounds with
// _st.fpRoundingMode and ORs the flags it raises into _st.fpExceptionFlags; nothing else is
// touched, nothing allocates or blocks. Called from the thread that owns _st.

namespace cpu68k
{
	// ---- extended (the floating-point unit's own format) ----
	// |a| + |b| and |a| - |b| with the given result sign; Add/Sub choose between them by the signs.
	Extended80 extended80AddMagnitudes(FpState& _st, Extended80 _a, Extended80 _b, bool _sign);
	// The given sign is that of a; the result takes the opposite one when |b| is larger. Calling
	// this with operands whose signs were not compared first gives a difference of magnitudes, not
	// of values.
	Extended80 extended80SubMagnitudes(FpState& _st, Extended80 _a, Extended80 _b, bool _sign);
	Extended80 extended80Add(FpState& _st, Extended80 _a, Extended80 _b);
	// b is passed on without being negated, so a NaN in b comes back with its own sign.
	Extended80 extended80Sub(FpState& _st, Extended80 _a, Extended80 _b);
	// Infinity times zero raises invalid and returns the default NaN; otherwise the sign is the
	// exclusive-or of the operands' signs, for zeros and infinities too.
	Extended80 extended80Mul(FpState& _st, Extended80 _a, Extended80 _b);
	// A finite nonzero value over zero gives infinity with divide-by-zero raised, while infinity
	// over zero gives infinity with no flag. Zero over zero and infinity over infinity are
	// invalid.
	Extended80 extended80Div(FpState& _st, Extended80 _a, Extended80 _b);
	// a - n*b with n = a/b rounded to nearest, ties to even; exact.
	Extended80 extended80Rem(FpState& _st, Extended80 _a, Extended80 _b);
	// The root of -0 is -0; any other negative number, infinity included, raises invalid and
	// returns the default NaN.
	Extended80 extended80Sqrt(FpState& _st, Extended80 _a);
	// Raises inexact when the value changes. A result of zero keeps the operand's sign, so -0.25
	// rounded to nearest is -0.
	Extended80 extended80RoundToIntegral(FpState& _st, Extended80 _a);
	int32_t extended80ToInt32(FpState& _st, Extended80 _a);
	// Truncates whatever the rounding mode: -2.9 gives -2 with inexact. NaNs and positive overflow
	// give INT32_MAX, negative overflow INT32_MIN, each with invalid.
	int32_t extended80ToInt32TowardZero(FpState& _st, Extended80 _a);
	int64_t extended80ToInt64(FpState& _st, Extended80 _a);
	// Saturates like the 32-bit form, with NaNs going to INT64_MAX.
	int64_t extended80ToInt64TowardZero(FpState& _st, Extended80 _a);
	Single32 extended80ToSingle32(FpState& _st, Extended80 _a);
	Double64 extended80ToDouble64(FpState& _st, Extended80 _a);
	// Never rounds, since quad has the same exponent range and a longer fraction; a signaling NaN
	// can still raise invalid.
	Quad128 extended80ToQuad128(FpState& _st, Extended80 _a);
	// Quiet comparisons raise invalid for a signaling NaN only, signaling ones for any NaN; both
	// then return false.
	bool extended80CompareQuietEqual(FpState& _st, Extended80 _a, Extended80 _b);
	bool extended80CompareSignalingEqual(FpState& _st, Extended80 _a, Extended80 _b);
	bool extended80CompareSignalingLessEqual(FpState& _st, Extended80 _a, Extended80 _b);
	// For a > b swap the operands; negating less-or-equal would report true when one of them is a
	// NaN.
	bool extended80CompareSignalingLess(FpState& _st, Extended80 _a, Extended80 _b);
	bool extended80CompareQuietLessEqual(FpState& _st, Extended80 _a, Extended80 _b);
	bool extended80CompareQuietLess(FpState& _st, Extended80 _a, Extended80 _b);

	// ---- single ----
	Single32 single32AddMagnitudes(FpState& _st, Single32 _a, Single32 _b, bool _sign);
	Single32 single32SubMagnitudes(FpState& _st, Single32 _a, Single32 _b, bool _sign);
	Single32 single32Add(FpState& _st, Single32 _a, Single32 _b);
	Single32 single32Sub(FpState& _st, Single32 _a, Single32 _b);
	Single32 single32Mul(FpState& _st, Single32 _a, Single32 _b);
	Single32 single32Div(FpState& _st, Single32 _a, Single32 _b);
	Single32 single32Rem(FpState& _st, Single32 _a, Single32 _b);
	Single32 single32Sqrt(FpState& _st, Single32 _a);
	Single32 single32RoundToIntegral(FpState& _st, Single32 _a);
	int32_t single32ToInt32(FpState& _st, Single32 _a);
	int32_t single32ToInt32TowardZero(FpState& _st, Single32 _a);
	int64_t single32ToInt64(FpState& _st, Single32 _a);
	int64_t single32ToInt64TowardZero(FpState& _st, Single32 _a);
	Double64 single32ToDouble64(FpState& _st, Single32 _a);
	// Exact, denormals included: they become normal numbers in the wider exponent range.
	Extended80 single32ToExtended80(FpState& _st, Single32 _a);
	Quad128 single32ToQuad128(FpState& _st, Single32 _a);
	bool single32CompareQuietEqual(FpState& _st, Single32 _a, Single32 _b);
	bool single32CompareSignalingEqual(FpState& _st, Single32 _a, Single32 _b);
	bool single32CompareSignalingLessEqual(FpState& _st, Single32 _a, Single32 _b);
	bool single32CompareSignalingLess(FpState& _st, Single32 _a, Single32 _b);
	bool single32CompareQuietLessEqual(FpState& _st, Single32 _a, Single32 _b);
	bool single32CompareQuietLess(FpState& _st, Single32 _a, Single32 _b);

	// ---- double ----
	Double64 double64AddMagnitudes(FpState& _st, Double64 _a, Double64 _b, bool _sign);
	Double64 double64SubMagnitudes(FpState& _st, Double64 _a, Double64 _b, bool _sign);
	Double64 double64Add(FpState& _st, Double64 _a, Double64 _b);
	Double64 double64Sub(FpState& _st, Double64 _a, Double64 _b);
	Double64 double64Mul(FpState& _st, Double64 _a, Double64 _b);
	Double64 double64Div(FpState& _st, Double64 _a, Double64 _b);
	Double64 double64Rem(FpState& _st, Double64 _a, Double64 _b);
	Double64 double64Sqrt(FpState& _st, Double64 _a);
	Double64 double64RoundToIntegral(FpState& _st, Double64 _a);
	int32_t double64ToInt32(FpState& _st, Double64 _a);
	int32_t double64ToInt32TowardZero(FpState& _st, Double64 _a);
	int64_t double64ToInt64(FpState& _st, Double64 _a);
	int64_t double64ToInt64TowardZero(FpState& _st, Double64 _a);
	Single32 double64ToSingle32(FpState& _st, Double64 _a);
	Extended80 double64ToExtended80(FpState& _st, Double64 _a);
	Quad128 double64ToQuad128(FpState& _st, Double64 _a);
	bool double64CompareQuietEqual(FpState& _st, Double64 _a, Double64 _b);
	bool double64CompareSignalingEqual(FpState& _st, Double64 _a, Double64 _b);
	bool double64CompareSignalingLessEqual(FpState& _st, Double64 _a, Double64 _b);
	bool double64CompareSignalingLess(FpState& _st, Double64 _a, Double64 _b);
	bool double64CompareQuietLessEqual(FpState& _st, Double64 _a, Double64 _b);
	bool double64CompareQuietLess(FpState& _st, Double64 _a, Double64 _b);

	// ---- quad ----
	Quad128 quad128AddMagnitudes(FpState& _st, Quad128 _a, Quad128 _b, bool _sign);
	Quad128 quad128SubMagnitudes(FpState& _st, Quad128 _a, Quad128 _b, bool _sign);
	Quad128 quad128Add(FpState& _st, Quad128 _a, Quad128 _b);
	Quad128 quad128Sub(FpState& _st, Quad128 _a, Quad128 _b);
	Quad128 quad128Mul(FpState& _st, Quad128 _a, Quad128 _b);
	Quad128 quad128Div(FpState& _st, Quad128 _a, Quad128 _b);
	Quad128 quad128Rem(FpState& _st, Quad128 _a, Quad128 _b);
	Quad128 quad128Sqrt(FpState& _st, Quad128 _a);
	Quad128 quad128RoundToIntegral(FpState& _st, Quad128 _a);
	int32_t quad128ToInt32(FpState& _st, Quad128 _a);
	int32_t quad128ToInt32TowardZero(FpState& _st, Quad128 _a);
	int64_t quad128ToInt64(FpState& _st, Quad128 _a);
	int64_t quad128ToInt64TowardZero(FpState& _st, Quad128 _a);
	Single32 quad128ToSingle32(FpState& _st, Quad128 _a);
	Double64 quad128ToDouble64(FpState& _st, Quad128 _a);
	// Rounds 113 significant bits to 64, so unlike the conversions from single and double the
	// result depends on the rounding mode.
	Extended80 quad128ToExtended80(FpState& _st, Quad128 _a);
	bool quad128CompareQuietEqual(FpState& _st, Quad128 _a, Quad128 _b);
	bool quad128CompareSignalingEqual(FpState& _st, Quad128 _a, Quad128 _b);
	bool quad128CompareSignalingLessEqual(FpState& _st, Quad128 _a, Quad128 _b);
	bool quad128CompareSignalingLess(FpState& _st, Quad128 _a, Quad128 _b);
	bool quad128CompareQuietLessEqual(FpState& _st, Quad128 _a, Quad128 _b);
	bool quad128CompareQuietLess(FpState& _st, Quad128 _a, Quad128 _b);

	// ---- from integers (exact except int64 to single and double, and int32 to single) ----
	Single32 int32ToSingle32(FpState& _st, int32_t _a);
	Double64 int32ToDouble64(FpState& _st, int32_t _a);
	// Leaves the state untouched, and zero becomes +0.
	Extended80 int32ToExtended80(FpState& _st, int32_t _a);
	Quad128 int32ToQuad128(FpState& _st, int32_t _a);
	// Single has 24 significant bits, so 2^24 + 1 already falls between two representable values.
	Single32 int64ToSingle32(FpState& _st, int64_t _a);
	Double64 int64ToDouble64(FpState& _st, int64_t _a);
	// Covers the full range: INT64_MIN becomes exactly -2^63.
	Extended80 int64ToExtended80(FpState& _st, int64_t _a);
	Quad128 int64ToQuad128(FpState& _st, int64_t _a);
} // namespace cpu68k
