#pragma once

#include "mcu/cpu/softfloat/fpTypes.h"
#include "mcu/cpu/softfloat/wideInt.h"

#include <cstdint>

// Random operands biased toward the places where floating-point code breaks: zeros, infinities,
// NaNs of both kinds, subnormals, the ends of the exponent range, significands of all ones or a
// single bit, and operand pairs whose exponents are equal, close or placed so that the result
// lands on the overflow or underflow threshold.

namespace operandGen
{
	class Random
	{
	public:
		explicit Random(uint64_t _seed) : m_state(_seed) {}

		uint64_t next()
		{
			// splitmix64
			uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
			z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
			z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
			return z ^ (z >> 31);
		}

		// Uniform in [0, _n).
		uint32_t below(uint32_t _n) { return static_cast<uint32_t>((next() >> 32) * _n >> 32); }
		int32_t range(int32_t _lo, int32_t _hi) { return _lo + static_cast<int32_t>(below(static_cast<uint32_t>(_hi - _lo + 1))); }
		bool chance(uint32_t _percent) { return below(100) < _percent; }

	private:
		uint64_t m_state;
	};

	// A format as the generator sees it: sign, biased exponent field, fraction field of fracBits
	// bits (for the extended format the 63 bits below the explicit integer bit).
	struct Format
	{
		int expBits;
		int fracBits;
		bool explicitInteger;
		int32_t maxExp() const { return (1 << expBits) - 1; }
		int32_t bias() const { return (1 << (expBits - 1)) - 1; }
	};

	constexpr Format single32Format{8, 23, false};
	constexpr Format double64Format{11, 52, false};
	constexpr Format extended80Format{15, 63, true};
	constexpr Format quad128Format{15, 112, false};

	struct Fields
	{
		bool sign = false;
		int32_t exp = 0;
		cpu68k::Uint128 frac; // fracBits wide
	};

	enum class Relation
	{
		Independent,
		SameExponent,
		NearExponent,
		ProductBoundary,
		QuotientBoundary,
	};

	class Generator
	{
	public:
		Generator(const Format& _format, uint64_t _seed) : m_format(_format), m_rng(_seed) {}

		Random& rng() { return m_rng; }

		Fields fraction(Fields _f)
		{
			_f.frac = randomFraction();
			return _f;
		}

		// One operand of any class.
		Fields any()
		{
			Fields f;
			f.sign = m_rng.chance(50);
			const uint32_t pick = m_rng.below(100);
			if (pick < 4)
			{
				f.exp = 0; // zero
			}
			else if (pick < 8)
			{
				f.exp = m_format.maxExp(); // infinity
			}
			else if (pick < 12)
			{
				f.exp = m_format.maxExp(); // NaN, quiet or signaling
				do
					f.frac = randomFraction();
				while (isZero(f.frac));
			}
			else if (pick < 22)
			{
				f.exp = 0; // subnormal
				do
					f.frac = randomFraction();
				while (isZero(f.frac));
			}
			else if (pick < 32)
			{
				f.exp = m_rng.chance(50) ? m_rng.range(1, 3) : m_rng.range(m_format.maxExp() - 3, m_format.maxExp() - 1);
				f.frac = randomFraction();
			}
			else if (pick < 45)
			{
				f.exp = m_rng.range(1, m_format.maxExp() - 1);
				f.frac = randomFraction();
			}
			else
			{
				const int32_t spread = m_format.fracBits + 8;
				f.exp = clampFinite(m_format.bias() + m_rng.range(-spread, spread));
				f.frac = randomFraction();
			}
			return f;
		}

		// A finite operand with the given exponent (clamped into the finite range; 0 means subnormal).
		Fields withExponent(int32_t _exp)
		{
			Fields f;
			f.sign = m_rng.chance(50);
			f.exp = _exp < 0 ? 0 : clampFinite(_exp);
			f.frac = randomFraction();
			if (f.exp == 0 && isZero(f.frac))
				f.frac.low = 1;
			return f;
		}

		// A second operand related to _a as _relation says (independent when _a is not finite).
		Fields partner(const Fields& _a, Relation _relation)
		{
			const bool finite = _a.exp != m_format.maxExp();
			if (!finite || _relation == Relation::Independent)
				return any();
			const int32_t bias = m_format.bias();
			const int32_t expA = _a.exp == 0 ? 1 : _a.exp;
			switch (_relation)
			{
			case Relation::SameExponent:
			{
				Fields b = withExponent(expA + m_rng.range(-1, 1));
				if (m_rng.chance(30))
				{
					// Nearly equal significands: cancellation down to the last bits.
					b.frac = _a.frac;
					b.frac.low ^= m_rng.next() & ((1ull << m_rng.range(0, 12)) - 1);
					b.exp = _a.exp;
				}
				return b;
			}
			case Relation::NearExponent:
				return withExponent(expA + m_rng.range(-(m_format.fracBits + 4), m_format.fracBits + 4));
			case Relation::ProductBoundary:
			{
				// expA + expB - bias near the largest exponent or near (and below) the smallest.
				const int32_t target = m_rng.chance(50) ? m_format.maxExp() - 1 : m_rng.range(-m_format.fracBits - 2, 2);
				return withExponent(target - expA + bias + m_rng.range(-1, 1));
			}
			default:
			{
				// expA - expB + bias near either end of the range.
				const int32_t target = m_rng.chance(50) ? m_format.maxExp() - 1 : m_rng.range(-m_format.fracBits - 2, 2);
				return withExponent(expA - target + bias + m_rng.range(-1, 1));
			}
			}
		}

