#pragma once

// The instruction ids, operand field ids and table rows of the DSP instruction decoder.
// Constant data: any thread.

#include "dsp/core/types.h"

#include <cstdint>

namespace dsp56k
{
	// The instruction id: a row of the opcode table, in table order. ResolveCache and Parallel
	// encode nothing of their own: they name states of the interpreter's decode cache.
	enum Instruction : int32_t
	{
		Abs,		   // 0
		Adc,		   // 1
		Add_SD,		   // 2
		Add_xx,		   // 3
		Add_xxxx,	   // 4
		Addl,		   // 5
		Addr,		   // 6
		And_SD,		   // 7
		And_xx,		   // 8
		And_xxxx,	   // 9
		Andi,		   // 10
		Asl_D,		   // 11
		Asl_ii,		   // 12
		Asl_S1S2D,	   // 13
		Asr_D,		   // 14
		Asr_ii,		   // 15
		Asr_S1S2D,	   // 16
		Bcc_xxxx,	   // 17
		Bcc_xxx,	   // 18
		Bcc_Rn,		   // 19
		Bchg_ea,	   // 20
		Bchg_aa,	   // 21
		Bchg_pp,	   // 22
		Bchg_qq,	   // 23
		Bchg_D,		   // 24
		Bclr_ea,	   // 25
		Bclr_aa,	   // 26
		Bclr_pp,	   // 27
		Bclr_qq,	   // 28
		Bclr_D,		   // 29
		Bra_xxxx,	   // 30
		Bra_xxx,	   // 31
		Bra_Rn,		   // 32
		Brclr_ea,	   // 33
		Brclr_aa,	   // 34
		Brclr_pp,	   // 35
		Brclr_qq,	   // 36
		Brclr_S,	   // 37
		Brkcc,		   // 38
		Brset_ea,	   // 39
		Brset_aa,	   // 40
		Brset_pp,	   // 41
		Brset_qq,	   // 42
		Brset_S,	   // 43
		Bscc_xxxx,	   // 44
		Bscc_xxx,	   // 45
		Bscc_Rn,	   // 46
		Bsclr_ea,	   // 47
		Bsclr_aa,	   // 48
		Bsclr_pp,	   // 49
		Bsclr_qq,	   // 50
		Bsclr_S,	   // 51
		Bset_ea,	   // 52
		Bset_aa,	   // 53
		Bset_pp,	   // 54
		Bset_qq,	   // 55
		Bset_D,		   // 56
		Bsr_xxxx,	   // 57
		Bsr_xxx,	   // 58
		Bsr_Rn,		   // 59
		Bsset_ea,	   // 60
		Bsset_aa,	   // 61
		Bsset_pp,	   // 62
		Bsset_qq,	   // 63
		Bsset_S,	   // 64
		Btst_ea,	   // 65
		Btst_aa,	   // 66
		Btst_pp,	   // 67
		Btst_qq,	   // 68
		Btst_D,		   // 69
		Clb,		   // 70
		Clr,		   // 71
		Cmp_S1S2,	   // 72
		Cmp_xx,		   // 73
		Cmp_xxxx,	   // 74
		Cmpm,		   // 75
		Cmpu,		   // 76
		Debug,		   // 77
		Debugcc,	   // 78
		Dec,		   // 79
		Div,		   // 80
		Dmac,		   // 81
		Do_ea,		   // 82
		Do_aa,		   // 83
		Do_xxx,		   // 84
		Do_S,		   // 85
		Do_Forever,	   // 86
		Dor_ea,		   // 87
		Dor_aa,		   // 88
		Dor_xxx,	   // 89
		Dor_S,		   // 90
		Dor_Forever,   // 91
		Enddo,		   // 92
		Eor_SD,		   // 93
		Eor_xx,		   // 94
		Eor_xxxx,	   // 95
		Extract_S1S2,  // 96
		Extract_CO,	   // 97
		Extractu_S1S2, // 98
		Extractu_CO,   // 99
		Ifcc,		   // 100
		Ifcc_U,		   // 101
		Illegal,	   // 102
		Inc,		   // 103
		Insert_S1S2,   // 104
		Insert_CO,	   // 105
		Jcc_xxx,	   // 106
		Jcc_ea,		   // 107
		Jclr_ea,	   // 108
		Jclr_aa,	   // 109
		Jclr_pp,	   // 110
		Jclr_qq,	   // 111
		Jclr_S,		   // 112
		Jmp_ea,		   // 113
		Jmp_xxx,	   // 114
		Jscc_xxx,	   // 115
		Jscc_ea,	   // 116
		Jsclr_ea,	   // 117
		Jsclr_aa,	   // 118
		Jsclr_pp,	   // 119
		Jsclr_qq,	   // 120
		Jsclr_S,	   // 121
		Jset_ea,	   // 122
		Jset_aa,	   // 123
		Jset_pp,	   // 124
		Jset_qq,	   // 125
		Jset_S,		   // 126
		Jsr_ea,		   // 127
		Jsr_xxx,	   // 128
		Jsset_ea,	   // 129
		Jsset_aa,	   // 130
		Jsset_pp,	   // 131
		Jsset_qq,	   // 132
		Jsset_S,	   // 133
		Lra_Rn,		   // 134
		Lra_xxxx,	   // 135
		Lsl_D,		   // 136
		Lsl_ii,		   // 137
		Lsl_SD,		   // 138
		Lsr_D,		   // 139
		Lsr_ii,		   // 140
		Lsr_SD,		   // 141
		Lua_ea,		   // 142
		Lua_Rn,		   // 143
		Mac_S1S2,	   // 144
		Mac_Sn,		   // 145
		Maci,		   // 146
		Macsu,		   // 147
		Macr_S1S2,	   // 148
		Macr_Sn,	   // 149
		Macri,		   // 150
		Max,		   // 151
		Maxm,		   // 152
		Merge,		   // 153
		Move_Nop,	   // 154
		Move_xx,	   // 155
		Move_SD,	   // 156
		Move_ea,	   // 157
		Move_Xea,	   // 158
		Move_Xaa,	   // 159
		Move_XRnxxxx,  // 160
		Move_XRnxxx,   // 161
		Move_XeaR,	   // 162
		Move_ABXeaX0,  // 163
		Move_Yea,	   // 164
		Move_Yaa,	   // 165
		Move_YRnxxxx,  // 166
		Move_YRnxxx,   // 167
		Move_RYea,	   // 168
		Move_Y0ABYea,  // 169
		Move_Lea,	   // 170
		Move_Laa,	   // 171
		Move_XY,	   // 172
		Movec_ea,	   // 173
		Movec_aa,	   // 174
		Movec_S1D2,	   // 175
		Movec_xx,	   // 176
		Movem_ea,	   // 177
		Movem_aa,	   // 178
		Movep_ppea,	   // 179
		Movep_Xqqea,   // 180
		Movep_Yqqea,   // 181
		Movep_Peapp,   // 182
		Movep_Peaqq,   // 183
		Movep_Spp,	   // 184
		Movep_SXqq,	   // 185
		Movep_SYqq,	   // 186
		Mpy_S1S2,	   // 187
		Mpy_Sn,		   // 188
		Mpysu,		   // 189
		Mpyi,		   // 190
		Mpyr_S1S2,	   // 191
		Mpyr_Sn,	   // 192
		Mpyri,		   // 193
		Neg,		   // 194
		Nop,		   // 195
		Norm,		   // 196
		Normf,		   // 197
		Not,		   // 198
		Or_SD,		   // 199
		Or_xx,		   // 200
		Or_xxxx,	   // 201
		Ori,		   // 202
		Pflush,		   // 203
		Pflushun,	   // 204
		Pfree,		   // 205
		Plock,		   // 206
		Plockr,		   // 207
		Punlock,	   // 208
		Punlockr,	   // 209
		Rep_ea,		   // 210
		Rep_aa,		   // 211
		Rep_xxx,	   // 212
		Rep_S,		   // 213
		Reset,		   // 214
		Rnd,		   // 215
		Rol,		   // 216
		Ror,		   // 217
		Rti,		   // 218
		Rts,		   // 219
		Sbc,		   // 220
		Stop,		   // 221
		Sub_SD,		   // 222
		Sub_xx,		   // 223
		Sub_xxxx,	   // 224
		Subl,		   // 225
		Subr,		   // 226
		Tcc_S1D1,	   // 227
		Tcc_S1D1S2D2,  // 228
		Tcc_S2D2,	   // 229
		Tfr,		   // 230
		Trap,		   // 231
		Trapcc,		   // 232
		Tst,		   // 233
		Vsl,		   // 234
		Wait,		   // 235
		ResolveCache,  // 236
		Parallel,	   // 237

