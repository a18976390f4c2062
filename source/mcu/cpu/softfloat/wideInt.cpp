/*
 * Builds the leading-zero table at compile time and estimates 128-by-64 quotients and 32-bit
 * square roots with a few native divisions; the results are approximations.
 */
#include "mcu/cpu/softfloat/wideInt.h"

namespace cpu68k
{
	namespace
	{
		constexpr std::array<uint8_t, 256> makeLeadingZerosTable()
		{
			std::array<uint8_t, 256> table{};
			for (unsigned i = 0; i < 256; ++i)
			{
				uint8_t n = 8;
				// Each pass drops one significant bit: 5 (binary 101) takes three, leaving n at 5;
				// 0 takes none and keeps 8.
				for (unsigned v = i; v; v >>= 1)
					--n;
				table[i] = n;
			}
			return table;
		}
	} // namespace

	const std::array<uint8_t, 256> leadingZerosTable = makeLeadingZerosTable();

	const uint16_t sqrtEvenAdjust[16] = {2605, 2223, 1882, 1577, 1306, 1065, 854, 670, 512, 377, 265, 175, 104, 52, 18, 2};
	const uint16_t sqrtOddAdjust[16] = {4, 34, 93, 177, 285, 415, 566, 736, 924, 1128, 1349, 1585, 1835, 2098, 2374, 2663};

	uint64_t estimateQuotient128By64(uint64_t _a0, uint64_t _a1, uint64_t _b)
	{
		if (_b <= _a0)
			return 0xFFFFFFFFFFFFFFFFull;
		const uint64_t b0 = _b >> 32;
		uint64_t z = (b0 << 32) <= _a0 ? 0xFFFFFFFF00000000ull : (_a0 / b0) << 32;
		Uint128 rem = wideSub128({_a0, _a1}, wideMul64x64(_b, z));
		// Dividing by only the top half of _b can make the first digit too large; each pass takes
		// one off and adds _b * 2^32 back until the remainder is no longer negative.
		while (static_cast<int64_t>(rem.high) < 0)
		{
			z -= 0x100000000ull;
			rem = wideAdd128(rem, {b0, _b << 32});
		}
		const uint64_t r = (rem.high << 32) | (rem.low >> 32);
		z |= (b0 << 32) <= r ? 0xFFFFFFFFull : r / b0;
		return z;
	}

	uint32_t sqrtEstimate32(int32_t _exponent, uint32_t _a)
	{
		const int index = (_a >> 27) & 15;
		uint32_t z;
		if (_exponent & 1)
		{
			z = 0x4000 + (_a >> 17) - sqrtOddAdjust[index];
			z = ((_a / z) << 14) + (z << 15);
			_a >>= 1;
		}
		else
		{
			z = 0x8000 + (_a >> 17) - sqrtEvenAdjust[index];
			z = _a / z + z;
			z = z >= 0x20000 ? 0xFFFF8000u : (z << 15);
			if (z <= _a)
				return static_cast<uint32_t>(static_cast<int32_t>(_a) >> 1);
		}
		// One Newton step: the average of z and _a * 2^32 / z.
		return static_cast<uint32_t>((static_cast<uint64_t>(_a) << 31) / z) + (z >> 1);
	}
} // namespace cpu68k
