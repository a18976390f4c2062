#include "dsp/interpreter/aluCommon.h"

// Addition, subtraction and comparison in their register and immediate forms. Sums are formed
// on the 56-bit images in 64-bit unsigned arithmetic; V is cleared (saturation is not modelled)
// and N, U, E are left to the deferred evaluation of the result.

namespace dsp56k
{
	using namespace alu;

	namespace
	{
		// #xx: the 6-bit immediate placed in bits 24-29.
		template <Instruction I> constexpr TReg56 imm6(TWord _op)
		{
			return static_cast<TReg56>(field<I, Field_iiiiii>(_op)) << 24;
		}

		// #xxxx: the extension word sign-extended and placed at bit 24.
		TReg56 immWord(DSP& _dsp)
		{
			return wordToAccu(_dsp.fetchOpWordB());
		}

		void add(DSP& _dsp, TWord _ab, TReg56 _s)
		{
			auto& d = accu(_dsp, _ab);
			const uint64_t sum = d + _s;
			_dsp.sr_toggle(SR_C, sum > Carry56);
			_dsp.sr_clear(SR_V);
			d = mask56(sum);
			zDeferred(_dsp, _ab, d);
		}

		// D - S; the result is stored unless only compared.
		void sub(DSP& _dsp, TWord _ab, TReg56 _s, bool _store)
		{
			auto& d = accu(_dsp, _ab);
			const uint64_t diff = mask56(d - _s);
			_dsp.sr_toggle(SR_C, _s > d);
			_dsp.sr_clear(SR_V);
			if (_store)
				d = diff;
			zDeferred(_dsp, _ab, diff);
		}

		template <Instruction I> TReg56 jjj(DSP& _dsp, TWord _op)
		{
			return _dsp.decode_JJJ_read_56(field<I, Field_JJJ>(_op), field<I, Field_d>(_op) != 0);
		}

		uint64_t absValue(TReg56 _v)
		{
			const int64_t s = signextend56(_v);
			return s < 0 ? 0 - static_cast<uint64_t>(s) : static_cast<uint64_t>(s);
		}
	} // namespace

	void DSP::op_Add_SD(DSP& _dsp, TWord _op)
	{
		add(_dsp, field<Add_SD, Field_d>(_op), jjj<Add_SD>(_dsp, _op));
	}

	void DSP::op_Add_xx(DSP& _dsp, TWord _op)
	{
		add(_dsp, field<Add_xx, Field_d>(_op), imm6<Add_xx>(_op));
	}

	void DSP::op_Add_xxxx(DSP& _dsp, TWord _op)
	{
		add(_dsp, field<Add_xxxx, Field_d>(_op), immWord(_dsp));
	}

	void DSP::op_Sub_SD(DSP& _dsp, TWord _op)
	{
		sub(_dsp, field<Sub_SD, Field_d>(_op), jjj<Sub_SD>(_dsp, _op), true);
	}

	void DSP::op_Sub_xx(DSP& _dsp, TWord _op)
	{
		sub(_dsp, field<Sub_xx, Field_d>(_op), imm6<Sub_xx>(_op), true);
	}

	void DSP::op_Sub_xxxx(DSP& _dsp, TWord _op)
	{
		sub(_dsp, field<Sub_xxxx, Field_d>(_op), immWord(_dsp), true);
	}

	void DSP::op_Cmp_S1S2(DSP& _dsp, TWord _op)
	{
		sub(_dsp, field<Cmp_S1S2, Field_d>(_op), jjj<Cmp_S1S2>(_dsp, _op), false);
	}

	void DSP::op_Cmp_xx(DSP& _dsp, TWord _op)
	{
		sub(_dsp, field<Cmp_xx, Field_d>(_op), imm6<Cmp_xx>(_op), false);
	}

	void DSP::op_Cmp_xxxx(DSP& _dsp, TWord _op)
	{
		sub(_dsp, field<Cmp_xxxx, Field_d>(_op), immWord(_dsp), false);
	}

	void DSP::op_Cmpm(DSP& _dsp, TWord _op)
	{
		const TWord ab = field<Cmpm, Field_d>(_op);
		const uint64_t d = absValue(accu(_dsp, ab));
		const uint64_t s = absValue(jjj<Cmpm>(_dsp, _op));
		_dsp.sr_toggle(SR_C, s > d);
		_dsp.sr_clear(SR_V);
		zDeferred(_dsp, ab, mask56(d - s));
	}

	void DSP::op_Tst(DSP& _dsp, TWord _op)
	{
		_dsp.aluTst(field<Tst, Field_d>(_op));
	}

	void DSP::op_Addl(DSP& _dsp, TWord _op)
	{
		const TWord ab = field<Addl, Field_d>(_op);
		auto& d = accu(_dsp, ab);
		// The carry of the addition of the shifted D and S, as for ADD.
		const uint64_t sum = mask56(d << 1) + accu(_dsp, ab ^ 1);
		_dsp.sr_toggle(SR_C, sum > Carry56);
		_dsp.sr_clear(SR_V);
		d = mask56(sum);
		zDeferred(_dsp, ab, d);
	}

	void DSP::op_Subl(DSP& _dsp, TWord _op)
	{
		const TWord ab = field<Subl, Field_d>(_op);
		auto& d = accu(_dsp, ab);
		const TReg56 before = d;
		const uint64_t shifted = mask56(before << 1);
		const TReg56 s = accu(_dsp, ab ^ 1);
		const uint64_t r = mask56(shifted - s);
		// The borrow of the subtraction, as for SUB; V when the shift changed the sign.
		_dsp.sr_toggle(SR_C, s > shifted);
		_dsp.sr_toggle(SR_V, bit55(before) != bit55(r));
		d = r;
		zDeferred(_dsp, ab, r);
	}

	void DSP::op_Addr(DSP& _dsp, TWord _op)
	{
		const TWord ab = field<Addr, Field_d>(_op);
		auto& d = accu(_dsp, ab);
		const uint64_t half = (d >> 1) | (d & (1ull << 55));
		const uint64_t sum = half + accu(_dsp, ab ^ 1);
		_dsp.sr_toggle(SR_C, sum > Carry56);
		d = mask56(sum);
		zDeferred(_dsp, ab, d);
		vBySM(_dsp, d);
	}

	void DSP::op_Subr(DSP& _dsp, TWord _op)
	{
		const TWord ab = field<Subr, Field_d>(_op);
		auto& d = accu(_dsp, ab);
		const TReg56 before = d;
		const auto half = static_cast<uint64_t>(signextend56(before) >> 1);
		const uint64_t r = mask56(half - static_cast<uint64_t>(signextend56(accu(_dsp, ab ^ 1))));
		_dsp.sr_toggle(SR_C, bit55(before) != bit55(r));
		d = r;
		zDeferred(_dsp, ab, r);
	}
} // namespace dsp56k
