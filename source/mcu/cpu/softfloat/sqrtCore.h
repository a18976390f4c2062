#pragma once

#include "mcu/cpu/softfloat/wideInt.h"

// The two-word square root shared by the extended and quad formats. Internal to the library.

namespace cpu68k::detail
{
	// Root of _radicand (leading 1 at bit 125, or 124 for an odd exponent) as z:z1, z from the
	// 32-bit estimate refined by one division, z1 from a second division by 2z. z1 is corrected
	// exactly (with its sticky bit) only when its bits under _window lie within 5 of a boundary.
	inline Uint128 sqrtTwoWords(Uint128 _radicand, uint32_t _estimate, uint64_t _window)
	{
		uint64_t z = estimateQuotient128By64(_radicand.high, _radicand.low, static_cast<uint64_t>(_estimate) << 32) +
					 (static_cast<uint64_t>(_estimate) << 30);
		uint64_t doubleZ = z << 1;
		Uint128 rem = wideSub128(_radicand, wideMul64x64(z, z));
		while (static_cast<int64_t>(rem.high) < 0)
		{
			--z;
			doubleZ -= 2;
			rem = wideAdd128(rem, {z >> 63, doubleZ | 1});
		}
		uint64_t z1 = estimateQuotient128By64(rem.low, 0, doubleZ);
		if ((z1 & _window) <= 5)
		{
			if (z1 == 0)
				z1 = 1;
			const Uint128 cross = wideMul64x64(doubleZ, z1);
			const Uint128 square = wideMul64x64(z1, z1);
			Uint192 exact = wideSub192({rem.low, 0, 0}, {cross.high, cross.low, 0});
			exact = wideSub192(exact, {0, square.high, square.low});
			while (static_cast<int64_t>(exact.high) < 0)
			{
				--z1;
				const Uint128 back = shiftLeft128({0, z1}, 1);
				exact = wideAdd192(exact, {0, back.high | doubleZ, back.low | 1});
			}
			z1 |= (exact.high | exact.mid | exact.low) != 0;
		}
		return {z, z1};
	}
} // namespace cpu68k::detail
