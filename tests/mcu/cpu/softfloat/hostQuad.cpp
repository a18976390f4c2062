/*
 * Runs arithmetic, comparisons and conversions on the compiler's 128-bit float and hands back raw
 * bit patterns plus the exceptions raised. An operation copies its operand bits into host
 * variables, does its work as a lambda inside withFenv, then copies the result bits out. The
 * rounding mode and exception flags belong to the thread's floating-point environment, so bit
 * copying and range checks stay outside that window. When quad support is compiled out, stubs with
 * the same signatures keep callers linking.
 */
#include "hostFpu.h"
#include "hostFpuDetail.h"

#include <cfenv>
#include <cstring>

#if ORVEK_HAVE_QUADMATH
#include <quadmath.h>
#endif

// The quad reference: the compiler's __float128 (libgcc soft-fp) under the C rounding mode,
// flags read back from the C floating-point environment.

namespace hostFpu
{
	using namespace detail;

	bool hasQuad()
	{
		// The build must define the macro as a number, even 0: #if accepts an undefined name, this
		// expression does not.
		return ORVEK_HAVE_QUADMATH != 0;
	}

#if ORVEK_HAVE_QUADMATH
	namespace
	{
		// Indexed by the RoundingMode code, so the order must match rcFor: nearest, zero, down,
		// up.
		constexpr int feRound[4] = {FE_TONEAREST, FE_TOWARDZERO, FE_DOWNWARD, FE_UPWARD};

		__float128 toHost(Quad128 _a)
		{
			__float128 r;
			// The host is little-endian, so the low word comes first in memory; 1.0 is {0,
			// 0x3FFF000000000000}.
			const uint64_t words[2] = {_a.low, _a.high};
			std::memcpy(&r, words, sizeof(r));
			return r;
		}

		Quad128 fromHost(__float128 _r)
		{
			uint64_t words[2];
			std::memcpy(words, &_r, sizeof(words));
			return {words[1], words[0]};
		}

		// Runs _f with the C rounding mode set and the flags cleared; returns the flags it raised.
		template <typename F> uint8_t withFenv(uint8_t _mode, F _f)
		{
			// Clearing comes after the mode is set and right before _f, so flags left by earlier
			// code are not counted. The mode ends at nearest whatever it was on entry.
			std::fesetround(feRound[_mode & 3]);
			std::feclearexcept(FE_ALL_EXCEPT);
			_f();
			const int raised = std::fetestexcept(FE_ALL_EXCEPT);
			std::feclearexcept(FE_ALL_EXCEPT);
			std::fesetround(FE_TONEAREST);
			return static_cast<uint8_t>(raised & flagMask);
		}
	} // namespace

	Result<Quad128> quad(BinaryOp _op, uint8_t _mode, Quad128 _a, Quad128 _b)
	{
		// Volatile operands and result stop the compiler from folding the operation at compile
		// time or moving it out of the window, where its flags and rounding would be lost.
		volatile __float128 a = toHost(_a), b = toHost(_b);
		volatile __float128 r = 0;
		const uint8_t flags = withFenv(_mode,
									   [&]
									   {
										   switch (_op)
										   {
										   case BinaryOp::Add:
											   r = a + b;
											   break;
										   case BinaryOp::Sub:
											   r = a - b;
											   break;
										   case BinaryOp::Mul:
											   r = a * b;
											   break;
										   case BinaryOp::Div:
											   r = a / b;
											   break;
										   // Rem takes the quotient rounded to the nearest
										   // integer, so 5 rem 3 is -1 (5 - 2*3), not 2.
										   default:
											   r = remainderq(a, b);
											   break;
										   }
									   });
		// Shifting high left drops the sign bit, so the test below catches both +0 and -0. For -6
		// rem 3 the result becomes -0, high 0x8000000000000000.
		Quad128 result = fromHost(static_cast<__float128>(r));
		// libquadmath signs an exact zero remainder by the rounding mode; IEEE gives it the dividend's sign.
		if (_op == BinaryOp::Rem && ((result.high << 1) | result.low) == 0)
			result.high = _a.high & 0x8000000000000000ull;
		return {result, flags};
	}

	Result<Quad128> quad(UnaryOp _op, uint8_t _mode, Quad128 _a)
	{
		volatile __float128 a = toHost(_a);
		volatile __float128 r = 0;
		// rintq follows the current rounding mode: 2.5 gives 2 under code 0 and 3 under code 3.
		const uint8_t flags = withFenv(_mode, [&] { r = _op == UnaryOp::Sqrt ? sqrtq(a) : rintq(a); });
		return {fromHost(static_cast<__float128>(r)), flags};
	}

	Compare compareQuad(Quad128 _a, Quad128 _b)
	{
		volatile __float128 a = toHost(_a), b = toHost(_b);
		// Volatile results keep the compiler from moving the compares out of the flag window.
		volatile bool equal = false, less = false, lessEqual = false;
		Compare c{};
		// Equality is a quiet compare, raising invalid only for a signaling NaN, while the ordered
		// compare below raises it for any NaN.
		c.quietFlags = withFenv(0, [&] { equal = a == b; });
		c.signalingFlags = withFenv(0, [&] { less = a < b; });
		withFenv(0, [&] { lessEqual = a <= b; });
		c.equal = equal;
		c.less = less;
		c.lessEqual = lessEqual;
		return c;
	}

