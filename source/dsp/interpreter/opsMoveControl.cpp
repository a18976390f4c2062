/*
 * Executes the moves that reach the control registers, program memory and the peripheral
 * registers. A handler takes its fields from the opcode and lets W pick the direction: set, MOVEC
 * and MOVEM load the register, while MOVEP writes the peripheral. Addressing modes and register
 * codes are resolved by the shared move helpers and the DSP's decode functions. Two templates
 * serve the MOVEP forms that differ only in space, address base or field layout.
 */
#include "dsp/interpreter/moveCommon.h"

// MOVEC (program-control registers), MOVEM (program memory) and MOVEP (peripheral registers).
// P accesses always go to memory, P writes through memWriteP so the decode cache follows.

namespace dsp56k
{
	using namespace move;
	namespace
	{
		// Start of the 64 addresses a six-bit pppppp can reach: 0 gives 0xffffc0 and 63 gives
		// 0xffffff, the top of the 24-bit address range.
		constexpr TWord PeripheralPP = 0xffffc0;

		TWord readP(DSP& _dsp, TWord _addr)
		{
			return _dsp.memRead(MemArea_P, _addr);
		}
	} // namespace

	// --- MOVEC: W, S (0 X, 1 Y), DDDDD the control register.

	void DSP::op_Movec_ea(DSP& _dsp, TWord _op)
	{
		const TWord ddddd = field<Movec_ea, Field_DDDDD>(_op);
		const uint32_t space = field<Movec_ea, Field_S>(_op);
		if (field<Movec_ea, Field_W>(_op))
		{
			_dsp.decode_ddddd_pcr_write(ddddd, readEaOrImmediate<Movec_ea>(_dsp, space, _op));
		}
		else
		{
			const TWord ea = effectiveAddress<Movec_ea>(_dsp, _op);
			writeXY(_dsp, space, ea, _dsp.decode_ddddd_pcr_read(ddddd));
		}
	}

	void DSP::op_Movec_aa(DSP& _dsp, TWord _op)
	{
		const TWord ddddd = field<Movec_aa, Field_DDDDD>(_op);
		const uint32_t space = field<Movec_aa, Field_S>(_op);
		// The field is the address itself, 0 to 63, so no address register is read or updated.
		const TWord aa = field<Movec_aa, Field_aaaaaa>(_op);
		if (field<Movec_aa, Field_W>(_op))
			_dsp.decode_ddddd_pcr_write(ddddd, readXY(_dsp, space, aa, Movec_aa));
		else
			writeXY(_dsp, space, aa, _dsp.decode_ddddd_pcr_read(ddddd));
	}

	void DSP::op_Movec_S1D2(DSP& _dsp, TWord _op)
	{
		const TWord ddddd = field<Movec_S1D2, Field_DDDDD>(_op);
		const TWord eeeeee = field<Movec_S1D2, Field_eeeeee>(_op);
		if (field<Movec_S1D2, Field_W>(_op))
			_dsp.decode_ddddd_pcr_write(ddddd, _dsp.decode_dddddd_read(eeeeee));
		else
			_dsp.decode_dddddd_write(eeeeee, _dsp.decode_ddddd_pcr_read(ddddd));
	}

	void DSP::op_Movec_xx(DSP& _dsp, TWord _op)
	{
		// The eight-bit immediate is passed on without sign extension or shift: 0xff arrives as
		// 0x0000ff.
		_dsp.decode_ddddd_pcr_write(field<Movec_xx, Field_DDDDD>(_op), field<Movec_xx, Field_iiiiiiii>(_op));
	}

	// --- MOVEM: W, MMMRRR, dddddd the register.

