#pragma once

#include "mcu/cpu/softfloat/fpTypes.h"
#include "mcu/cpu/softfloat/wideInt.h"

// Packing, rounding and NaN rules shared by every operation of the software floating point.
// All functions are pure apart from the flags they raise in the FpState handed in; any thread
// that owns that state. Exponents are biased and signed: far-too-small results arrive negative.

namespace cpu68k
{
	// ---- field access ----
	inline bool signSingle32(Single32 _a)
	{
		return (_a >> 31) != 0;
	}
	inline int32_t expSingle32(Single32 _a)
	{
		return (_a >> 23) & 0xFF;
	}
	inline uint32_t fracSingle32(Single32 _a)
	{
		return _a & 0x007FFFFF;
	}

	inline bool signDouble64(Double64 _a)
	{
		return (_a >> 63) != 0;
	}
	inline int32_t expDouble64(Double64 _a)
	{
		return static_cast<int32_t>((_a >> 52) & 0x7FF);
	}
	inline uint64_t fracDouble64(Double64 _a)
	{
		return _a & 0x000FFFFFFFFFFFFFull;
	}

	inline bool signExtended80(Extended80 _a)
	{
		return (_a.signExp >> 15) != 0;
	}
	inline int32_t expExtended80(Extended80 _a)
	{
		return _a.signExp & 0x7FFF;
	}

	inline bool signQuad128(Quad128 _a)
	{
		return (_a.high >> 63) != 0;
	}
	inline int32_t expQuad128(Quad128 _a)
	{
		return static_cast<int32_t>((_a.high >> 48) & 0x7FFF);
	}
	inline uint64_t fracHighQuad128(Quad128 _a)
	{
		return _a.high & 0x0000FFFFFFFFFFFFull;
	}

	// ---- packing: the exponent is added, so a significand carrying its leading 1 raises it by one ----
	inline Single32 packSingle32(bool _sign, int32_t _exp, uint32_t _sig)
	{
		return (static_cast<uint32_t>(_sign) << 31) + (static_cast<uint32_t>(_exp) << 23) + _sig;
	}
	inline Double64 packDouble64(bool _sign, int32_t _exp, uint64_t _sig)
	{
		return (static_cast<uint64_t>(_sign) << 63) + (static_cast<uint64_t>(_exp) << 52) + _sig;
	}
	inline Extended80 packExtended80(bool _sign, int32_t _exp, uint64_t _mantissa)
	{
		return {static_cast<uint16_t>((static_cast<uint32_t>(_sign) << 15) | static_cast<uint32_t>(_exp)), _mantissa};
	}
	inline Quad128 packQuad128(bool _sign, int32_t _exp, uint64_t _sigHigh, uint64_t _sigLow)
	{
		return {(static_cast<uint64_t>(_sign) << 63) + (static_cast<uint64_t>(_exp) << 48) + _sigHigh, _sigLow};
	}

	// ---- round and pack ----
	// Single: significand with its leading 1 at bit 30 and 7 rounding bits; exponent = biased - 1.
	Single32 roundPackSingle32(FpState& _st, bool _sign, int32_t _exp, uint32_t _sig);
	// Double: leading 1 at bit 62, 10 rounding bits; exponent = biased - 1.
	Double64 roundPackDouble64(FpState& _st, bool _sign, int32_t _exp, uint64_t _sig);
	// Extended: mantissa with its leading 1 at bit 63 and a 64-bit rounding word; exponent = biased.
	Extended80 roundPackExtended80(FpState& _st, bool _sign, int32_t _exp, uint64_t _mantissa, uint64_t _extra);
	// Quad: 49-bit high part with its leading 1 at bit 48, 64-bit low part, rounding word; exponent = biased - 1.
	Quad128 roundPackQuad128(FpState& _st, bool _sign, int32_t _exp, uint64_t _sigHigh, uint64_t _sigLow, uint64_t _extra);

	// The same after shifting the leading 1 into place (the exponent drops by the shift).
	Single32 normRoundPackSingle32(FpState& _st, bool _sign, int32_t _exp, uint32_t _sig);
	Double64 normRoundPackDouble64(FpState& _st, bool _sign, int32_t _exp, uint64_t _sig);
	Extended80 normRoundPackExtended80(FpState& _st, bool _sign, int32_t _exp, uint64_t _sigHigh, uint64_t _sigLow);
	Quad128 normRoundPackQuad128(FpState& _st, bool _sign, int32_t _exp, uint64_t _sigHigh, uint64_t _sigLow);

