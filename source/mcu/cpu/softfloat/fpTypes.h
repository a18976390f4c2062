#pragma once

#include <cstdint>

// Value formats and per-unit state of the 68k core's software floating point.
// Everything here is plain data; the operations are free functions in the other headers.

namespace cpu68k
{
	// IEEE single: sign bit 31, exponent bits 30-23 (bias 127), fraction bits 22-0 with a hidden 1.
	using Single32 = uint32_t;

	// IEEE double: sign bit 63, exponent bits 62-52 (bias 1023), fraction bits 51-0 with a hidden 1.
	using Double64 = uint64_t;

	// 68881 extended precision: sign in signExp bit 15, exponent bits 14-0 (bias 16383),
	// 64-bit mantissa whose bit 63 is an explicit integer bit.
	struct Extended80
	{
		uint16_t signExp = 0;
		uint64_t mantissa = 0;

		friend bool operator==(const Extended80& _a, const Extended80& _b)
		{
			return _a.signExp == _b.signExp && _a.mantissa == _b.mantissa;
		}
		friend bool operator!=(const Extended80& _a, const Extended80& _b) { return !(_a == _b); }
	};

	// IEEE quadruple: sign high bit 63, exponent high bits 62-48 (bias 16383),
	// fraction in high bits 47-0 and all of low, hidden 1.
	struct Quad128
	{
		uint64_t high = 0;
		uint64_t low = 0;

		friend bool operator==(const Quad128& _a, const Quad128& _b) { return _a.high == _b.high && _a.low == _b.low; }
		friend bool operator!=(const Quad128& _a, const Quad128& _b) { return !(_a == _b); }
	};

	// Format-neutral NaN used when a NaN changes format. Left-aligned: the first fraction bit of
	// the source (its quiet bit) lands in bit 63 of high.
	struct NanPayload
	{
		bool sign = false;
		uint64_t high = 0;
		uint64_t low = 0;
	};

	// Rounding modes; the codes are those of the 68881 FPCR rounding-mode field (bits 5-4).
	enum RoundingMode : uint8_t
	{
		roundTiesToEven = 0,
		roundTowardZero = 1,
		roundTowardNegative = 2,
		roundTowardPositive = 3,
	};

	// Accrued exception flags. Bit 0x02 is never set.
	constexpr uint8_t fpFlagInvalid = 0x01;
	constexpr uint8_t fpFlagDivideByZero = 0x04;
	constexpr uint8_t fpFlagOverflow = 0x08;
	constexpr uint8_t fpFlagUnderflow = 0x10;
	constexpr uint8_t fpFlagInexact = 0x20;

	// Rounding mode, tininess rule and accrued flags of one floating-point unit. Each processor
	// instance owns one and hands it to every operation, so two processors in one process never
	// see each other's mode or flags. Used only by the thread that runs that processor; no locking.
	struct FpState
	{
		uint8_t fpRoundingMode = roundTiesToEven; // a RoundingMode code, 0-3
		uint8_t fpTininessBeforeRounding = 0;	  // 1: tininess before rounding; 0 (always, in this system): after
		uint8_t fpExceptionFlags = 0;			  // fpFlag* bits, only ever ORed by the arithmetic
	};

	inline void raiseFpFlags(FpState& _st, uint8_t _flags)
	{
		_st.fpExceptionFlags = static_cast<uint8_t>(_st.fpExceptionFlags | _flags);
	}

	// Default NaNs: the result of an invalid operation without a NaN operand.
	constexpr Single32 defaultNanSingle32 = 0xFFFFFFFFu;
	constexpr Double64 defaultNanDouble64 = 0xFFFFFFFFFFFFFFFFull;
	constexpr Extended80 defaultNanExtended80{0xFFFF, 0xFFFFFFFFFFFFFFFFull};
	constexpr Quad128 defaultNanQuad128{0xFFFFFFFFFFFFFFFFull, 0xFFFFFFFFFFFFFFFFull};
} // namespace cpu68k
