/*
 * Writes the operands of a decoded instruction by picking its bit fields out of the word and
 * mapping them to register, address and immediate texts. One large switch in formatOperands covers
 * the instruction ids, built from small lambdas that read fields and set the word count. It also
 * edits m_line directly, adding conditions to the mnemonic and bit names to the comment, so
 * disassembleLine must have set the mnemonic before the call. The ALU byte of a parallel word goes
 * through formatAluOperands instead, which changes no member.
 */
#include "dsp/core/disassembler.h"

#include "dsp/core/assert.h"
#include "dsp/core/opcodes.h"
#include "dsp/core/registerCodes.h"

#include <cstdio>

// The operand texts of every instruction family, and the ALU half of parallel words.

namespace dsp56k
{
	namespace
	{
		// Both ends are inclusive: bits(0x74, 6, 4) is 7.
		constexpr TWord bits(TWord _v, uint32_t _hi, uint32_t _lo)
		{
			return (_v >> _lo) & ((1u << (_hi - _lo + 1)) - 1);
		}
		// Shifting the field to the top of the word and back copies its sign bit and drops
		// whatever lay above it: width 7 turns 0x7f into -1 and 0x40 into -64.
		constexpr int32_t signextend(TWord _v, uint32_t _width)
		{
			return static_cast<int32_t>(_v << (32 - _width)) >> (32 - _width);
		}

		// Register name tables.
		const char* const g_qqq[16] = {"x0,x0", "y0,y0", "x1,x0", "y1,y0", "x0,y1", "y0,x0", "x1,y0", "y1,x1",
									   "x1,x1", "y1,y1", "x0,x1", "y0,y1", "y1,x0", "x0,y0", "y0,x1", "x1,y1"};
		const char* const g_lll[8] = {"a10", "b10", "x", "y", "a", "b", "ab", "ba"};
		// A "?" holds the place of a code that names no register, so the field value can index the
		// table directly.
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
			// Codes 0 and 1 stand for the accumulator that is not the destination: with
			// destination a they give "b". Code 4 is x0 for either destination.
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
			// Code 0 is again the other accumulator. Codes 1 to 3 name no register; from 4 up the
			// numbering is that of g_sss.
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
			// With the bit set memory is the source, as in "x:(r0)+,a"; clear gives "a,x:(r0)+".
			return _w ? _mem + "," + _reg : _reg + "," + _mem;
		}

		// The data space an S or s field selects.
		uint32_t area(TWord _s)
		{
			return _s ? MemArea_Y : MemArea_X;
		}

		// The extension word when the effective address (MMMRRR) takes it, else "no address".
		TWord eaExtension(TWord _mmmrrr, TWord _ext)
		{
			// 0xffffffff cannot be a 24-bit word, so bitText and formatBitsComment can both take
			// it as having nothing to look up.
			return _mmmrrr == 0x30 || _mmmrrr == 0x34 ? _ext : 0xffffffff;
		}

		// An operand field of an instruction, where its row puts it. A row without the field is a
		// fault of this file.
		TWord operand(Instruction _i, Field _f, TWord _word)
		{
			ORVEK_ASSERT(Opcodes::hasField(_i, _f), g_opcodes[_i].syntax << " has no field " << _f);
			return Opcodes::getFieldValue(_i, _f, _word);
		}
		TWord operand(Instruction _i, Field _hi, Field _lo, TWord _word)
		{
			// Joins a value that the encoding splits in two, the first field being the upper part:
			// 1 above a 5-bit field holding 3 gives 35.
			return (operand(_i, _hi, _word) << Opcodes::getFieldInfo(_i, _lo).width) | operand(_i, _lo, _word);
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
		// The ALU byte holds the fields of the ALU half at the places its row gives.
		auto f = [&](Field _f) { return operand(_inst, _f, _b); };

		// Catches the bytes 0x00 and 0x08, which have no operands to print. The 0 makes
		// disassembleLine show the word as data when no move accompanies it.
		if (_b < 0x80 && bits(_b, 2, 0) == 0 && bits(_b, 6, 4) == 0)
			return 0;

		// Operand shapes are grouped by the fields they read. Shorter source fields are shifted
		// into the numbering of jjjText: JJ adds 4 to start at x0, so JJ 1 is y0, while J adds 2
		// to choose between x and y.
		if (isOneOf(_inst, {Mac_S1S2, Macr_S1S2, Mpy_S1S2, Mpyr_S1S2}))
			_out = (f(Field_k) ? "-" : "") + std::string(g_qqq[f(Field_QQQ)]) + "," + accText(f(Field_d));
		else if (isOneOf(_inst, {Abs, Asl_D, Asr_D, Clr, Neg, Not, Rnd, Rol, Ror, Tst}))
			_out = accText(f(Field_d));
		else if (_inst == Lsl_D || _inst == Lsr_D)
			_out = accText(f(Field_D));
		else if (_inst == Max || _inst == Maxm)
			_out = "a,b";
		else if (isOneOf(_inst, {Add_SD, Cmp_S1S2, Cmpm, Sub_SD, Tfr}))
			_out = jjjText(f(Field_JJJ), f(Field_d)) + "," + accText(f(Field_d));
		else if (isOneOf(_inst, {And_SD, Eor_SD, Or_SD}))
			_out = jjjText(4 + f(Field_JJ), f(Field_d)) + "," + accText(f(Field_d));
		else if (_inst == Adc || _inst == Sbc)
			_out = jjjText(2 + f(Field_J), f(Field_d)) + "," + accText(f(Field_d));
		else // ADDL, ADDR, SUBL, SUBR: the other accumulator
			_out = accText(f(Field_d) ^ 1) + "," + accText(f(Field_d));
		return 1;
	}

