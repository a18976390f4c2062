#include "dsp/core/disassembler.h"
#include "dsp/core/registerCodes.h"

#include <cstdio>

// The operand texts of every instruction family, and the ALU half of parallel words.

namespace dsp56k
{
	namespace
	{
		constexpr TWord bits(TWord _v, uint32_t _hi, uint32_t _lo)
		{
			return (_v >> _lo) & ((1u << (_hi - _lo + 1)) - 1);
		}
		constexpr TWord bit(TWord _v, uint32_t _n)
		{
			return (_v >> _n) & 1;
		}
		constexpr int32_t signextend(TWord _v, uint32_t _width)
		{
			return static_cast<int32_t>(_v << (32 - _width)) >> (32 - _width);
		}

		// Register name tables.
		const char* const g_qqq[16] = {"x0,x0", "y0,y0", "x1,x0", "y1,y0", "x0,y1", "y0,x0", "x1,y0", "y1,x1",
									   "x1,x1", "y1,y1", "x0,x1", "y0,y1", "y1,x0", "x0,y0", "y0,x1", "x1,y1"};
		const char* const g_lll[8] = {"a10", "b10", "x", "y", "a", "b", "ab", "ba"};
		const char* const g_sss[8] = {"?", "?", "a1", "b1", "x0", "y0", "x1", "y1"};
		const char* const g_qqqInsert[8] = {"?", "?", "a0", "b0", "x0", "y0", "x1", "y1"};
		const char* const g_ee[4] = {"mr", "ccr", "omr", "eom"};
		const char* const g_QQ[4] = {"y1", "x0", "y0", "x1"};
		const char* const g_qq[4] = {"x0", "y0", "x1", "y1"};
		const char* const g_eeX[4] = {"x0", "x1", "a", "b"};
		const char* const g_ffY[4] = {"y0", "y1", "a", "b"};

		std::string accText(TWord _bit)
		{
			return _bit ? "b" : "a";
		}

		std::string jjjText(TWord _jjj, TWord _d)
		{
			static const char* const names[8] = {"", "", "x", "y", "x0", "y0", "x1", "y1"};
			return _jjj < 2 ? accText(_d ^ 1) : names[_jjj];
		}

		std::string r5Text(TWord _code)
		{
			return _code < 32 ? g_registerCodes[_code].name : "";
		}

		std::string r6Text(TWord _code)
		{
			return _code < 64 ? g_registerCodes[_code].name : "?";
		}

		// A MOVEC control-register code (DDDDD): the six-bit codes from 32 up.
		std::string c5Text(TWord _code)
		{
			return r6Text(_code + 32);
		}

		std::string gggText(TWord _ggg, TWord _d)
		{
			if (_ggg == 0)
				return accText(_d ^ 1);
			return _ggg >= 4 ? g_sss[_ggg] : "?";
		}

		std::string rText(TWord _r)
		{
			return "r" + std::to_string(_r & 7);
		}

		// Register and memory texts in the order the direction bit gives.
		std::string wRule(TWord _w, const std::string& _reg, const std::string& _mem)
		{
			return _w ? _mem + "," + _reg : _reg + "," + _mem;
		}

		uint32_t area6(TWord _op)
		{
			return bit(_op, 6) ? MemArea_Y : MemArea_X;
		}
		uint32_t area16(TWord _op)
		{
			return bit(_op, 16) ? MemArea_Y : MemArea_X;
		}

		// The extension word when the effective address of bits 13-8 takes it, else "no address".
		TWord eaExtension(TWord _op, TWord _ext)
		{
			const TWord mode = bits(_op, 13, 8);
			return mode == 0x30 || mode == 0x34 ? _ext : 0xffffffff;
		}

		bool isOneOf(Instruction _i, std::initializer_list<Instruction> _list)
		{
			for (const auto i : _list)
			{
				if (i == _i)
					return true;
			}
			return false;
		}
	} // namespace

	uint32_t Disassembler::formatAluOperands(const Instruction _inst, const TWord _b, std::string& _out) const
	{
		if (_b >= 0x80)
		{
			_out = (bit(_b, 2) ? "-" : "") + std::string(g_qqq[bits(_b, 6, 4)]) + "," + accText(bit(_b, 3));
			return 1;
		}
		if (bits(_b, 2, 0) == 0 && bits(_b, 6, 4) == 0)
			return 0;

		if (isOneOf(_inst, {Abs, Asl_D, Asr_D, Clr, Lsl_D, Lsr_D, Neg, Not, Rnd, Rol, Ror, Tst}))
			_out = accText(bit(_b, 3));
		else if (_inst == Max || _inst == Maxm)
			_out = "a,b";
		else
			_out = jjjText(bits(_b, 6, 4), bit(_b, 3)) + "," + accText(bit(_b, 3));
		return 1;
	}

