/*
 * Compares the software single and double operations with the host FPU, operation by operation and
 * through the same shared drivers. Small adapters bind an operation code into a callable that
 * takes the rounding mode and operands, while generator functions shape the operands for square
 * roots, integral rounding and conversions. Conversions to integers share one template for both
 * formats. Conversions from integers have no generated floating-point operand, so they run their
 * own loop over the four rounding modes and report through a Tally.
 */
#include "hostCompare.h"

// Single and double against SSE (MXCSR rounding), the remainder against the x87's exact FPREM1.

namespace
{
	using namespace cpu68k;
	using namespace hostCompare;
	using hostFpu::BinaryOp;
	using hostFpu::UnaryOp;

	auto sse32(BinaryOp _op)
	{
		// The operation is copied into the closure, which is called after sse32 has returned.
		return [_op](uint8_t _mode, Single32 _a, Single32 _b) { return hostFpu::single(_op, _mode, _a, _b); };
	}
	auto sse64(BinaryOp _op)
	{
		return [_op](uint8_t _mode, Double64 _a, Double64 _b) { return hostFpu::double64(_op, _mode, _a, _b); };
	}

	TEST(Single32VsSse, Add)
	{
		binary<Single32>("single add", 201, false, single32Add, sse32(BinaryOp::Add));
	}
	TEST(Single32VsSse, Sub)
	{
		binary<Single32>("single sub", 202, false, single32Sub, sse32(BinaryOp::Sub));
	}
	TEST(Single32VsSse, Mul)
	{
		binary<Single32>("single mul", 203, true, single32Mul, sse32(BinaryOp::Mul));
	}
	TEST(Single32VsSse, Div)
	{
		binary<Single32>("single div", 204, true, single32Div, sse32(BinaryOp::Div));
	}
	TEST(Single32VsSse, Rem)
	{
		binary<Single32>("single rem", 205, false, single32Rem, sse32(BinaryOp::Rem));
		// The exponent gap sets the length of the integer quotient, and with it the number of
		// reduction steps, so it gets a sweep of its own besides the general operands.
		remainderSweep<Single32>("single rem by exponent difference", 208, 250, single32Rem, sse32(BinaryOp::Rem));
	}

	TEST(Double64VsSse, Add)
	{
		binary<Double64>("double add", 301, false, double64Add, sse64(BinaryOp::Add));
	}
	TEST(Double64VsSse, Sub)
	{
		binary<Double64>("double sub", 302, false, double64Sub, sse64(BinaryOp::Sub));
	}
	TEST(Double64VsSse, Mul)
	{
		binary<Double64>("double mul", 303, true, double64Mul, sse64(BinaryOp::Mul));
	}
	TEST(Double64VsSse, Div)
	{
		binary<Double64>("double div", 304, true, double64Div, sse64(BinaryOp::Div));
	}
	TEST(Double64VsSse, Rem)
	{
		binary<Double64>("double rem", 305, false, double64Rem, sse64(BinaryOp::Rem));
		// Double has a far wider exponent range than single, so much longer quotients are possible
		// here and the sweep is given a larger count.
		remainderSweep<Double64>("double rem by exponent difference", 308, 2000, double64Rem, sse64(BinaryOp::Rem));
	}

	operandGen::Fields mostlyPositive(operandGen::Generator& _g)
	{
		operandGen::Fields f = _g.any();
		// Negative non-zero operands all end in the same invalid NaN. Clearing the sign most of
		// the time leaves a share of them in while the bulk tests actual root digits and rounding.
		if (_g.rng().chance(85))
			f.sign = false;
		return f;
	}

	template <int Bias, int FracBits> operandGen::Fields nearIntegral(operandGen::Generator& _g)
	{
		// The unrestricted share keeps NaNs, infinities, zeros and far-off exponents possible; the
		// rest concentrates on the range where fraction bits matter.
		if (_g.rng().chance(25))
			return _g.any();
		// For <127, 23> the exponent starts at 124, which is 2^-3, and goes past 150, which is
		// 2^23. From there on a single has no fraction bits and rounding must leave it alone.
		return _g.withExponent(Bias + _g.rng().range(-3, FracBits + 3));
	}