	// Explains a constant written to a peripheral register, first bit by bit from the top, then by
	// named multi-bit fields. The text is appended to m_line, which disassembleLine hands out with
	// the operands.
	void Disassembler::formatBitsComment(const TWord _value, const uint32_t _area, const TWord _register)
	{
		// Zero has no bits to list, and 0xffffffff is what eaExtension returns when the
		// instruction carries no constant.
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
			// A bit without a name appears as its number in hexadecimal: 0x11 without names
			// becomes "(bits: $4 $0)".
			c += name ? *name : hexText(static_cast<TWord>(n));
		}
		if (found)
		{
			for (const auto& [mask, name] : reg->second)
			{
				// Single bits were listed above. The test also keeps a zero mask away from
				// __builtin_ctz, whose result is undefined for 0.
				if (__builtin_popcount(mask) < 2)
					continue;
				// The field is shifted down to its own value: 0x30 under mask 0x70 prints as
				// "=$3". Fields that are zero are printed too.
				c += " " + name + "=" + hexText((_value & mask) >> __builtin_ctz(mask));
			}
		}
		c += ')';
	}

	// Returns the instruction length, with 0 telling disassembleLine to show the word as data. An
	// instruction without operands must therefore still return 1.
	uint32_t Disassembler::formatOperands(const Instruction _inst, const TWord _op, const TWord _ext, std::string& _out, std::string& _out2)
	{
		auto f = [&](Field _f) { return operand(_inst, _f, _op); };
		auto f2 = [&](Field _hi, Field _lo) { return operand(_inst, _hi, _lo, _op); };
		auto mmmrrr = [&] { return (f(Field_MMM) << 3) | f(Field_RRR); };
		// With only two mode bits the result stays below 0x20, so eaText sees register updates
		// only and never takes an extension word.
		auto mmrrr = [&] { return (f(Field_MM) << 3) | f(Field_RRR); };

		// Completes a stem that was stored without its condition: "b" with code 2 becomes "bne".
		auto cond = [this](TWord _cc) { m_line.mnemonic += getConditionName(_cc); };
		auto ea = [&](uint32_t _area) { return eaText(mmmrrr(), _area, _ext, true, true, false); };
		auto imm = [&](const char* _prefix, TWord _v) { return immediateText(_prefix, _v); };
		// The text is a by-value argument, so eaText has already run and updated the counter when
		// it is read here: "(r0)+" gives 1, an absolute address 2.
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
		// For encodings whose second word is always present. The counter is not consulted, since
		// most of these texts use _ext without going through eaText.
		auto two = [&](std::string _text) -> uint32_t
		{
			_out = std::move(_text);
			return 2;
		};

		// The bit operand and memory texts of BCHG and its relatives.
		auto bitEa = [&]
		{
			const uint32_t a = area(f(Field_S));
			// A bit can be named only if the register address is in the instruction, which
			// eaExtension decides; for "(r0)" the bit stays a number.
			return bitText(f(Field_bbbbb), a, eaExtension(mmmrrr(), _ext)) + "," + ea(a);
		};
		auto bitAa = [&](bool _prefix)
		{
			// The flag drops the area prefix from the text only; the bit name is still looked up
			// in the selected space.
			const uint32_t a = area(f(Field_S));
			return bitText(f(Field_bbbbb), a, f(Field_aaaaaa)) + "," + addressText(a, f(Field_aaaaaa), false, _prefix);
		};
		auto bitIo = [&](Field _offset, TWord _base)
		{
			const uint32_t a = area(f(Field_S));
			// Bit names are filed under the full register address, so the base is added before the
			// lookup.
			return bitText(f(Field_bbbbb), a, _base + f(_offset)) + "," + ioText(a, f(_offset), _base);
		};
		// The six-bit pp offset covers $ffffc0 to $ffffff, and qq the 64 addresses below it.
		auto bitPp = [&] { return bitIo(Field_pppppp, 0xffffc0); };
		auto bitQq = [&] { return bitIo(Field_qqqqqq, 0xffff80); };
		auto bitReg = [&] { return imm("#", f(Field_bbbbb)) + "," + r6Text(f(Field_DDDDDD)); };

		// A nine-bit signed distance in two parts: 0x1fe is -2. relativeLabelText masks the
		// sign-extended value back to 24 bits.
		auto disp9 = [&] { return static_cast<TWord>(signextend(f2(Field_aaaa, Field_aaaaa), 9)); };
		// Four upper and eight lower bits: 1 and 0x2c give 0x12c, a count of 300.
		auto count12 = [&] { return f2(Field_hhhh, Field_iiiiiiii); };
		// The extension word points at the last word of the loop, whereas assembler source names
		// the address after it: $1ff is written as $200. For the DOR forms the same step applies
		// to the distance.
		const TWord loopEnd = _ext + 1;

		switch (_inst)
		{
		case Inc:
		case Dec:
			return one(accText(f(Field_d)));
		case Add_xx:
		case Sub_xx:
		case Cmp_xx:
		case And_xx:
		case Or_xx:
		case Eor_xx:
			return one(imm("#<", f(Field_iiiiii)) + "," + accText(f(Field_d)));
		case Add_xxxx:
		case Sub_xxxx:
		case Cmp_xxxx:
		case And_xxxx:
		case Or_xxxx:
		case Eor_xxxx:
			return two(imm("#>", _ext) + "," + accText(f(Field_d)));
		case Andi:
		case Ori:
			return one(imm("#", f(Field_iiiiiiii)) + "," + g_ee[f(Field_EE)]);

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
			return one(bitPp());
		case Bchg_qq:
		case Bclr_qq:
		case Bset_qq:
		case Btst_qq:
			return one(bitQq());
		case Bchg_D:
		case Bclr_D:
		case Bset_D:
		case Btst_D:
			return one(bitReg());

		case Brclr_ea:
		case Brset_ea:
		case Bsclr_ea:
		case Bsset_ea:
			// In the BR and BS forms the second word is a distance from this instruction; in the J
			// forms further down it is an absolute address.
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
			return two(bitPp() + "," + relativeLabelText(_ext));
		case Brclr_qq:
		case Brset_qq:
		case Bsclr_qq:
		case Bsset_qq:
			return two(bitQq() + "," + relativeLabelText(_ext));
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
			return two(bitPp() + "," + labelText(_ext));
		case Jclr_qq:
		case Jsclr_qq:
		case Jset_qq:
		case Jsset_qq:
			return two(bitQq() + "," + labelText(_ext));
		case Jclr_S:
		case Jsclr_S:
		case Jset_S:
		case Jsset_S:
			return two(bitReg() + "," + labelText(_ext));

		case Bcc_xxxx:
		case Bscc_xxxx:
			cond(f(Field_CCCC));
			return two(relativeLabelText(_ext));
		case Bcc_xxx:
		case Bscc_xxx:
			cond(f(Field_CCCC));
			return one(relativeLabelText(disp9()));
		case Bcc_Rn:
		case Bscc_Rn:
			cond(f(Field_CCCC));
			return one(rText(f(Field_RRR)));
		case Bra_xxxx:
		case Bsr_xxxx:
			return two(relativeLabelText(_ext));
		case Bra_xxx:
		case Bsr_xxx:
			return one(relativeLabelText(disp9()));
		case Bra_Rn:
		case Bsr_Rn:
			return one(rText(f(Field_RRR)));
		case Brkcc:
		case Debugcc:
		case Trapcc:
			cond(f(Field_CCCC));
			// The condition went into the mnemonic, so there is no operand text, but the
			// instruction still occupies one word.
			return 1;
		case Jcc_xxx:
		case Jscc_xxx:
			cond(f(Field_CCCC));
			return one(labelText(f(Field_aaaaaaaaaaaa)));
		case Jcc_ea:
		case Jscc_ea:
			cond(f(Field_CCCC));
			// The last flag makes an absolute target print as a label, with no area prefix, just
			// like the short form of the jump.
			return withEa(eaText(mmmrrr(), MemArea_P, _ext, false, false, true));
		case Jmp_ea:
		case Jsr_ea:
			return withEa(eaText(mmmrrr(), MemArea_P, _ext, false, false, true));
		case Jmp_xxx:
		case Jsr_xxx:
			return one(labelText(f(Field_aaaaaaaaaaaa)));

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
			return one(imm("#", f(Field_iiiiii)) + "," + accText(f(Field_S)) + "," + accText(f(Field_D)));
		case Asl_S1S2D:
		case Asr_S1S2D:
			return one(std::string(g_sss[f(Field_sss)]) + "," + accText(f(Field_S)) + "," + accText(f(Field_D)));
		case Extract_S1S2:
		case Extractu_S1S2:
			return one(std::string(g_sss[f(Field_SSS)]) + "," + accText(f(Field_s)) + "," + accText(f(Field_D)));
		case Lsl_ii:
		case Lsr_ii:
			return one(imm("#", f(Field_iiiii)) + "," + accText(f(Field_D)));
		case Lsl_SD:
		case Lsr_SD:
		case Normf:
			return one(std::string(g_sss[f(Field_sss)]) + "," + accText(f(Field_D)));
		case Merge:
			return one(std::string(g_sss[f(Field_SSS)]) + "," + accText(f(Field_D)));
		case Clb:
			return one(accText(f(Field_S)) + "," + accText(f(Field_D)));
		case Cmpu:
			return one(gggText(f(Field_ggg), f(Field_d)) + "," + accText(f(Field_d)));
		case Div:
			return one(std::string(g_qq[f(Field_JJ)]) + "," + accText(f(Field_d)));
		case Dmac:
		{
			const std::string su = f(Field_S) ? "uu" : f(Field_s) ? "su" : "ss";
			// The four-bit QQQQ field can select all sixteen pairs of g_qqq; the QQQ of the
			// parallel multiplies reaches the first eight.
			return one(su + " " + (f(Field_k) ? "-" : "") + g_qqq[f(Field_QQQQ)] + "," + accText(f(Field_d)));
		}
		case Macsu:
		case Mpysu:
			// For Macsu the stored stem is "mac", so this yields "macsu" or "macuu".
			m_line.mnemonic += f(Field_s) ? "uu" : "su";
			return one((f(Field_k) ? "-" : "") + std::string(g_qqq[f(Field_QQQQ)]) + "," + accText(f(Field_d)));
		case Mac_Sn:
		case Macr_Sn:
		case Mpy_Sn:
		case Mpyr_Sn:
			return one((f(Field_k) ? "-" : "") + std::string(g_QQ[f(Field_QQ)]) + "," + imm("#", f(Field_sssss)) + "," +
					   accText(f(Field_d)));
		case Maci:
		case Macri:
		case Mpyi:
		case Mpyri:
			return two((f(Field_k) ? "-" : "") + imm("#>", _ext) + "," + g_qq[f(Field_qq)] + "," + accText(f(Field_d)));

		case Do_ea:
			return two(ea(area(f(Field_S))) + "," + addressText(MemArea_P, loopEnd, true, true));
		case Do_aa:
			return two(addressText(area(f(Field_S)), f(Field_aaaaaa), false, true) + "," + addressText(MemArea_P, loopEnd, true, false));
		case Do_xxx:
			return two(imm("#<", count12()) + "," + addressText(MemArea_P, loopEnd, true, false));
		case Do_S:
			return two(r6Text(f(Field_DDDDDD)) + "," + addressText(MemArea_P, loopEnd, true, false));
		case Do_Forever:
			return two(addressText(MemArea_P, loopEnd, true, false));
		case Dor_ea:
			return two(ea(area(f(Field_S))) + "," + relativeText(MemArea_P, loopEnd, false));
		case Dor_aa:
			return two(addressText(area(f(Field_S)), f(Field_aaaaaa), false, true) + "," + relativeText(MemArea_P, loopEnd, false));
		case Dor_xxx:
			return two(imm("#<", count12()) + "," + relativeText(MemArea_P, loopEnd, false));
		case Dor_S:
			return two(r6Text(f(Field_DDDDDD)) + "," + relativeText(MemArea_P, loopEnd, false));
		case Dor_Forever:
			return two(relativeText(MemArea_P, loopEnd, false));

		case Extract_CO:
		case Extractu_CO:
			return two(imm("#", _ext) + "," + accText(f(Field_s)) + "," + accText(f(Field_D)));
		case Insert_S1S2:
			return one(std::string(g_sss[f(Field_SSS)]) + "," + g_qqqInsert[f(Field_qqq)] + "," + accText(f(Field_D)));
		case Insert_CO:
			return two(imm("#", _ext) + "," + g_qqqInsert[f(Field_qqq)] + "," + accText(f(Field_D)));
		case Norm:
			return one(rText(f(Field_RRR)) + "," + accText(f(Field_d)));
		case Lra_Rn:
			return one(rText(f(Field_RRR)) + "," + r5Text(f(Field_ddddd)));
		case Lra_xxxx:
			return two(relativeText(MemArea_P, _ext, false) + "," + r5Text(f(Field_ddddd)));
		case Lua_ea:
			// The area passed here has no effect: a two-bit mode never gives an absolute address,
			// and the prefix is switched off.
			return withEa(eaText(mmrrr(), MemArea_P, _ext, false, true, false) + "," + r5Text(f(Field_ddddd)));
		case Lua_Rn:
		{
			// Seven signed bits in two parts: 0x7d is -3, printed as "(r2-$3)" for register 2.
			const int32_t d = signextend(f2(Field_aaa, Field_aaaa), 7);
			const TWord dddd = f(Field_dddd);
			// The upper half of the codes selects the offset registers: 10 is "n2".
			return one(indexedText(f(Field_RRR), d) + "," + (dddd < 8 ? "r" : "n") + std::to_string(dddd & 7));
		}
		case Plock:
		case Punlock:
			return withEa(eaText(mmmrrr(), MemArea_P, _ext, false, false, false));
		case Plockr:
		case Punlockr:
			return two(relativeText(MemArea_P, _ext, false));
		case Rep_ea:
			return withEa(ea(area(f(Field_S))));
		case Rep_aa:
			return one(addressText(area(f(Field_S)), f(Field_aaaaaa), false, false));
		case Rep_xxx:
			return one(imm("#<", count12()));
		case Rep_S:
			return one(r6Text(f(Field_dddddd)));
		case Ifcc:
		case Ifcc_U:
			return one(std::string("if") + getConditionName(f(Field_CCCC)) + (_inst == Ifcc_U ? ".u" : ""));
		case Tcc_S1D1:
			cond(f(Field_CCCC));
			return one(jjjText(f(Field_JJJ), f(Field_d)) + "," + accText(f(Field_d)));
		case Tcc_S1D1S2D2:
			cond(f(Field_CCCC));
			return one(jjjText(f(Field_JJJ), f(Field_d)) + "," + accText(f(Field_d)) + " " + rText(f(Field_ttt)) + "," +
					   rText(f(Field_TTT)));
		case Tcc_S2D2:
			cond(f(Field_CCCC));
			return one(rText(f(Field_ttt)) + "," + rText(f(Field_TTT)));
		case Vsl:
			// The "l:" is written out because areaPrefix returns nothing for the L space. The same
			// holds for the long moves below.
			return withEa(accText(f(Field_S)) + "," + std::to_string(f(Field_i)) +
						  ",l:" + eaText(mmmrrr(), MemArea_L, _ext, false, true, false));

		case Move_XRnxxxx:
		case Move_YRnxxxx:
		{
			// The whole extension word is the signed displacement, so the length is fixed at two
			// words and eaText is not involved.
			const std::string mem = (_inst == Move_XRnxxxx ? "x:" : "y:") + indexedText(f(Field_RRR), signextend24(_ext & WordMask));
			return two(wRule(f(Field_W), r6Text(f(Field_DDDDDD)), mem));
		}
		case Move_XRnxxx:
		case Move_YRnxxx:
		{
			const int32_t d = signextend(f2(Field_aaaaaa, Field_a), 7);
			const std::string mem = (_inst == Move_XRnxxx ? "x:" : "y:") + indexedText(f(Field_RRR), d);
			return one(wRule(f(Field_W), r5Text(f(Field_DDDD)), mem));
		}
		case Movec_ea:
			return withEa(wRule(f(Field_W), c5Text(f(Field_DDDDD)), ea(area(f(Field_S)))));
		case Movec_aa:
			return one(wRule(f(Field_W), c5Text(f(Field_DDDDD)), addressText(area(f(Field_S)), f(Field_aaaaaa), false, true)));
		case Movec_S1D2:
			// Here the bit swaps two registers: set, the control register is the destination.
			return one(f(Field_W) ? r6Text(f(Field_eeeeee)) + "," + c5Text(f(Field_DDDDD))
								  : c5Text(f(Field_DDDDD)) + "," + r6Text(f(Field_eeeeee)));
		case Movec_xx:
			return one(imm("#", f(Field_iiiiiiii)) + "," + c5Text(f(Field_DDDDD)));
		case Movem_ea:
			return withEa(wRule(f(Field_W), r6Text(f(Field_dddddd)), ea(MemArea_P)));
		case Movem_aa:
			return one(wRule(f(Field_W), r6Text(f(Field_dddddd)), "p:" + shortAddressText(MemArea_P, f(Field_aaaaaa))));

		case Movep_ppea:
		case Movep_Peapp:
		{
			// The lower-case s selects the space of the peripheral register, the upper-case S that
			// of the other operand.
			const uint32_t ppArea = area(f(Field_s));
			const std::string e = ea(_inst == Movep_ppea ? area(f(Field_S)) : MemArea_P);
			const std::string pp = ioText(ppArea, f(Field_pppppp), 0xffffc0);
			// When the peripheral is the source nothing is written to it, so the bit comment is
			// skipped.
			if (!f(Field_W))
				return withEa(pp + "," + e);
			formatBitsComment(eaExtension(mmmrrr(), _ext), ppArea, 0xffffc0 + f(Field_pppppp));
			return withEa(e + "," + pp);
		}
		case Movep_Xqqea:
		case Movep_Yqqea:
		{
			const uint32_t qqArea = _inst == Movep_Xqqea ? MemArea_X : MemArea_Y;
			const std::string e = ea(area(f(Field_S)));
			const std::string qq = ioText(qqArea, f(Field_qqqqqq), 0xffff80);
			if (!f(Field_W))
				return withEa(qq + "," + e);
			formatBitsComment(eaExtension(mmmrrr(), _ext), qqArea, 0xffff80 + f(Field_qqqqqq));
			return withEa(e + "," + qq);
		}
		case Movep_Peaqq:
		{
			const std::string e = ea(MemArea_P);
			const std::string qq = ioText(area(f(Field_S)), f(Field_qqqqqq), 0xffff80);
			return withEa(f(Field_W) ? e + "," + qq : qq + "," + e);
		}
		case Movep_Spp:
		{
			const std::string pp = ioText(area(f(Field_s)), f(Field_pppppp), 0xffffc0);
			return one(f(Field_W) ? r6Text(f(Field_dddddd)) + "," + pp : pp + "," + r6Text(f(Field_dddddd)));
		}
		case Movep_SXqq:
		case Movep_SYqq:
		{
			// The offset is split into one upper and five lower bits: 1 and 2 give 0x22, which is
			// register $ffffa2.
			const std::string qq = ioText(_inst == Movep_SXqq ? MemArea_X : MemArea_Y, f2(Field_q, Field_qqqqq), 0xffff80);
			return one(f(Field_W) ? r6Text(f(Field_dddddd)) + "," + qq : qq + "," + r6Text(f(Field_dddddd)));
		}

		case Move_xx:
			return one(imm("#", f(Field_iiiiiiii)) + "," + r5Text(f(Field_ddddd)));
		case Move_SD:
			return one(r5Text(f(Field_eeeee)) + "," + r5Text(f(Field_ddddd)));
		case Move_ea:
			// This form only updates an address register. _op merely fills the extension
			// parameter, which a two-bit mode never reads.
			return one(eaText(mmrrr(), MemArea_P, _op, false, true, false));
		case Move_Xea:
		case Move_Yea:
		{
			// The two fields form one five-bit register code: 2 and 3 give 19.
			const std::string reg = r5Text(f2(Field_dd, Field_ddd));
			return withEa(wRule(f(Field_W), reg, ea(_inst == Move_Xea ? MemArea_X : MemArea_Y)));
		}
		case Move_Xaa:
		case Move_Yaa:
		{
			const std::string reg = r5Text(f2(Field_dd, Field_ddd));
			return one(wRule(f(Field_W), reg, addressText(_inst == Move_Xaa ? MemArea_X : MemArea_Y, f(Field_aaaaaa), false, true)));
		}
		case Move_XeaR:
			// The memory transfer goes into the first column and the register transfer into the
			// second. The ea call must come before the return, which reads the counter it updates.
			_out = wRule(f(Field_W), g_eeX[f(Field_ff)], ea(MemArea_X));
			_out2 = accText(f(Field_d)) + "," + (f(Field_F) ? "y1" : "y0");
			return 1 + m_extensionWordsUsed;
		case Move_ABXeaX0:
			_out = accText(f(Field_d)) + "," + ea(MemArea_X);
			// Both transfers name the same accumulator: it is stored to memory while x0 is loaded
			// into it.
			_out2 = "x0," + accText(f(Field_d));
			return 1 + m_extensionWordsUsed;
		case Move_RYea:
			_out = accText(f(Field_d)) + "," + (f(Field_e) ? "x1" : "x0");
			_out2 = wRule(f(Field_W), g_ffY[f(Field_ff)], ea(MemArea_Y));
			return 1 + m_extensionWordsUsed;
		case Move_Y0ABYea:
			_out = "y0," + accText(f(Field_d));
			_out2 = accText(f(Field_d)) + "," + ea(MemArea_Y);
			return 1 + m_extensionWordsUsed;
		case Move_Lea:
			// L is the upper bit of the table index: L 1 with LL 0 is entry 4, "a".
			return withEa(wRule(f(Field_W), g_lll[f2(Field_L, Field_LL)], "l:" + eaText(mmmrrr(), MemArea_L, _ext, false, true, false)));
		case Move_Laa:
			return one(wRule(f(Field_W), g_lll[f2(Field_L, Field_LL)], "l:" + shortAddressText(MemArea_L, f(Field_aaaaaa))));
		case Move_XY:
		{
			// The Y side's register is the one of the other bank of four: rr with RRR's bank bit
			// inverted.
			_out = wRule(f(Field_W), g_eeX[f(Field_ee)], "x:" + xyEaText(mmrrr()));
			// RRR 1 with rr 2 gives r6, and RRR 5 with rr 2 gives r2, so the two sides can never
			// use the same address register.
			const TWord yReg = (((f(Field_RRR) >> 2) ^ 1) << 2) | f(Field_rr);
			const std::string yMem = "y:" + xyEaText((f(Field_mm) << 3) | yReg);
			const std::string yr = g_ffY[f(Field_ff)];
			// The Y side has its own direction bit, so one half may read while the other writes.
			_out2 = f(Field_w) ? yMem + "," + yr : yr + "," + yMem;
			return 1;
		}

		// The ALU halves of parallel words: formatAluOperands gives their operands.
		case Abs:
		case Adc:
		case Add_SD:
		case Addl:
		case Addr:
		case And_SD:
		case Asl_D:
		case Asr_D:
		case Clr:
		case Cmp_S1S2:
		case Cmpm:
		case Eor_SD:
		case Lsl_D:
		case Lsr_D:
		case Mac_S1S2:
		case Macr_S1S2:
		case Max:
		case Maxm:
		case Mpy_S1S2:
		case Mpyr_S1S2:
		case Neg:
		case Not:
		case Or_SD:
		case Rnd:
		case Rol:
		case Ror:
		case Sbc:
		case Sub_SD:
		case Subl:
		case Subr:
		case Tfr:
		case Tst:
			return 0;
		// A move half that moves nothing, and what is no instruction of its own.
		case Move_Nop:
		// Beside an ALU operation disassembleLine never asks for this text. A word whose ALU byte
		// is zero and whose move is Move_Nop does get here and ends up as data.
		case ResolveCache:
		case Parallel:
		case InstructionCount:
		case InvalidInstruction:
			return 0;
		}
		// The switch has no default label, so compilers that check enumerations can report an
		// instruction without a case. Such a value falls through to here and is shown as data.
		return 0;
	}
} // namespace dsp56k