	void Disassembler::formatBitsComment(const TWord _value, const uint32_t _area, const TWord _register)
	{
		if (_value == 0 || _value == 0xffffffff || _value == 0xff000000)
			return;

		const auto& equates = m_equates[_area == MemArea_Y ? SymbolY : SymbolX];
		const auto reg = equates.find(_register);
		const bool found = reg != equates.end();

		std::string& c = m_line.comment;
		c += "(bits:";
		for (int n = 23; n >= 0; --n)
		{
			const TWord mask = 1u << n;
			if (!(_value & mask))
				continue;
			c += ' ';
			const std::string* name = nullptr;
			if (found)
			{
				const auto it = reg->second.find(mask);
				if (it != reg->second.end())
					name = &it->second;
			}
			c += name ? *name : hexText(static_cast<TWord>(n));
		}
		if (found)
		{
			for (const auto& [mask, name] : reg->second)
			{
				if (__builtin_popcount(mask) < 2)
					continue;
				c += " " + name + "=" + hexText((_value & mask) >> __builtin_ctz(mask));
			}
		}
		c += ')';
	}

	uint32_t Disassembler::formatOperands(const Instruction _inst, const TWord _op, const TWord _ext, std::string& _out, std::string& _out2)
	{
		auto cond = [this](TWord _cc) { m_line.mnemonic += getConditionName(_cc); };
		auto ea = [&](uint32_t _area) { return eaText(bits(_op, 13, 8), _area, _ext, true, true, false); };
		auto imm = [&](const char* _prefix, TWord _v) { return immediateText(_prefix, _v); };
		auto withEa = [&](std::string _text) -> uint32_t
		{
			_out = std::move(_text);
			return 1 + m_extensionWordsUsed;
		};
		auto one = [&](std::string _text) -> uint32_t
		{
			_out = std::move(_text);
			return 1;
		};
		auto two = [&](std::string _text) -> uint32_t
		{
			_out = std::move(_text);
			return 2;
		};

		// The bit operand and memory texts of BCHG and its relatives.
		auto bitEa = [&] { return bitText(bits(_op, 4, 0), area6(_op), eaExtension(_op, _ext)) + "," + ea(area6(_op)); };
		auto bitAa = [&](bool _prefix) {
			return bitText(bits(_op, 4, 0), area6(_op), bits(_op, 13, 8)) + "," + addressText(area6(_op), bits(_op, 13, 8), false, _prefix);
		};
		auto bitIo = [&](TWord _base)
		{ return bitText(bits(_op, 4, 0), area6(_op), _base + bits(_op, 13, 8)) + "," + ioText(area6(_op), bits(_op, 13, 8), _base); };
		auto bitReg = [&] { return imm("#", bits(_op, 4, 0)) + "," + r6Text(bits(_op, 13, 8)); };

		const TWord disp9 = static_cast<TWord>(signextend((bits(_op, 9, 6) << 5) | bits(_op, 4, 0), 9));
		const TWord count12 = (bits(_op, 3, 0) << 8) | bits(_op, 15, 8);
		const TWord loopEnd = _ext + 1;

		switch (_inst)
		{
		case Inc:
		case Dec:
			return one(accText(bit(_op, 0)));
		case Add_xx:
		case Sub_xx:
		case Cmp_xx:
		case And_xx:
		case Or_xx:
		case Eor_xx:
			return one(imm("#<", bits(_op, 13, 8)) + "," + accText(bit(_op, 3)));
		case Add_xxxx:
		case Sub_xxxx:
		case Cmp_xxxx:
		case And_xxxx:
		case Or_xxxx:
		case Eor_xxxx:
			return two(imm("#>", _ext) + "," + accText(bit(_op, 3)));
		case Andi:
		case Ori:
			return one(imm("#", bits(_op, 15, 8)) + "," + g_ee[bits(_op, 1, 0)]);

		case Bchg_ea:
		case Bclr_ea:
		case Bset_ea:
		case Btst_ea:
			return withEa(bitEa());
		case Bchg_aa:
		case Bclr_aa:
		case Bset_aa:
		case Btst_aa:
			return one(bitAa(true));
		case Bchg_pp:
		case Bclr_pp:
		case Bset_pp:
		case Btst_pp:
			return one(bitIo(0xffffc0));
		case Bchg_qq:
		case Bclr_qq:
		case Bset_qq:
		case Btst_qq:
			return one(bitIo(0xffff80));
		case Bchg_D:
		case Bclr_D:
		case Bset_D:
		case Btst_D:
			return one(bitReg());

		case Brclr_ea:
		case Brset_ea:
		case Bsclr_ea:
		case Bsset_ea:
			return two(bitEa() + "," + relativeLabelText(_ext));
		case Brclr_aa:
		case Brset_aa:
		case Bsclr_aa:
		case Bsset_aa:
			return two(bitAa(true) + "," + relativeLabelText(_ext));
		case Brclr_pp:
		case Brset_pp:
		case Bsclr_pp:
		case Bsset_pp:
			return two(bitIo(0xffffc0) + "," + relativeLabelText(_ext));
		case Brclr_qq:
		case Brset_qq:
		case Bsclr_qq:
		case Bsset_qq:
			return two(bitIo(0xffff80) + "," + relativeLabelText(_ext));
		case Brclr_S:
		case Brset_S:
		case Bsclr_S:
		case Bsset_S:
			return two(bitReg() + "," + relativeLabelText(_ext));

		case Jclr_ea:
		case Jsclr_ea:
		case Jset_ea:
		case Jsset_ea:
			return two(bitEa() + "," + labelText(_ext));
		case Jclr_aa:
		case Jsclr_aa:
		case Jset_aa:
		case Jsset_aa:
			return two(bitAa(false) + "," + labelText(_ext));
		case Jclr_pp:
		case Jsclr_pp:
		case Jset_pp:
		case Jsset_pp:
			return two(bitIo(0xffffc0) + "," + labelText(_ext));
		case Jclr_qq:
		case Jsclr_qq:
		case Jset_qq:
		case Jsset_qq:
			return two(bitIo(0xffff80) + "," + labelText(_ext));
		case Jclr_S:
		case Jsclr_S:
		case Jset_S:
		case Jsset_S:
			return two(bitReg() + "," + labelText(_ext));

		case Bcc_xxxx:
		case Bscc_xxxx:
			cond(bits(_op, 3, 0));
			return two(relativeLabelText(_ext));
		case Bcc_xxx:
		case Bscc_xxx:
			cond(bits(_op, 15, 12));
			return one(relativeLabelText(disp9));
		case Bcc_Rn:
		case Bscc_Rn:
			cond(bits(_op, 3, 0));
			return one(rText(bits(_op, 10, 8)));
		case Bra_xxxx:
		case Bsr_xxxx:
			return two(relativeLabelText(_ext));
		case Bra_xxx:
		case Bsr_xxx:
			return one(relativeLabelText(disp9));
		case Bra_Rn:
		case Bsr_Rn:
			return one(rText(bits(_op, 10, 8)));
		case Brkcc:
		case Debugcc:
		case Trapcc:
			cond(bits(_op, 3, 0));
			return 1;
		case Jcc_xxx:
		case Jscc_xxx:
			cond(bits(_op, 15, 12));
			return one(labelText(bits(_op, 11, 0)));
		case Jcc_ea:
		case Jscc_ea:
			cond(bits(_op, 3, 0));
			return withEa(eaText(bits(_op, 13, 8), MemArea_P, _ext, false, false, true));
		case Jmp_ea:
		case Jsr_ea:
			return withEa(eaText(bits(_op, 13, 8), MemArea_P, _ext, false, false, true));
		case Jmp_xxx:
		case Jsr_xxx:
			return one(labelText(bits(_op, 11, 0)));

		case Debug:
		case Enddo:
		case Illegal:
		case Nop:
		case Pflush:
		case Pflushun:
		case Pfree:
		case Reset:
		case Rti:
		case Rts:
		case Stop:
		case Trap:
		case Wait:
			return 1;

		case Asl_ii:
		case Asr_ii:
			return one(imm("#", bits(_op, 6, 1)) + "," + accText(bit(_op, 7)) + "," + accText(bit(_op, 0)));
		case Asl_S1S2D:
		case Asr_S1S2D:
		case Extract_S1S2:
		case Extractu_S1S2:
			return one(std::string(g_sss[bits(_op, 3, 1)]) + "," + accText(bit(_op, 4)) + "," + accText(bit(_op, 0)));
		case Lsl_ii:
		case Lsr_ii:
			return one(imm("#", bits(_op, 5, 1)) + "," + accText(bit(_op, 0)));
		case Lsl_SD:
		case Lsr_SD:
		case Merge:
		case Normf:
			return one(std::string(g_sss[bits(_op, 3, 1)]) + "," + accText(bit(_op, 0)));
		case Clb:
			return one(accText(bit(_op, 1)) + "," + accText(bit(_op, 0)));
		case Cmpu:
			return one(gggText(bits(_op, 3, 1), bit(_op, 0)) + "," + accText(bit(_op, 0)));
		case Div:
			return one(std::string(g_qq[bits(_op, 5, 4)]) + "," + accText(bit(_op, 3)));
		case Dmac:
		{
			const std::string su = bit(_op, 6) ? "uu" : bit(_op, 8) ? "su" : "ss";
			return one(su + " " + (bit(_op, 4) ? "-" : "") + g_qqq[bits(_op, 3, 0)] + "," + accText(bit(_op, 5)));
		}
		case Macsu:
		case Mpysu:
			m_line.mnemonic += bit(_op, 6) ? "uu" : "su";
			return one((bit(_op, 4) ? "-" : "") + std::string(g_qqq[bits(_op, 3, 0)]) + "," + accText(bit(_op, 5)));
		case Mac_Sn:
		case Macr_Sn:
		case Mpy_Sn:
		case Mpyr_Sn:
			return one((bit(_op, 2) ? "-" : "") + std::string(g_QQ[bits(_op, 5, 4)]) + "," + imm("#", bits(_op, 12, 8)) + "," +
					   accText(bit(_op, 3)));
		case Maci:
		case Macri:
		case Mpyi:
		case Mpyri:
			return two((bit(_op, 2) ? "-" : "") + imm("#>", _ext) + "," + g_qq[bits(_op, 5, 4)] + "," + accText(bit(_op, 3)));

		case Do_ea:
			return two(ea(area6(_op)) + "," + addressText(MemArea_P, loopEnd, true, true));
		case Do_aa:
			return two(addressText(area6(_op), bits(_op, 13, 8), false, true) + "," + addressText(MemArea_P, loopEnd, true, false));
		case Do_xxx:
			return two(imm("#<", count12) + "," + addressText(MemArea_P, loopEnd, true, false));
		case Do_S:
			return two(r6Text(bits(_op, 13, 8)) + "," + addressText(MemArea_P, loopEnd, true, false));
		case Do_Forever:
			return two(addressText(MemArea_P, loopEnd, true, false));
		case Dor_ea:
			return two(ea(area6(_op)) + "," + relativeText(MemArea_P, loopEnd, false));
		case Dor_aa:
			return two(addressText(area6(_op), bits(_op, 13, 8), false, true) + "," + relativeText(MemArea_P, loopEnd, false));
		case Dor_xxx:
			return two(imm("#<", count12) + "," + relativeText(MemArea_P, loopEnd, false));
		case Dor_S:
			return two(r6Text(bits(_op, 13, 8)) + "," + relativeText(MemArea_P, loopEnd, false));
		case Dor_Forever:
			return two(relativeText(MemArea_P, loopEnd, false));

		case Extract_CO:
		case Extractu_CO:
			return two(imm("#", _ext) + "," + accText(bit(_op, 4)) + "," + accText(bit(_op, 0)));
		case Insert_S1S2:
			return one(std::string(g_sss[bits(_op, 3, 1)]) + "," + g_qqqInsert[bits(_op, 6, 4)] + "," + accText(bit(_op, 0)));
		case Insert_CO:
			return two(imm("#", _ext) + "," + g_qqqInsert[bits(_op, 6, 4)] + "," + accText(bit(_op, 0)));
		case Norm:
			return one(rText(bits(_op, 10, 8)) + "," + accText(bit(_op, 3)));
		case Lra_Rn:
			return one(rText(bits(_op, 10, 8)) + "," + r5Text(bits(_op, 4, 0)));
		case Lra_xxxx:
			return two(relativeText(MemArea_P, _ext, false) + "," + r5Text(bits(_op, 4, 0)));
		case Lua_ea:
			return withEa(eaText(bits(_op, 12, 8), MemArea_P, _ext, false, true, false) + "," + r5Text(bits(_op, 4, 0)));
		case Lua_Rn:
		{
			const int32_t d = signextend((bits(_op, 13, 11) << 4) | bits(_op, 7, 4), 7);
			return one(indexedText(bits(_op, 10, 8), d) + "," + (bits(_op, 3, 0) < 8 ? "r" : "n") + std::to_string(bits(_op, 2, 0)));
		}
		case Plock:
		case Punlock:
			return withEa(eaText(bits(_op, 13, 8), MemArea_P, _ext, false, false, false));
		case Plockr:
		case Punlockr:
			return two(relativeText(MemArea_P, _ext, false));
		case Rep_ea:
			return withEa(ea(area6(_op)));
		case Rep_aa:
			return one(addressText(area6(_op), bits(_op, 13, 8), false, false));
		case Rep_xxx:
			return one(imm("#<", count12));
		case Rep_S:
			return one(r6Text(bits(_op, 13, 8)));
		case Ifcc:
		case Ifcc_U:
			return one(std::string("if") + getConditionName(bits(_op, 11, 8)) + (_inst == Ifcc_U ? ".u" : ""));
		case Tcc_S1D1:
			cond(bits(_op, 15, 12));
			return one(jjjText(bits(_op, 6, 4), bit(_op, 3)) + "," + accText(bit(_op, 3)));
		case Tcc_S1D1S2D2:
			cond(bits(_op, 15, 12));
			return one(jjjText(bits(_op, 6, 4), bit(_op, 3)) + "," + accText(bit(_op, 3)) + " " + rText(bits(_op, 10, 8)) + "," +
					   rText(bits(_op, 2, 0)));
		case Tcc_S2D2:
			cond(bits(_op, 15, 12));
			return one(rText(bits(_op, 10, 8)) + "," + rText(bits(_op, 2, 0)));
		case Vsl:
			return withEa(accText(bit(_op, 16)) + "," + std::to_string(bit(_op, 4)) +
						  ",l:" + eaText(bits(_op, 13, 8), MemArea_L, _ext, false, true, false));

		case Move_XRnxxxx:
		case Move_YRnxxxx:
		{
			const std::string mem = (_inst == Move_XRnxxxx ? "x:" : "y:") + indexedText(bits(_op, 10, 8), signextend24(_ext & WordMask));
			return two(wRule(bit(_op, 6), r6Text(bits(_op, 5, 0)), mem));
		}
		case Move_XRnxxx:
		case Move_YRnxxx:
		{
			const int32_t d = signextend((bits(_op, 16, 11) << 1) | bit(_op, 6), 7);
			const std::string mem = (_inst == Move_XRnxxx ? "x:" : "y:") + indexedText(bits(_op, 10, 8), d);
			return one(wRule(bit(_op, 4), r5Text(bits(_op, 3, 0)), mem));
		}
		case Movec_ea:
			return withEa(wRule(bit(_op, 15), c5Text(bits(_op, 4, 0)), ea(area6(_op))));
		case Movec_aa:
			return one(wRule(bit(_op, 15), c5Text(bits(_op, 4, 0)), addressText(area6(_op), bits(_op, 13, 8), false, true)));
		case Movec_S1D2:
			return one(bit(_op, 15) ? r6Text(bits(_op, 13, 8)) + "," + c5Text(bits(_op, 4, 0))
									: c5Text(bits(_op, 4, 0)) + "," + r6Text(bits(_op, 13, 8)));
		case Movec_xx:
			return one(imm("#", bits(_op, 15, 8)) + "," + c5Text(bits(_op, 4, 0)));
		case Movem_ea:
			return withEa(wRule(bit(_op, 15), r6Text(bits(_op, 5, 0)), ea(MemArea_P)));
		case Movem_aa:
			return one(wRule(bit(_op, 15), r6Text(bits(_op, 5, 0)), "p:" + shortAddressText(MemArea_P, bits(_op, 13, 8))));

		case Movep_ppea:
		case Movep_Peapp:
		{
			const std::string e = ea(_inst == Movep_ppea ? area6(_op) : MemArea_P);
			const std::string pp = ioText(area16(_op), bits(_op, 5, 0), 0xffffc0);
			if (!bit(_op, 15))
				return withEa(pp + "," + e);
			formatBitsComment(eaExtension(_op, _ext), area16(_op), 0xffffc0 + bits(_op, 5, 0));
			return withEa(e + "," + pp);
		}
		case Movep_Xqqea:
		case Movep_Yqqea:
		{
			const uint32_t qqArea = _inst == Movep_Xqqea ? MemArea_X : MemArea_Y;
			const std::string e = ea(area6(_op));
			const std::string qq = ioText(qqArea, bits(_op, 5, 0), 0xffff80);
			if (!bit(_op, 15))
				return withEa(qq + "," + e);
			formatBitsComment(eaExtension(_op, _ext), qqArea, 0xffff80 + bits(_op, 5, 0));
			return withEa(e + "," + qq);
		}
		case Movep_Peaqq:
		{
			const std::string e = ea(MemArea_P);
			const std::string qq = ioText(area6(_op), bits(_op, 5, 0), 0xffff80);
			return withEa(bit(_op, 14) ? e + "," + qq : qq + "," + e);
		}
		case Movep_Spp:
		{
			const std::string pp = ioText(area16(_op), bits(_op, 5, 0), 0xffffc0);
			return one(bit(_op, 15) ? r6Text(bits(_op, 13, 8)) + "," + pp : pp + "," + r6Text(bits(_op, 13, 8)));
		}
		case Movep_SXqq:
		case Movep_SYqq:
		{
			const std::string qq = ioText(_inst == Movep_SXqq ? MemArea_X : MemArea_Y, (bit(_op, 6) << 5) | bits(_op, 4, 0), 0xffff80);
			return one(bit(_op, 15) ? r6Text(bits(_op, 13, 8)) + "," + qq : qq + "," + r6Text(bits(_op, 13, 8)));
		}

		case Move_xx:
			return one(imm("#", bits(_op, 15, 8)) + "," + r5Text(bits(_op, 20, 16)));
		case Move_SD:
			return one(r5Text(bits(_op, 17, 13)) + "," + r5Text(bits(_op, 12, 8)));
		case Move_ea:
			return one(eaText(bits(_op, 12, 8), MemArea_P, _op, false, true, false));
		case Move_Xea:
		case Move_Yea:
		{
			const std::string reg = r5Text((bits(_op, 21, 20) << 3) | bits(_op, 18, 16));
			return withEa(wRule(bit(_op, 15), reg, ea(_inst == Move_Xea ? MemArea_X : MemArea_Y)));
		}
		case Move_Xaa:
		case Move_Yaa:
		{
			const std::string reg = r5Text((bits(_op, 21, 20) << 3) | bits(_op, 18, 16));
			return one(wRule(bit(_op, 15), reg, addressText(_inst == Move_Xaa ? MemArea_X : MemArea_Y, bits(_op, 13, 8), false, true)));
		}
		case Move_XeaR:
			_out = wRule(bit(_op, 15), g_eeX[bits(_op, 19, 18)], ea(MemArea_X));
			_out2 = accText(bit(_op, 17)) + "," + (bit(_op, 16) ? "y1" : "y0");
			return 1 + m_extensionWordsUsed;
		case Move_ABXeaX0:
			_out = accText(bit(_op, 16)) + "," + ea(MemArea_X);
			_out2 = "x0," + accText(bit(_op, 16));
			return 1 + m_extensionWordsUsed;
		case Move_RYea:
			_out = accText(bit(_op, 19)) + "," + (bit(_op, 18) ? "x1" : "x0");
			_out2 = wRule(bit(_op, 15), g_ffY[bits(_op, 17, 16)], ea(MemArea_Y));
			return 1 + m_extensionWordsUsed;
		case Move_Y0ABYea:
			_out = "y0," + accText(bit(_op, 16));
			_out2 = accText(bit(_op, 16)) + "," + ea(MemArea_Y);
			return 1 + m_extensionWordsUsed;
		case Move_Lea:
			return withEa(wRule(bit(_op, 15), g_lll[(bit(_op, 19) << 2) | bits(_op, 17, 16)],
								"l:" + eaText(bits(_op, 13, 8), MemArea_L, _ext, false, true, false)));
		case Move_Laa:
			return one(
				wRule(bit(_op, 15), g_lll[(bit(_op, 19) << 2) | bits(_op, 17, 16)], "l:" + shortAddressText(MemArea_L, bits(_op, 13, 8))));
		case Move_XY:
		{
			_out = wRule(bit(_op, 15), g_eeX[bits(_op, 19, 18)], "x:" + xyEaText(bits(_op, 12, 8)));
			const TWord yReg = ((bit(_op, 10) ^ 1) << 2) | bits(_op, 14, 13);
			const std::string yMem = "y:" + xyEaText((bits(_op, 21, 20) << 3) | yReg);
			const std::string yr = g_ffY[bits(_op, 17, 16)];
			_out2 = bit(_op, 22) ? yMem + "," + yr : yr + "," + yMem;
			return 1;
		}
		default:
			return 0;
		}
	}
} // namespace dsp56k