	TEST(Single32VsSse, SqrtAndRoundToIntegral)
	{
		unary<Single32, Single32>("single sqrt", 206, pairsPerMode, mostlyPositive, single32Sqrt,
								  [](uint8_t _mode, Single32 _a) { return hostFpu::single(UnaryOp::Sqrt, _mode, _a); });
		// Here FracBits is the real fraction width of the format, so the upper bound sits just
		// above the point where each value is integral.
		unary<Single32, Single32>("single round to integral", 207, pairsPerMode, nearIntegral<127, 23>, single32RoundToIntegral,
								  [](uint8_t _mode, Single32 _a) { return hostFpu::single(UnaryOp::RoundToIntegral, _mode, _a); });
	}

	TEST(Double64VsSse, SqrtAndRoundToIntegral)
	{
		unary<Double64, Double64>("double sqrt", 306, pairsPerMode, mostlyPositive, double64Sqrt,
								  [](uint8_t _mode, Double64 _a) { return hostFpu::double64(UnaryOp::Sqrt, _mode, _a); });
		unary<Double64, Double64>("double round to integral", 307, pairsPerMode, nearIntegral<1023, 52>, double64RoundToIntegral,
								  [](uint8_t _mode, Double64 _a) { return hostFpu::double64(UnaryOp::RoundToIntegral, _mode, _a); });
	}

	// Runs the four integer conversions of one format against a single host function that takes
	// width and truncation as arguments. The caller supplies the matching software functions and
	// the NaN and sign tests, so nothing in here depends on the layout of T. The order of the four
	// functions matters: 32-bit before 64-bit, each followed by its toward-zero form.
	template <typename T, typename Ours32, typename Ours32Z, typename Ours64, typename Ours64Z, typename Host, typename IsNan,
			  typename Sign>
	void toIntegers(const char* _name, uint64_t _seed, operandGen::Fields (*_source)(operandGen::Generator&), Ours32 _o32, Ours32Z _o32z,
					Ours64 _o64, Ours64Z _o64z, Host _host, IsNan _isNan, Sign _sign)
	{
		for (int kind = 0; kind < 4; ++kind)
		{
			// kind 0 and 1 follow the rounding mode and 2 and 3 truncate; odd kinds are 64 bits
			// wide. The kind is also added to the seed, so a caller's seed stands for four
			// consecutive ones.
			const bool int64 = kind & 1;
			const bool towardZero = kind & 2;
			unary<T, int64_t>(
				std::string(_name) + " to int" + (int64 ? "64" : "32") + (towardZero ? " toward zero" : ""), _seed + kind, pairsPerMode / 2,
				_source,
				[&](FpState& _st, T _a) -> int64_t
				{
					// The 32-bit results are widened to int64_t, so one driver instantiation with
					// one result type handles both widths.
					if (int64)
						return towardZero ? _o64z(_st, _a) : _o64(_st, _a);
					return towardZero ? _o32z(_st, _a) : _o32(_st, _a);
				},
				[&](uint8_t _mode, T _a)
				{ return saturateOnInvalid(_host(_mode, _a, int64, towardZero), _isNan(_a) || !_sign(_a), int64); });
		}
	}

	TEST(Single32VsSse, ToIntegers)
	{
		// 66 stands in for the fraction width to push the exponents beyond 2^63. With the real 23,
		// the int64 limit would be met only by the unrestricted operands.
		toIntegers<Single32>("single", 210, nearIntegral<127, 66>, single32ToInt32, single32ToInt32TowardZero, single32ToInt64,
							 single32ToInt64TowardZero, hostFpu::singleToInt, isNanSingle32, signSingle32);
	}

	TEST(Double64VsSse, ToIntegers)
	{
		toIntegers<Double64>("double", 310, nearIntegral<1023, 66>, double64ToInt32, double64ToInt32TowardZero, double64ToInt64,
							 double64ToInt64TowardZero, hostFpu::doubleToInt, isNanDouble64, signDouble64);
	}

