/*
 * Gives instructions access to the registers named by their operand codes, and keeps the stack
 * that holds return addresses and saved status. Decoders map a small code to a part of reg and
 * return or replace it. The MOVEC forms go through the six-bit pair, which calls the stack methods
 * for SSH and SSL, so what looks like a plain register access can move SP. Moves read a whole
 * accumulator through the limiting readers, while arithmetic operands are taken as stored.
 */
#include "dsp/core/dsp.h"
#include "dsp/core/registerCodes.h"

// The system stack and the tables that turn an instruction's operand codes into registers.
// Codes that select no register read as 0xbadbad (0xdbadbadbadbadb for 56 bits) and are
// ignored on write.

namespace dsp56k
{
	namespace
	{
		constexpr TWord BadWord = 0xbadbad;
		constexpr TReg56 BadAccu = 0xdbadbadbadbadb;

		TWord ssh(uint64_t _entry)
		{
			return hiWord(_entry);
		}
		TWord ssl(uint64_t _entry)
		{
			return loWord(_entry);
		}
		// One stack entry holds both halves in 48 bits, SSH above SSL: $000123 and $C00300 become
		// $000123C00300. Both words are masked, so stray high bits of one cannot spill into the
		// other.
		uint64_t makeEntry(TWord _ssh, TWord _ssl)
		{
			return (static_cast<uint64_t>(_ssh & WordMask) << 24) | (_ssl & WordMask);
		}
	} // namespace

	// --- System stack: SP and SC step together; the entry index is SP & 15, unchecked.

	void DSP::incSP()
	{
		++reg.sp;
		++reg.sc;
	}

	void DSP::decSP()
	{
		--reg.sp;
		--reg.sc;
	}

	// SP names the top entry, so a push steps first and then stores: from SP 0 it fills entry 1,
	// and from SP 15 it wraps to entry 0.
	void DSP::pushPCSR()
	{
		incSP();
		auto& e = reg.ss[reg.sp & 15];
		e = makeEntry(reg.pc, ssl(e));
		// Must come before reg.sr is read below, so that the saved status includes the condition
		// codes this call brings up to date.
		updateDirtyCCR();
		e = makeEntry(reg.pc, reg.sr);
	}

	// Mirrors pushPCSR: the entry is read at the current SP and only then dropped. SR is restored
	// through setSR, not by a plain store.
	void DSP::popPCSR()
	{
		const auto e = reg.ss[reg.sp & 15];
		setSR(ssl(e));
		reg.pc = ssh(e);
		decSP();
	}

	// Drops the whole entry but restores only the PC; the saved SR in the low half is ignored.
	void DSP::popPC()
	{
		reg.pc = ssh(reg.ss[reg.sp & 15]);
		decSP();
	}

	// Reading SSH pops the entry. Code that needs both halves must read SSL first, because
	// afterwards SSL belongs to the entry below.
	TWord DSP::readSSH()
	{
		const TWord v = ssh(reg.ss[reg.sp & 15]);
		decSP();
		return v;
	}

	// Writing SSH pushes a new entry whose low half keeps what the slot held before. A following
	// writeSSL completes the same entry, since it does not move SP; the reverse order would put
	// the two words in different entries.
	void DSP::writeSSH(TWord _value)
	{
		incSP();
		auto& e = reg.ss[reg.sp & 15];
		e = makeEntry(_value, ssl(e));
	}

	TWord DSP::readSSL() const
	{
		return ssl(reg.ss[reg.sp & 15]);
	}

	void DSP::writeSSL(TWord _value)
	{
		auto& e = reg.ss[reg.sp & 15];
		e = makeEntry(ssh(e), _value);
	}

	// The register-code tables read best one case per line.
	// clang-format off
	// --- Six-bit register codes (DDDDDD), by the register the code names.

