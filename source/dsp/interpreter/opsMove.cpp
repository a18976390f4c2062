#include "dsp/interpreter/moveCommon.h"

// Register moves, moves with a displacement, the X:R and R:Y class moves, the accumulator
// exchanges with memory and the long (L:) moves. The move half of a parallel instruction sees A
// and B as they were before the ALU half ran (the dispatch arranges that).

namespace dsp56k
{
	using namespace move;
	using alu::bit;
	using alu::bits;

	void DSP::op_Move_Nop(DSP&, TWord) {}

	// The X:Y double move exists only as its specialised variants.
	void DSP::op_Move_XY(DSP&, TWord) {}

	void DSP::op_Move_xx(DSP& _dsp, TWord _op)
	{
		_dsp.decode_ddddd_write_imm8(bits<16, 5>(_op), bits<8, 8>(_op));
	}

	void DSP::op_Move_SD(DSP& _dsp, TWord _op)
	{
		const TWord v = _dsp.decode_ddddd_read(bits<13, 5>(_op));
		_dsp.decode_ddddd_write(bits<8, 5>(_op), v);
	}

	void DSP::op_Move_ea(DSP& _dsp, TWord _op)
	{
		_dsp.decode_MMMRRR_read(bits<11, 2>(_op), bits<8, 3>(_op));
	}

	namespace
	{
		// (Rn + xxxx): the extension word is the offset; dddddd bits 0-5, W bit 6.
		void moveRnxxxx(DSP& _dsp, TWord _op, uint32_t _space, Instruction _id)
		{
			const TWord offset = _dsp.fetchOpWordB();
			const TWord addr = _dsp.calcRnPlusOffset(bits<8, 3>(_op), signextend24(offset));
			if (bit(_op, 6))
				_dsp.decode_dddddd_write(bits<0, 6>(_op), readXY(_dsp, _space, addr, _id));
			else
				writeXY(_dsp, _space, addr, _dsp.decode_dddddd_read(bits<0, 6>(_op)));
		}

		// (Rn + xxx): a 7-bit signed offset from bits 16-11 and bit 6; DDDD bits 0-3, W bit 4.
		void moveRnxxx(DSP& _dsp, TWord _op, uint32_t _space, Instruction _id)
		{
			const TWord raw = (bits<11, 6>(_op) << 1) | bit(_op, 6);
			const int32_t offset = static_cast<int32_t>(raw << 25) >> 25;
			const TWord addr = _dsp.calcRnPlusOffset(bits<8, 3>(_op), offset);
			if (bit(_op, 4))
				_dsp.decode_ddddd_write(bits<0, 4>(_op), readXY(_dsp, _space, addr, _id));
			else
				writeXY(_dsp, _space, addr, _dsp.decode_ddddd_read(bits<0, 4>(_op)));
		}

		TWord readLimited(DSP& _dsp, TWord _ab)
		{
			return _ab ? _dsp.readAccumulatorLimitedB() : _dsp.readAccumulatorLimitedA();
		}
	}

	void DSP::op_Move_XRnxxxx(DSP& _dsp, TWord _op)
	{
		moveRnxxxx(_dsp, _op, 0, Move_XRnxxxx);
	}

	void DSP::op_Move_YRnxxxx(DSP& _dsp, TWord _op)
	{
		moveRnxxxx(_dsp, _op, 1, Move_YRnxxxx);
	}

	void DSP::op_Move_XRnxxx(DSP& _dsp, TWord _op)
	{
		moveRnxxx(_dsp, _op, 0, Move_XRnxxx);
	}

	void DSP::op_Move_YRnxxx(DSP& _dsp, TWord _op)
	{
		moveRnxxx(_dsp, _op, 1, Move_YRnxxx);
	}

	// X:ea,D1 S2,D2: S2 (d bit 17) goes to Y0/Y1 (F bit 16) first; ff bits 18-19, W bit 15.
	void DSP::op_Move_XeaR(DSP& _dsp, TWord _op)
	{
		const TWord s2 = readLimited(_dsp, bit(_op, 17));
		_dsp.decode_ff_write(bit(_op, 16), s2);
		const TWord ff = bits<18, 2>(_op);
		if (bit(_op, 15))
		{
			_dsp.decode_ee_write(ff, readEaOrImmediate(_dsp, 0, _op, Move_XeaR));
		}
		else
		{
			const TWord ea = effectiveAddress(_dsp, _op);
			writeXY(_dsp, 0, ea, _dsp.decode_ee_read(ff));
		}
	}

	// S1,D1 Y:ea,D2: S1 (d bit 19) goes to X0/X1 (e bit 18) first; ff bits 16-17, W bit 15.
	void DSP::op_Move_RYea(DSP& _dsp, TWord _op)
	{
		const TWord s1 = readLimited(_dsp, bit(_op, 19));
		_dsp.decode_ee_write(bit(_op, 18), s1);
		const TWord ff = bits<16, 2>(_op);
		if (bit(_op, 15))
		{
			_dsp.decode_ff_write(ff, readEaOrImmediate(_dsp, 1, _op, Move_RYea));
		}
		else
		{
			const TWord ea = effectiveAddress(_dsp, _op);
			writeXY(_dsp, 1, ea, _dsp.decode_ff_read(ff));
		}
	}

	void DSP::op_Move_ABXeaX0(DSP& _dsp, TWord _op)
	{
		const TWord ab = bit(_op, 16);
		const TWord ea = effectiveAddress(_dsp, _op);
		writeXY(_dsp, 0, ea, readLimited(_dsp, ab));
		alu::accu(_dsp, ab) = wordToAccu(loWord(_dsp.reg.x));
	}

	void DSP::op_Move_Y0ABYea(DSP& _dsp, TWord _op)
	{
		const TWord ab = bit(_op, 16);
		const TWord ea = effectiveAddress(_dsp, _op);
		writeXY(_dsp, 1, ea, readLimited(_dsp, ab));
		alu::accu(_dsp, ab) = wordToAccu(loWord(_dsp.reg.y));
	}

	namespace
	{
		// LLL: bit 19 above bits 16-17. The X word is read and written first.
		void moveL(DSP& _dsp, TWord _op, TWord _addr, Instruction _id)
		{
			const TWord lll = (bit(_op, 19) << 2) | bits<16, 2>(_op);
			if (bit(_op, 15))
			{
				const TWord x = readXY(_dsp, 0, _addr, _id);
				const TWord y = readXY(_dsp, 1, _addr, _id);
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
	}

	void DSP::op_Move_Lea(DSP& _dsp, TWord _op)
	{
		const TWord ea = effectiveAddress(_dsp, _op);
		moveL(_dsp, _op, ea, Move_Lea);
	}

	void DSP::op_Move_Laa(DSP& _dsp, TWord _op)
	{
		moveL(_dsp, _op, bits<8, 6>(_op), Move_Laa);
	}
} // namespace dsp56k