		InstructionCount,
		InvalidInstruction = -1
	};

	// The operand fields: a pattern letter and a run length, both spelled in the name. Letters are
	// case-sensitive. Field_l is used by no pattern.
	// clang-format off
	enum Field : uint32_t
	{
		Field_a, Field_aaa, Field_aaaa, Field_aaaaa, Field_aaaaaa, Field_aaaaaaaaaaaa,
		Field_bbbbb,
		Field_CCCC,
		Field_d, Field_dd, Field_ddd, Field_dddd, Field_ddddd, Field_dddddd,
		Field_D, Field_DDDD, Field_DDDDD, Field_DDDDDD,
		Field_e, Field_ee, Field_EE, Field_eeeee, Field_eeeeee,
		Field_ff, Field_F,
		Field_ggg,
		Field_hhhh,
		Field_i, Field_iiiii, Field_iiiiii, Field_iiiiiiii,
		Field_J, Field_JJ, Field_JJJ,
		Field_k,
		Field_L, Field_LL,
		Field_mm, Field_MM, Field_MMM,
		Field_pppppp,
		Field_qq, Field_qqq, Field_q, Field_qqqqq, Field_qqqqqq,
		Field_QQ, Field_QQQ, Field_QQQQ,
		Field_rr, Field_RRR,
		Field_s, Field_sss, Field_ssss, Field_sssss,
		Field_S, Field_SSS,
		Field_ttt, Field_TTT,
		Field_w, Field_W,
		Field_l,
		Field_o, Field_oo, Field_ooo, Field_oooo, Field_ooooo, Field_oooooo,
		Field_AluByte,	// the 8 '?' of a move row: the ALU half
		Field_MoveBits, // the 16 '?' of an ALU row: the move half

