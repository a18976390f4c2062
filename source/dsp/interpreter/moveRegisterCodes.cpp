#include "dsp/core/dsp.h"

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
		const TWord imm = _imm & 0xff;
		switch (_ddddd)
		{
		case 4: reg.x = setLoWord(reg.x, imm << 16); return;
		case 5: reg.x = setHiWord(reg.x, imm << 16); return;
		case 6: reg.y = setLoWord(reg.y, imm << 16); return;
		case 7: reg.y = setHiWord(reg.y, imm << 16); return;
		case 8: reg.a = setAccu0(reg.a, imm); return;
		case 9: reg.b = setAccu0(reg.b, imm); return;
		case 10: reg.a = setAccu2(reg.a, static_cast<TReg8>(imm)); return;
		case 11: reg.b = setAccu2(reg.b, static_cast<TReg8>(imm)); return;
		case 12: reg.a = setAccu1(reg.a, imm); return;
		case 13: reg.b = setAccu1(reg.b, imm); return;
		case 14: reg.a = wordToAccu(imm << 16); return;
		case 15: reg.b = wordToAccu(imm << 16); return;
		default: break;
		}
		if (_ddddd >= 16 && _ddddd < 24)
			reg.r[_ddddd - 16] = imm;
		else if (_ddddd >= 24 && _ddddd < 32)
			reg.n[_ddddd - 24] = imm;
	}

	TWord DSP::decode_sss_read(TWord _sss) const
	{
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
	}
} // namespace dsp56k