	TWord DSP::decode_dddddd_read(TWord _dddddd)
	{
		// Single registers are handled by the switch, the R, N and M banks by the index tests
		// after it. This read is not free of side effects: the SSH code pops the stack, so it must
		// run exactly once per instruction.
		const DspReg r = registerOfCode(_dddddd);
		switch (r)
		{
		case DspX0: return loWord(reg.x);
		case DspX1: return hiWord(reg.x);
		case DspY0: return loWord(reg.y);
		case DspY1: return hiWord(reg.y);
		case DspA0: return loWord(reg.a);
		case DspB0: return loWord(reg.b);
		case DspA2: return reg8ToWord(extByte(reg.a));
		case DspB2: return reg8ToWord(extByte(reg.b));
		case DspA1: return hiWord(reg.a);
		case DspB1: return hiWord(reg.b);
		case DspA: return readAccumulatorLimitedA();
		case DspB: return readAccumulatorLimitedB();
		case DspEP: return reg.ep;
		case DspVBA: return reg.vba;
		case DspSC: return reg.sc;
		case DspSZ: return reg.sz;
		case DspSR: return getSR();
		case DspOMR: return reg.omr;
		// SP is kept signed. A pop at 0 leaves -1, which the mask turns into the 24-bit value
		// $ffffff.
		case DspSP: return static_cast<TWord>(reg.sp) & WordMask;
		case DspSSH: return readSSH();
		case DspSSL: return readSSL();
		case DspLA: return reg.la;
		case DspLC: return reg.lc;
		default: break;
		}
		if (const auto i = indexAmong(r, DspR0); i >= 0)
			return reg.r[i];
		if (const auto i = indexAmong(r, DspN0); i >= 0)
			return reg.n[i];
		if (const auto i = indexAmong(r, DspM0); i >= 0)
			return reg.m[i];
		return BadWord;
	}

	void DSP::decode_dddddd_write(TWord _dddddd, TWord _value)
	{
		// The reserved codes 0-3 take no write.
		if (_dddddd < 4)
			return;
		// Masked once here, so every case below stores a 24-bit value.
		_value &= WordMask;
		const DspReg r = registerOfCode(_dddddd);
		switch (r)
		{
		case DspX0: reg.x = setLoWord(reg.x, _value); return;
		case DspX1: reg.x = setHiWord(reg.x, _value); return;
		case DspY0: reg.y = setLoWord(reg.y, _value); return;
		case DspY1: reg.y = setHiWord(reg.y, _value); return;
		case DspA0: reg.a = setAccu0(reg.a, _value); return;
		case DspB0: reg.b = setAccu0(reg.b, _value); return;
		// Part writes (A2, A1, A0) leave the rest of the accumulator alone, while the A and B
		// codes replace all of it through wordToAccu.
		case DspA2: reg.a = setAccu2(reg.a, static_cast<TReg8>(_value & 0xff)); return;
		case DspB2: reg.b = setAccu2(reg.b, static_cast<TReg8>(_value & 0xff)); return;
		case DspA1: reg.a = setAccu1(reg.a, _value); return;
		case DspB1: reg.b = setAccu1(reg.b, _value); return;
		case DspA: reg.a = wordToAccu(_value); return;
		case DspB: reg.b = wordToAccu(_value); return;
		case DspEP: reg.ep = _value; return;
		case DspVBA: reg.vba = _value; return;
		// SC keeps five bits, so writing $25 stores 5. SP below takes the full word, and only its
		// low four bits pick the stack entry.
		case DspSC: reg.sc = static_cast<uint8_t>(_value & 0x1f); return;
		case DspSZ: reg.sz = _value; return;
		case DspSR: setSR(_value); return;
		case DspOMR: reg.omr = _value; return;
		case DspSP: reg.sp = static_cast<int32_t>(_value); return;
		case DspSSH: writeSSH(_value); return;
		case DspSSL: writeSSL(_value); return;
		case DspLA: reg.la = _value; return;
		case DspLC: reg.lc = _value; return;
		default: break;
		}
		// The M bank goes through set_m instead of its array; a direct store would bypass what
		// set_m does. A code without a register matches none of the tests and changes nothing.
		if (const auto i = indexAmong(r, DspR0); i >= 0)
			reg.r[i] = _value;
		else if (const auto i = indexAmong(r, DspN0); i >= 0)
			reg.n[i] = _value;
		else if (const auto i = indexAmong(r, DspM0); i >= 0)
			set_m(static_cast<uint32_t>(i), _value);
	}

	// --- Program control registers of MOVEC (ddddd): the DDDDDD codes 32-63.

	TWord DSP::decode_ddddd_pcr_read(TWord _ddddd)
	{
		// Code 0 becomes 32 and code 31 becomes 63. The side effects of the six-bit pair apply
		// here too, such as the pop on SSH.
		return controlRegisterOfCode(_ddddd) != DspRegNone ? decode_dddddd_read(_ddddd + 32) : BadWord;
	}

	void DSP::decode_ddddd_pcr_write(TWord _ddddd, TWord _value)
	{
		if (controlRegisterOfCode(_ddddd) != DspRegNone)
			decode_dddddd_write(_ddddd + 32, _value);
	}

