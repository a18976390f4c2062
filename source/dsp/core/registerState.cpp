/*
 * Holds the register file's behaviour: the reset values, the condition bits worked out late from a
 * recorded 56-bit result, the address-modifier setup and the access by numeric id. A read of SR
 * goes through updateDirtyCCR, which hands the recorded result to the E, U and N helpers. A write
 * by id reaches the M registers through set_m, so that their derived mask and modulo follow. The
 * 64-bit access functions deal with the ids of other widths themselves, and the read falls back on
 * readReg for the rest.
 */
#include "dsp/core/registerState.h"

#include "dsp/core/logging.h"

#include <cstring>

namespace dsp56k
{
	DspRegisterState::DspRegisterState()
	{
		// Must come before the reset, which computes the new SR from the old one and leaves X, Y,
		// A, B and others untouched; they would otherwise start with indeterminate values.
		std::memset(&reg, 0, sizeof(reg));
		resetRegisters();
	}

	void DspRegisterState::resetRegisters()
	{
		for (uint32_t i = 0; i < 8; ++i)
		{
			// The same three values that set_m stores for linear addressing.
			reg.m[i] = WordMask;
			reg.mMask[i] = WordMask;
			reg.mModulo[i] = 0;
			reg.r[i] = 0;
			reg.n[i] = 0;
		}
		reg.sp = 0;
		reg.sc = 0;
		reg.sz = 0xbadbad;
		reg.sr = resetSR(reg.sr) & ~SR_CE;
		// A result still pending from before the reset would otherwise overwrite E, U and N at the
		// next read of SR.
		ccrDirty = 0;
		reg.vba = 0;
		reg.omr = 0;
		reg.pc = 0;
		reg.ictr = 0;
	}

	void DspRegisterState::updateDirtyCCR()
	{
		if (!ccrDirty)
			return;
		ccrDirty = 0;

		// E, U and N are computed whatever bits the pending mask holds, and E and U use the
		// scaling bits SR has at this moment.
		const auto v = static_cast<TReg56>(ccrDirtyValue);
		ccr_e_update(v);
		ccr_u_update(v);
		ccr_n_update_by55(v);
	}

	void DspRegisterState::ccr_e_update(TReg56 _v)
	{
		// E is set when the integer part of the result is in use: the bits from 55 down to the
		// scaling's binary point do not all agree. Bits 47-55 unscaled (also for the reserved mode
		// with both scaling bits), 48-55 scaled down, 46-55 scaled up. As bits of (v >> 46).
		constexpr uint32_t windows[4] = {0x3fe, 0x3fc, 0x3ff, 0x3fe};
		// S0 counts 1 and S1 counts 2 in the index. With only bit 47 set, the value shifted by 46
		// is 2: unscaled, 2 & 0x3fe is neither 0 nor the full window, so E is set; scaled down, 2
		// & 0x3fc is 0 and E is cleared.
		const uint32_t window = windows[bittest(reg.sr, SRB_S0) | (bittest(reg.sr, SRB_S1) << 1)];
		const uint32_t bits = static_cast<uint32_t>(mask56(_v) >> 46) & window;
		sr_toggle(SR_E, bits != window && bits != 0);
	}

	void DspRegisterState::ccr_u_update(TReg56 _v)
	{
		// d is 1 with S0 alone, -1 with S1 alone and 0 with neither or both, so the compared bits
		// are 48/47, 46/45 or 47/46. Unscaled, a value with only bit 46 set clears U, one with
		// only bit 45 set sets it.
		const int d = static_cast<int>(bittest(reg.sr, SRB_S0)) - static_cast<int>(bittest(reg.sr, SRB_S1));
		const auto hi = bittest(_v, static_cast<uint32_t>(47 + d));
		const auto lo = bittest(_v, static_cast<uint32_t>(46 + d));
		sr_toggle(SR_U, hi == lo);
	}

	void DspRegisterState::ccr_v_update_by_extension(TReg56 _operand, TReg56 _result)
	{
		if (reg.sr & SR_SM)
		{
			sr_toggle(SR_V, saturates48(_result));
		}
		else
		{
			sr_toggle(SR_V, ((_operand >> 48) & 0xff) != ((_result >> 48) & 0xff));
		}
	}

	void DspRegisterState::set_m(uint32_t _index, TWord _m)
	{
		reg.m[_index] = _m;

		// Must be tested first: the low half of this word is 0xffff, which would otherwise take
		// the multiple-wrap-around path below.
		if (_m == WordMask)
		{
			reg.mModulo[_index] = 0;
			reg.mMask[_index] = WordMask;
			return;
		}

		const auto low = _m & 0xffff;
		if (low == 0)
		{
			// Reverse-carry never reads the modulo, so it keeps its old value.
			reg.mMask[_index] = 0;
			return;
		}

		auto smear = [](uint32_t _v)
		{
			_v |= _v >> 1;
			_v |= _v >> 2;
			_v |= _v >> 4;
			_v |= _v >> 8;
			return _v;
		};

		// Modulo addressing: M holds the size less one, and the mask covers the next power of two.
		// M = 9 gives mask 15 and modulo 10.
		if (low <= 0x7fff)
		{
			reg.mMask[_index] = smear(_m);
			reg.mModulo[_index] = _m + 1;
			return;
		}

		// Multiple wrap-around: M = 0x801f gives mask 0x1f. M = 0x8005 gives mask 5, which has a
		// gap (smeared it is 7), so it is logged but stored all the same.
		const auto mask = _m & 0x3fff;
		reg.mMask[_index] = mask;
		if (smear(mask) != mask)
			LOG("Configured multiple-wrap-around mode with non power-of-two size!" << HEXN(mask, 6));
		reg.mModulo[_index] = 0xffffffff;
	}

