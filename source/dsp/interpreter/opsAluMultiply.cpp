#include "dsp/interpreter/aluCommon.h"

// Multiply, multiply-accumulate (signed, mixed and unsigned, with and without rounding) and the
// divide step. A product is S1 x S2 x 2 as a signed 64-bit value, its 48 significant bits in
// bits 0-47. Sums are formed exactly (on the sign-extended accumulator) and rounded before the
// cut to 56 bits, so V reports a result that overflowed.

namespace dsp56k
{
	using namespace alu;

	namespace
	{
		int64_t s24(TWord _w)
		{
			return signextend24(_w);
		}
		int64_t u24(TWord _w)
		{
			return _w & WordMask;
		}

		// MPY, MPYR, MAC, MACR with a QQQ pair: the id says whether it accumulates and rounds.
		template <Instruction I> void mulS1S2(DSP& _dsp, TWord _op)
		{
			constexpr bool accumulate = I == Mac_S1S2 || I == Macr_S1S2;
			constexpr bool rounds = I == Mpyr_S1S2 || I == Macr_S1S2;
			TWord s1, s2;
			_dsp.decode_QQQ_read(field<I, Field_QQQ>(_op), s1, s2);
			const TWord ab = field<I, Field_d>(_op);
			const int64_t p = product(s24(s1), s24(s2), field<I, Field_k>(_op));
			const uint64_t base = accumulate ? static_cast<uint64_t>(signextend56(accu(_dsp, ab))) : 0;
			const uint64_t exact = base + static_cast<uint64_t>(p);
			if (rounds)
				roundExact(_dsp, ab, exact);
			else
				storeArith(_dsp, ab, exact);
		}

		// S by QQ times 2^-n: 0x800000 >> n read unsigned, so that n = 0 is +1.0 in every form (a
		// signed read would make MPY's #0 the -1.0 that MAC's is not).
		template <Instruction I> int64_t productSn(DSP& _dsp, TWord _op)
		{
			const int64_t mult = u24(topBitMask(field<I, Field_sssss>(_op)));
			return product(s24(_dsp.decode_qq_read(field<I, Field_QQ>(_op))), mult, field<I, Field_k>(_op));
		}

		template <Instruction I> void mulSn(DSP& _dsp, TWord _op, bool _accumulate, bool _round)
		{
			const TWord ab = field<I, Field_d>(_op);
			const int64_t p = productSn<I>(_dsp, _op);
			const uint64_t base = _accumulate ? static_cast<uint64_t>(signextend56(accu(_dsp, ab))) : 0;
			const uint64_t exact = base + static_cast<uint64_t>(p);
			if (_round)
				roundExact(_dsp, ab, exact);
			else
				storeArith(_dsp, ab, exact);
		}

		// The QQQQ pair of MPYsu/uu, MACsu/uu and DMAC with their signedness: S1 unsigned only
		// when both are.
		template <Instruction I> int64_t productQQQQ(DSP& _dsp, TWord _op, bool _bothUnsigned, bool _s2Unsigned)
		{
			TWord s1, s2;
			_dsp.decode_QQQQ_read(field<I, Field_QQQQ>(_op), s1, s2);
			const int64_t a = _bothUnsigned ? u24(s1) : s24(s1);
			const int64_t b = (_bothUnsigned || _s2Unsigned) ? u24(s2) : s24(s2);
			return product(a, b, field<I, Field_k>(_op));
		}
	} // namespace

	void DSP::op_Mpy_S1S2(DSP& _dsp, TWord _op)
	{
		mulS1S2<Mpy_S1S2>(_dsp, _op);
	}

	void DSP::op_Mpyr_S1S2(DSP& _dsp, TWord _op)
	{
		mulS1S2<Mpyr_S1S2>(_dsp, _op);
	}

	void DSP::op_Mac_S1S2(DSP& _dsp, TWord _op)
	{
		mulS1S2<Mac_S1S2>(_dsp, _op);
	}

	void DSP::op_Macr_S1S2(DSP& _dsp, TWord _op)
	{
		mulS1S2<Macr_S1S2>(_dsp, _op);
	}

	void DSP::op_Mpy_Sn(DSP& _dsp, TWord _op)
	{
		mulSn<Mpy_Sn>(_dsp, _op, false, false);
	}

	void DSP::op_Mpyr_Sn(DSP& _dsp, TWord _op)
	{
		mulSn<Mpyr_Sn>(_dsp, _op, false, true);
	}

	void DSP::op_Mac_Sn(DSP& _dsp, TWord _op)
	{
		mulSn<Mac_Sn>(_dsp, _op, true, false);
	}

	void DSP::op_Macr_Sn(DSP& _dsp, TWord _op)
	{
		mulSn<Macr_Sn>(_dsp, _op, true, true);
	}

	void DSP::op_Mpyi(DSP& _dsp, TWord _op)
	{
		const TWord s = _dsp.decode_JJ_read(field<Mpyi, Field_qq>(_op));
		const TWord imm = _dsp.fetchOpWordB();
		storeArith(_dsp, field<Mpyi, Field_d>(_op), static_cast<uint64_t>(product(s24(s), s24(imm), field<Mpyi, Field_k>(_op))));
	}

	void DSP::op_Mpysu(DSP& _dsp, TWord _op)
	{
		const int64_t p = productQQQQ<Mpysu>(_dsp, _op, field<Mpysu, Field_s>(_op), true);
		storeArith(_dsp, field<Mpysu, Field_d>(_op), static_cast<uint64_t>(p));
	}

	void DSP::op_Macsu(DSP& _dsp, TWord _op)
	{
		const TWord ab = field<Macsu, Field_d>(_op);
		const int64_t p = productQQQQ<Macsu>(_dsp, _op, field<Macsu, Field_s>(_op), true);
		storeArith(_dsp, ab, static_cast<uint64_t>(signextend56(accu(_dsp, ab))) + static_cast<uint64_t>(p));
	}

	void DSP::op_Dmac(DSP& _dsp, TWord _op)
	{
		const TWord ab = field<Dmac, Field_d>(_op);
		const int64_t p = productQQQQ<Dmac>(_dsp, _op, field<Dmac, Field_S>(_op), field<Dmac, Field_s>(_op));
		const auto shifted = static_cast<uint64_t>(signextend56(accu(_dsp, ab)) >> 24);
		storeArith(_dsp, ab, shifted + static_cast<uint64_t>(p));
	}

	void DSP::op_Div(DSP& _dsp, TWord _op)
	{
		const TWord ab = field<Div, Field_d>(_op);
		auto& d = accu(_dsp, ab);
		const TReg56 before = d;
		const TWord s = _dsp.decode_JJ_read(field<Div, Field_JJ>(_op));
		const uint64_t shifted = mask56((before << 1) | (_dsp.reg.sr & SR_C));
		const TReg56 operand = wordToAccu(s);
		const bool subtract = ((s >> 23) & 1) == bit55(before);
		d = mask56(subtract ? shifted - operand : shifted + operand);

		_dsp.sr_toggle(SR_C, !bit55(d));
		_dsp.sr_toggle(SR_V, bit55(before) != ((before >> 54) & 1));
		_dsp.ccr_l_update_by_v();
	}
} // namespace dsp56k