	Result<Quad128> extendedToQuad(uint8_t _mode, Extended80 _a)
	{
		long double x;
		const X87Value v = toX87(_a);
		std::memcpy(&x, &v, sizeof(x));
		volatile long double a = x;
		volatile __float128 r = 0;
		// Quad has the same exponent width and more significand bits, so finite values convert
		// exactly in every mode.
		const uint8_t flags = withFenv(_mode, [&] { r = static_cast<__float128>(a); });
		return {fromHost(static_cast<__float128>(r)), flags};
	}

	Result<Extended80> quadToExtended(uint8_t _mode, Quad128 _a)
	{
		volatile __float128 a = toHost(_a);
		volatile long double r = 0;
		const uint8_t flags = withFenv(_mode, [&] { r = static_cast<long double>(a); });
		X87Value v{};
		const long double rv = r;
		// Only ten bytes of a long double carry the value; the rest is padding.
		std::memcpy(&v, &rv, 10);
		return {fromX87(v), flags};
	}

	Result<Quad128> singleToQuad(Single32 _a)
	{
		float x;
		std::memcpy(&x, &_a, 4);
		volatile float a = x;
		volatile __float128 r = 0;
		const uint8_t flags = withFenv(0, [&] { r = static_cast<__float128>(a); });
		return {fromHost(static_cast<__float128>(r)), flags};
	}

	Result<Quad128> doubleToQuad(Double64 _a)
	{
		double x;
		std::memcpy(&x, &_a, 8);
		volatile double a = x;
		volatile __float128 r = 0;
		const uint8_t flags = withFenv(0, [&] { r = static_cast<__float128>(a); });
		return {fromHost(static_cast<__float128>(r)), flags};
	}

	Result<Single32> quadToSingle(uint8_t _mode, Quad128 _a)
	{
		volatile __float128 a = toHost(_a);
		volatile float r = 0;
		// Narrowing directly rounds once. Going through double would turn 1 + 2^-24 + 2^-60 into a
		// tie and give 1 instead of 1 + 2^-23.
		const uint8_t flags = withFenv(_mode, [&] { r = static_cast<float>(a); });
		Single32 bits;
		const float rv = r;
		std::memcpy(&bits, &rv, 4);
		return {bits, flags};
	}

	Result<Double64> quadToDouble(uint8_t _mode, Quad128 _a)
	{
		volatile __float128 a = toHost(_a);
		volatile double r = 0;
		const uint8_t flags = withFenv(_mode, [&] { r = static_cast<double>(a); });
		Double64 bits;
		const double rv = r;
		std::memcpy(&bits, &rv, 8);
		return {bits, flags};
	}

	Result<int64_t> quadToInt(uint8_t _mode, Quad128 _a, bool _int64, bool _towardZero)
	{
		// The host's integral rounding in the mode, then the range check of the integer type.
		volatile __float128 a = toHost(_a);
		volatile __float128 r = 0;
		const uint8_t mode = _towardZero ? static_cast<uint8_t>(cpu68k::roundTowardZero) : _mode;
		uint8_t flags = withFenv(mode, [&] { r = rintq(a); });
		// The check follows rounding: for 32 bits, 2147483647.5 becomes 2147483648 under nearest
		// and is invalid, but truncates to 2147483647 with inexact. -2147483648 is still accepted.
		// NaN needs its own test because it fails both compares, and an invalid result drops any
		// inexact flag.
		const __float128 limit = _int64 ? 9223372036854775808.0 : 2147483648.0;
		const __float128 rv = r;
		if (isnanq(rv) || rv >= limit || rv < -limit)
			return {0, cpu68k::fpFlagInvalid};
		return {static_cast<int64_t>(rv), flags};
	}

	Result<Quad128> intToQuad(uint8_t _mode, int64_t _a, bool _int64)
	{
		volatile int64_t a64 = _a;
		// Keeps the low 32 bits as signed, so 4294967295 converts as -1 when _int64 is false.
		volatile int32_t a32 = static_cast<int32_t>(_a);
		volatile __float128 r = 0;
		const uint8_t flags = withFenv(_mode, [&] { r = _int64 ? static_cast<__float128>(a64) : static_cast<__float128>(a32); });
		return {fromHost(static_cast<__float128>(r)), flags};
	}
#else
	// Without quad support the results are value-initialized with no flags, which looks like a
	// real answer; hasQuad() tells the two apart.
	Result<Quad128> quad(BinaryOp, uint8_t, Quad128, Quad128)
	{
		return {};
	}
	Result<Quad128> quad(UnaryOp, uint8_t, Quad128)
	{
		return {};
	}
	Compare compareQuad(Quad128, Quad128)
	{
		return {};
	}
	Result<Quad128> extendedToQuad(uint8_t, Extended80)
	{
		return {};
	}
	Result<Extended80> quadToExtended(uint8_t, Quad128)
	{
		return {};
	}
	Result<Quad128> singleToQuad(Single32)
	{
		return {};
	}
	Result<Quad128> doubleToQuad(Double64)
	{
		return {};
	}
	Result<Single32> quadToSingle(uint8_t, Quad128)
	{
		return {};
	}
	Result<Double64> quadToDouble(uint8_t, Quad128)
	{
		return {};
	}
	Result<int64_t> quadToInt(uint8_t, Quad128, bool, bool)
	{
		return {};
	}
	Result<Quad128> intToQuad(uint8_t, int64_t, bool)
	{
		return {};
	}
#endif
} // namespace hostFpu
