#include "dsp/interpreter/moveCommon.h"

// MOVEC (program-control registers), MOVEM (program memory) and MOVEP (peripheral registers).
// P accesses always go to memory, P writes through memWriteP so the decode cache follows.

namespace dsp56k
{
	using namespace move;
	using alu::bit;
	using alu::bits;

	namespace
	{
		constexpr TWord PeripheralPP = 0xffffc0;

		TWord readP(DSP& _dsp, TWord _addr)
		{
			return _dsp.memRead(MemArea_P, _addr);
		}
	}

	// --- MOVEC: W bit 15, S bit 6 (0 X, 1 Y), DDDDD bits 0-4.

	void DSP::op_Movec_ea(DSP& _dsp, TWord _op)
	{
		const TWord ddddd = bits<0, 5>(_op);
		const uint32_t space = bit(_op, 6);
		if (bit(_op, 15))
		{
			_dsp.decode_ddddd_pcr_write(ddddd, readEaOrImmediate(_dsp, space, _op, Movec_ea));
		}
		else
		{
			const TWord ea = effectiveAddress(_dsp, _op);
			writeXY(_dsp, space, ea, _dsp.decode_ddddd_pcr_read(ddddd));
		}
	}

	void DSP::op_Movec_aa(DSP& _dsp, TWord _op)
	{
		const TWord ddddd = bits<0, 5>(_op);
		const uint32_t space = bit(_op, 6);
		const TWord aa = bits<8, 6>(_op);
		if (bit(_op, 15))
			_dsp.decode_ddddd_pcr_write(ddddd, readXY(_dsp, space, aa, Movec_aa));
		else
			writeXY(_dsp, space, aa, _dsp.decode_ddddd_pcr_read(ddddd));
	}

	void DSP::op_Movec_S1D2(DSP& _dsp, TWord _op)
	{
		const TWord ddddd = bits<0, 5>(_op);
		const TWord eeeeee = bits<8, 6>(_op);
		if (bit(_op, 15))
			_dsp.decode_ddddd_pcr_write(ddddd, _dsp.decode_dddddd_read(eeeeee));
		else
			_dsp.decode_dddddd_write(eeeeee, _dsp.decode_ddddd_pcr_read(ddddd));
	}

	void DSP::op_Movec_xx(DSP& _dsp, TWord _op)
	{
		_dsp.decode_ddddd_pcr_write(bits<0, 5>(_op), bits<8, 8>(_op));
	}

	// --- MOVEM: W bit 15, MMMRRR bits 8-13, dddddd bits 0-5.

	void DSP::op_Movem_ea(DSP& _dsp, TWord _op)
	{
		const TWord dddddd = bits<0, 6>(_op);
		if (bit(_op, 15))
		{
			const TWord ea = effectiveAddress(_dsp, _op);
			const TWord v = mmmrrr(_op) == ImmediateMode ? ea : readP(_dsp, ea);
			_dsp.decode_dddddd_write(dddddd, v);
		}
		else
		{
			const TWord v = _dsp.decode_dddddd_read(dddddd);
			const TWord ea = effectiveAddress(_dsp, _op);
			_dsp.memWriteP(ea, v);
		}
	}

	void DSP::op_Movem_aa(DSP& _dsp, TWord)
	{
		_dsp.errNotImplemented("MOVE(M) S,P:aa");
	}

	// --- MOVEP: W set moves data to the peripheral register, W clear from it.

	void DSP::op_Movep_ppea(DSP& _dsp, TWord _op)
	{
		const uint32_t ppSpace = bit(_op, 16);
		const uint32_t eaSpace = bit(_op, 6);
		const TWord pp = PeripheralPP + bits<0, 6>(_op);
		if (bit(_op, 15))
		{
			_dsp.memWritePeriph(ppSpace, pp, readEaOrImmediate(_dsp, eaSpace, _op, Movep_ppea));
		}
		else
		{
			const TWord v = _dsp.memReadPeriph(ppSpace, pp, Movep_ppea);
			writeXY(_dsp, eaSpace, effectiveAddress(_dsp, _op), v);
		}
	}

	namespace
	{
		void movepQQea(DSP& _dsp, TWord _op, uint32_t _qqSpace, Instruction _id)
		{
			const uint32_t eaSpace = bit(_op, 6);
			const TWord qq = PeripheralBase + bits<0, 6>(_op);
			if (bit(_op, 15))
			{
				_dsp.memWritePeriph(_qqSpace, qq, readEaOrImmediate(_dsp, eaSpace, _op, _id));
			}
			else
			{
				const TWord v = _dsp.memReadPeriph(_qqSpace, qq, _id);
				writeXY(_dsp, eaSpace, effectiveAddress(_dsp, _op), v);
			}
		}

		void movepSqq(DSP& _dsp, TWord _op, uint32_t _space, TWord _addr, Instruction _id)
		{
			const TWord dddddd = bits<8, 6>(_op);
			if (bit(_op, 15))
				_dsp.memWritePeriph(_space, _addr, _dsp.decode_dddddd_read(dddddd));
			else
				_dsp.decode_dddddd_write(dddddd, _dsp.memReadPeriph(_space, _addr, _id));
		}
	}

	void DSP::op_Movep_Xqqea(DSP& _dsp, TWord _op)
	{
		movepQQea(_dsp, _op, 0, Movep_Xqqea);
	}

	void DSP::op_Movep_Yqqea(DSP& _dsp, TWord _op)
	{
		movepQQea(_dsp, _op, 1, Movep_Yqqea);
	}

	void DSP::op_Movep_Peapp(DSP& _dsp, TWord _op)
	{
		const uint32_t ppSpace = bit(_op, 16);
		const TWord pp = PeripheralPP + bits<0, 6>(_op);
		if (bit(_op, 15))
		{
			_dsp.memWritePeriph(ppSpace, pp, readP(_dsp, effectiveAddress(_dsp, _op)));
		}
		else
		{
			const TWord v = _dsp.memReadPeriph(ppSpace, pp, Movep_Peapp);
			_dsp.memWriteP(effectiveAddress(_dsp, _op), v);
		}
	}

	void DSP::op_Movep_Peaqq(DSP& _dsp, TWord)
	{
		_dsp.errNotImplemented("MOVE");
	}

	void DSP::op_Movep_Spp(DSP& _dsp, TWord _op)
	{
		movepSqq(_dsp, _op, bit(_op, 16), PeripheralPP + bits<0, 6>(_op), Movep_Spp);
	}

	// qq: bit 6 is address bit 5, bits 0-4 the rest.
	void DSP::op_Movep_SXqq(DSP& _dsp, TWord _op)
	{
		movepSqq(_dsp, _op, 0, PeripheralBase + ((bit(_op, 6) << 5) | bits<0, 5>(_op)), Movep_SXqq);
	}

	void DSP::op_Movep_SYqq(DSP& _dsp, TWord _op)
	{
		movepSqq(_dsp, _op, 1, PeripheralBase + ((bit(_op, 6) << 5) | bits<0, 5>(_op)), Movep_SYqq);
	}
} // namespace dsp56k
