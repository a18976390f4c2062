#pragma once

#include "hostFpu.h"

// Control words, status bits and the x87 memory layout shared by the host wrappers.

namespace hostFpu
{
	namespace detail
	{
		inline constexpr uint8_t flagMask = 0x3D; // invalid, divide by zero, overflow, underflow, inexact (not denormal)
		inline constexpr uint16_t defaultControlWord = 0x037F;
		inline constexpr uint32_t defaultMxcsr = 0x1F80;

		// Our codes 0-3 (nearest, zero, down, up) as x87/SSE rounding-control values.
		inline constexpr uint16_t rcFor[4] = {0, 3, 1, 2};

		inline uint16_t controlWord(uint8_t _mode)
		{
			return static_cast<uint16_t>(defaultControlWord | (rcFor[_mode & 3] << 10));
		}
		inline uint32_t mxcsr(uint8_t _mode)
		{
			return defaultMxcsr | (static_cast<uint32_t>(rcFor[_mode & 3]) << 13);
		}

		// The x87 keeps the 80-bit value as 8 mantissa bytes then 2 sign-exponent bytes.
		struct X87Value
		{
			uint64_t mantissa;
			uint16_t signExp;
			uint16_t pad[3];
		};

		inline X87Value toX87(Extended80 _a)
		{
			return {_a.mantissa, _a.signExp, {0, 0, 0}};
		}
		inline Extended80 fromX87(const X87Value& _v)
		{
			return {_v.signExp, _v.mantissa};
		}

		inline uint8_t flagsOf(uint32_t _status)
		{
			return static_cast<uint8_t>(_status & flagMask);
		}
	} // namespace detail
} // namespace hostFpu
