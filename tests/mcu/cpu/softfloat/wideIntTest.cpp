/*
 * Checks the multi-word integer helpers against values worked out with the compiler's 128-bit
 * type. Fixed cases pin the edges, then loops with fixed seeds draw words rich in long runs of
 * ones, single bits and short values. wide and split convert between the two representations, so
 * an expected value is computed natively and compared as one number. Results wider than 128 bits
 * are rebuilt from 64-bit partial products.
 */
#include "mcu/cpu/softfloat/wideInt.h"

#include "operandGen.h"

#include <gtest/gtest.h>

// The multi-word helpers against the compiler's 128-bit integers.

namespace
{
	using namespace cpu68k;
	using u128 = unsigned __int128;

	u128 wide(Uint128 _v)
	{
		return (static_cast<u128>(_v.high) << 64) | _v.low;
	}
	Uint128 split(u128 _v)
	{
		return {static_cast<uint64_t>(_v >> 64), static_cast<uint64_t>(_v)};
	}

	// A quarter of the draws are solid runs of low ones, a quarter single bits, and half random
	// values of random length. Runs of ones provoke long carries and single bits leave exact
	// shifts, both of which plain random words rarely do.
	uint64_t edgy(operandGen::Random& _r)
	{
		switch (_r.below(4))
		{
		case 0:
			return ~0ull >> _r.below(64);
		case 1:
			return 1ull << _r.below(64);
		default:
			return _r.next() >> _r.below(64);
		}
	}

	TEST(WideInt, LeadingZerosAndTable)
	{
		// Zero has no top bit, so the expected count is the full width.
		EXPECT_EQ(leadingZeros64(1), 63);
		EXPECT_EQ(leadingZeros64(0), 64);
		EXPECT_EQ(leadingZeros32(0), 32);
		// The table counts within a byte: index 3 has two significant bits and so 6 leading zeros.
		EXPECT_EQ(leadingZerosTable[0], 8);
		EXPECT_EQ(leadingZerosTable[1], 7);
		EXPECT_EQ(leadingZerosTable[3], 6);
		EXPECT_EQ(leadingZerosTable[127], 1);
		EXPECT_EQ(leadingZerosTable[128], 0);
		for (int i = 0; i < 64; ++i)
			EXPECT_EQ(leadingZeros64(1ull << i), 63 - i);
	}

	TEST(WideInt, StickyShifts)
	{
		EXPECT_EQ(shiftRightSticky32(0x80000000u, 31), 1u);
		// The lost low bit is ORed into bit 0, which is already 1 here, so the result stays 1. A
		// count beyond the width, as with 5 and 40, leaves just the sticky 1, while zero stays 0.
		EXPECT_EQ(shiftRightSticky32(0x80000001u, 31), 1u);
		EXPECT_EQ(shiftRightSticky32(0xC0000001u, 30), 3u);
		EXPECT_EQ(shiftRightSticky32(5, 0), 5u);
		EXPECT_EQ(shiftRightSticky32(5, 40), 1u);
		EXPECT_EQ(shiftRightSticky64(0, 100), 0u);

		operandGen::Random r(1);
		for (int i = 0; i < 20000; ++i)
		{
			const u128 v = (static_cast<u128>(edgy(r)) << 64) | edgy(r);
			const uint64_t extra = r.chance(30) ? edgy(r) : 0;
			// Counts up to 139 cover no shift, a shift by exactly 128 and shifts that push
			// everything out.
			const int n = static_cast<int>(r.below(140));
			// Reference: the 192-bit value v:extra shifted right, everything below the extra word sticky.
			const u128 expectedValue = n >= 128 ? 0 : v >> n;
			const Uint128 got = shiftRightSticky128(split(v), n);
			// The two outer cases are split off because the mask would need a shift by 128 or
			// more, which is undefined.
			const bool lost = n == 0 ? false : (n >= 128 ? v != 0 : (v & ((static_cast<u128>(1) << n) - 1)) != 0);
			ASSERT_EQ(wide(got), expectedValue | lost) << n;

			const Uint128Extra e = shiftRightSticky128Extra(split(v), extra, n);
			ASSERT_EQ(wide(e.value), expectedValue) << n;
			// The extra word holds the next 64 bits below the value, with the rest as sticky.
			u128 below;
			bool rest;
			if (n == 0)
			{
				// Without a shift the extra word passes through whole and is not reduced to a
				// sticky bit.
				below = extra;
				rest = false;
			}
			else if (n <= 128)
			{
				// For n = 4 and a low nibble of 0xA the top-aligned bits are 0xA000... and go to
				// the extra word; whatever lies lower joins the old extra word as sticky.
				const u128 shifted = n == 128 ? v : (v << (128 - n)); // bits that fell out, top-aligned
				below = shifted >> 64;
				rest = static_cast<uint64_t>(shifted) != 0 || extra != 0;
			}
			else
			{
				// Beyond 128 the positions of the lost bits are not kept: the extra word is
				// expected to be 0 or 1.
				below = 0;
				rest = v != 0 || extra != 0;
			}
			ASSERT_EQ(e.extra, static_cast<uint64_t>(below) | rest) << n;

			const uint64_t v64 = static_cast<uint64_t>(v);
			// Yields 0 to 69, so the exact width of 64 and counts above it both occur.
			const int n64 = n % 70;
			const Uint64Extra e64 = shiftRightSticky64Extra(v64, extra, n64);
			// The old extra word shrinks to its sticky bit below the bits that fell out of the value.
			if (n64 == 0)
			{
				ASSERT_EQ(e64.value, v64);
				ASSERT_EQ(e64.extra, extra);
			}
			else if (n64 < 64)
			{
				ASSERT_EQ(e64.value, v64 >> n64);
				ASSERT_EQ(e64.extra, (v64 << (64 - n64)) | (extra != 0)) << n64;
			}
			else
			{
				ASSERT_EQ(e64.value, 0u);
				// At 64 the whole value moves into the extra word; past that only the sticky bit
				// remains.
				ASSERT_EQ(e64.extra, n64 == 64 ? (v64 | (extra != 0)) : static_cast<uint64_t>((v64 | extra) != 0));
			}
		}
	}

