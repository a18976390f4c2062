/*
 * Computes a quad square root with integers only, giving the rounded value and its flags. Special
 * operands are answered first; the rest become an integer with an even power of two, whose root is
 * found two bits of the operand at a time in 256-bit arithmetic. The remainder left by that loop
 * says whether the root is exact, and it feeds both the rounding and the inexact flag.
 */
#include "quadSqrtReference.h"

namespace quadSqrtReference
{
	namespace
	{
		using u128 = unsigned __int128;

		struct U256
		{
			u128 hi = 0, lo = 0;
		};

		bool less(const U256& _a, const U256& _b)
		{
			return _a.hi < _b.hi || (_a.hi == _b.hi && _a.lo < _b.lo);
		}
		U256 add(const U256& _a, const U256& _b)
		{
			// Unsigned addition wraps, so a sum below an operand means a carry into hi.
			const u128 lo = _a.lo + _b.lo;
			return {_a.hi + _b.hi + (lo < _a.lo), lo};
		}
		U256 sub(const U256& _a, const U256& _b)
		{
			return {_a.hi - _b.hi - (_a.lo < _b.lo), _a.lo - _b.lo};
		}
		U256 shr(const U256& _a, int _n)
		{
			// Zero needs its own path: the general case would shift by 128, which is undefined for
			// a 128-bit type.
			if (_n == 0)
				return _a;
			if (_n >= 128)
				return {0, _a.hi >> (_n - 128)};
			return {_a.hi >> _n, (_a.lo >> _n) | (_a.hi << (128 - _n))};
		}
		U256 shl(const U256& _a, int _n)
		{
			if (_n == 0)
				return _a;
			if (_n >= 128)
				return {_a.lo << (_n - 128), 0};
			return {(_a.hi << _n) | (_a.lo >> (128 - _n)), _a.lo << _n};
		}
		bool isZero(const U256& _a)
		{
			return _a.hi == 0 && _a.lo == 0;
		}

		int bitLength(u128 _v)
		{
			int n = 0;
			while (_v)
			{
				++n;
				_v >>= 1;
			}
			return n;
		}
	} // namespace

	hostFpu::Result<cpu68k::Quad128> sqrt(uint8_t _mode, cpu68k::Quad128 _a)
	{
		using namespace cpu68k;
		const bool sign = _a.high >> 63;
		const int32_t e = static_cast<int32_t>((_a.high >> 48) & 0x7FFF);
		const u128 frac = (static_cast<u128>(_a.high & 0x0000FFFFFFFFFFFFull) << 64) | _a.low;
		const Quad128 nan{0x7FFF800000000000ull, 0};
		// Bit 47 of the high word is the quiet bit; a NaN without it raises invalid. The payload
		// is dropped for the default NaN.
		if (e == 0x7FFF && frac)
			return {nan, static_cast<uint8_t>(((_a.high >> 47) & 1) ? 0 : fpFlagInvalid)};
		// Has to precede the sign test, since the root of -0 is -0 without a flag.
		if (e == 0 && frac == 0)
			return {_a, 0};
		if (sign)
			return {nan, fpFlagInvalid};
		if (e == 0x7FFF)
			return {_a, 0};

		// value = sig * 2^exp2 with an even exp2.
		u128 sig = e ? (frac | (static_cast<u128>(1) << 112)) : frac;
		int32_t exp2 = (e ? e : 1) - 16383 - 112;
		// Halving the exponent later is exact only if it is even. For 2.0, 2^112 * 2^-111 becomes
		// 2^113 * 2^-112.
		if (exp2 & 1)
		{
			sig <<= 1;
			exp2 -= 1;
		}
		// Scale to about 230 bits so the root carries 115 or more bits: M = sig << s, s even.
		int s = 230 - bitLength(sig);
		if (s & 1)
			++s;
		const U256 m = shl(U256{0, sig}, s);

		U256 num = m, res{}, bit = shl(U256{0, 1}, 254);
		while (less(num, bit))
			bit = shr(bit, 2);
		// Each step tries one root bit and subtracts when it fits. For 10: bit 4 leaves 6 with res
		// 4, then bit 1 tries 5 and leaves 1 with res 3.
		while (!isZero(bit))
		{
			const U256 trial = add(res, bit);
			if (!less(num, trial))
			{
				num = sub(num, trial);
				res = add(shr(res, 1), bit);
			}
			else
			{
				res = shr(res, 1);
			}
			bit = shr(bit, 2);
		}
		const bool sticky = !isZero(num);

		// res fits in 128 bits (about 115 bits); keep 113 of them.
		const u128 root = res.lo;
		// The root has 115 or 116 bits, so drop is 2 or 3 and the shift for half is valid.
		const int drop = bitLength(root) - 113;
		const u128 lower = root & ((static_cast<u128>(1) << drop) - 1);
		u128 kept = root >> drop;
		const u128 half = static_cast<u128>(1) << (drop - 1);
		bool up = false;
		switch (_mode)
		{
		case roundTiesToEven:
			up = lower > half || (lower == half && (sticky || (kept & 1)));
			break;
		case roundTowardPositive:
			up = lower || sticky;
			break;
		// Truncation serves both remaining directions because the root is positive.
		default:
			break;
		}
		// For 1.0, s is 118, drop is 3 and exp2 is -112: 16383 + 112 + 3 - 115 = 16383.
		int32_t exp = 16383 + 112 + drop + (exp2 - s) / 2;
		// Rounding up an all-ones significand carries into bit 113, so it is halved and the
		// exponent raised. The exponent stays in the normal range, as a root roughly halves its
		// distance from the bias.
		if (up && ++kept == (static_cast<u128>(1) << 113))
		{
			kept >>= 1;
			++exp;
		}
		const u128 fracOut = kept & ((static_cast<u128>(1) << 112) - 1);
		const Quad128 r{(static_cast<uint64_t>(exp) << 48) | static_cast<uint64_t>(fracOut >> 64), static_cast<uint64_t>(fracOut)};
		return {r, static_cast<uint8_t>((lower || sticky) ? fpFlagInexact : 0)};
	}
} // namespace quadSqrtReference
