// Packed decimal operands: a sign, a three-digit decimal exponent with its sign, one integer
// digit and sixteen fraction digits, as three longs. The conversion goes through the decimal text
// of a double, so a packed operand carries at most double precision.
//
// The text conversions are std::to_chars/std::from_chars: unlike the formatted print and scan of
// the C library they do not depend on the process locale (a host may set one with a decimal
// comma). Infinities and NaNs have no digits; they use the format's all-ones exponent field with
// the mantissa bits of the value in the two fraction longs.

#include "mcu/cpu/fpu.h"
#include "mcu/cpu/memoryAccess.h"
#include "mcu/cpu/softfloat/fpOperations.h"

#include <charconv>
#include <cstring>

namespace cpu68k
{
	namespace
	{
		// Bits 30-16 of the first long all set: infinity (fraction longs 0) or NaN.
		constexpr uint32_t packedSpecialExponent = 0x7FFF0000;

		// Text of the value: [-]d.dddddddddddddddd, then the decimal exponent.
		struct DecimalDigits
		{
			bool negative = false;
			char digits[17] = {}; // the integer digit, then 16 fraction digits, as '0'-'9'
			int exponent = 0;
		};

		DecimalDigits toDigits(double _d)
		{
			DecimalDigits out;
			char text[40];
			const auto res = std::to_chars(text, text + sizeof(text), _d, std::chars_format::scientific, 16);
			const char* p = text;
			if (*p == '-')
			{
				out.negative = true;
				++p;
			}
			out.digits[0] = *p++;
			// An infinity or NaN ("inf", "nan") has no digits and no exponent to parse.
			if (out.digits[0] < '0' || out.digits[0] > '9')
				return out;
			++p; // '.'
			std::memcpy(out.digits + 1, p, 16);
			p += 16;
			++p; // 'e'
			if (*p == '+')
				++p;
			int exponent = 0;
			std::from_chars(p, res.ptr, exponent);
			out.exponent = exponent;
			return out;
		}

		// Rounds the digits so that only those before position _keep (0 = the integer digit)
		// remain, the rest becoming '0'. A carry out of the integer digit makes it 1 and raises
		// the exponent; a kept position before the integer digit leaves 0 or, rounding up, one
		// unit of the next power of ten.
		void roundDigits(DecimalDigits& _d, int _keep)
		{
			if (_keep >= 17)
				return;
			if (_keep < 0)
			{
				const bool up = _keep == -1 && _d.digits[0] >= '5';
				std::memset(_d.digits, '0', sizeof(_d.digits));
				if (up)
				{
					_d.digits[0] = '1';
					_d.exponent += 1;
				}
				else
					_d.exponent = 0;
				return;
			}
			const bool up = _d.digits[_keep] >= '5';
			for (int i = _keep; i < 17; ++i)
				_d.digits[i] = '0';
			if (!up)
			{
				if (_keep == 0)
					_d.exponent = 0;
				return;
			}
			int i = _keep - 1;
			for (; i >= 0; --i)
			{
				if (_d.digits[i] != '9')
				{
					++_d.digits[i];
					return;
				}
				_d.digits[i] = '0';
			}
			// Carry out of the integer digit (or nothing kept at all): one unit of the next decade.
			_d.digits[0] = '1';
			_d.exponent += 1;
		}
	} // namespace

