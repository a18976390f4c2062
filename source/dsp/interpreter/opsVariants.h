#pragma once

// The specialised handler families. Each family's run<...> template takes the fixed field values
// as template arguments, so an instance decodes none of them: the registers and modes they
// select are chosen at compile time. The X:Y double move and the X:ea, X:aa, Y:ea, Y:aa moves
// exist only here. Internal to the interpreter; the handlers run on the thread that steps the
// DSP and neither block nor allocate.

#include "dsp/interpreter/moveCommon.h"

namespace dsp56k::variants
{
	// --- ABS D (d).
	struct AbsFamily
	{
		static constexpr Instruction id = Abs;
		template <TWord D> static void run(DSP& _dsp, TWord) { _dsp.aluAbs(D); }
	};

	// --- AND S,D (d, JJ): JJ 0 X0, 1 Y0, 2 X1, 3 Y1.
	template <TWord JJ> TWord readJJ(const DSP& _dsp)
	{
		if constexpr (JJ == 0)
			return loWord(_dsp.reg.x);
		else if constexpr (JJ == 1)
			return loWord(_dsp.reg.y);
		else if constexpr (JJ == 2)
			return hiWord(_dsp.reg.x);
		else
			return hiWord(_dsp.reg.y);
	}

	struct AndFamily
	{
		static constexpr Instruction id = And_SD;
		template <TWord D, TWord JJ> static void run(DSP& _dsp, TWord) { alu::andSD(_dsp, D, readJJ<JJ>(_dsp)); }
	};

	// --- X:Y double move (W, w, ee, ff).
	// The register of a half: 0 X0/Y0, 1 X1/Y1 of the half's pair, 2 A, 3 B. Reads of A and B are
	// limited; writes put the word into bits 24-47 of the accumulator, sign-extended.
	template <TWord Code> TWord readHalf(DSP& _dsp, TReg48 _pair)
	{
		if constexpr (Code == 0)
			return loWord(_pair);
		else if constexpr (Code == 1)
			return hiWord(_pair);
		else if constexpr (Code == 2)
			return _dsp.readAccumulatorLimitedA();
		else
			return _dsp.readAccumulatorLimitedB();
	}

	template <TWord Code> void writeHalf(DSP& _dsp, TReg48& _pair, TWord _w)
	{
		if constexpr (Code == 0)
			_pair = setLoWord(_pair, _w);
		else if constexpr (Code == 1)
			_pair = setHiWord(_pair, _w);
		else if constexpr (Code == 2)
			_dsp.reg.a = wordToAccu(_w);
		else
			_dsp.reg.b = wordToAccu(_w);
	}

	struct MoveXYFamily
	{
		static constexpr Instruction id = Move_XY;

		// Stores before loads, the X half first; both addresses in memory only (no peripherals).
		template <TWord W, TWord w, TWord EE, TWord FF> static void run(DSP& _dsp, TWord _op)
		{
			const TWord rrr = field<id, Field_RRR>(_op);
			const TWord xAddr = _dsp.decode_MMRRR_read(field<id, Field_MM>(_op), rrr);
			const TWord yReg = field<id, Field_rr>(_op) + (rrr < 4 ? 4 : 0);
			const TWord yAddr = _dsp.decode_MMRRR_read(field<id, Field_mm>(_op), yReg);

			if constexpr (W == 0)
				_dsp.memWrite(MemArea_X, xAddr, readHalf<EE>(_dsp, _dsp.reg.x));
			if constexpr (w == 0)
				_dsp.memWrite(MemArea_Y, yAddr, readHalf<FF>(_dsp, _dsp.reg.y));
			if constexpr (W == 1)
				writeHalf<EE>(_dsp, _dsp.reg.x, _dsp.memRead(MemArea_X, xAddr));
			if constexpr (w == 1)
				writeHalf<FF>(_dsp, _dsp.reg.y, _dsp.memRead(MemArea_Y, yAddr));
		}
	};

	// --- X:ea / Y:ea (W, MMM) and X:aa / Y:aa (W). The register code is dd above ddd.
	template <Instruction I> TWord registerCode(TWord _op)
	{
		return field<I, Field_dd, Field_ddd>(_op);
	}

	// The address of mode MMM with register RRR, Rn updated as the mode demands.
	template <TWord MMM> TWord effectiveAddress(DSP& _dsp, TWord _rrr)
	{
		auto& r = _dsp.reg.r[_rrr];
		if constexpr (MMM == 0 || MMM == 1 || MMM == 2 || MMM == 3)
		{
			const TWord a = r;
			if constexpr (MMM == 0)
				_dsp.aguSub(_rrr, _dsp.reg.n[_rrr]);
			else if constexpr (MMM == 1)
				_dsp.aguAdd(_rrr, _dsp.reg.n[_rrr]);
			else if constexpr (MMM == 2)
				_dsp.aguSub(_rrr, 1);
			else
				_dsp.aguAdd(_rrr, 1);
			return a;
		}
		else if constexpr (MMM == 4)
		{
			return r;
		}
		else if constexpr (MMM == 5)
		{
			TWord a = r;
			DSP::aguAdd(a, _dsp.reg.n[_rrr], _dsp.reg.m[_rrr], _dsp.reg.mMask[_rrr], _dsp.reg.mModulo[_rrr]);
			return a;
		}
		else if constexpr (MMM == 6)
		{
			return _dsp.fetchOpWordB();
		}
		else
		{
			_dsp.aguSub(_rrr, 1);
			return r;
		}
	}

	template <uint32_t Space> struct MoveEaFamily
	{
		static constexpr Instruction id = Space ? Move_Yea : Move_Xea;

		template <TWord W, TWord MMM> static void run(DSP& _dsp, TWord _op)
		{
			const TWord code = registerCode<id>(_op);
			const TWord rrr = field<id, Field_RRR>(_op);
			if constexpr (W == 0)
			{
				// The register is read before the address register is updated.
				const TWord v = _dsp.decode_ddddd_read(code);
				move::writeXY(_dsp, Space, effectiveAddress<MMM>(_dsp, rrr), v);
			}
			else
			{
				TWord v;
				if constexpr (MMM == 6)
				{
					const TWord ext = _dsp.fetchOpWordB();
					v = rrr == 4 ? ext : move::readXY(_dsp, Space, ext, id);
				}
				else
				{
					v = move::readXY(_dsp, Space, effectiveAddress<MMM>(_dsp, rrr), id);
				}
				_dsp.decode_ddddd_write(code, v);
			}
		}
	};

	template <uint32_t Space> struct MoveAaFamily
	{
		static constexpr Instruction id = Space ? Move_Yaa : Move_Xaa;

		// Addresses 0-63: memory only.
		template <TWord W> static void run(DSP& _dsp, TWord _op)
		{
			const TWord code = registerCode<id>(_op);
			const TWord aa = field<id, Field_aaaaaa>(_op);
			if constexpr (W == 0)
				_dsp.memWrite(move::dataArea(Space), aa, _dsp.decode_ddddd_read(code));
			else
				_dsp.decode_ddddd_write(code, _dsp.memRead(move::dataArea(Space), aa));
		}
	};
} // namespace dsp56k::variants