	TEST(Double64VsSse, SingleDoubleConversions)
	{
		unary<Double64, Single32>(
			"double to single", 320, pairsPerMode,
			[](operandGen::Generator& _g)
			{
				if (_g.rng().chance(40))
					return _g.any();
				// 1023 - 127 = 896 is where single's exponent 0 lies in double. Adding 0xFE gives
				// 1150, or 2^127, single's largest finite exponent; an offset of -26 gives 870, or
				// 2^-153, below the smallest subnormal at 2^-149.
				return _g.withExponent(1023 - 127 + (_g.rng().chance(50) ? 0xFE + _g.rng().range(-2, 1) : _g.rng().range(-26, 3)));
			},
			double64ToSingle32, hostFpu::doubleToSingle);
		// Widening is exact, so the host callable ignores the mode and fewer operands are enough.
		unary<Single32, Double64>(
			"single to double", 321, pairsPerMode / 4, [](operandGen::Generator& _g) { return _g.any(); }, single32ToDouble64,
			[](uint8_t, Single32 _a) { return hostFpu::singleToDouble(_a); });
	}

	TEST(Double64VsSse, FromIntegers)
	{
		Tally tally("int32/int64 to single and double");
		operandGen::Random rng(322);
		// Unlike widening to quad, these conversions can round: an int32 may need more than
		// single's 24 significant bits and an int64 more than double's 53.
		for (uint8_t mode = 0; mode < 4; ++mode)
		{
			for (uint32_t i = 0; i < pairsPerMode / 2; ++i)
			{
				// Shifting by a random count spreads the values over all bit lengths, so exact and
				// rounded conversions both occur.
				const int64_t v = static_cast<int64_t>(rng.next() >> rng.below(64));
				const int64_t value = rng.chance(50) ? -v : v;
				for (int kind = 0; kind < 4; ++kind)
				{
					const bool int64 = kind & 1;
					// The state is new for each conversion, and the mode has to be set before the
					// call because the conversion reads it from there; flags left from another
					// kind would spoil the comparison.
					FpState st;
					st.fpRoundingMode = mode;
					const std::string operand = hex(static_cast<uint64_t>(value), 16) + (int64 ? " (64)" : " (32)");
					if (kind < 2)
					{
						// The 32-bit form sees the low half only: 0x100000005 is converted as 5.
						const Single32 ours = int64 ? int64ToSingle32(st, value) : int32ToSingle32(st, static_cast<int32_t>(value));
						const auto host = hostFpu::intToSingle(mode, value, int64);
						tally.check(ours == host.value && st.fpExceptionFlags == host.flags, mode, operand, ours, st.fpExceptionFlags,
									host.value, host.flags);
					}
					else
					{
						const Double64 ours = int64 ? int64ToDouble64(st, value) : int32ToDouble64(st, static_cast<int32_t>(value));
						const auto host = hostFpu::intToDouble(mode, value, int64);
						tally.check(ours == host.value && st.fpExceptionFlags == host.flags, mode, operand, ours, st.fpExceptionFlags,
									host.value, host.flags);
					}
				}
			}
		}
	}

	TEST(Single32VsSse, Comparisons)
	{
		comparisons<Single32>(
			"single comparisons", 230,
			[](int _kind, FpState& _st, Single32 _a, Single32 _b)
			{
				// Entries alternate quiet and signaling for equal, less-equal and less. _kind
				// indexes the table directly, so a reordering would compare against the wrong host
				// relation.
				bool (*const fns[6])(FpState&, Single32, Single32) = {single32CompareQuietEqual,	 single32CompareSignalingEqual,
																	  single32CompareQuietLessEqual, single32CompareSignalingLessEqual,
																	  single32CompareQuietLess,		 single32CompareSignalingLess};
				return fns[_kind](_st, _a, _b);
			},
			hostFpu::compareSingle);
	}

	TEST(Double64VsSse, Comparisons)
	{
		comparisons<Double64>(
			"double comparisons", 330,
			[](int _kind, FpState& _st, Double64 _a, Double64 _b)
			{
				// Same order as the single table, because the same driver supplies the index.
				bool (*const fns[6])(FpState&, Double64, Double64) = {double64CompareQuietEqual,	 double64CompareSignalingEqual,
																	  double64CompareQuietLessEqual, double64CompareSignalingLessEqual,
																	  double64CompareQuietLess,		 double64CompareSignalingLess};
				return fns[_kind](_st, _a, _b);
			},
			hostFpu::compareDouble);
	}
} // namespace
