#pragma once

#include "hostFpu.h"
#include "operandGen.h"

#include "mcu/cpu/softfloat/fpOperations.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

// Differential runs of our arithmetic against the host's: the same operands, rounding mode by
// rounding mode, results compared bit for bit (NaN results only by class, since the two sides
// produce different default NaNs and choose between NaN operands differently) and the exception
// flags compared exactly.

namespace hostCompare
{
	using namespace cpu68k;

	// Operand pairs per rounding mode. The extended arithmetic (the unit's own) gets a million per
	// mode, the rest a quarter of that; a quarter again under a sanitizer, which slows the loops tenfold.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
	constexpr uint32_t pairsPerMode = 125000;
	constexpr uint32_t extendedPairsPerMode = 250000;
#else
	constexpr uint32_t pairsPerMode = 250000;
	constexpr uint32_t extendedPairsPerMode = 1000000;
#endif

	constexpr const char* modeNames[4] = {"nearest", "toward zero", "toward -inf", "toward +inf"};

	inline std::string hex(uint64_t _v, int _digits)
	{
		char buf[32];
		std::snprintf(buf, sizeof(buf), "%0*llX", _digits, static_cast<unsigned long long>(_v));
		return buf;
	}

	template <typename T> struct Traits;

	template <> struct Traits<Single32>
	{
		static constexpr const operandGen::Format& gen = operandGen::single32Format;
		static Single32 make(const operandGen::Fields& _f) { return operandGen::toSingle32(_f); }
		static bool isNan(Single32 _a) { return isNanSingle32(_a); }
		static std::string text(Single32 _a) { return hex(_a, 8); }
	};

	template <> struct Traits<Double64>
	{
		static constexpr const operandGen::Format& gen = operandGen::double64Format;
		static Double64 make(const operandGen::Fields& _f) { return operandGen::toDouble64(_f); }
		static bool isNan(Double64 _a) { return isNanDouble64(_a); }
		static std::string text(Double64 _a) { return hex(_a, 16); }
	};

	template <> struct Traits<Extended80>
	{
		static constexpr const operandGen::Format& gen = operandGen::extended80Format;
		static Extended80 make(const operandGen::Fields& _f) { return operandGen::toExtended80(_f); }
		static bool isNan(Extended80 _a) { return isNanExtended80(_a); }
		static std::string text(Extended80 _a) { return hex(_a.signExp, 4) + ":" + hex(_a.mantissa, 16); }
	};

	template <> struct Traits<Quad128>
	{
		static constexpr const operandGen::Format& gen = operandGen::quad128Format;
		static Quad128 make(const operandGen::Fields& _f) { return operandGen::toQuad128(_f); }
		static bool isNan(Quad128 _a) { return isNanQuad128(_a); }
		static std::string text(Quad128 _a) { return hex(_a.high, 16) + ":" + hex(_a.low, 16); }
	};

	template <> struct Traits<int64_t>
	{
		static bool isNan(int64_t) { return false; }
		static std::string text(int64_t _a) { return hex(static_cast<uint64_t>(_a), 16); }
	};

	template <> struct Traits<bool>
	{
		static bool isNan(bool) { return false; }
		static std::string text(bool _a) { return _a ? "true" : "false"; }
	};

	inline std::string flagText(uint8_t _f)
	{
		return hex(_f, 2);
	}

	// Counts comparisons and keeps the first few mismatches for the failure message.
	class Tally
	{
	public:
		explicit Tally(std::string _name) : m_name(std::move(_name)) {}

		~Tally()
		{
			std::printf("[ softfloat ] %s: %llu comparisons with the host, %llu mismatches\n", m_name.c_str(),
						static_cast<unsigned long long>(m_compared), static_cast<unsigned long long>(m_mismatches));
			std::string text;
			for (const auto& line : m_first)
				text += line + "\n";
			EXPECT_EQ(m_mismatches, 0u) << m_name << " mismatches (first " << m_first.size() << "):\n" << text;
		}

		template <typename T>
		void check(bool _match, uint8_t _mode, const std::string& _operands, T _ours, uint8_t _ourFlags, T _host, uint8_t _hostFlags)
		{
			++m_compared;
			if (_match)
				return;
			++m_mismatches;
			if (m_first.size() < 12)
				m_first.push_back(std::string(modeNames[_mode & 3]) + " " + _operands + " -> ours " + Traits<T>::text(_ours) + " flags " +
								  flagText(_ourFlags) + ", host " + Traits<T>::text(_host) + " flags " + flagText(_hostFlags));
		}

	private:
		std::string m_name;
		uint64_t m_compared = 0;
		uint64_t m_mismatches = 0;
		std::vector<std::string> m_first;
	};

	template <typename T> bool sameValue(const T& _ours, const T& _host)
	{
		if (Traits<T>::isNan(_host))
			return Traits<T>::isNan(_ours);
		return _ours == _host;
	}

