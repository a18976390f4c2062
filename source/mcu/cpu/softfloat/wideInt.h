#pragma once

#include <array>
#include <cstdint>

// Unsigned multi-word integer helpers of the software floating point. Pure functions of their
// arguments; any thread. Multi-word values are most significant word first.

namespace cpu68k
{
	struct Uint128
	{
		uint64_t high = 0;
		uint64_t low = 0;
	};

	struct Uint192
	{
		uint64_t high = 0;
		uint64_t mid = 0;
		uint64_t low = 0;
	};

	struct Uint256
	{
		uint64_t w3 = 0; // most significant
		uint64_t w2 = 0;
		uint64_t w1 = 0;
		uint64_t w0 = 0; // least significant
	};

	// A value shifted right with the bits that fell out collected in an extra word below it.
	struct Uint64Extra
	{
		uint64_t value = 0;
		uint64_t extra = 0;
	};

	struct Uint128Extra
	{
		Uint128 value;
		uint64_t extra = 0;
	};

	// Leading zero bits of the 8-bit value i (entry 0 is 8).
	extern const std::array<uint8_t, 256> leadingZerosTable;

	// Adjustment tables of the square-root estimate, indexed by significand bits 30-27.
	extern const uint16_t sqrtEvenAdjust[16];
	extern const uint16_t sqrtOddAdjust[16];

	inline int leadingZeros32(uint32_t _a)
	{
		int count = 0;
		if (_a < 0x10000u)
		{
			count += 16;
			_a <<= 16;
		}
		if (_a < 0x1000000u)
		{
			count += 8;
			_a <<= 8;
		}
		return count + leadingZerosTable[_a >> 24];
	}

	inline int leadingZeros64(uint64_t _a)
	{
		if (_a < (1ull << 32))
			return 32 + leadingZeros32(static_cast<uint32_t>(_a));
		return leadingZeros32(static_cast<uint32_t>(_a >> 32));
	}

	// Sticky right shifts: any 1 shifted out is ORed into bit 0 of the result (or of the extra word).
	inline uint32_t shiftRightSticky32(uint32_t _a, int _count)
	{
		if (_count == 0)
			return _a;
		if (_count < 32)
			return (_a >> _count) | ((_a << ((-_count) & 31)) != 0);
		return _a != 0;
	}

	inline uint64_t shiftRightSticky64(uint64_t _a, int _count)
	{
		if (_count == 0)
			return _a;
		if (_count < 64)
			return (_a >> _count) | ((_a << ((-_count) & 63)) != 0);
		return _a != 0;
	}

	// The bits shifted out of _a enter the top of the extra word; the old extra word shrinks to its sticky bit.
	inline Uint64Extra shiftRightSticky64Extra(uint64_t _a, uint64_t _extra, int _count)
	{
		if (_count == 0)
			return {_a, _extra};
		if (_count < 64)
			return {_a >> _count, (_a << ((-_count) & 63)) | (_extra != 0)};
		if (_count == 64)
			return {0, _a | (_extra != 0)};
		return {0, (_a | _extra) != 0};
	}

	inline Uint128 shiftLeft128(Uint128 _a, int _count)
	{
		if (_count == 0)
			return _a;
		return {(_a.high << _count) | (_a.low >> ((-_count) & 63)), _a.low << _count};
	}

	inline Uint128 shiftRightSticky128(Uint128 _a, int _count)
	{
		if (_count == 0)
			return _a;
		if (_count < 64)
		{
			const int back = (-_count) & 63;
			return {_a.high >> _count, (_a.high << back) | (_a.low >> _count) | ((_a.low << back) != 0)};
		}
		if (_count == 64)
			return {0, _a.high | (_a.low != 0)};
		if (_count < 128)
		{
			const int c = _count & 63;
			const int back = (-c) & 63;
			return {0, (_a.high >> c) | (((_a.high << back) | _a.low) != 0)};
		}
		return {0, (_a.high | _a.low) != 0};
	}

