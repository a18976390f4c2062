#include "dsp/core/dsp.h"

// Address calculation: LUA forms an updated address without updating the address register,
// LRA a PC-relative address. Both write their result by the five-bit register code.

namespace dsp56k
{
	void DSP::op_Lua_ea(DSP& _dsp, TWord _op)
	{
		const TWord n = field<Lua_ea, Field_RRR>(_op);
		const auto& reg = _dsp.reg;
		TWord r = reg.r[n];
		switch (field<Lua_ea, Field_MM>(_op))
		{
		case 0:
			aguSub(r, reg.n[n], reg.m[n], reg.mMask[n], reg.mModulo[n]);
			break;
		case 1:
			aguAdd(r, reg.n[n], reg.m[n], reg.mMask[n], reg.mModulo[n]);
			break;
		case 2:
			aguSub(r, 1, reg.m[n], reg.mMask[n], reg.mModulo[n]);
			break;
		default:
			aguAdd(r, 1, reg.m[n], reg.mMask[n], reg.mModulo[n]);
			break;
		}
		_dsp.decode_ddddd_write(field<Lua_ea, Field_ddddd>(_op), r);
	}

	void DSP::op_Lua_Rn(DSP& _dsp, TWord _op)
	{
		// Seven bits signed: opcode bits 13-11 above bits 7-4.
		const TWord raw = field<Lua_Rn, Field_aaa, Field_aaaa>(_op);
		const int32_t offset = (static_cast<int32_t>(raw) << 25) >> 25;
		const TWord r = _dsp.calcRnPlusOffset(field<Lua_Rn, Field_RRR>(_op), offset);

		const TWord dddd = field<Lua_Rn, Field_dddd>(_op);
		if (dddd < 8)
			_dsp.reg.r[dddd] = r;
		else
			_dsp.reg.n[dddd - 8] = r;
	}

	void DSP::op_Lra_Rn(DSP& _dsp, TWord)
	{
		_dsp.errNotImplemented("LRA");
	}

	void DSP::op_Lra_xxxx(DSP& _dsp, TWord _op)
	{
		const TWord address = _dsp.pcCurrentInstruction + signextend24(_dsp.fetchOpWordB());
		_dsp.decode_ddddd_write(field<Lra_xxxx, Field_ddddd>(_op), address & WordMask);
	}
} // namespace dsp56k
