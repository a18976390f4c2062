/*
 * Works out, for one instruction word, the set of registers written and the set read, as 64-bit
 * masks. getRegisters splits the word into its halves and merges what getInstructionRegisters
 * finds for each. That function first applies general rules driven by the opcode row's flags and
 * address fields, then adds the operands particular to the instruction. Operands are resolved by
 * getFieldRegister and turned into bits by getRegisterMask; a field that names no register yields
 * DspRegNone, whose mask is empty, so it adds nothing. No state is kept between calls.
 */
#include "dsp/core/opcodes.h"
#include "dsp/core/registerCodes.h"

// Which registers an instruction reads and writes. The JIT builds its blocks on these sets (a
// block ends at an instruction that writes LA or LC, for instance); where a rule says nothing
// about a register the instruction may still use it.

namespace dsp56k
{
	namespace
	{
		// For the single registers 0-48 only: DspRegNone or a composite has no bit of its own and
		// must go through getRegisterMask.
		constexpr uint64_t bitOf(DspReg _r)
		{
			return 1ull << _r;
		}

		// Relies on each bank of eight being consecutive in DspReg; the offset must stay within
		// 0-7.
		constexpr DspReg reg(int32_t _first, TWord _offset)
		{
			return static_cast<DspReg>(_first + static_cast<int32_t>(_offset));
		}

		// The two registers of each multiplier operand pair, in enumeration order.
		constexpr DspReg g_pairs[16][2] = {
			{DspX0, DspX0}, {DspX0, DspX1}, {DspX1, DspX0}, {DspX1, DspX1}, {DspY0, DspY0}, {DspY0, DspY1}, {DspY1, DspY0}, {DspY1, DspY1},
			{DspX0, DspY0}, {DspX0, DspY1}, {DspX1, DspY0}, {DspX1, DspY1}, {DspY0, DspX0}, {DspY0, DspX1}, {DspY1, DspX0}, {DspY1, DspX1},
		};

		// The multiplier pairs by QQQ/QQQQ code.
		constexpr DspReg g_qqqq[16] = {DspX0X0, DspY0Y0, DspX1X0, DspY1Y0, DspX0Y1, DspY0X0, DspX1Y0, DspY1X1,
									   DspX1X1, DspY1Y1, DspX0X1, DspY0Y1, DspY1X0, DspX0Y0, DspY0X1, DspX1Y1};

		// Everything but A answers A, DspRegNone included, so callers test for that first.
		DspReg otherAccu(DspReg _acc)
		{
			return _acc == DspA ? DspB : DspA;
		}

		// The accumulator a d bit does not name.
		DspReg notD(TWord _d)
		{
			return _d ? DspA : DspB;
		}

		// Collects the usage of one instruction. The two masks are references to the caller's
		// variables, so the const methods still change them, and they only ever add bits.
		struct Usage
		{
			Instruction inst;
			TWord word;
			uint64_t& written;
			uint64_t& read;

			void r(DspReg _r) const { read |= Opcodes::getRegisterMask(_r); }
			void w(DspReg _r) const { written |= Opcodes::getRegisterMask(_r); }
			void rw(DspReg _r) const
			{
				r(_r);
				w(_r);
			}
			DspReg field(Field _f) const { return Opcodes::getFieldRegister(inst, _f, word); }
			void rf(Field _f) const { r(field(_f)); }
			void wf(Field _f) const { w(field(_f)); }
			void rwf(Field _f) const { rw(field(_f)); }
			// Written when the direction bit is 1, read when it is 0.
			void byDirection(Field _f, Field _dir = Field_W) const
			{
				if (Opcodes::getFieldValue(inst, _dir, word))
					wf(_f);
				else
					rf(_f);
			}

			// An address register update of addressing mode _mode (MMM coding) for register _n.
			void addressing(TWord _mode, TWord _n) const
			{
				const DspReg rn = reg(DspR0, _n), nn = reg(DspN0, _n), mn = reg(DspM0, _n);
				r(rn);
				// In the MMM coding, modes 0 and 1 step Rn by Nn, 5 adds Nn for the access without
				// storing the sum, 4 uses Rn as it is, and 2, 3 and 7 step it by one. M is read
				// wherever address arithmetic takes place, which leaves out mode 4 alone.
				switch (_mode)
				{
				case 0:
				case 1:
					r(nn);
					w(rn);
					r(mn);
					break;
				case 5:
					r(nn);
					r(mn);
					break;
				case 4:
					break;
				default:
					w(rn);
					r(mn);
					break;
				}
			}
		};
	} // namespace

