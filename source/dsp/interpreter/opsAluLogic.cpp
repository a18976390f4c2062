#include "dsp/interpreter/aluCommon.h"

// Logical operations on D1, the AND(I)/OR(I) byte operations on SR and OMR, and the logical
// shifts and rotate of D1. They set N and Z themselves; U and E keep the earlier result's.

namespace dsp56k
{
	using namespace alu;

	void DSP::op_And_SD(DSP& _dsp, TWord _op)
	{
		andSD(_dsp, field<And_SD, Field_d>(_op), _dsp.decode_JJ_read(field<And_SD, Field_JJ>(_op)));
	}

	void DSP::op_And_xx(DSP& _dsp, TWord _op)
	{
		andSD(_dsp, field<And_xx, Field_d>(_op), field<And_xx, Field_iiiiii>(_op));
	}

	void DSP::op_And_xxxx(DSP& _dsp, TWord _op)
	{
		andSD(_dsp, field<And_xxxx, Field_d>(_op), _dsp.fetchOpWordB());
	}

	namespace
	{
		void orD1(DSP& _dsp, TWord _ab, TWord _s)
		{
			setD1Logic(_dsp, _ab, hiWord(accu(_dsp, _ab)) | (_s & WordMask));
		}
	} // namespace

	void DSP::op_Or_SD(DSP& _dsp, TWord _op)
	{
		orD1(_dsp, field<Or_SD, Field_d>(_op), _dsp.decode_JJ_read(field<Or_SD, Field_JJ>(_op)));
	}

	void DSP::op_Or_xx(DSP& _dsp, TWord _op)
	{
		orD1(_dsp, field<Or_xx, Field_d>(_op), field<Or_xx, Field_iiiiii>(_op));
	}

	void DSP::op_Or_xxxx(DSP& _dsp, TWord _op)
	{
		orD1(_dsp, field<Or_xxxx, Field_d>(_op), _dsp.fetchOpWordB());
	}

	void DSP::op_Eor_SD(DSP& _dsp, TWord _op)
	{
		const TWord ab = field<Eor_SD, Field_d>(_op);
		setD1Logic(_dsp, ab, hiWord(accu(_dsp, ab)) ^ _dsp.decode_JJ_read(field<Eor_SD, Field_JJ>(_op)));
	}

	void DSP::op_Not(DSP& _dsp, TWord _op)
	{
		_dsp.aluNot(field<Not, Field_d>(_op));
	}

	// The CCR byte is read settled and written with the pending mark cleared (decode_EE_*), so
	// the immediate acts on the current flags.
	void DSP::op_Andi(DSP& _dsp, TWord _op)
	{
		const TWord ee = field<Andi, Field_EE>(_op);
		_dsp.decode_EE_write(ee, _dsp.decode_EE_read(ee) & field<Andi, Field_iiiiiiii>(_op));
	}

	void DSP::op_Ori(DSP& _dsp, TWord _op)
	{
		const TWord ee = field<Ori, Field_EE>(_op);
		_dsp.decode_EE_write(ee, _dsp.decode_EE_read(ee) | field<Ori, Field_iiiiiiii>(_op));
	}

	namespace
	{
		// Counts of 32 to 63 (register forms) wrap like a 32-bit shift: the count is taken
		// modulo 32.
		void lsl(DSP& _dsp, TWord _ab, TWord _n)
		{
			const TWord n = _n & 31;
			const TWord d1 = hiWord(accu(_dsp, _ab));
			_dsp.sr_toggle(SR_C, n >= 1 && n <= 24 && ((d1 >> (24 - n)) & 1));
			setD1Logic(_dsp, _ab, (d1 << n) & WordMask);
		}

		void lsr(DSP& _dsp, TWord _ab, TWord _n)
		{
			const TWord n = _n & 31;
			const TWord d1 = hiWord(accu(_dsp, _ab));
			_dsp.sr_toggle(SR_C, n >= 1 && n <= 24 && ((d1 >> (n - 1)) & 1));
			setD1Logic(_dsp, _ab, d1 >> n);
		}
	} // namespace

	void DSP::op_Lsl_D(DSP& _dsp, TWord _op)
	{
		lsl(_dsp, field<Lsl_D, Field_D>(_op), 1);
	}

	void DSP::op_Lsl_ii(DSP& _dsp, TWord _op)
	{
		lsl(_dsp, field<Lsl_ii, Field_D>(_op), field<Lsl_ii, Field_iiiii>(_op));
	}

	void DSP::op_Lsl_SD(DSP& _dsp, TWord _op)
	{
		lsl(_dsp, field<Lsl_SD, Field_D>(_op), _dsp.decode_sss_read(field<Lsl_SD, Field_sss>(_op)) & 0x3f);
	}

	void DSP::op_Lsr_D(DSP& _dsp, TWord _op)
	{
		lsr(_dsp, field<Lsr_D, Field_D>(_op), 1);
	}

	void DSP::op_Lsr_ii(DSP& _dsp, TWord _op)
	{
		lsr(_dsp, field<Lsr_ii, Field_D>(_op), field<Lsr_ii, Field_iiiii>(_op));
	}

	void DSP::op_Lsr_SD(DSP& _dsp, TWord _op)
	{
		lsr(_dsp, field<Lsr_SD, Field_D>(_op), _dsp.decode_sss_read(field<Lsr_SD, Field_sss>(_op)) & 0x3f);
	}

	void DSP::op_Rol(DSP& _dsp, TWord _op)
	{
		_dsp.updateDirtyCCR();
		const TWord ab = field<Rol, Field_d>(_op);
		const TWord d1 = hiWord(accu(_dsp, ab));
		const TWord c = _dsp.reg.sr & SR_C;
		_dsp.sr_toggle(SR_C, (d1 >> 23) & 1);
		setD1Logic(_dsp, ab, ((d1 << 1) | c) & WordMask);
	}
} // namespace dsp56k