	TEST(WideInt, ArithmeticAndProducts)
	{
		operandGen::Random r(2);
		for (int i = 0; i < 20000; ++i)
		{
			const uint64_t a0 = edgy(r), a1 = edgy(r), b0 = edgy(r), b1 = edgy(r);
			const u128 a = (static_cast<u128>(a0) << 64) | a1, b = (static_cast<u128>(b0) << 64) | b1;
			// Sum and difference wrap modulo 2^128 on both sides, so overflowing operands need no
			// special care.
			ASSERT_EQ(wide(wideAdd128(split(a), split(b))), a + b);
			ASSERT_EQ(wide(wideSub128(split(a), split(b))), a - b);
			ASSERT_EQ(wideLt128(split(a), split(b)), a < b);
			ASSERT_EQ(wideLe128(split(a), split(b)), a <= b);
			ASSERT_EQ(wideEq128(split(a), split(a)), true);
			ASSERT_EQ(wide(wideMul64x64(a1, b1)), static_cast<u128>(a1) * b1);
			const int n = static_cast<int>(r.below(64));
			ASSERT_EQ(wide(shiftLeft128(split(a), n)), a << n);

			// 128x64: low 128 bits and the carry word.
			const Uint192 p = wideMul128x64(split(a), b1);
			const u128 low = static_cast<u128>(a1) * b1;
			// Cannot overflow: (2^64 - 1)^2 plus a carry below 2^64 is still under 2^128.
			const u128 high = static_cast<u128>(a0) * b1 + (low >> 64);
			ASSERT_EQ(p.low, static_cast<uint64_t>(low));
			ASSERT_EQ((static_cast<u128>(p.high) << 64) | p.mid, high);

			// 128x128 through the schoolbook identity on four 64-bit partial products.
			const Uint256 q = wideMul128x128(split(a), split(b));
			const u128 ll = static_cast<u128>(a1) * b1, lh = static_cast<u128>(a1) * b0, hl = static_cast<u128>(a0) * b1,
					   hh = static_cast<u128>(a0) * b0;
			// Three terms below 2^64 are added in 128 bits; the part above bit 63 is a carry of 0
			// to 2 that belongs in the top half.
			const u128 mid = (ll >> 64) + static_cast<uint64_t>(lh) + static_cast<uint64_t>(hl);
			ASSERT_EQ(q.w0, static_cast<uint64_t>(ll));
			ASSERT_EQ(q.w1, static_cast<uint64_t>(mid));
			const u128 top = hh + (lh >> 64) + (hl >> 64) + (mid >> 64);
			ASSERT_EQ(q.w2, static_cast<uint64_t>(top));
			ASSERT_EQ(q.w3, static_cast<uint64_t>(top >> 64));

			// 192-bit add and subtract are inverse.
			const Uint192 x{a0, a1, b0}, y{b1, a0, a1};
			// Holds even if the sum overflows 192 bits, because the subtraction wraps back.
			const Uint192 s = wideSub192(wideAdd192(x, y), y);
			ASSERT_TRUE(s.high == x.high && s.mid == x.mid && s.low == x.low);
		}
	}

	TEST(WideInt, QuotientEstimateIsCloseFromAbove)
	{
		// With the high word equal to the divisor the quotient would be 2^64, so the estimate
		// saturates to all ones.
		EXPECT_EQ(estimateQuotient128By64(0x8000000000000000ull, 0, 0x8000000000000000ull), ~0ull);
		operandGen::Random r(3);
		for (int i = 0; i < 50000; ++i)
		{
			const uint64_t b = edgy(r) | 0x8000000000000000ull;
			// Keeping a0 below b makes the exact quotient fit 64 bits; b - 1 is the largest such
			// value.
			const uint64_t a0 = r.chance(20) ? b - 1 : (r.next() % b);
			const uint64_t a1 = edgy(r);
			const u128 exact = ((static_cast<u128>(a0) << 64) | a1) / b;
			const uint64_t q = estimateQuotient128By64(a0, a1, b);
			// Checked first, so that the unsigned difference below cannot wrap.
			ASSERT_GE(q, static_cast<uint64_t>(exact));
			ASSERT_LE(q - static_cast<uint64_t>(exact), 2u);
		}
	}
} // namespace
