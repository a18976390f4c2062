#include "dsp/core/dsp.h"

// Address calculation: LUA forms an updated address without updating the address register,
// LRA a PC-relative address. The five-bit destination codes write as the six-bit table does
// for the same codes (4-31); codes 0-3 select no register.

namespace dsp56k
{
	namespace
	{
		void writeDestination(DSP& _dsp, TWord _ddddd, TWord _value)
		{
			if (_ddddd >= 4)
				_dsp.decode_dddddd_write(_ddddd, _value);
		}
	} // namespace

	void DSP::op_Lua_ea(DSP& _dsp, TWord _op)
	{
		const TWord n = Opcodes::getFieldValue(Lua_ea, Field_RRR, _op);
		const auto& reg = _dsp.reg;
		TWord r = reg.r[n];
		switch (Opcodes::getFieldValue(Lua_ea, Field_MM, _op))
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
		writeDestination(_dsp, Opcodes::getFieldValue(Lua_ea, Field_ddddd, _op), r);
	}

	void DSP::op_Lua_Rn(DSP& _dsp, TWord _op)
	{
		// Seven bits signed: opcode bits 13-11 above bits 7-4.
		const TWord raw = Opcodes::getFieldValue(Lua_Rn, Field_aaa, Field_aaaa, _op);
		const int32_t offset = (static_cast<int32_t>(raw) << 25) >> 25;
		const TWord r = _dsp.calcRnPlusOffset(Opcodes::getFieldValue(Lua_Rn, Field_RRR, _op), offset);

		const TWord dddd = Opcodes::getFieldValue(Lua_Rn, Field_dddd, _op);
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
		writeDestination(_dsp, Opcodes::getFieldValue(Lra_xxxx, Field_ddddd, _op), address & WordMask);
	}
} // namespace dsp56k
