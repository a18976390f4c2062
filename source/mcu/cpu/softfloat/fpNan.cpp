/*
 * Carries NaNs from one format to another and chooses which NaN an operation returns. A conversion
 * first reduces the NaN to its sign and its fraction aligned to the top of a 128-bit payload, then
 * rebuilds it in the target format. Signaling NaNs raise invalid on the way in, and each rebuilt
 * or chosen NaN leaves quiet.
 */
#include "mcu/cpu/softfloat/fpRounding.h"

namespace cpu68k
{
	NanPayload toNanPayloadSingle32(FpState& _st, Single32 _a)
	{
		if (isSignalingNanSingle32(_a))
			raiseFpFlags(_st, fpFlagInvalid);
		// 41 is the 32 bits of widening plus the 9 of sign and exponent, which fall off the top.
		return {signSingle32(_a), static_cast<uint64_t>(_a) << 41, 0};
	}

	NanPayload toNanPayloadDouble64(FpState& _st, Double64 _a)
	{
		if (isSignalingNanDouble64(_a))
			raiseFpFlags(_st, fpFlagInvalid);
		return {signDouble64(_a), _a << 12, 0};
	}

	NanPayload toNanPayloadExtended80(FpState& _st, Extended80 _a)
	{
		if (isSignalingNanExtended80(_a))
			raiseFpFlags(_st, fpFlagInvalid);
		return {signExtended80(_a), _a.mantissa << 1, 0};
	}

	NanPayload toNanPayloadQuad128(FpState& _st, Quad128 _a)
	{
		if (isSignalingNanQuad128(_a))
			raiseFpFlags(_st, fpFlagInvalid);
		// The 112 fraction bits are split 48 and 64, so the top 16 bits of the low word move up to
		// close the gap.
		return {signQuad128(_a), (_a.high << 16) | (_a.low >> 48), _a.low << 16};
	}

	Single32 fromNanPayloadSingle32(const NanPayload& _p)
	{
		// Narrowing drops low payload bits and might leave none; the quiet bit in the constant
		// keeps the fraction nonzero, so the result cannot turn into an infinity.
		return (static_cast<uint32_t>(_p.sign) << 31) | 0x7FC00000u | static_cast<uint32_t>(_p.high >> 41);
	}

	Double64 fromNanPayloadDouble64(const NanPayload& _p)
	{
		return (static_cast<uint64_t>(_p.sign) << 63) | 0x7FF8000000000000ull | (_p.high >> 12);
	}

	Extended80 fromNanPayloadExtended80(const NanPayload& _p)
	{
		return {static_cast<uint16_t>((static_cast<uint32_t>(_p.sign) << 15) | 0x7FFF), 0xC000000000000000ull | (_p.high >> 1)};
	}

	Quad128 fromNanPayloadQuad128(const NanPayload& _p)
	{
		return {(static_cast<uint64_t>(_p.sign) << 63) | 0x7FFF800000000000ull | (_p.high >> 16), (_p.high << 48) | (_p.low >> 16)};
	}

	namespace
	{
		// The shared rule: T is the format, the callables classify and quiet it.
		template <typename T, typename IsNan, typename IsSignaling, typename Quiet>
		T pickNan(FpState& _st, T _a, T _b, IsNan _isNan, IsSignaling _isSignaling, Quiet _quiet)
		{
			const bool aSignaling = _isSignaling(_a);
			const bool bSignaling = _isSignaling(_b);
			const bool bNan = _isNan(_b);
			const bool aNan = _isNan(_a);
			if (aSignaling || bSignaling)
				raiseFpFlags(_st, fpFlagInvalid);
			// A signaling a yields to b if b is any NaN; otherwise a NaN in a wins, even over a
			// signaling b. Callers must pass at least one NaN, because the last return treats b as
			// one without checking.
			if (aSignaling && bNan)
				return _quiet(_b);
			if (aNan)
				return _quiet(_a);
			return _quiet(_b);
		}
	} // namespace

	Single32 pickNanSingle32(FpState& _st, Single32 _a, Single32 _b)
	{
		return pickNan(_st, _a, _b, isNanSingle32, isSignalingNanSingle32, [](Single32 _x) { return _x | 0x00400000u; });
	}

	Double64 pickNanDouble64(FpState& _st, Double64 _a, Double64 _b)
	{
		return pickNan(_st, _a, _b, isNanDouble64, isSignalingNanDouble64, [](Double64 _x) { return _x | 0x0008000000000000ull; });
	}

	Extended80 pickNanExtended80(FpState& _st, Extended80 _a, Extended80 _b)
	{
		return pickNan(_st, _a, _b, isNanExtended80, isSignalingNanExtended80,
					   [](Extended80 _x)
					   {
						   // Sets the integer bit along with the quiet bit, so a NaN that came
						   // without it leaves in the regular form.
						   _x.mantissa |= 0xC000000000000000ull;
						   return _x;
					   });
	}

	Quad128 pickNanQuad128(FpState& _st, Quad128 _a, Quad128 _b)
	{
		return pickNan(_st, _a, _b, isNanQuad128, isSignalingNanQuad128,
					   [](Quad128 _x)
					   {
						   _x.high |= 0x0000800000000000ull;
						   return _x;
					   });
	}
} // namespace cpu68k