	inline Uint128Extra shiftRightSticky128Extra(Uint128 _a, uint64_t _extra, int _count)
	{
		if (_count == 0)
			return {_a, _extra};
		const uint64_t sticky = _extra != 0;
		if (_count < 64)
		{
			const int back = (-_count) & 63;
			return {{_a.high >> _count, (_a.high << back) | (_a.low >> _count)}, (_a.low << back) | sticky};
		}
		if (_count == 64)
			return {{0, _a.high}, _a.low | sticky};
		if (_count < 128)
		{
			const int c = _count & 63;
			const int back = (-c) & 63;
			return {{0, _a.high >> c}, (_a.high << back) | (_a.low >> c) | (((_a.low << back) | sticky) != 0)};
		}
		if (_count == 128)
			return {{0, 0}, _a.high | ((_a.low | sticky) != 0)};
		return {{0, 0}, (_a.high | _a.low | sticky) != 0};
	}

	inline Uint128 wideAdd128(Uint128 _a, Uint128 _b)
	{
		const uint64_t low = _a.low + _b.low;
		return {_a.high + _b.high + (low < _a.low), low};
	}

	inline Uint128 wideSub128(Uint128 _a, Uint128 _b)
	{
		return {_a.high - _b.high - (_a.low < _b.low), _a.low - _b.low};
	}

	inline Uint192 wideAdd192(Uint192 _a, Uint192 _b)
	{
		const uint64_t low = _a.low + _b.low;
		const uint64_t carry0 = low < _a.low;
		const uint64_t midSum = _a.mid + _b.mid;
		const uint64_t carry1 = midSum < _a.mid;
		const uint64_t mid = midSum + carry0;
		return {_a.high + _b.high + carry1 + (mid < carry0), mid, low};
	}

	inline Uint192 wideSub192(Uint192 _a, Uint192 _b)
	{
		const uint64_t borrow0 = _a.low < _b.low;
		const uint64_t midDiff = _a.mid - _b.mid;
		const uint64_t borrow1 = (_a.mid < _b.mid) | (midDiff < borrow0);
		return {_a.high - _b.high - borrow1, midDiff - borrow0, _a.low - _b.low};
	}

	inline Uint128 wideMul64x64(uint64_t _a, uint64_t _b)
	{
		const uint64_t aLow = static_cast<uint32_t>(_a), aHigh = _a >> 32;
		const uint64_t bLow = static_cast<uint32_t>(_b), bHigh = _b >> 32;
		const uint64_t ll = aLow * bLow;
		const uint64_t lh = aLow * bHigh;
		const uint64_t hl = aHigh * bLow;
		const uint64_t hh = aHigh * bHigh;
		const uint64_t middle = (ll >> 32) + static_cast<uint32_t>(lh) + static_cast<uint32_t>(hl);
		return {hh + (lh >> 32) + (hl >> 32) + (middle >> 32), (middle << 32) | static_cast<uint32_t>(ll)};
	}

	inline Uint192 wideMul128x64(Uint128 _a, uint64_t _b)
	{
		const Uint128 low = wideMul64x64(_a.low, _b);
		const Uint128 high = wideMul64x64(_a.high, _b);
		const uint64_t mid = high.low + low.high;
		return {high.high + (mid < high.low), mid, low.low};
	}

	inline Uint256 wideMul128x128(Uint128 _a, Uint128 _b)
	{
		const Uint192 lowPart = wideMul128x64(_a, _b.low);
		const Uint192 highPart = wideMul128x64(_a, _b.high);
		const Uint192 sum = wideAdd192({0, lowPart.high, lowPart.mid}, highPart);
		return {sum.high, sum.mid, sum.low, lowPart.low};
	}

	inline bool wideEq128(Uint128 _a, Uint128 _b)
	{
		return _a.high == _b.high && _a.low == _b.low;
	}
	inline bool wideLe128(Uint128 _a, Uint128 _b)
	{
		return _a.high < _b.high || (_a.high == _b.high && _a.low <= _b.low);
	}
	inline bool wideLt128(Uint128 _a, Uint128 _b)
	{
		return _a.high < _b.high || (_a.high == _b.high && _a.low < _b.low);
	}

	// Estimate of floor((_a0:_a1) / _b) built from two 32-bit quotient digits; _b needs bit 63 set.
	// Never below the true quotient, at most 2 above it; all ones when _a0 >= _b.
	uint64_t estimateQuotient128By64(uint64_t _a0, uint64_t _a1, uint64_t _b);

	// Square root of a 32-bit significand (bit 31 set) scaled to 32 bits; _exponent's parity
	// says whether the significand is taken as [1,2) or [2,4) times a power of four.
	uint32_t sqrtEstimate32(int32_t _exponent, uint32_t _a);
} // namespace cpu68k