	// --- EE: one byte of SR or OMR.

	TWord DSP::decode_EE_read(TWord _ee)
	{
		switch (_ee)
		{
		case 0: return getMR();
		case 1: return getCCR();
		case 2: return getCOM();
		case 3: return getEOM();
		// Reached only when the caller passes more than two bits; the filler is a byte here, like
		// the other results.
		default: return 0xee;
		}
	}

	void DSP::decode_EE_write(TWord _ee, TWord _value)
	{
		switch (_ee)
		{
		case 0: setMR(_value); break;
		case 1: setCCR(_value); break;
		case 2: setCOM(_value); break;
		case 3: setEOM(_value); break;
		default: break;
		}
	}

	// --- Two- and three-bit source codes.

	TWord DSP::decode_ee_read(TWord _ee)
	{
		switch (_ee)
		{
		case 0: return loWord(reg.x);
		case 1: return hiWord(reg.x);
		case 2: return readAccumulatorLimitedA();
		case 3: return readAccumulatorLimitedB();
		default: return BadWord;
		}
	}

	// Codes 2 and 3 replace the whole accumulator, although the read of the same codes returns a
	// limited word.
	void DSP::decode_ee_write(TWord _ee, TWord _value)
	{
		switch (_ee)
		{
		case 0: reg.x = setLoWord(reg.x, _value); break;
		case 1: reg.x = setHiWord(reg.x, _value); break;
		case 2: reg.a = wordToAccu(_value); break;
		case 3: reg.b = wordToAccu(_value); break;
		default: break;
		}
	}

	// Like decode_ee_read with Y in place of X; the accumulator codes are the same.
	TWord DSP::decode_ff_read(TWord _ff)
	{
		switch (_ff)
		{
		case 0: return loWord(reg.y);
		case 1: return hiWord(reg.y);
		case 2: return readAccumulatorLimitedA();
		case 3: return readAccumulatorLimitedB();
		default: return BadWord;
		}
	}

	void DSP::decode_ff_write(TWord _ff, TWord _value)
	{
		switch (_ff)
		{
		case 0: reg.y = setLoWord(reg.y, _value); break;
		case 1: reg.y = setHiWord(reg.y, _value); break;
		case 2: reg.a = wordToAccu(_value); break;
		case 3: reg.b = wordToAccu(_value); break;
		default: break;
		}
	}

	// The order interleaves X and Y, unlike ee and ff, so these codes cannot be exchanged.
	TWord DSP::decode_JJ_read(TWord _jj) const
	{
		switch (_jj)
		{
		case 0: return loWord(reg.x);
		case 1: return loWord(reg.y);
		case 2: return hiWord(reg.x);
		case 3: return hiWord(reg.y);
		default: return BadWord;
		}
	}

	// The same four registers as JJ, moved on by one: qq 1 is JJ 0 (X0), and qq 0 is JJ 3 (Y1).
	TWord DSP::decode_qq_read(TWord _qq) const
	{
		switch (_qq)
		{
		case 0: return hiWord(reg.y);
		case 1: return loWord(reg.x);
		case 2: return loWord(reg.y);
		case 3: return hiWord(reg.x);
		default: return BadWord;
		}
	}

	// Codes 4 to 7 are JJ plus 4; 2 and 3 give the low accumulator words unlimited, and 0 and 1
	// select nothing.
	TWord DSP::decode_qqq_read(TWord _qqq) const
	{
		switch (_qqq)
		{
		case 2: return loWord(reg.a);
		case 3: return loWord(reg.b);
		case 4: return loWord(reg.x);
		case 5: return loWord(reg.y);
		case 6: return hiWord(reg.x);
		case 7: return hiWord(reg.y);
		default: return BadWord;
		}
	}

	// clang-format on

	TReg56 DSP::decode_JJJ_read_56(TWord _jjj, bool _destIsB) const
	{
		// clang-format off
		switch (_jjj)
		{
		case 0:
		// Both codes mean the accumulator that is not the destination: A when the result goes to
		// B, otherwise B. All 56 bits are passed on without limiting.
		case 1: return _destIsB ? reg.a : reg.b;
		case 2: return pairToAccu(reg.x);
		case 3: return pairToAccu(reg.y);
		case 4: return wordToAccu(loWord(reg.x));
		case 5: return wordToAccu(loWord(reg.y));
		case 6: return wordToAccu(hiWord(reg.x));
		case 7: return wordToAccu(hiWord(reg.y));
		default: return BadAccu;
		}
		// clang-format on
	}

