#pragma once

#include "mcu/cpu/softfloat/fpTypes.h"

#include <cstdint>

// The host's floating-point hardware as the reference: x87 for the extended format (the same
// 80-bit layout), SSE for single and double, the compiler's quad type for quad. Every call sets
// the rounding mode given as one of our RoundingMode codes, runs one operation with all
// exceptions masked, returns the result and the exception flags it raised (in our fpFlag* bits,
// which match the x87/SSE status bits), and restores the default control state.

namespace hostFpu
{
	using cpu68k::Double64;
	using cpu68k::Extended80;
	using cpu68k::Quad128;
	using cpu68k::Single32;

	template <typename T> struct Result
	{
		T value;
		uint8_t flags;
	};

	enum class BinaryOp
	{
		Add,
		Sub,
		Mul,
		Div,
		Rem
	};

	enum class UnaryOp
	{
		Sqrt,
		RoundToIntegral
	};

	// Comparison results with the flags of the quiet (fucomi/ucomis) and signaling (fcomi/comis) forms.
	struct Compare
	{
		bool equal, lessEqual, less;
		uint8_t quietFlags, signalingFlags;
	};

	bool hasQuad();

	Result<Extended80> extended(BinaryOp _op, uint8_t _mode, Extended80 _a, Extended80 _b);
	Result<Extended80> extended(UnaryOp _op, uint8_t _mode, Extended80 _a);
	Result<Single32> single(BinaryOp _op, uint8_t _mode, Single32 _a, Single32 _b);
	Result<Single32> single(UnaryOp _op, uint8_t _mode, Single32 _a);
	Result<Double64> double64(BinaryOp _op, uint8_t _mode, Double64 _a, Double64 _b);
	Result<Double64> double64(UnaryOp _op, uint8_t _mode, Double64 _a);
	Result<Quad128> quad(BinaryOp _op, uint8_t _mode, Quad128 _a, Quad128 _b);
	Result<Quad128> quad(UnaryOp _op, uint8_t _mode, Quad128 _a);

	Compare compareExtended(Extended80 _a, Extended80 _b);
	Compare compareSingle(Single32 _a, Single32 _b);
	Compare compareDouble(Double64 _a, Double64 _b);
	Compare compareQuad(Quad128 _a, Quad128 _b);

	// Conversions between formats, rounded by _mode.
	Result<Single32> extendedToSingle(uint8_t _mode, Extended80 _a);
	Result<Double64> extendedToDouble(uint8_t _mode, Extended80 _a);
	Result<Quad128> extendedToQuad(uint8_t _mode, Extended80 _a);
	Result<Extended80> singleToExtended(Single32 _a);
	Result<Extended80> doubleToExtended(Double64 _a);
	Result<Extended80> quadToExtended(uint8_t _mode, Quad128 _a);
	Result<Single32> doubleToSingle(uint8_t _mode, Double64 _a);
	Result<Double64> singleToDouble(Single32 _a);
	Result<Quad128> singleToQuad(Single32 _a);
	Result<Quad128> doubleToQuad(Double64 _a);
	Result<Single32> quadToSingle(uint8_t _mode, Quad128 _a);
	Result<Double64> quadToDouble(uint8_t _mode, Quad128 _a);

	// Conversions to integers. _towardZero truncates, otherwise _mode rounds. Out of range
	// the host returns its own "indefinite" value with invalid: callers compare only the flags then.
	Result<int64_t> extendedToInt(uint8_t _mode, Extended80 _a, bool _int64, bool _towardZero);
	Result<int64_t> singleToInt(uint8_t _mode, Single32 _a, bool _int64, bool _towardZero);
	Result<int64_t> doubleToInt(uint8_t _mode, Double64 _a, bool _int64, bool _towardZero);
	Result<int64_t> quadToInt(uint8_t _mode, Quad128 _a, bool _int64, bool _towardZero);

	// Conversions from integers (_int64: the value is a 64-bit one, else 32-bit).
	Result<Single32> intToSingle(uint8_t _mode, int64_t _a, bool _int64);
	Result<Double64> intToDouble(uint8_t _mode, int64_t _a, bool _int64);
	Result<Extended80> intToExtended(int64_t _a, bool _int64);
	Result<Quad128> intToQuad(uint8_t _mode, int64_t _a, bool _int64);
} // namespace hostFpu