		// The usual mix of pair relations for a binary operation.
		Relation relationFor(bool _mulOrDiv)
		{
			const uint32_t pick = m_rng.below(100);
			if (pick < 40)
				return Relation::Independent;
			if (pick < 65)
				return Relation::SameExponent;
			if (pick < 85 || !_mulOrDiv)
				return Relation::NearExponent;
			return m_rng.chance(50) ? Relation::ProductBoundary : Relation::QuotientBoundary;
		}

	private:
		static bool isZero(const cpu68k::Uint128& _v) { return (_v.high | _v.low) == 0; }

		int32_t clampFinite(int32_t _exp) const
		{
			if (_exp < 0)
				return 0;
			if (_exp > m_format.maxExp() - 1)
				return m_format.maxExp() - 1;
			return _exp;
		}

		cpu68k::Uint128 mask(int _bits) const
		{
			if (_bits >= 128)
				return {~0ull, ~0ull};
			if (_bits >= 64)
				return {_bits == 64 ? 0 : (~0ull >> (128 - _bits)), ~0ull};
			return {0, _bits == 0 ? 0 : (~0ull >> (64 - _bits))};
		}

		static cpu68k::Uint128 andOf(cpu68k::Uint128 _a, cpu68k::Uint128 _b) { return {_a.high & _b.high, _a.low & _b.low}; }
		static cpu68k::Uint128 orOf(cpu68k::Uint128 _a, cpu68k::Uint128 _b) { return {_a.high | _b.high, _a.low | _b.low}; }
		static cpu68k::Uint128 notOf(cpu68k::Uint128 _a) { return {~_a.high, ~_a.low}; }

		cpu68k::Uint128 randomFraction()
		{
			const int w = m_format.fracBits;
			const cpu68k::Uint128 full = mask(w);
			cpu68k::Uint128 r{m_rng.next(), m_rng.next()};
			switch (m_rng.below(8))
			{
			case 0:
				return full; // all ones: carries into the exponent
			case 1:
				return {0, 0}; // a power of two
			case 2:
			{
				// one or two set bits
				const int bit = m_rng.range(0, w - 1);
				cpu68k::Uint128 v = bit >= 64 ? cpu68k::Uint128{1ull << (bit - 64), 0} : cpu68k::Uint128{0, 1ull << bit};
				if (m_rng.chance(50))
					v.low |= 1;
				return v;
			}
			case 3:
			{
				// ones in the top k bits, then random or zero
				const int k = m_rng.range(1, w);
				const cpu68k::Uint128 top = andOf(full, notOf(mask(w - k)));
				return m_rng.chance(50) ? top : orOf(top, andOf(r, mask(w - k - (w - k > 0 ? 1 : 0))));
			}
			case 4:
			{
				// random high bits above a run of zeros or ones at the bottom
				const int k = m_rng.range(1, w);
				const cpu68k::Uint128 low = mask(k);
				return m_rng.chance(50) ? andOf(andOf(r, full), notOf(low)) : orOf(andOf(r, full), low);
			}
			default:
				return andOf(r, full);
			}
		}

		Format m_format;
		Random m_rng;
	};

	inline cpu68k::Single32 toSingle32(const Fields& _f)
	{
		return (static_cast<uint32_t>(_f.sign) << 31) | (static_cast<uint32_t>(_f.exp) << 23) |
			   static_cast<uint32_t>(_f.frac.low & 0x7FFFFF);
	}

	inline cpu68k::Double64 toDouble64(const Fields& _f)
	{
		return (static_cast<uint64_t>(_f.sign) << 63) | (static_cast<uint64_t>(_f.exp) << 52) | (_f.frac.low & 0x000FFFFFFFFFFFFFull);
	}

	// Canonical encodings only: integer bit set exactly when the exponent is non-zero.
	inline cpu68k::Extended80 toExtended80(const Fields& _f)
	{
		const uint64_t integer = _f.exp != 0 ? 0x8000000000000000ull : 0;
		return {static_cast<uint16_t>((static_cast<uint32_t>(_f.sign) << 15) | static_cast<uint32_t>(_f.exp)),
				integer | (_f.frac.low & 0x7FFFFFFFFFFFFFFFull)};
	}

	inline cpu68k::Quad128 toQuad128(const Fields& _f)
	{
		return {(static_cast<uint64_t>(_f.sign) << 63) | (static_cast<uint64_t>(_f.exp) << 48) | (_f.frac.high & 0x0000FFFFFFFFFFFFull),
				_f.frac.low};
	}
} // namespace operandGen