	uint64_t Opcodes::getRegisterMask(const DspReg _reg)
	{
		// The empty mask for DspRegNone (-1) is what lets the analysis pass on unresolved
		// registers without testing them.
		if (_reg < 0 || _reg >= DspRegCount)
			return 0;
		if (_reg <= DspCOM)
			return bitOf(_reg);
		// DspX0X1 is 58, so entry 1 gives X0 and X1, bits 6 and 7 (0xc0). A square such as DspX0X0
		// comes out as a single bit.
		if (_reg >= DspX0X0 && _reg <= DspY1X1)
		{
			const auto& p = g_pairs[_reg - DspX0X0];
			return bitOf(p[0]) | bitOf(p[1]);
		}
		switch (_reg)
		{
		case DspA:
			return bitOf(DspA0) | bitOf(DspA1) | bitOf(DspA2);
		case DspB:
			return bitOf(DspB0) | bitOf(DspB1) | bitOf(DspB2);
		case DspA10:
			return bitOf(DspA0) | bitOf(DspA1);
		case DspB10:
			return bitOf(DspB0) | bitOf(DspB1);
		case DspAB:
		case DspBA:
			// The order of the halves matters to a move but not to a set, so AB and BA share one
			// mask.
			return getRegisterMask(DspA) | getRegisterMask(DspB);
		case DspX:
			return bitOf(DspX0) | bitOf(DspX1);
		case DspY:
			return bitOf(DspY0) | bitOf(DspY1);
		case DspSR:
			return bitOf(DspSRupper) | bitOf(DspMR) | bitOf(DspCCR);
		case DspOMR:
			return bitOf(DspEOM) | bitOf(DspCOM);
		default:
			return 0;
		}
	}

	DspReg Opcodes::registerFromCode(const TWord _code)
	{
		return registerOfCode(_code);
	}