	TWord DspRegisterState::readPeripheralRegister(TWord)
	{
		return 0;
	}

	bool DspRegisterState::readReg(uint32_t _id, TWord& _value)
	{
		// The index is cut to the 16 entries. Reading SSH or SSL here only looks at the top entry
		// and leaves SP as it is, unlike a pop.
		const auto& ss = reg.ss[reg.sp & 15];
		switch (_id)
		{
		case Reg_X0:
			_value = loWord(reg.x);
			return true;
		case Reg_X1:
			_value = hiWord(reg.x);
			return true;
		case Reg_Y0:
			_value = loWord(reg.y);
			return true;
		case Reg_Y1:
			_value = hiWord(reg.y);
			return true;
		case Reg_A0:
			_value = loWord(reg.a);
			return true;
		case Reg_A1:
			_value = hiWord(reg.a);
			return true;
		case Reg_B0:
			_value = loWord(reg.b);
			return true;
		case Reg_B1:
			_value = hiWord(reg.b);
			return true;
		case Reg_PC:
			_value = reg.pc;
			return true;
		case Reg_SR:
			_value = getSR();
			return true;
		case Reg_OMR:
			_value = reg.omr;
			return true;
		case Reg_LA:
			_value = reg.la;
			return true;
		case Reg_LC:
			_value = reg.lc;
			return true;
		case Reg_SSH:
			_value = hiWord(ss);
			return true;
		case Reg_SSL:
			_value = loWord(ss);
			return true;
		case Reg_SP:
			_value = static_cast<TWord>(reg.sp) & WordMask;
			return true;
		case Reg_EP:
			_value = reg.ep;
			return true;
		case Reg_SZ:
			_value = reg.sz;
			return true;
		case Reg_VBA:
			_value = reg.vba;
			return true;
		case Reg_IPRC:
		case Reg_IPRP:
		case Reg_AAR0:
		case Reg_AAR1:
		case Reg_AAR2:
		case Reg_AAR3:
			_value = readPeripheralRegister(getPeripheralRegisterAddress(_id));
			return true;
		// Known ids without state here: they succeed with 0 rather than count as unknown.
		case Reg_BCR:
		case Reg_DCR:
		case Reg_HIT:
		case Reg_MISS:
		case Reg_REPLACE:
		case Reg_CYC:
		case Reg_CNT1:
		case Reg_CNT2:
		case Reg_CNT3:
		case Reg_CNT4:
			_value = 0;
			return true;
		case Reg_ICTR:
			_value = reg.ictr & WordMask;
			return true;
		default:
			break;
		}
		// Relies on the ids of each bank of eight being consecutive.
		if (_id >= Reg_R0 && _id <= Reg_R7)
			_value = reg.r[_id - Reg_R0];
		else if (_id >= Reg_N0 && _id <= Reg_N7)
			_value = reg.n[_id - Reg_N0];
		else if (_id >= Reg_M0 && _id <= Reg_M7)
			_value = reg.m[_id - Reg_M0];
		else
			return false;
		return true;
	}

	bool DspRegisterState::readRegister(uint32_t _id, uint64_t& _value)
	{
		switch (_id)
		{
		case Reg_X:
			_value = reg.x;
			return true;
		case Reg_Y:
			_value = reg.y;
			return true;
		case Reg_A:
			_value = reg.a;
			return true;
		case Reg_B:
			_value = reg.b;
			return true;
		case Reg_A2:
			// The byte cast keeps a negative extension from spreading over the 64-bit value: an
			// extension of -1 reads as 0xff.
			_value = static_cast<uint8_t>(extByte(reg.a));
			return true;
		case Reg_B2:
			_value = static_cast<uint8_t>(extByte(reg.b));
			return true;
		case Reg_SC:
			_value = reg.sc;
			return true;
		default:
			break;
		}
		TWord w;
		if (!readReg(_id, w))
			return false;
		_value = w;
		return true;
	}

	bool DspRegisterState::writeReg(uint32_t _id, TWord _value)
	{
		_value &= WordMask;
		switch (_id)
		{
		case Reg_X0:
			reg.x = setLoWord(reg.x, _value);
			return true;
		case Reg_X1:
			reg.x = setHiWord(reg.x, _value);
			return true;
		case Reg_Y0:
			reg.y = setLoWord(reg.y, _value);
			return true;
		case Reg_Y1:
			reg.y = setHiWord(reg.y, _value);
			return true;
		case Reg_A0:
			reg.a = setAccu0(reg.a, _value);
			return true;
		case Reg_A1:
			reg.a = setAccu1(reg.a, _value);
			return true;
		case Reg_B0:
			reg.b = setAccu0(reg.b, _value);
			return true;
		case Reg_B1:
			reg.b = setAccu1(reg.b, _value);
			return true;
		case Reg_PC:
			reg.pc = _value;
			return true;
		default:
			break;
		}
		// M goes through set_m; storing the word alone would leave the address mask and modulo of
		// the old value in force.
		if (_id >= Reg_R0 && _id <= Reg_R7)
			reg.r[_id - Reg_R0] = _value;
		else if (_id >= Reg_N0 && _id <= Reg_N7)
			reg.n[_id - Reg_N0] = _value;
		else if (_id >= Reg_M0 && _id <= Reg_M7)
			set_m(_id - Reg_M0, _value);
		else
			return false;
		return true;
	}

	bool DspRegisterState::writeRegister(uint32_t _id, uint64_t _value)
	{
		switch (_id)
		{
		case Reg_A:
			reg.a = mask56(_value);
			return true;
		case Reg_B:
			reg.b = mask56(_value);
			return true;
		default:
			return false;
		}
	}
} // namespace dsp56k