	// Normalised form of a non-zero subnormal significand: leading 1 moved to the hidden-bit
	// (extended: integer-bit) position, exponent 1 - shift.
	struct NormSingle32
	{
		int32_t exp;
		uint32_t sig;
	};
	struct NormDouble64
	{
		int32_t exp;
		uint64_t sig;
	};
	struct NormExtended80
	{
		int32_t exp;
		uint64_t mantissa;
	};
	struct NormQuad128
	{
		int32_t exp;
		uint64_t sigHigh;
		uint64_t sigLow;
	};
	NormSingle32 normSubnormalSingle32(uint32_t _frac);
	NormDouble64 normSubnormalDouble64(uint64_t _frac);
	NormExtended80 normSubnormalExtended80(uint64_t _mantissa);
	NormQuad128 normSubnormalQuad128(uint64_t _fracHigh, uint64_t _fracLow);

	// Signed integer from a magnitude: int32 from 7 fraction bits, int64 from an integer word and a
	// fraction word. Rounded by the state's mode; a result that does not fit raises invalid and
	// saturates by sign (0x7FFFFFFF / 0x80000000 and the 64-bit pair).
	int32_t roundPackInt32(FpState& _st, bool _sign, uint64_t _magnitude);
	int64_t roundPackInt64(FpState& _st, bool _sign, uint64_t _magnitude, uint64_t _fraction);

	// ---- NaN classification and the NaN rules ----
	inline bool isNanSingle32(Single32 _a)
	{
		return (_a & 0x7FFFFFFFu) > 0x7F800000u;
	}
	inline bool isSignalingNanSingle32(Single32 _a)
	{
		return ((_a >> 22) & 0x1FF) == 0x1FE && (_a & 0x003FFFFFu);
	}
	inline bool isNanDouble64(Double64 _a)
	{
		return (_a & 0x7FFFFFFFFFFFFFFFull) > 0x7FF0000000000000ull;
	}
	inline bool isSignalingNanDouble64(Double64 _a)
	{
		return ((_a >> 51) & 0xFFF) == 0xFFE && (_a & 0x0007FFFFFFFFFFFFull);
	}
	// Only mantissa bits 62-0 count: the integer bit of an infinity or NaN is ignored.
	inline bool isNanExtended80(Extended80 _a)
	{
		return expExtended80(_a) == 0x7FFF && (_a.mantissa << 1) != 0;
	}
	inline bool isSignalingNanExtended80(Extended80 _a)
	{
		return expExtended80(_a) == 0x7FFF && !(_a.mantissa & 0x4000000000000000ull) && (_a.mantissa << 2) != 0;
	}
	inline bool isNanQuad128(Quad128 _a)
	{
		return expQuad128(_a) == 0x7FFF && (fracHighQuad128(_a) | _a.low) != 0;
	}
	inline bool isSignalingNanQuad128(Quad128 _a)
	{
		return expQuad128(_a) == 0x7FFF && !(_a.high & 0x0000800000000000ull) && ((_a.high & 0x00007FFFFFFFFFFFull) | _a.low) != 0;
	}

	// NaN format change; a signaling source raises invalid, the result is always quiet.
	NanPayload toNanPayloadSingle32(FpState& _st, Single32 _a);
	NanPayload toNanPayloadDouble64(FpState& _st, Double64 _a);
	NanPayload toNanPayloadExtended80(FpState& _st, Extended80 _a);
	NanPayload toNanPayloadQuad128(FpState& _st, Quad128 _a);
	Single32 fromNanPayloadSingle32(const NanPayload& _p);
	Double64 fromNanPayloadDouble64(const NanPayload& _p);
	Extended80 fromNanPayloadExtended80(const NanPayload& _p);
	Quad128 fromNanPayloadQuad128(const NanPayload& _p);

	// NaN result of a two-operand operation (_a the first operand, _b the second); at least one
	// is a NaN. Both are quieted; a signaling one raises invalid; a signaling _a defers to a NaN _b.
	// One-operand operations pass the operand twice.
	Single32 pickNanSingle32(FpState& _st, Single32 _a, Single32 _b);
	Double64 pickNanDouble64(FpState& _st, Double64 _a, Double64 _b);
	Extended80 pickNanExtended80(FpState& _st, Extended80 _a, Extended80 _b);
	Quad128 pickNanQuad128(FpState& _st, Quad128 _a, Quad128 _b);
} // namespace cpu68k
