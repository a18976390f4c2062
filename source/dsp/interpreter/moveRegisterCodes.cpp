#include "dsp/core/dsp.h"
#include "dsp/core/registerCodes.h"

// The register codes of the moves: the five-bit code (the four-bit DDDD uses its codes 0-15),
// the placement of an 8-bit short immediate, and the sss code of the shifts and bit fields.

namespace dsp56k
{
	namespace
	{
		constexpr TWord BadWord = 0xbadbad;
	}

	TWord DSP::decode_ddddd_read(TWord _ddddd)
	{
		if (_ddddd < 4 || _ddddd > 31)
			return BadWord;
		return decode_dddddd_read(_ddddd);
	}

	void DSP::decode_ddddd_write(TWord _ddddd, TWord _value)
	{
		if (_ddddd < 4 || _ddddd > 31)
			return;
		decode_dddddd_write(_ddddd, _value);
	}

	void DSP::decode_ddddd_write_imm8(TWord _ddddd, TWord _imm)
	{
		if (_ddddd < 4 || _ddddd > 31)
			return;
		const TWord imm = _imm & 0xff;
		const DspReg r = registerOfCode(_ddddd);
		// clang-format off
		switch (r)
		{
		case DspX0: reg.x = setLoWord(reg.x, imm << 16); return;
		case DspX1: reg.x = setHiWord(reg.x, imm << 16); return;
		case DspY0: reg.y = setLoWord(reg.y, imm << 16); return;
		case DspY1: reg.y = setHiWord(reg.y, imm << 16); return;
		case DspA0: reg.a = setAccu0(reg.a, imm); return;
		case DspB0: reg.b = setAccu0(reg.b, imm); return;
		case DspA2: reg.a = setAccu2(reg.a, static_cast<TReg8>(imm)); return;
		case DspB2: reg.b = setAccu2(reg.b, static_cast<TReg8>(imm)); return;
		case DspA1: reg.a = setAccu1(reg.a, imm); return;
		case DspB1: reg.b = setAccu1(reg.b, imm); return;
		case DspA: reg.a = wordToAccu(imm << 16); return;
		case DspB: reg.b = wordToAccu(imm << 16); return;
		default: break;
		}
		// clang-format on
		if (const auto i = indexAmong(r, DspR0); i >= 0)
			reg.r[i] = imm;
		else if (const auto i = indexAmong(r, DspN0); i >= 0)
			reg.n[i] = imm;
	}

	TWord DSP::decode_sss_read(TWord _sss) const
	{
		// clang-format off
		switch (_sss)
		{
		case 2: return hiWord(reg.a);
		case 3: return hiWord(reg.b);
		case 4: return loWord(reg.x);
		case 5: return loWord(reg.y);
		case 6: return hiWord(reg.x);
		case 7: return hiWord(reg.y);
		default: return BadWord;
		}
		// clang-format on
	}
} // namespace dsp56k