	void DSP::op_Movem_ea(DSP& _dsp, TWord _op)
	{
		const TWord dddddd = field<Movem_ea, Field_dddddd>(_op);
		if (field<Movem_ea, Field_W>(_op))
		{
			const TWord ea = effectiveAddress<Movem_ea>(_dsp, _op);
			// In immediate mode effectiveAddress has returned the data word itself; reading P
			// memory with it would take the data for an address.
			const TWord v = mmmrrr<Movem_ea>(_op) == ImmediateMode ? ea : readP(_dsp, ea);
			_dsp.decode_dddddd_write(dddddd, v);
		}
		else
		{
			// Read before the address is formed: the mode may update the address register that
			// dddddd names, and the store must take the old value.
			const TWord v = _dsp.decode_dddddd_read(dddddd);
			const TWord ea = effectiveAddress<Movem_ea>(_dsp, _op);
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
		const uint32_t ppSpace = field<Movep_ppea, Field_s>(_op);
		const uint32_t eaSpace = field<Movep_ppea, Field_S>(_op);
		const TWord pp = PeripheralPP + field<Movep_ppea, Field_pppppp>(_op);
		if (field<Movep_ppea, Field_W>(_op))
		{
			_dsp.memWritePeriph(ppSpace, pp, readEaOrImmediate<Movep_ppea>(_dsp, eaSpace, _op));
		}
		else
		{
			const TWord v = _dsp.memReadPeriph(ppSpace, pp, Movep_ppea);
			writeXY(_dsp, eaSpace, effectiveAddress<Movep_ppea>(_dsp, _op), v);
		}
	}

	namespace
	{
		// The caller supplies the peripheral's space because the X and Y forms are separate
		// instructions. S describes only the other operand, the one at the effective address.
		template <Instruction I> void movepQQea(DSP& _dsp, TWord _op, uint32_t _qqSpace)
		{
			const uint32_t eaSpace = field<I, Field_S>(_op);
			const TWord qq = PeripheralBase + field<I, Field_qqqqqq>(_op);
			if (field<I, Field_W>(_op))
			{
				_dsp.memWritePeriph(_qqSpace, qq, readEaOrImmediate<I>(_dsp, eaSpace, _op));
			}
			else
			{
				const TWord v = _dsp.memReadPeriph(_qqSpace, qq, I);
				writeXY(_dsp, eaSpace, effectiveAddress<I>(_dsp, _op), v);
			}
		}

		// Takes a finished address, so the pp form and both qq forms can share it. W set reads the
		// register and writes the peripheral, the reverse of MOVEM, where W set loads the
		// register.
		template <Instruction I> void movepSqq(DSP& _dsp, TWord _op, uint32_t _space, TWord _addr)
		{
			const TWord dddddd = field<I, Field_dddddd>(_op);
			if (field<I, Field_W>(_op))
				_dsp.memWritePeriph(_space, _addr, _dsp.decode_dddddd_read(dddddd));
			else
				_dsp.decode_dddddd_write(dddddd, _dsp.memReadPeriph(_space, _addr, I));
		}
	} // namespace

	void DSP::op_Movep_Xqqea(DSP& _dsp, TWord _op)
	{
		movepQQea<Movep_Xqqea>(_dsp, _op, 0);
	}

	void DSP::op_Movep_Yqqea(DSP& _dsp, TWord _op)
	{
		movepQQea<Movep_Yqqea>(_dsp, _op, 1);
	}

	void DSP::op_Movep_Peapp(DSP& _dsp, TWord _op)
	{
		const uint32_t ppSpace = field<Movep_Peapp, Field_s>(_op);
		const TWord pp = PeripheralPP + field<Movep_Peapp, Field_pppppp>(_op);
		if (field<Movep_Peapp, Field_W>(_op))
		{
			_dsp.memWritePeriph(ppSpace, pp, readP(_dsp, effectiveAddress<Movep_Peapp>(_dsp, _op)));
		}
		else
		{
			// The peripheral is read before the address register is updated and before P memory
			// changes.
			const TWord v = _dsp.memReadPeriph(ppSpace, pp, Movep_Peapp);
			_dsp.memWriteP(effectiveAddress<Movep_Peapp>(_dsp, _op), v);
		}
	}

	void DSP::op_Movep_Peaqq(DSP& _dsp, TWord)
	{
		_dsp.errNotImplemented("MOVE");
	}

	void DSP::op_Movep_Spp(DSP& _dsp, TWord _op)
	{
		// The space is the opcode's s field here, while the two qq forms below fix it per
		// instruction.
		movepSqq<Movep_Spp>(_dsp, _op, field<Movep_Spp, Field_s>(_op), PeripheralPP + field<Movep_Spp, Field_pppppp>(_op));
	}

	// qq: the single q is address bit 5, qqqqq the rest.
	void DSP::op_Movep_SXqq(DSP& _dsp, TWord _op)
	{
		// With q 1 and qqqqq 3 the offset from PeripheralBase is 32 + 3 = 35.
		movepSqq<Movep_SXqq>(_dsp, _op, 0, PeripheralBase + field<Movep_SXqq, Field_q, Field_qqqqq>(_op));
	}

	void DSP::op_Movep_SYqq(DSP& _dsp, TWord _op)
	{
		movepSqq<Movep_SYqq>(_dsp, _op, 1, PeripheralBase + field<Movep_SYqq, Field_q, Field_qqqqq>(_op));
	}
} // namespace dsp56k
