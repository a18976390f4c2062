/*
 * Steps addresses, tests conditions and reads accumulators with limiting. aguAdd and aguSub pick
 * reverse-carry, wrapping or linear/modulo stepping from the mask and modulo they are given. The
 * effective-address decoders return the address to use and update the address register before or
 * after, while calcRnPlusOffset steps a copy. Condition tests settle the deferred flags before
 * reading SR; limited reads set L there when they clip.
 */
#include "dsp/core/dsp.h"

// Address generation, effective addresses, condition codes and the limited accumulator reads.

namespace dsp56k
{
	namespace
	{
		// Linear and modulo: one correction by the buffer size when the result leaves the buffer.
		// Signed compares, so a result below zero counts as below the buffer.
		void aguLinearModulo(TWord& _r, int32_t _e, TWord _m, TWord _mask, TWord _modulo)
		{
			const auto base = static_cast<int32_t>(_r & ~_mask);
			int32_t r = static_cast<int32_t>(_r) + _e;
			// An offset with no bits inside the mask moves by whole blocks and is not corrected.
			// With _m 5, mask 7 and modulo 6, 0x14 + 3 = 0x17 passes 0x15 and becomes 0x11, but
			// 0x14 + 8 stays 0x1c.
			const int32_t correction = (static_cast<uint32_t>(_e) & _mask) ? static_cast<int32_t>(_modulo) : 0;
			if (r < base)
				r += correction;
			if (r > base + static_cast<int32_t>(_m))
				r -= correction;
			_r = static_cast<TWord>(r) & WordMask;
		}
	} // namespace

	void DSP::aguAdd(TWord& _r, TWord _n, TWord _m, TWord _mask, TWord _modulo)
	{
		if (_mask == 0)
		{
			// Adding the reversed values makes carries run from high bits to low: 4 + 4 gives 2.
			_r = bitreverse24(bitreverse24(_r) + bitreverse24(_n)) & WordMask;
			return;
		}
		if (_modulo == 0xffffffff)
		{
			// Bits above the mask stay put: with mask 0xf, 0x2e + 3 gives 0x21.
			_r = (_r & ~_mask) | ((_r + _n) & _mask);
			return;
		}
		aguLinearModulo(_r, signextend24(_n), _m, _mask, _modulo);
	}

	void DSP::aguSub(TWord& _r, TWord _n, TWord _m, TWord _mask, TWord _modulo)
	{
		if (_mask == 0)
		{
			_r = bitreverse24(bitreverse24(_r) - bitreverse24(_n)) & WordMask;
			return;
		}
		if (_modulo == 0xffffffff)
		{
			_r = (_r & ~_mask) | ((_r - _n) & _mask);
			return;
		}
		aguLinearModulo(_r, -signextend24(_n), _m, _mask, _modulo);
	}

	TWord DSP::decode_MMMRRR_read(TWord _mmm, TWord _rrr)
	{
		const TWord mmmrrr = (_mmm << 3) | _rrr;
		if (mmmrrr == 0x30 || mmmrrr == 0x34)
			return fetchOpWordB();

		TWord& r = reg.r[_rrr];
		const TWord n = reg.n[_rrr];
		switch (_mmm)
		{
		case 0:
		{
			const TWord a = r;
			aguSub(_rrr, n);
			return a;
		}
		case 1:
		{
			const TWord a = r;
			aguAdd(_rrr, n);
			return a;
		}
		case 2:
		{
			const TWord a = r;
			aguSub(_rrr, 1);
			return a;
		}
		case 3:
		{
			const TWord a = r;
			aguAdd(_rrr, 1);
			return a;
		}
		case 4:
			return r;
		case 5:
		{
			// Steps a copy, so the address register keeps its value.
			TWord a = r;
			aguAdd(a, n, reg.m[_rrr], reg.mMask[_rrr], reg.mModulo[_rrr]);
			return a;
		}
		case 7:
			// The decrement must come first: r is a reference and so yields the new address.
			aguSub(_rrr, 1);
			return r;
		default:
			return 0xbadbad;
		}
	}

	TWord DSP::decode_MMRRR_read(TWord _mm, TWord _rrr)
	{
		const TWord a = reg.r[_rrr];
		switch (_mm)
		{
		case 1:
			aguAdd(_rrr, reg.n[_rrr]);
			break;
		case 2:
			aguSub(_rrr, 1);
			break;
		case 3:
			aguAdd(_rrr, 1);
			break;
		default:
			break;
		}
		return a;
	}

	TWord DSP::calcRnPlusOffset(TWord _rrr, int32_t _offset) const
	{
		const uint32_t i = _rrr & 7;
		TWord r = reg.r[i];
		// The offset is split by sign so that a magnitude is masked to a word; zero takes the
		// subtract path and changes nothing.
		if (_offset > 0)
			aguAdd(r, static_cast<TWord>(_offset) & WordMask, reg.m[i], reg.mMask[i], reg.mModulo[i]);
		else
			aguSub(r, static_cast<TWord>(-_offset) & WordMask, reg.m[i], reg.mMask[i], reg.mModulo[i]);
		return r;
	}

	int DSP::decode_cccc(TWord _cccc)
	{
		// Must precede the SR read, or pending flags would be tested with stale values.
		updateDirtyCCR();
		const TWord sr = reg.sr;
		const bool c = sr & SR_C;
		const bool v = sr & SR_V;
		const bool z = sr & SR_Z;
		const bool n = sr & SR_N;
		const bool u = sr & SR_U;
		const bool e = sr & SR_E;
		const bool l = sr & SR_L;

		bool holds;
		// clang-format off
		switch (_cccc & 7)
		{
		case 0: holds = !c; break;
		case 1: holds = n == v; break;
		case 2: holds = !z; break;
		case 3: holds = !n; break;
		case 4: holds = !(z || (!u && !e)); break;
		case 5: holds = !e; break;
		case 6: holds = !l; break;
		default: holds = !(z || (n != v)); break;
		}
		// clang-format on
		if (_cccc > 15)
			return 0;
		// cc + 8 is the complement of cc.
		return (_cccc & 8) ? !holds : holds;
	}

	namespace
	{
		int64_t scaled(TReg56 _value, TWord _sr)
		{
			const int64_t v = signextend56(_value);
			if (_sr & SR_S1)
				return static_cast<int64_t>(static_cast<uint64_t>(v) << 1);
			if (_sr & SR_S0)
				return v >> 1;
			return v;
		}

		// A value limited to the 48 bits of a word pair; L when it had to be.
		uint64_t limit48(DSP& _dsp, int64_t _v)
		{
			if (_v < -0x800000000000ll)
			{
				_dsp.sr_set(SR_L);
				return 0x800000000000ull;
			}
			if (_v > 0x7fffffffffffll)
			{
				_dsp.sr_set(SR_L);
				return 0x7fffffffffffull;
			}
			return static_cast<uint64_t>(_v) & 0xffffffffffffull;
		}
	} // namespace

	TWord DSP::readAccumulatorLimited(TReg56 _value, bool _scale)
	{
		// Limiting covers all 48 bits before the upper word is taken: 0x01000000000000 unscaled
		// returns 0x7fffff and sets L.
		const int64_t v = _scale ? scaled(_value, reg.sr) : signextend56(_value);
		return static_cast<TWord>(limit48(*this, v) >> 24);
	}

	TReg48 DSP::readAccumulatorLimited48(TReg56 _value)
	{
		return limit48(*this, scaled(_value, reg.sr));
	}
} // namespace dsp56k
