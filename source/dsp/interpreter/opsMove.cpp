#include "dsp/interpreter/moveCommon.h"

// Register moves, moves with a displacement, the X:R and R:Y class moves, the accumulator
// exchanges with memory and the long (L:) moves. The move half of a parallel instruction sees A
// and B as they were before the ALU half ran (the dispatch arranges that).

namespace dsp56k
{
	using namespace move;
	void DSP::op_Move_Nop(DSP&, TWord) {}

	// The X:Y double move exists only as its specialised variants.
	void DSP::op_Move_XY(DSP&, TWord) {}

	void DSP::op_Move_xx(DSP& _dsp, TWord _op)
	{
		_dsp.decode_ddddd_write_imm8(field<Move_xx, Field_ddddd>(_op), field<Move_xx, Field_iiiiiiii>(_op));
	}

	void DSP::op_Move_SD(DSP& _dsp, TWord _op)
	{
		const TWord v = _dsp.decode_ddddd_read(field<Move_SD, Field_eeeee>(_op));
		_dsp.decode_ddddd_write(field<Move_SD, Field_ddddd>(_op), v);
	}

	void DSP::op_Move_ea(DSP& _dsp, TWord _op)
	{
		_dsp.decode_MMMRRR_read(field<Move_ea, Field_MM>(_op), field<Move_ea, Field_RRR>(_op));
	}

	namespace
	{
		// (Rn + xxxx): the extension word is the offset.
		template <Instruction I> void moveRnxxxx(DSP& _dsp, TWord _op, uint32_t _space)
		{
			const TWord offset = _dsp.fetchOpWordB();
			const TWord addr = _dsp.calcRnPlusOffset(field<I, Field_RRR>(_op), signextend24(offset));
			if (field<I, Field_W>(_op))
				_dsp.decode_dddddd_write(field<I, Field_DDDDDD>(_op), readXY(_dsp, _space, addr, I));
			else
				writeXY(_dsp, _space, addr, _dsp.decode_dddddd_read(field<I, Field_DDDDDD>(_op)));
		}

		// (Rn + xxx): a 7-bit signed offset, its six high bits above the single low one.
		template <Instruction I> void moveRnxxx(DSP& _dsp, TWord _op, uint32_t _space)
		{
			const TWord raw = field<I, Field_aaaaaa, Field_a>(_op);
			const int32_t offset = static_cast<int32_t>(raw << 25) >> 25;
			const TWord addr = _dsp.calcRnPlusOffset(field<I, Field_RRR>(_op), offset);
			if (field<I, Field_W>(_op))
				_dsp.decode_ddddd_write(field<I, Field_DDDD>(_op), readXY(_dsp, _space, addr, I));
			else
				writeXY(_dsp, _space, addr, _dsp.decode_ddddd_read(field<I, Field_DDDD>(_op)));
		}

		TWord readLimited(DSP& _dsp, TWord _ab)
		{
			return _ab ? _dsp.readAccumulatorLimitedB() : _dsp.readAccumulatorLimitedA();
		}
	} // namespace

	void DSP::op_Move_XRnxxxx(DSP& _dsp, TWord _op)
	{
		moveRnxxxx<Move_XRnxxxx>(_dsp, _op, 0);
	}

	void DSP::op_Move_YRnxxxx(DSP& _dsp, TWord _op)
	{
		moveRnxxxx<Move_YRnxxxx>(_dsp, _op, 1);
	}

	void DSP::op_Move_XRnxxx(DSP& _dsp, TWord _op)
	{
		moveRnxxx<Move_XRnxxx>(_dsp, _op, 0);
	}

	void DSP::op_Move_YRnxxx(DSP& _dsp, TWord _op)
	{
		moveRnxxx<Move_YRnxxx>(_dsp, _op, 1);
	}

	// X:ea,D1 S2,D2: S2 (d) goes to Y0/Y1 (F) first; ff names S1 or D1.
	void DSP::op_Move_XeaR(DSP& _dsp, TWord _op)
	{
		const TWord s2 = readLimited(_dsp, field<Move_XeaR, Field_d>(_op));
		_dsp.decode_ff_write(field<Move_XeaR, Field_F>(_op), s2);
		const TWord ff = field<Move_XeaR, Field_ff>(_op);
		if (field<Move_XeaR, Field_W>(_op))
		{
			_dsp.decode_ee_write(ff, readEaOrImmediate<Move_XeaR>(_dsp, 0, _op));
		}
		else
		{
			const TWord ea = effectiveAddress<Move_XeaR>(_dsp, _op);
			writeXY(_dsp, 0, ea, _dsp.decode_ee_read(ff));
		}
	}

	// S1,D1 Y:ea,D2: S1 (d) goes to X0/X1 (e) first; ff names S2 or D2.
	void DSP::op_Move_RYea(DSP& _dsp, TWord _op)
	{
		const TWord s1 = readLimited(_dsp, field<Move_RYea, Field_d>(_op));
		_dsp.decode_ee_write(field<Move_RYea, Field_e>(_op), s1);
		const TWord ff = field<Move_RYea, Field_ff>(_op);
		if (field<Move_RYea, Field_W>(_op))
		{
			_dsp.decode_ff_write(ff, readEaOrImmediate<Move_RYea>(_dsp, 1, _op));
		}
		else
		{
			const TWord ea = effectiveAddress<Move_RYea>(_dsp, _op);
			writeXY(_dsp, 1, ea, _dsp.decode_ff_read(ff));
		}
	}

	void DSP::op_Move_ABXeaX0(DSP& _dsp, TWord _op)
	{
		const TWord ab = field<Move_ABXeaX0, Field_d>(_op);
		const TWord ea = effectiveAddress<Move_ABXeaX0>(_dsp, _op);
		writeXY(_dsp, 0, ea, readLimited(_dsp, ab));
		alu::accu(_dsp, ab) = wordToAccu(loWord(_dsp.reg.x));
	}

	void DSP::op_Move_Y0ABYea(DSP& _dsp, TWord _op)
	{
		const TWord ab = field<Move_Y0ABYea, Field_d>(_op);
		const TWord ea = effectiveAddress<Move_Y0ABYea>(_dsp, _op);
		writeXY(_dsp, 1, ea, readLimited(_dsp, ab));
		alu::accu(_dsp, ab) = wordToAccu(loWord(_dsp.reg.y));
	}

	namespace
	{
		// The LLL code is L above LL. The X word is read and written first.
		template <Instruction I> void moveL(DSP& _dsp, TWord _op, TWord _addr)
		{
			const TWord lll = field<I, Field_L, Field_LL>(_op);
			if (field<I, Field_W>(_op))
			{
				const TWord x = readXY(_dsp, 0, _addr, I);
				const TWord y = readXY(_dsp, 1, _addr, I);
				_dsp.decode_LLL_write(lll, x, y);
			}
			else
			{
				TWord x, y;
				_dsp.decode_LLL_read(lll, x, y);
				writeXY(_dsp, 0, _addr, x);
				writeXY(_dsp, 1, _addr, y);
			}
		}
	} // namespace

	void DSP::op_Move_Lea(DSP& _dsp, TWord _op)
	{
		const TWord ea = effectiveAddress<Move_Lea>(_dsp, _op);
		moveL<Move_Lea>(_dsp, _op, ea);
	}

	void DSP::op_Move_Laa(DSP& _dsp, TWord _op)
	{
		moveL<Move_Laa>(_dsp, _op, field<Move_Laa, Field_aaaaaa>(_op));
	}
} // namespace dsp56k