	// Delivers the same value as decode_JJJ_read_56, but a code above 7 leaves _out as the caller
	// set it.
	void DSP::decode_JJJ_read_48(TReg56& _out, TWord _jjj, bool _destIsB) const
	{
		if (_jjj <= 7)
			_out = decode_JJJ_read_56(_jjj, _destIsB);
	}

	namespace
	{
		// The operand pairs of QQQQ; QQQ uses the first eight.
		enum Src : uint8_t
		{
			X0,
			X1,
			Y0,
			Y1
		};
		// Entries 0, 1, 8 and 9 are squares. From 10 on, entry n is entry n - 8 with its operands
		// swapped: 4 is X0,Y1 and 12 is Y1,X0. Keep the order, since an instruction may treat its
		// two factors differently.
		constexpr Src g_qqqq[16][2] = {{X0, X0}, {Y0, Y0}, {X1, X0}, {Y1, Y0}, {X0, Y1}, {Y0, X0}, {X1, Y0}, {Y1, X1},
									   {X1, X1}, {Y1, Y1}, {X0, X1}, {Y0, Y1}, {Y1, X0}, {X0, Y0}, {Y0, X1}, {X1, Y1}};

		TWord src(const DspRegs& _r, Src _s)
		{
			switch (_s)
			{
			case X0:
				return loWord(_r.x);
			case X1:
				return hiWord(_r.x);
			case Y0:
				return loWord(_r.y);
			default:
				return hiWord(_r.y);
			}
		}
	} // namespace

	void DSP::decode_QQQ_read(TWord _qqq, TWord& _s1, TWord& _s2) const
	{
		// The mask keeps the index inside the table; higher bits of the code are ignored.
		_s1 = src(reg, g_qqqq[_qqq & 7][0]);
		_s2 = src(reg, g_qqqq[_qqq & 7][1]);
	}

	void DSP::decode_QQQQ_read(TWord _qqqq, TWord& _s1, TWord& _s2) const
	{
		_s1 = src(reg, g_qqqq[_qqqq & 15][0]);
		_s2 = src(reg, g_qqqq[_qqqq & 15][1]);
	}

	// --- LLL: the long (48-bit) moves, the X-memory word first.

	void DSP::decode_LLL_read(TWord _lll, TWord& _x, TWord& _y)
	{
		switch (_lll & 7)
		{
		// The A10 and B10 forms drop the extension byte and do not limit, unlike codes 4 and 5.
		case 0:
			_x = hiWord(reg.a);
			_y = loWord(reg.a);
			break;
		case 1:
			_x = hiWord(reg.b);
			_y = loWord(reg.b);
			break;
		case 4:
		case 5:
		{
			// A and B as 48 bits (A10 and B10 are the words as they are).
			const TReg48 v = readAccumulatorLimited48((_lll & 1) ? reg.b : reg.a);
			_x = hiWord(v);
			_y = loWord(v);
			break;
		}
		case 2:
			_x = hiWord(reg.x);
			_y = loWord(reg.x);
			break;
		case 3:
			_x = hiWord(reg.y);
			_y = loWord(reg.y);
			break;
		case 6:
			_x = readAccumulatorLimitedA();
			_y = readAccumulatorLimitedB();
			break;
		default:
			_x = readAccumulatorLimitedB();
			_y = readAccumulatorLimitedA();
			break;
		}
	}

	void DSP::decode_LLL_write(TWord _lll, TWord _x, TWord _y)
	{
		// The X word becomes the upper half: $123456 and $abcdef give $123456abcdef.
		const TReg48 pair = (static_cast<uint64_t>(_x & WordMask) << 24) | (_y & WordMask);
		// clang-format off
		switch (_lll & 7)
		{
		// Codes 0 and 1 keep the extension byte, whereas 4 and 5 replace the accumulator as a
		// whole.
		case 0: reg.a = setAccu0(setAccu1(reg.a, _x), _y); break;
		case 1: reg.b = setAccu0(setAccu1(reg.b, _x), _y); break;
		case 2: reg.x = pair; break;
		case 3: reg.y = pair; break;
		case 4: reg.a = pairToAccu(pair); break;
		case 5: reg.b = pairToAccu(pair); break;
		case 6:
			reg.a = wordToAccu(_x);
			reg.b = wordToAccu(_y);
			break;
		default:
			reg.b = wordToAccu(_x);
			reg.a = wordToAccu(_y);
			break;
		}
		// clang-format on
	}
} // namespace dsp56k
