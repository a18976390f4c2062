#include "dsp/interpreter/aluCommon.h"

// Logical operations on D1, the AND(I)/OR(I) byte operations on SR and OMR, and the logical
// shifts and rotate of D1. They set N and Z themselves; U and E keep the earlier result's.

namespace dsp56k
{
	using namespace alu;

	void DSP::op_And_SD(DSP& _dsp, TWord _op)
	{
		andSD(_dsp, bit(_op, 3), _dsp.decode_JJ_read(bits<4, 2>(_op)));
	}

	void DSP::op_And_xx(DSP& _dsp, TWord _op)
	{
		andSD(_dsp, bit(_op, 3), bits<8, 6>(_op));
	}

	void DSP::op_And_xxxx(DSP& _dsp, TWord _op)
	{
		andSD(_dsp, bit(_op, 3), _dsp.fetchOpWordB());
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
		orD1(_dsp, bit(_op, 3), _dsp.decode_JJ_read(bits<4, 2>(_op)));
	}

	void DSP::op_Or_xx(DSP& _dsp, TWord _op)
	{
		orD1(_dsp, bit(_op, 3), bits<8, 6>(_op));
	}

	void DSP::op_Or_xxxx(DSP& _dsp, TWord _op)
	{
		orD1(_dsp, bit(_op, 3), _dsp.fetchOpWordB());
	}

	void DSP::op_Eor_SD(DSP& _dsp, TWord _op)
	{
		const TWord ab = bit(_op, 3);
		setD1Logic(_dsp, ab, hiWord(accu(_dsp, ab)) ^ _dsp.decode_JJ_read(bits<4, 2>(_op)));
	}

	void DSP::op_Not(DSP& _dsp, TWord _op)
	{
		_dsp.aluNot(bit(_op, 3));
	}

	// The CCR byte is read settled and written with the pending mark cleared (decode_EE_*), so
	// the immediate acts on the current flags.
	void DSP::op_Andi(DSP& _dsp, TWord _op)
	{
		const TWord ee = bits<0, 2>(_op);
		_dsp.decode_EE_write(ee, _dsp.decode_EE_read(ee) & bits<8, 8>(_op));
	}

	void DSP::op_Ori(DSP& _dsp, TWord _op)
	{
		const TWord ee = bits<0, 2>(_op);
		_dsp.decode_EE_write(ee, _dsp.decode_EE_read(ee) | bits<8, 8>(_op));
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
		lsl(_dsp, bit(_op, 3), 1);
	}

	void DSP::op_Lsl_ii(DSP& _dsp, TWord _op)
	{
		lsl(_dsp, bit(_op, 0), bits<1, 5>(_op));
	}

	void DSP::op_Lsl_SD(DSP& _dsp, TWord _op)
	{
		lsl(_dsp, bit(_op, 0), _dsp.decode_sss_read(bits<1, 3>(_op)) & 0x3f);
	}

	void DSP::op_Lsr_D(DSP& _dsp, TWord _op)
	{
		lsr(_dsp, bit(_op, 3), 1);
	}

	void DSP::op_Lsr_ii(DSP& _dsp, TWord _op)
	{
		lsr(_dsp, bit(_op, 0), bits<1, 5>(_op));
	}

	void DSP::op_Lsr_SD(DSP& _dsp, TWord _op)
	{
		lsr(_dsp, bit(_op, 0), _dsp.decode_sss_read(bits<1, 3>(_op)) & 0x3f);
	}

	void DSP::op_Rol(DSP& _dsp, TWord _op)
	{
		_dsp.updateDirtyCCR();
		const TWord ab = bit(_op, 3);
		const TWord d1 = hiWord(accu(_dsp, ab));
		const TWord c = _dsp.reg.sr & SR_C;
		_dsp.sr_toggle(SR_C, (d1 >> 23) & 1);
		setD1Logic(_dsp, ab, ((d1 << 1) | c) & WordMask);
	}
} // namespace dsp56k