	// Binary operation over generated pairs in every rounding mode.
	template <typename T, typename Ours, typename Host>
	void binary(const std::string& _name, uint64_t _seed, bool _mulOrDiv, Ours _ours, Host _host, uint32_t _perMode = pairsPerMode)
	{
		Tally tally(_name);
		operandGen::Generator gen(Traits<T>::gen, _seed);
		for (uint8_t mode = 0; mode < 4; ++mode)
		{
			for (uint32_t i = 0; i < _perMode; ++i)
			{
				operandGen::Fields fa = gen.any();
				operandGen::Fields fb = gen.partner(fa, gen.relationFor(_mulOrDiv));
				if (gen.rng().chance(50))
					std::swap(fa, fb);
				const T a = Traits<T>::make(fa), b = Traits<T>::make(fb);
				FpState st;
				st.fpRoundingMode = mode;
				const T ours = _ours(st, a, b);
				const hostFpu::Result<T> host = _host(mode, a, b);
				tally.check(sameValue(ours, host.value) && st.fpExceptionFlags == host.flags, mode,
							Traits<T>::text(a) + " , " + Traits<T>::text(b), ours, st.fpExceptionFlags, host.value, host.flags);
			}
		}
	}

	// Remainders by exponent difference: every difference from -2 to 200 (the reduction steps and
	// their ends), then random differences up to _maxDiff. Exact, so one rounding mode suffices.
	template <typename T, typename Ours, typename Host>
	void remainderSweep(const std::string& _name, uint64_t _seed, int32_t _maxDiff, Ours _ours, Host _host)
	{
		Tally tally(_name);
		operandGen::Generator gen(Traits<T>::gen, _seed);
		const int32_t maxExp = Traits<T>::gen.maxExp();
		const auto one = [&](int32_t _diff)
		{
			const operandGen::Fields fb = gen.withExponent(gen.rng().range(3, maxExp - 1 - _maxDiff));
			const operandGen::Fields fa = gen.withExponent(fb.exp + _diff);
			const T a = Traits<T>::make(fa), b = Traits<T>::make(fb);
			FpState st;
			const T ours = _ours(st, a, b);
			const hostFpu::Result<T> host = _host(0, a, b);
			tally.check(sameValue(ours, host.value) && st.fpExceptionFlags == host.flags, 0,
						Traits<T>::text(a) + " , " + Traits<T>::text(b), ours, st.fpExceptionFlags, host.value, host.flags);
		};
		for (int32_t diff = -2; diff <= 200; ++diff)
			for (int i = 0; i < 48; ++i)
				one(diff);
		for (uint32_t i = 0; i < pairsPerMode / 8; ++i)
			one(gen.rng().range(0, _maxDiff));
	}

	// One-operand operation or conversion: _source draws an operand, _ours and _host map it.
	template <typename In, typename Out, typename Source, typename Ours, typename Host>
	void unary(const std::string& _name, uint64_t _seed, uint32_t _perMode, Source _source, Ours _ours, Host _host)
	{
		Tally tally(_name);
		operandGen::Generator gen(Traits<In>::gen, _seed);
		for (uint8_t mode = 0; mode < 4; ++mode)
		{
			for (uint32_t i = 0; i < _perMode; ++i)
			{
				const In a = Traits<In>::make(_source(gen));
				FpState st;
				st.fpRoundingMode = mode;
				const Out ours = _ours(st, a);
				const hostFpu::Result<Out> host = _host(mode, a);
				tally.check(sameValue(ours, host.value) && st.fpExceptionFlags == host.flags, mode, Traits<In>::text(a), ours,
							st.fpExceptionFlags, host.value, host.flags);
			}
		}
	}

	// Integer results: where the host reports invalid its value is its own "indefinite" one, so
	// ours must be the saturation our formats define (a NaN as positive, otherwise by sign).
	inline hostFpu::Result<int64_t> saturateOnInvalid(hostFpu::Result<int64_t> _host, bool _nanOrPositive, bool _int64)
	{
		if (_host.flags & fpFlagInvalid)
		{
			if (_int64)
				_host.value = _nanOrPositive ? INT64_MAX : INT64_MIN;
			else
				_host.value = _nanOrPositive ? INT32_MAX : INT32_MIN;
		}
		return _host;
	}

	// All six comparisons of a pair against the host's quiet and signaling compares.
	template <typename T, typename Ours6, typename Host> void comparisons(const std::string& _name, uint64_t _seed, Ours6 _ours, Host _host)
	{
		Tally tally(_name);
		operandGen::Generator gen(Traits<T>::gen, _seed);
		for (uint32_t i = 0; i < pairsPerMode; ++i)
		{
			operandGen::Fields fa = gen.any();
			operandGen::Fields fb = gen.rng().chance(20) ? fa : gen.partner(fa, gen.relationFor(false));
			if (gen.rng().chance(10))
				fb.sign = !fb.sign;
			const T a = Traits<T>::make(fa), b = Traits<T>::make(fb);
			const hostFpu::Compare host = _host(a, b);
			const std::string operands = Traits<T>::text(a) + " , " + Traits<T>::text(b);
			// _ours(kind, st, a, b): kind 0 quiet eq, 1 signaling eq, 2 quiet le, 3 signaling le, 4 quiet lt, 5 signaling lt
			const bool expected[3] = {host.equal, host.lessEqual, host.less};
			for (int kind = 0; kind < 6; ++kind)
			{
				FpState st;
				const bool ours = _ours(kind, st, a, b);
				const bool signaling = kind & 1;
				const uint8_t hostFlags = signaling ? host.signalingFlags : host.quietFlags;
				tally.check(ours == expected[kind / 2] && st.fpExceptionFlags == hostFlags, 0, std::to_string(kind) + ": " + operands, ours,
							st.fpExceptionFlags, expected[kind / 2], hostFlags);
			}
		}
	}
} // namespace hostCompare