	DspReg Opcodes::getFieldRegister(const Instruction _i, const Field _f, const TWord _word)
	{
		// The range test has to come first, since hasField indexes the field table with the id.
		if (_i < 0 || _i >= InstructionCount || !hasField(_i, _f))
			return DspRegNone;
		const TWord v = getFieldValue(_i, _f, _word);
		auto fieldD = [&] { return getFieldValue(_i, Field_d, _word); };

		switch (_f)
		{
		case Field_CCCC:
			return DspCCR;
		case Field_d:
		case Field_D:
			return v ? DspB : DspA;
		// Either half's name stands for the whole split code, so callers may pass just one. dd = 1
		// above ddd = 4 makes code 12, which is A1.
		case Field_dd:
		case Field_ddd:
			if (!hasField(_i, Field_dd) || !hasField(_i, Field_ddd))
				return DspRegNone;
			return registerFromCode(getFieldValue(_i, Field_dd, Field_ddd, _word));
		// Values 0-7 are R0-R7 and 8-15 are N0-N7: 10 is N2.
		case Field_dddd:
			return v < 8 ? reg(DspR0, v) : reg(DspN0, v & 7);
		case Field_ddddd:
		case Field_dddddd:
		case Field_DDDD:
		case Field_DDDDDD:
		case Field_eeeee:
		case Field_eeeeee:
			return registerFromCode(v);
		// Control registers sit 32 codes higher in the register table: 25 becomes code 57, SR.
		case Field_DDDDD:
			return controlRegisterOfCode(v);
		case Field_e:
			return v ? DspX1 : DspX0;
		case Field_ee:
		{
			static constexpr DspReg ee[4] = {DspX0, DspX1, DspA, DspB};
			return ee[v];
		}
		case Field_EE:
		{
			static constexpr DspReg ee[4] = {DspMR, DspCCR, DspCOM, DspEOM};
			return ee[v];
		}
		// The same two bits name an X-side or a Y-side register depending on the instruction;
		// values 2 and 3 are A and B on either side.
		case Field_ff:
		{
			static constexpr DspReg xSide[4] = {DspX0, DspX1, DspA, DspB};
			static constexpr DspReg ySide[4] = {DspY0, DspY1, DspA, DspB};
			if (_i == Move_XeaR)
				return xSide[v];
			if (_i == Move_RYea || _i == Move_XY)
				return ySide[v];
			return DspRegNone;
		}
		case Field_F:
			return v ? DspY1 : DspY0;
		// 0 stands for the accumulator that d does not name; 1-3 name nothing.
		case Field_ggg:
		{
			static constexpr DspReg ggg[8] = {DspRegNone, DspRegNone, DspRegNone, DspRegNone, DspX0, DspY0, DspX1, DspY1};
			return v == 0 ? notD(fieldD()) : ggg[v];
		}
		case Field_J:
			return v ? DspY : DspX;
		case Field_JJ:
		case Field_qq:
		{
			static constexpr DspReg jj[4] = {DspX0, DspY0, DspX1, DspY1};
			return jj[v];
		}
		// Here both 0 and 1 stand for the other accumulator, so JJJ = 1 with d = 0 is B.
		case Field_JJJ:
		{
			static constexpr DspReg jjj[8] = {DspRegNone, DspRegNone, DspX, DspY, DspX0, DspY0, DspX1, DspY1};
			return v < 2 ? notD(fieldD()) : jjj[v];
		}
		// As with dd and ddd, either name gives the joined code: L = 1 above LL = 2 makes 6, the
		// pair AB.
		case Field_L:
		case Field_LL:
		{
			if (!hasField(_i, Field_L) || !hasField(_i, Field_LL))
				return DspRegNone;
			static constexpr DspReg lll[8] = {DspA10, DspB10, DspX, DspY, DspA, DspB, DspAB, DspBA};
			return lll[getFieldValue(_i, Field_L, Field_LL, _word)];
		}
		case Field_qqq:
		{
			static constexpr DspReg qqq[8] = {DspRegNone, DspRegNone, DspA0, DspB0, DspX0, DspY0, DspX1, DspY1};
			return qqq[v];
		}
		case Field_QQ:
		{
			static constexpr DspReg qq[4] = {DspY1, DspX0, DspY0, DspX1};
			return qq[v];
		}
		case Field_QQQ:
		case Field_QQQQ:
			return g_qqqq[v];
		// The second address register of a parallel X and Y move is taken from the bank of four
		// that RRR is not in. With rr = 2, RRR = 1 gives R6 and RRR = 5 gives R2.
		case Field_rr:
		{
			const TWord rrr = getFieldValue(_i, Field_RRR, _word);
			return reg(DspR0, (v + (rrr < 4 ? 4 : 0)) & 7);
		}
		case Field_RRR:
		case Field_ttt:
		case Field_TTT:
			return reg(DspR0, v);
		// The letter names an accumulator only in the extract instructions. The test depends on
		// their ids standing together, from Extract_S1S2 to Extractu_CO, in the Instruction
		// enumeration.
		case Field_s:
			if (_i >= Extract_S1S2 && _i <= Extractu_CO)
				return v ? DspB : DspA;
			return DspRegNone;
		case Field_sss:
		case Field_SSS:
		{
			static constexpr DspReg sss[8] = {DspRegNone, DspRegNone, DspA1, DspB1, DspX0, DspY0, DspX1, DspY1};
			return sss[v];
		}
		// Names the source accumulator only for the instructions listed; one that is added with
		// such a field resolves to no register until it is entered here.
		case Field_S:
			if (_i == Asl_ii || _i == Asl_S1S2D || _i == Asr_ii || _i == Asr_S1S2D || _i == Clb || _i == Vsl)
				return v ? DspB : DspA;
			return DspRegNone;
		default:
			return DspRegNone;
		}
	}