	Extended80 packedToExtended80(FpState& _st, const PackedDecimal& _p)
	{
		const uint32_t first = _p.longs[0];
		const bool negative = (first & 0x80000000u) != 0;
		if ((first & packedSpecialExponent) == packedSpecialExponent)
		{
			const uint64_t fraction = (uint64_t{_p.longs[1]} << 32) | _p.longs[2];
			const uint64_t integerBit = 0x8000000000000000ull;
			const uint16_t signExp = static_cast<uint16_t>((negative ? 0x8000 : 0) | 0x7FFF);
			return Extended80{signExp, integerBit | fraction};
		}

		char text[32];
		char* t = text;
		if (negative)
			*t++ = '-';
		*t++ = static_cast<char>('0' + (first & 15));
		*t++ = '.';
		for (int i = 0; i < 16; ++i)
		{
			const uint32_t word = _p.longs[1 + i / 8];
			*t++ = static_cast<char>('0' + ((word >> (28 - 4 * (i % 8))) & 15));
		}
		*t++ = 'E';
		if (first & 0x40000000u)
			*t++ = '-';
		for (int i = 0; i < 3; ++i)
			*t++ = static_cast<char>('0' + ((first >> (24 - 4 * i)) & 15));

		// A nibble above 9 is no digit: the number ends there. No number at all reads as +0.0.
		double d = 0.0;
		const auto res = std::from_chars(text, t, d, std::chars_format::general);
		if (res.ec == std::errc::result_out_of_range)
		{
			// from_chars leaves d alone here; the scan of the C library gives infinity or zero.
			const bool huge = (first & 0x40000000u) == 0;
			d = huge ? __builtin_inf() : 0.0;
			if (negative)
				d = -d;
		}
		Double64 bits;
		std::memcpy(&bits, &d, sizeof(bits));
		return double64ToExtended80(_st, bits);
	}

	PackedDecimal extended80ToPacked(FpState& _st, int32_t _k, Extended80 _value)
	{
		PackedDecimal out{};
		if ((_value.signExp & 0x7FFF) == 0x7FFF)
		{
			out.longs[0] = ((_value.signExp & 0x8000u) << 16) | packedSpecialExponent;
			const uint64_t fraction = _value.mantissa & 0x7FFFFFFFFFFFFFFFull;
			out.longs[1] = static_cast<uint32_t>(fraction >> 32);
			out.longs[2] = static_cast<uint32_t>(fraction);
			return out;
		}

		const Double64 bits = extended80ToDouble64(_st, _value);
		double d;
		std::memcpy(&d, &bits, sizeof(d));
		DecimalDigits dd = toDigits(d);
		if (dd.digits[0] == 'i' || dd.digits[0] == 'n')
		{
			// Overflow to a double infinity on the way: the all-ones exponent, no fraction.
			out.longs[0] = (dd.negative ? 0x80000000u : 0) | packedSpecialExponent;
			return out;
		}

		if (_k >= 1 && _k <= 17)
		{
			// Significant digits: truncated.
			for (int i = _k; i < 17; ++i)
				dd.digits[i] = '0';
		}
		else if (_k >= -13 && _k <= 0)
			roundDigits(dd, 1 + dd.exponent - _k);

		const uint32_t exponentMagnitude = static_cast<uint32_t>(dd.exponent < 0 ? -dd.exponent : dd.exponent);
		out.longs[0] = (dd.negative ? 0x80000000u : 0) | (dd.exponent < 0 ? 0x40000000u : 0) | (((exponentMagnitude / 100) % 10) << 24) |
					   (((exponentMagnitude / 10) % 10) << 20) | ((exponentMagnitude % 10) << 16) |
					   static_cast<uint32_t>(dd.digits[0] - '0');
		for (int i = 0; i < 16; ++i)
			out.longs[1 + i / 8] |= static_cast<uint32_t>(dd.digits[1 + i] - '0') << (28 - 4 * (i % 8));
		return out;
	}

	Extended80 readPackedDecimal(CpuState& _cpu, uint32_t _addr)
	{
		const PackedDecimal p{{read32(_cpu, _addr), read32(_cpu, _addr + 4), read32(_cpu, _addr + 8)}};
		return packedToExtended80(_cpu.fpState, p);
	}

	void writePackedDecimal(CpuState& _cpu, uint32_t _addr, int32_t _k, Extended80 _value)
	{
		const PackedDecimal p = extended80ToPacked(_cpu.fpState, _k, _value);
		write32(_cpu, _addr, p.longs[0]);
		write32(_cpu, _addr + 4, p.longs[1]);
		write32(_cpu, _addr + 8, p.longs[2]);
	}
} // namespace cpu68k