		Field_COUNT
	};
	// clang-format on

	// Where a field sits in a word; width 0 when the instruction has no such field.
	struct FieldInfo
	{
		uint32_t shift;
		uint32_t width;
		uint32_t mask;
	};

	// One row of the opcode table. The pattern is 24 characters, the first one bit 23: '0' and '1'
	// are fixed, '?' belongs to the other half of a parallel instruction, letters are fields
	// ('o' marks bits the instruction ignores).
	struct OpcodeInfo
	{
		// What the second instruction word holds.
		enum ExtensionKind : uint32_t
		{
			NoExtension = 0,
			EffectiveAddress = 1, // MMM:RRR may be 110 000: the extension word is the address
			ImmediateData = 2,	  // immediate data; MMM:RRR 110 100 allowed with an ea field
			EffectiveAddressOrImmediate = 3,
			AbsoluteAddress = 4, // always: loop end of DO, target of JCLR and relatives
			PcRelative = 8,		 // always: a PC-relative displacement
		};

		enum Flags : uint32_t
		{
			Branch = 0x001,
			Loop = 0x002,
			Conditional = 0x004,
			CacheControl = 0x008,
			Return = 0x010,
			RepImmediate = 0x020,
			RepOperand = 0x040,
			PushesStack = 0x080,
			WritesCcr = 0x100,
			WritesSr = 0x200,
			DoLoop = 0x400,
		};

		constexpr OpcodeInfo(Instruction _instruction, const char* _pattern, const char* _syntax, uint32_t _extensionKind, uint32_t _flags)
			: instruction(_instruction), pattern(_pattern), syntax(_syntax), extensionKind(_extensionKind),
			  mask0(patternMask(_pattern, '0')), mask1(patternMask(_pattern, '1')), flags(_flags)
		{
		}

		// A word matches when its fixed bits are those of the pattern.
		constexpr bool match(TWord _word) const { return (_word & (mask0 | mask1)) == mask1; }

		bool isParallelAlu() const { return pattern[0] == '?'; }

		Instruction instruction;
		const char* pattern;
		const char* syntax;
		uint32_t extensionKind;
		uint32_t mask0; // 1 where the pattern has '0'
		uint32_t mask1; // 1 where the pattern has '1'
		uint32_t flags;

	private:
		static constexpr uint32_t patternMask(const char* _pattern, char _c)
		{
			uint32_t m = 0;
			for (int i = 0; i < 24; ++i)
				m = (m << 1) | (_pattern[i] == _c ? 1u : 0u);
			return m;
		}
	};

	// The 238 rows, indexed by instruction id, are g_opcodes of opcodeRows.h.

	// The field table: one entry per instruction and field, computed from the patterns at
	// compile time.
	struct FieldTable
	{
		FieldInfo info[InstructionCount][Field_COUNT];
	};
	extern const FieldTable g_fieldTable;
} // namespace dsp56k