	void Opcodes::getInstructionRegisters(const Instruction _i, const TWord _word, uint64_t& _written, uint64_t& _read)
	{
		// The outputs are replaced, not added to, and an id outside the table leaves both empty.
		_written = 0;
		_read = 0;
		if (_i < 0 || _i >= InstructionCount)
			return;

		const Usage u{_i, _word, _written, _read};
		const uint32_t flags = getOpcodeInfo(_i).flags;

		if (flags & OpcodeInfo::Conditional)
			u.rf(Field_CCCC);
		if (flags & OpcodeInfo::Branch)
			u.w(DspPC);
		// Only SSH and SSL are entered here, not SP, so the masks alone do not show that SP is
		// unchanged.
		if (flags & OpcodeInfo::PushesStack)
		{
			u.w(DspSSH);
			u.w(DspSSL);
		}
		if (flags & OpcodeInfo::Return)
		{
			u.w(DspPC);
			u.r(DspSSH);
		}
		if (flags & OpcodeInfo::WritesSr)
			u.w(DspSR);
		// A repeat uses LC alone, while a loop also needs LA. As a block ends at an instruction
		// that writes either, both kinds end one.
		if (flags & (OpcodeInfo::RepImmediate | OpcodeInfo::RepOperand))
			u.rw(DspLC);
		else if (flags & OpcodeInfo::Loop)
		{
			u.rw(DspLC);
			u.rw(DspLA);
		}
		if (flags & OpcodeInfo::WritesCcr)
			u.w(DspCCR);

		// Effective addresses: the absolute and immediate modes touch no register.
		const Field modeField = hasField(_i, Field_MM) ? Field_MM : Field_MMM;
		if (hasField(_i, modeField) && hasField(_i, Field_RRR))
		{
			const TWord m = getFieldValue(_i, modeField, _word);
			const TWord n = getFieldValue(_i, Field_RRR, _word);
			// Mode 6 uses the register bits as a selector, 0 for an absolute address and 4 for an
			// immediate. Without this test an immediate operand would count as reading R4 and M4
			// and writing R4.
			if (!(m == 6 && (n == 0 || n == 4)))
				u.addressing(m, n);
		}
		// The second address of a parallel X and Y move, with the register number found as for
		// Field_rr in getFieldRegister; the two must stay alike.
		if (hasField(_i, Field_mm))
		{
			const TWord rr = getFieldValue(_i, Field_rr, _word);
			const TWord rrr = getFieldValue(_i, Field_RRR, _word);
			u.addressing(getFieldValue(_i, Field_mm, _word), (rr + (rrr < 4 ? 4 : 0)) & 7);
		}

		// DspRegNone for a row without this field; passing that to the helpers adds nothing.
		const DspReg d = getFieldRegister(_i, Field_d, _word);

		// There is no default label, so a compiler that checks switches over enumerations can
		// point out an instruction that was added without a rule.
		switch (_i)
		{
		case Abs:
		case Add_xx:
		case Add_xxxx:
		case And_xx:
		case And_xxxx:
		case Dec:
		case Eor_xx:
		case Eor_xxxx:
		case Inc:
		case Or_xx:
		case Or_xxxx:
		case Rnd:
		case Rol:
		case Ror:
		case Sub_xx:
		case Sub_xxxx:
		case Neg:
		case Not:
			// The accumulator counts as a whole, even for NOT, ROL or AND, which change only its
			// middle word.
			u.rw(d);
			break;
		case Adc:
		case Addl:
		case Addr:
		case Subl:
		case Subr:
			u.rw(d);
			// Without the test an unresolved d would turn into a false read of A.
			if (d != DspRegNone)
				u.r(otherAccu(d));
			break;
		case Clb:
		{
			const DspReg dd = u.field(Field_D);
			u.rw(dd);
			if (dd != DspRegNone)
				u.r(otherAccu(dd));
			break;
		}
		case Add_SD:
		case Sub_SD:
			u.rf(Field_JJJ);
			u.rw(d);
			break;
		case And_SD:
		case Div:
		case Eor_SD:
		case Or_SD:
			u.rf(Field_JJ);
			u.rw(d);
			break;
		case Andi:
		case Ori:
			// The bits that the immediate leaves alone come from the old value, so the register is
			// read as well as written.
			u.rwf(Field_EE);
			break;
		case Asl_D:
		case Asr_D:
		case Lsl_D:
		case Lsl_ii:
		case Lsr_D:
		case Lsr_ii:
			// Some rows name the accumulator by d and others by D; whichever field is there
			// decides.
			u.rw(d != DspRegNone ? d : u.field(Field_D));
			break;
		case Lsl_SD:
		case Lsr_SD:
			u.rf(Field_sss);
			u.rwf(Field_D);
			break;
		case Asl_ii:
		case Asl_S1S2D:
		case Asr_ii:
		case Asr_S1S2D:
			// Source and destination are separate fields, and the destination's old value is not
			// used: S = 0 with D = 1 reads A and writes B.
			u.rf(Field_S);
			u.wf(Field_D);
			break;
		case Merge:
			u.rf(Field_SSS);
			u.wf(Field_D);
			break;
		case Bcc_xxxx:
		case Bcc_xxx:
		case Bra_xxxx:
		case Bra_xxx:
		case Bscc_xxxx:
		case Bscc_xxx:
		case Bsr_xxxx:
		case Bsr_xxx:
			// The target is relative to PC, hence the read. The write of PC is left to the Branch
			// flag above.
			u.r(DspPC);
			break;
		case Bcc_Rn:
		case Bra_Rn:
		case Bscc_Rn:
		case Bsr_Rn:
			u.r(DspPC);
			u.rf(Field_RRR);
			break;
		case Bchg_D:
		case Bclr_D:
		case Brclr_S:
		case Brset_S:
		case Bsclr_S:
		case Bset_D:
		case Bsset_S:
			u.rwf(Field_DDDDDD);
			break;
		case Btst_D:
		case Do_S:
		case Dor_S:
		case Jclr_S:
		case Jsclr_S:
		case Jset_S:
		case Jsset_S:
			u.rf(Field_DDDDDD);
			break;
		case Clr:
			// The old value plays no part, so only a write is entered.
			u.w(d);
			break;
		case Cmp_S1S2:
		case Cmpm:
			// A comparison leaves the accumulator alone; its effect on the condition codes is the
			// business of the WritesCcr flag.
			u.r(d);
			u.rf(Field_JJJ);
			break;
		case Cmp_xx:
		case Cmp_xxxx:
		case Tst:
			u.r(d);
			break;
		case Cmpu:
			u.rf(Field_ggg);
			u.r(d);
			break;
		case Dmac:
			u.rw(d);
			u.rf(Field_QQQQ);
			break;
		case Enddo:
			// Ending a loop early restores LA and LC from the stack, hence the reads of both stack
			// halves and the change of SP.
			u.w(DspLA);
			u.w(DspLC);
			u.rw(DspSP);
			u.r(DspSSH);
			u.r(DspSSL);
			break;
		case Extract_S1S2:
		case Extract_CO:
		case Extractu_S1S2:
		case Extractu_CO:
		case Insert_S1S2:
		case Insert_CO:
			u.wf(Field_D);
			break;
		case Vsl:
			u.rf(Field_S);
			break;
		case Lra_Rn:
			u.r(DspPC);
			u.rf(Field_RRR);
			u.wf(Field_ddddd);
			break;
		case Lra_xxxx:
			u.r(DspPC);
			u.wf(Field_ddddd);
			break;
		case Lua_ea:
			u.wf(Field_ddddd);
			break;
		case Lua_Rn:
			u.rf(Field_RRR);
			// The modifier is read together with the base because the sum is formed by the address
			// arithmetic it controls.
			u.r(reg(DspM0, getFieldValue(_i, Field_RRR, _word)));
			u.wf(Field_dddd);
			break;
		case Mac_S1S2:
		case Macr_S1S2:
			u.rf(Field_QQQ);
			// The product is added to the accumulator, so its old value is an input; the plain
			// multiplications further down only write it.
			u.rw(d);
			break;
		case Mac_Sn:
		case Macr_Sn:
			u.rf(Field_QQ);
			u.rw(d);
			break;
		case Maci:
		case Macri:
			u.rf(Field_qq);
			u.rw(d);
			break;
		case Macsu:
			u.rf(Field_QQQQ);
			u.rw(d);
			break;
		case Max:
		case Maxm:
			// B counts as written in every case, although at run time it is replaced only when the
			// comparison calls for it.
			u.r(DspA);
			u.r(DspB);
			u.w(DspB);
			break;
		case Move_xx:
			u.wf(Field_ddddd);
			break;
		case Move_SD:
			u.rf(Field_eeeee);
			u.wf(Field_ddddd);
			break;
		case Move_Xea:
		case Move_Xaa:
		case Move_Yea:
		case Move_Yaa:
			// Field_dd alone is enough, since getFieldRegister joins it with ddd. W = 1 loads the
			// register, W = 0 stores it.
			u.byDirection(Field_dd);
			break;
		case Move_XRnxxxx:
		case Move_YRnxxxx:
		case Move_XRnxxx:
		case Move_YRnxxx:
		{
			const TWord n = getFieldValue(_i, Field_RRR, _word);
			// The displacement is added for the access only: R and M are read and R is not
			// updated.
			u.r(reg(DspR0, n));
			u.r(reg(DspM0, n));
			// The long-displacement forms carry a six-bit register code, the short ones a four-bit
			// code.
			u.byDirection(_i == Move_XRnxxxx || _i == Move_YRnxxxx ? Field_DDDDDD : Field_DDDD);
			break;
		}
		case Move_XeaR:
			// Two moves in one: accumulator d goes to Y0 or Y1, while ff moves to or from memory
			// as W says.
			u.r(d);
			u.wf(Field_F);
			u.byDirection(Field_ff);
			break;
		case Move_RYea:
			u.r(d);
			u.wf(Field_e);
			u.byDirection(Field_ff);
			break;
		case Move_ABXeaX0:
			// The accumulator is stored to memory and then loaded from X0, so it is both read and
			// written.
			u.rw(d);
			u.r(DspX0);
			break;
		case Move_Y0ABYea:
			u.rw(d);
			u.r(DspY0);
			break;
		case Move_Lea:
		case Move_Laa:
			u.byDirection(Field_L);
			break;
		case Move_XY:
			// Each side has its own direction bit, W for ee and w for ff, so one may load while
			// the other stores.
			u.byDirection(Field_ee);
			u.byDirection(Field_ff, Field_w);
			break;
		case Movec_ea:
		case Movec_aa:
			u.byDirection(Field_DDDDD);
			break;
		case Movec_S1D2:
			// W = 1 moves into the control register and W = 0 out of it; one of the two registers
			// is written either way.
			if (getFieldValue(_i, Field_W, _word))
			{
				u.wf(Field_DDDDD);
				u.rf(Field_eeeeee);
			}
			else
			{
				u.wf(Field_eeeeee);
				u.rf(Field_DDDDD);
			}
			break;
		case Movec_xx:
			u.wf(Field_DDDDD);
			break;
		case Movem_ea:
		case Movem_aa:
			u.byDirection(Field_dddddd);
			break;
		case Movep_Spp:
		case Movep_SXqq:
		case Movep_SYqq:
			// The reverse of byDirection: W = 1 writes the peripheral, so the register is the
			// source and is read.
			if (getFieldValue(_i, Field_W, _word))
				u.rf(Field_dddddd);
			else
				u.wf(Field_dddddd);
			break;
		case Rep_S:
			u.rf(Field_dddddd);
			break;
		case Mpy_S1S2:
		case Mpyr_S1S2:
			u.w(d);
			u.rf(Field_QQQ);
			break;
		case Mpy_Sn:
		case Mpyr_Sn:
			u.w(d);
			u.rf(Field_QQ);
			break;
		case Mpysu:
			u.w(d);
			u.rf(Field_QQQQ);
			break;
		case Mpyi:
		case Mpyri:
			u.w(d);
			u.rf(Field_qq);
			break;
		case Norm:
			u.rw(d);
			u.rf(Field_RRR);
			break;
		case Normf:
			// NORMF names its accumulator with a capital D.
			u.rwf(Field_D);
			u.rf(Field_sss);
			break;
		case Sbc:
			// J selects X or Y as a whole, so both 24-bit halves count as read.
			u.rf(Field_J);
			u.rw(d);
			break;
		case Tcc_S1D1:
		case Tfr:
			u.rf(Field_JJJ);
			u.w(d);
			break;
		case Tcc_S1D1S2D2:
			// Two transfers side by side: ttt = 1 with TTT = 3 reads R1 and writes R3, while JJJ
			// supplies accumulator d.
			u.rf(Field_ttt);
			u.wf(Field_TTT);
			u.rf(Field_JJJ);
			u.w(d);
			break;
		case Tcc_S2D2:
			u.rf(Field_ttt);
			u.wf(Field_TTT);
			break;

		// The rules above say all these use: memory operands through their effective address,
		// jumps, calls, returns and conditions through the flags, loops (LA, LC, the stack) too.
		case Bchg_ea:
		case Bchg_aa:
		case Bchg_pp:
		case Bchg_qq:
		case Bclr_ea:
		case Bclr_aa:
		case Bclr_pp:
		case Bclr_qq:
		case Bset_ea:
		case Bset_aa:
		case Bset_pp:
		case Bset_qq:
		case Btst_ea:
		case Btst_aa:
		case Btst_pp:
		case Btst_qq:
		case Brclr_ea:
		case Brclr_aa:
		case Brclr_pp:
		case Brclr_qq:
		case Brset_ea:
		case Brset_aa:
		case Brset_pp:
		case Brset_qq:
		case Bsclr_ea:
		case Bsclr_aa:
		case Bsclr_pp:
		case Bsclr_qq:
		case Bsset_ea:
		case Bsset_aa:
		case Bsset_pp:
		case Bsset_qq:
		case Jclr_ea:
		case Jclr_aa:
		case Jclr_pp:
		case Jclr_qq:
		case Jset_ea:
		case Jset_aa:
		case Jset_pp:
		case Jset_qq:
		case Jsclr_ea:
		case Jsclr_aa:
		case Jsclr_pp:
		case Jsclr_qq:
		case Jsset_ea:
		case Jsset_aa:
		case Jsset_pp:
		case Jsset_qq:
		case Jcc_xxx:
		case Jcc_ea:
		case Jmp_ea:
		case Jmp_xxx:
		case Jscc_xxx:
		case Jscc_ea:
		case Jsr_ea:
		case Jsr_xxx:
		case Rti:
		case Rts:
		case Ifcc:
		case Ifcc_U:
		case Do_ea:
		case Do_aa:
		case Do_xxx:
		case Do_Forever:
		case Dor_ea:
		case Dor_aa:
		case Dor_xxx:
		case Dor_Forever:
		case Rep_ea:
		case Rep_aa:
		case Rep_xxx:
		case Brkcc:
		case Move_Nop:
		case Move_ea:
		case Movep_ppea:
		case Movep_Xqqea:
		case Movep_Yqqea:
		case Movep_Peapp:
		case Movep_Peaqq:
		case Pflush:
		case Pflushun:
		case Pfree:
		case Plock:
		case Plockr:
		case Punlock:
		case Punlockr:
		case Debug:
		case Debugcc:
		case Illegal:
		case Nop:
		case Reset:
		case Stop:
		case Trap:
		case Trapcc:
		case Wait:
			break;

		// No instruction of its own.
		case ResolveCache:
		case Parallel:
		case InstructionCount:
		case InvalidInstruction:
			break;
		}
	}

	bool Opcodes::getRegisters(const TWord _word, uint64_t& _written, uint64_t& _read) const
	{
		_written = 0;
		_read = 0;
		Instruction parts[2];
		// The count is not used and the loop looks at both entries, so both must be set by this
		// call; a half that is absent is skipped by its id.
		getInstructionTypes(_word, parts[0], parts[1]);
		for (const Instruction i : parts)
		{
			if (i == InvalidInstruction || i == Nop)
				continue;
			uint64_t w, r;
			// Goes into locals because the call clears its outputs; handing it the results
			// directly would lose the first half's registers.
			getInstructionRegisters(i, _word, w, r);
			_written |= w;
			_read |= r;
		}
		return _written != 0 || _read != 0;
	}
} // namespace dsp56k
