#include "dsp/interpreter/aluCommon.h"

// Multiply, multiply-accumulate (signed, mixed and unsigned, with and without rounding) and the
// divide step. A product is S1 x S2 x 2 as a signed 64-bit value, its 48 significant bits in
// bits 0-47.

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

		// MPY, MPYR, MAC, MACR with a QQQ pair: bit 1 accumulates, bit 0 rounds, k bit 2, d bit 3.
		void mulS1S2(DSP& _dsp, TWord _op)
		{
			TWord s1, s2;
			_dsp.decode_QQQ_read(bits<4, 3>(_op), s1, s2);
			const TWord ab = bit(_op, 3);
			const int64_t p = product(s24(s1), s24(s2), bit(_op, 2));
			const uint64_t base = bit(_op, 1) ? static_cast<uint64_t>(signextend56(accu(_dsp, ab))) : 0;
			storeArith(_dsp, ab, base + static_cast<uint64_t>(p));
			if (bit(_op, 0))
				alu::round(_dsp, ab);
		}

		// S by QQ times 0x800000 >> n; MPY reads the multiplier signed (n = 0 is -1.0), MAC unsigned.
		int64_t productSn(DSP& _dsp, TWord _op, bool _signedMultiplier)
		{
			const TWord m = topBitMask(bits<8, 5>(_op));
			const int64_t mult = _signedMultiplier ? s24(m) : u24(m);
			return product(s24(_dsp.decode_qq_read(bits<4, 2>(_op))), mult, bit(_op, 2));
		}

		void macSn(DSP& _dsp, TWord _op, bool _round)
		{
			const TWord ab = bit(_op, 3);
			const int64_t p = productSn(_dsp, _op, false);
			storeArith(_dsp, ab, static_cast<uint64_t>(signextend56(accu(_dsp, ab))) + static_cast<uint64_t>(p));
			if (_round)
				alu::round(_dsp, ab);
		}

		// The QQQQ pair of MPYsu/uu, MACsu/uu and DMAC with their signedness: S1 unsigned only
		// when both are.
		int64_t productQQQQ(DSP& _dsp, TWord _op, bool _bothUnsigned, bool _s2Unsigned)
		{
			TWord s1, s2;
			_dsp.decode_QQQQ_read(bits<0, 4>(_op), s1, s2);
			const int64_t a = _bothUnsigned ? u24(s1) : s24(s1);
			const int64_t b = (_bothUnsigned || _s2Unsigned) ? u24(s2) : s24(s2);
			return product(a, b, bit(_op, 4));
		}
	}

	void DSP::op_Mpy_S1S2(DSP& _dsp, TWord _op)
	{
		mulS1S2(_dsp, _op);
	}

	void DSP::op_Mpyr_S1S2(DSP& _dsp, TWord _op)
	{
		mulS1S2(_dsp, _op);
	}

	void DSP::op_Mac_S1S2(DSP& _dsp, TWord _op)
	{
		mulS1S2(_dsp, _op);
	}

	void DSP::op_Macr_S1S2(DSP& _dsp, TWord _op)
	{
		mulS1S2(_dsp, _op);
	}

	void DSP::op_Mpy_Sn(DSP& _dsp, TWord _op)
	{
		storeArith(_dsp, bit(_op, 3), static_cast<uint64_t>(productSn(_dsp, _op, true)));
	}

	void DSP::op_Mac_Sn(DSP& _dsp, TWord _op)
	{
		macSn(_dsp, _op, false);
	}

	void DSP::op_Macr_Sn(DSP& _dsp, TWord _op)
	{
		macSn(_dsp, _op, true);
	}

	void DSP::op_Mpyi(DSP& _dsp, TWord _op)
	{
		const TWord s = _dsp.decode_JJ_read(bits<4, 2>(_op));
		const TWord imm = _dsp.fetchOpWordB();
		storeArith(_dsp, bit(_op, 3), static_cast<uint64_t>(product(s24(s), s24(imm), bit(_op, 2))));
	}

	void DSP::op_Mpysu(DSP& _dsp, TWord _op)
	{
		const int64_t p = productQQQQ(_dsp, _op, bit(_op, 6), true);
		storeArith(_dsp, bit(_op, 5), static_cast<uint64_t>(p));
	}

	void DSP::op_Macsu(DSP& _dsp, TWord _op)
	{
		const TWord ab = bit(_op, 5);
		const int64_t p = productQQQQ(_dsp, _op, bit(_op, 6), true);
		storeArith(_dsp, ab, accu(_dsp, ab) + static_cast<uint64_t>(p));
	}

	void DSP::op_Dmac(DSP& _dsp, TWord _op)
	{
		const TWord ab = bit(_op, 5);
		const int64_t p = productQQQQ(_dsp, _op, bit(_op, 6), bit(_op, 8));
		const auto shifted = static_cast<uint64_t>(signextend56(accu(_dsp, ab)) >> 24);
		storeArith(_dsp, ab, shifted + static_cast<uint64_t>(p));
	}

	void DSP::op_Div(DSP& _dsp, TWord _op)
	{
		const TWord ab = bit(_op, 3);
		auto& d = accu(_dsp, ab);
		const TReg56 before = d;
		const TWord s = _dsp.decode_JJ_read(bits<4, 2>(_op));
		const uint64_t shifted = mask56((before << 1) | (_dsp.reg.sr & SR_C));
		const TReg56 operand = wordToAccu(s);
		const bool subtract = ((s >> 23) & 1) == bit55(before);
		d = mask56(subtract ? shifted - operand : shifted + operand);

		_dsp.sr_toggle(SR_C, !bit55(d));
		_dsp.sr_toggle(SR_V, bit55(before) != ((before >> 54) & 1));
		_dsp.ccr_l_update_by_v();
	}
} // namespace dsp56k
