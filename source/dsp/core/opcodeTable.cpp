#include "dsp/core/opcodeTypes.h"

// The opcode table and the field table derived from it.

namespace dsp56k
{
	// clang-format off
	constexpr OpcodeInfo g_opcodes[InstructionCount] = {
		{Abs,           "????????????????0010d110", "ABS D", 0, 0x100},
		{Adc,           "????????????????001Jd001", "ADC S,D", 0, 0x100},
		{Add_SD,        "????????????????0JJJd000", "ADD S,D", 0, 0x100},
		{Add_xx,        "0000000101iiiiii10ood000", "ADD #xx,D", 0, 0x100},
		{Add_xxxx,      "0000000101ooooo011ood000", "ADD #xxxx,D", 2, 0x100},
		{Addl,          "????????????????0001d010", "ADDL S,D", 0, 0x100},
		{Addr,          "????????????????0000d010", "ADDR S,D", 0, 0x100},
		{And_SD,        "????????????????01JJd110", "AND S,D", 0, 0x100},
		{And_xx,        "0000000101iiiiii10ood110", "AND #xx,D", 0, 0x100},
		{And_xxxx,      "0000000101ooooo011ood110", "AND #xxxx,D", 2, 0x100},
		{Andi,          "00000000iiiiiiii101110EE", "AND(I) #xx,D", 0, 0x100},
		{Asl_D,         "????????????????0011d010", "ASL D", 0, 0x100},
		{Asl_ii,        "0000110000011101SiiiiiiD", "ASL #ii,S2,D", 0, 0x100},
		{Asl_S1S2D,     "0000110000011110010SsssD", "ASL S1,S2,D", 0, 0x100},
		{Asr_D,         "????????????????0010d010", "ASR D", 0, 0x100},
		{Asr_ii,        "0000110000011100SiiiiiiD", "ASR #ii,S2,D", 0, 0x100},
		{Asr_S1S2D,     "0000110000011110011SsssD", "ASR S1,S2,D", 0, 0x100},
		{Bcc_xxxx,      "00001101000100000100CCCC", "Bcc xxxx", 8, 0x005},
		{Bcc_xxx,       "00000101CCCC01aaaa0aaaaa", "Bcc xxx", 0, 0x005},
		{Bcc_Rn,        "0000110100011RRR0100CCCC", "Bcc Rn", 0, 0x005},
		{Bchg_ea,       "0000101101MMMRRR0S0bbbbb", "BCHG #n,[X or Y]:ea", 1, 0x100},
		{Bchg_aa,       "0000101100aaaaaa0S0bbbbb", "BCHG #n,[X or Y]:aa", 0, 0x100},
		{Bchg_pp,       "0000101110pppppp0S0bbbbb", "BCHG #n,[X or Y]:pp", 0, 0x100},
		{Bchg_qq,       "0000000101qqqqqq0S0bbbbb", "BCHG #n,[X or Y]:qq", 0, 0x100},
		{Bchg_D,        "0000101111DDDDDD010bbbbb", "BCHG #n,D", 0, 0x100},
		{Bclr_ea,       "0000101001MMMRRR0S0bbbbb", "BCLR #n,[X or Y]:ea", 1, 0x100},
		{Bclr_aa,       "0000101000aaaaaa0S0bbbbb", "BCLR #n,[X or Y]:aa", 0, 0x100},
		{Bclr_pp,       "0000101010pppppp0S0bbbbb", "BCLR #n,[X or Y]:pp", 0, 0x100},
		{Bclr_qq,       "0000000100qqqqqq0S0bbbbb", "BCLR #n,[X or Y]:qq", 0, 0x100},
		{Bclr_D,        "0000101011DDDDDD010bbbbb", "BCLR #n,D", 0, 0x100},
		{Bra_xxxx,      "000011010001000011000000", "BRA xxxx", 8, 0x001},
		{Bra_xxx,       "00000101000011aaaa0aaaaa", "BRA xxx", 0, 0x001},
		{Bra_Rn,        "0000110100011RRR11000000", "BRA Rn", 0, 0x001},
		{Brclr_ea,      "0000110010MMMRRR0S0bbbbb", "BRCLR #n,[X or Y]:ea,xxxx", 8, 0x005},
		{Brclr_aa,      "0000110010aaaaaa1S0bbbbb", "BRCLR #n,[X or Y]:aa,xxxx", 8, 0x005},
		{Brclr_pp,      "0000110011pppppp0S0bbbbb", "BRCLR #n,[X or Y]:pp,xxxx", 8, 0x005},
		{Brclr_qq,      "0000010010qqqqqq0S0bbbbb", "BRCLR #n,[X or Y]:qq,xxxx", 8, 0x005},
		{Brclr_S,       "0000110011DDDDDD100bbbbb", "BRCLR #n,S,xxxx", 8, 0x005},
		{Brkcc,         "00000000000000100001CCCC", "BRKcc", 0, 0x000},
		{Brset_ea,      "0000110010MMMRRR0S1bbbbb", "BRSET #n,[X or Y]:ea,xxxx", 8, 0x005},
		{Brset_aa,      "0000110010aaaaaa1S1bbbbb", "BRSET #n,[X or Y]:aa,xxxx", 8, 0x005},
		{Brset_pp,      "0000110011pppppp0S1bbbbb", "BRSET #n,[X or Y]:pp,xxxx", 8, 0x005},
		{Brset_qq,      "0000010010qqqqqq0S1bbbbb", "BRSET #n,[X or Y]:qq,xxxx", 8, 0x005},
		{Brset_S,       "0000110011DDDDDD101bbbbb", "BRSET #n,S,xxxx", 8, 0x005},
		{Bscc_xxxx,     "00001101000100000000CCCC", "BScc xxxx", 8, 0x085},
		{Bscc_xxx,      "00000101CCCC00aaaa0aaaaa", "BScc xxx", 0, 0x085},
		{Bscc_Rn,       "0000110100011RRR0000CCCC", "BScc Rn", 0, 0x085},
		{Bsclr_ea,      "0000110110MMMRRR0S0bbbbb", "BSCLR #n,[X or Y]:ea,xxxx", 8, 0x085},
		{Bsclr_aa,      "0000110110aaaaaa1S0bbbbb", "BSCLR #n,[X or Y]:aa,xxxx", 8, 0x085},
		{Bsclr_pp,      "0000110111pppppp0S0bbbbb", "BSCLR #n,[X or Y]:pp,xxxx", 8, 0x085},
		{Bsclr_qq,      "0000010010qqqqqq1S0bbbbb", "BSCLR #n,[X or Y]:qq,xxxx", 8, 0x085},
		{Bsclr_S,       "0000110111DDDDDD100bbbbb", "BSCLR #n,S,xxxx", 8, 0x085},
		{Bset_ea,       "0000101001MMMRRR0S1bbbbb", "BSET #n,[X or Y]:ea", 1, 0x100},
		{Bset_aa,       "0000101000aaaaaa0S1bbbbb", "BSET #n,[X or Y]:aa", 0, 0x100},
		{Bset_pp,       "0000101010pppppp0S1bbbbb", "BSET #n,[X or Y]:pp", 0, 0x100},
		{Bset_qq,       "0000000100qqqqqq0S1bbbbb", "BSET #n,[X or Y]:qq", 0, 0x100},
		{Bset_D,        "0000101011DDDDDD011bbbbb", "BSET #n,D", 0, 0x100},
		{Bsr_xxxx,      "000011010001000010000000", "BSR xxxx", 8, 0x081},
		{Bsr_xxx,       "00000101000010aaaa0aaaaa", "BSR xxx", 0, 0x081},
		{Bsr_Rn,        "0000110100011RRR10000000", "BSR Rn", 0, 0x081},
		{Bsset_ea,      "0000110110MMMRRR0S1bbbbb", "BSSET #n,[X or Y]:ea,xxxx", 8, 0x085},
		{Bsset_aa,      "0000110110aaaaaa1S1bbbbb", "BSSET #n,[X or Y]:aa,xxxx", 8, 0x085},
		{Bsset_pp,      "0000110111pppppp0S1bbbbb", "BSSET #n,[X or Y]:pp,xxxx", 8, 0x085},
		{Bsset_qq,      "0000010010qqqqqq1S1bbbbb", "BSSET #n,[X or Y]:qq,xxxx", 8, 0x085},
		{Bsset_S,       "0000110111DDDDDD101bbbbb", "BSSET #n,S,xxxx", 8, 0x085},
		{Btst_ea,       "0000101101MMMRRR0S1bbbbb", "BTST #n,[X or Y]:ea", 1, 0x000},
		{Btst_aa,       "0000101100aaaaaa0S1bbbbb", "BTST #n,[X or Y]:aa", 0, 0x000},
		{Btst_pp,       "0000101110pppppp0S1bbbbb", "BTST #n,[X or Y]:pp", 0, 0x000},
		{Btst_qq,       "0000000101qqqqqq0S1bbbbb", "BTST #n,[X or Y]:qq", 0, 0x000},
		{Btst_D,        "0000101111DDDDDD011bbbbb", "BTST #n,D", 0, 0x000},
		{Clb,           "0000110000011110000000SD", "CLB S,D", 0, 0x100},
		{Clr,           "????????????????0001d011", "CLR D", 0, 0x100},
		{Cmp_S1S2,      "????????????????0JJJd101", "CMP S1, S2", 0, 0x100},
		{Cmp_xx,        "0000000101iiiiii10ood101", "CMP #xx, S2", 0, 0x100},
		{Cmp_xxxx,      "0000000101ooooo011ood101", "CMP #xxxx,S2", 2, 0x100},
		{Cmpm,          "????????????????0JJJd111", "CMPM S1, S2", 0, 0x100},
		{Cmpu,          "00001100000111111111gggd", "CMPU S1, S2", 0, 0x100},
		{Debug,         "000000000000001000000000", "DEBUG", 0, 0x000},
		{Debugcc,       "00000000000000110000CCCC", "DEBUGcc", 0, 0x000},
		{Dec,           "00000000000000000000101d", "DEC D", 0, 0x100},
		{Div,           "0000000110oooooo01JJdooo", "DIV S,D", 0, 0x100},
		{Dmac,          "000000010010010s1SdkQQQQ", "DMAC (+/-)S1,S2,D", 0, 0x100},
		{Do_ea,         "0000011001MMMRRR0S000000", "DO [X or Y]:ea, expr", 4, 0x482},
		{Do_aa,         "0000011000aaaaaa0S000000", "DO [X or Y]:aa, expr", 4, 0x482},
		{Do_xxx,        "00000110iiiiiiii1000hhhh", "DO #xxx, expr", 4, 0x482},
		{Do_S,          "0000011011DDDDDD00000000", "DO S, expr", 4, 0x482},
		{Do_Forever,    "000000000000001000000011", "DO FOREVER", 4, 0x482},
		{Dor_ea,        "0000011001MMMRRR0S010000", "DOR [X or Y]:ea,label", 8, 0x482},
		{Dor_aa,        "0000011000aaaaaa0S010000", "DOR [X or Y]:aa,label", 8, 0x482},
		{Dor_xxx,       "00000110iiiiiiii1001hhhh", "DOR #xxx, label", 8, 0x482},
		{Dor_S,         "0000011011DDDDDD00010000", "DOR S, label", 8, 0x482},
		{Dor_Forever,   "000000000000001000000010", "DOR FOREVER", 8, 0x482},
		{Enddo,         "00000000000000001o0o1100", "ENDDO", 0, 0x000},
		{Eor_SD,        "????????????????01JJd011", "EOR S,D", 0, 0x100},
		{Eor_xx,        "0000000101iiiiii10ood011", "EOR #xx,D", 0, 0x100},
		{Eor_xxxx,      "0000000101ooooo011ood011", "EOR #xxxx,D", 2, 0x100},
		{Extract_S1S2,  "0000110000011010000sSSSD", "EXTRACT S1,S2,D", 0, 0x100},
		{Extract_CO,    "0000110000011000000s000D", "EXTRACT #CO,S2,D", 2, 0x100},
		{Extractu_S1S2, "0000110000011010100sSSSD", "EXTRACTU S1,S2,D", 0, 0x100},
		{Extractu_CO,   "0000110000011000100s000D", "EXTRACTU #CO,S2,D", 2, 0x100},
		{Ifcc,          "001000000010CCCC????????", "IFcc", 0, 0x104},
		{Ifcc_U,        "001000000011CCCC????????", "IFcc.U", 0, 0x104},
		{Illegal,       "000000000000000000000101", "ILLEGAL", 0, 0x000},
		{Inc,           "00000000000000000000100d", "INC D", 0, 0x100},
		{Insert_S1S2,   "00001100000110110qqqSSSD", "INSERT S1,S2,D", 0, 0x100},
		{Insert_CO,     "00001100000110010qqq000D", "INSERT #CO,S2,D", 2, 0x100},
		{Jcc_xxx,       "00001110CCCCaaaaaaaaaaaa", "Jcc xxx", 0, 0x005},
		{Jcc_ea,        "0000101011MMMRRR1010CCCC", "Jcc ea", 1, 0x005},
		{Jclr_ea,       "0000101001MMMRRR1S0bbbbb", "JCLR #n,[X or Y]:ea,xxxx", 4, 0x005},
		{Jclr_aa,       "0000101000aaaaaa1S0bbbbb", "JCLR #n,[X or Y]:aa,xxxx", 4, 0x005},
		{Jclr_pp,       "0000101010pppppp1S0bbbbb", "JCLR #n,[X or Y]:pp,xxxx", 4, 0x005},
		{Jclr_qq,       "0000000110qqqqqq1S0bbbbb", "JCLR #n,[X or Y]:qq,xxxx", 4, 0x005},
		{Jclr_S,        "0000101011DDDDDD000bbbbb", "JCLR #n,S,xxxx", 4, 0x005},
		{Jmp_ea,        "0000101011MMMRRR10000000", "JMP ea", 1, 0x001},
		{Jmp_xxx,       "000011000000aaaaaaaaaaaa", "JMP xxx", 0, 0x001},
		{Jscc_xxx,      "00001111CCCCaaaaaaaaaaaa", "JScc xxx", 0, 0x085},
		{Jscc_ea,       "0000101111MMMRRR1010CCCC", "JScc ea", 1, 0x085},
		{Jsclr_ea,      "0000101101MMMRRR1S0bbbbb", "JSCLR #n,[X or Y]:ea,xxxx", 4, 0x085},
		{Jsclr_aa,      "0000101100aaaaaa1S0bbbbb", "JSCLR #n,[X or Y]:aa,xxxx", 4, 0x085},
		{Jsclr_pp,      "0000101110pppppp1S0bbbbb", "JSCLR #n,[X or Y]:pp,xxxx", 4, 0x085},
		{Jsclr_qq,      "0000000111qqqqqq1S0bbbbb", "JSCLR #n,[X or Y]:qq,xxxx", 4, 0x085},
		{Jsclr_S,       "0000101111DDDDDD000bbbbb", "JSCLR #n,S,xxxx", 4, 0x085},
		{Jset_ea,       "0000101001MMMRRR1S1bbbbb", "JSET #n,[X or Y]:ea,xxxx", 4, 0x005},
		{Jset_aa,       "0000101000aaaaaa1S1bbbbb", "JSET #n,[X or Y]:aa,xxxx", 4, 0x005},
		{Jset_pp,       "0000101010pppppp1S1bbbbb", "JSET #n,[X or Y]:pp,xxxx", 4, 0x005},
		{Jset_qq,       "0000000110qqqqqq1S1bbbbb", "JSET #n,[X or Y]:qq,xxxx", 4, 0x005},
		{Jset_S,        "0000101011DDDDDD001bbbbb", "JSET #n,S,xxxx", 4, 0x005},
		{Jsr_ea,        "0000101111MMMRRR10000000", "JSR ea", 1, 0x081},
		{Jsr_xxx,       "000011010000aaaaaaaaaaaa", "JSR xxx", 0, 0x081},
		{Jsset_ea,      "0000101101MMMRRR1S1bbbbb", "JSSET #n,[X or Y]:ea,xxxx", 4, 0x085},
		{Jsset_aa,      "0000101100aaaaaa1S1bbbbb", "JSSET #n,[X or Y]:aa,xxxx", 4, 0x085},
		{Jsset_pp,      "0000101110pppppp1S1bbbbb", "JSSET #n,[X or Y]:pp,xxxx", 4, 0x085},
		{Jsset_qq,      "0000000111qqqqqq1S1bbbbb", "JSSET #n,[X or Y]:qq,xxxx", 4, 0x085},
		{Jsset_S,       "0000101111DDDDDD001bbbbb", "JSSET #n,S,xxxx", 4, 0x085},
		{Lra_Rn,        "0000010011000RRR000ddddd", "LRA Rn,D", 0, 0x100},
		{Lra_xxxx,      "0000010001oooooo010ddddd", "LRA xxxx,D", 8, 0x100},
		{Lsl_D,         "????????????????0011D011", "LSL D", 0, 0x100},
		{Lsl_ii,        "000011000001111010iiiiiD", "LSL #ii,D", 0, 0x100},
		{Lsl_SD,        "00001100000111100001sssD", "LSL S,D", 0, 0x100},
		{Lsr_D,         "????????????????0010D011", "LSR D", 0, 0x100},
		{Lsr_ii,        "000011000001111011iiiiiD", "LSR #ii,D", 0, 0x100},
		{Lsr_SD,        "00001100000111100011sssD", "LSR S,D", 0, 0x100},
		{Lua_ea,        "00000100010MMRRR000ddddd", "LUA/LEA ea,D", 0, 0x000},
		{Lua_Rn,        "0000010000aaaRRRaaaadddd", "LUA/LEA (Rn + aa),D", 0, 0x000},
		{Mac_S1S2,      "????????????????1QQQdk10", "MAC (+/-)S1,S2,D / MAC (+/-)S2,S1,D", 0, 0x100},
		{Mac_Sn,        "00000001000sssss11QQdk10", "MAC (+/-)S,#n,D", 0, 0x100},
		{Maci,          "0000000101ooooo111qqdk10", "MACI (+/-)#xxxx,S,D", 2, 0x100},
		{Macsu,         "00000001001001101sdkQQQQ", "MACsu (+/-)S1,S2,D / MACuu (+/-)S1,S2,D", 0, 0x100},
		{Macr_S1S2,     "????????????????1QQQdk11", "MACR (+/-)S1,S2,D / MACR (+/-)S2,S1,D", 0, 0x100},
		{Macr_Sn,       "00000001000sssss11QQdk11", "MACR (+/-)S,#n,D", 0, 0x100},
		{Macri,         "0000000101ooooo111qqdk11", "MACRI (+/-)#xxxx,S,D", 2, 0x100},
		{Max,           "????????????????00011101", "MAX A, B", 0, 0x100},
		{Maxm,          "????????????????00010101", "MAXM A, B", 0, 0x100},
		{Merge,         "00001100000110111000SSSD", "MERGE S,D", 0, 0x100},
		{Move_Nop,      "0010000000000000????????", "MOVE S,D", 0, 0x000},
		{Move_xx,       "001dddddiiiiiiii????????", "(...) #xx,D", 0, 0x000},
		{Move_SD,       "001000eeeeeddddd????????", "(...) S,D", 0, 0x000},
		{Move_ea,       "00100000010MMRRR????????", "(...) ea", 0, 0x000},
		{Move_Xea,      "01dd0dddW1MMMRRR????????", "(...) X:ea,D / (...) S,X:ea / (...) #xxxxxx,D", 3, 0x000},
		{Move_Xaa,      "01dd0dddW0aaaaaa????????", "(...) X:aa,D / (...) S,X:aa", 0, 0x000},
		{Move_XRnxxxx,  "0000101001110RRR1WDDDDDD", "MOVE X:(Rn + xxxx),D / MOVE S,X:(Rn + xxxx)", 8, 0x000},
		{Move_XRnxxx,   "0000001aaaaaaRRR1a0WDDDD", "MOVE X:(Rn + xxx),D / MOVE S,X:(Rn + xxx)", 0, 0x000},
		{Move_XeaR,     "0001ffdFW0MMMRRR????????", "(...) X:ea,D1 S2,D2 / (...) S1,X:ea S2, D2 / (...) #xxxx,D1 S2,D2", 3, 0x000},
		{Move_ABXeaX0,  "0000100d00MMMRRR????????", "(...) A -> X:ea X0 -> A / (...) B -> X:ea X0 -> B", 3, 0x000},
		{Move_Yea,      "01dd1dddW1MMMRRR????????", "(...) Y:ea,D / (...) S,Y:ea / (...) #xxxx,D", 3, 0x000},
		{Move_Yaa,      "01dd1dddW0aaaaaa????????", "(...) Y:aa,D / (...) S,Y:aa", 0, 0x000},
		{Move_YRnxxxx,  "0000101101110RRR1WDDDDDD", "MOVE Y:(Rn + xxxx),D / MOVE D,Y:(Rn + xxxx)", 8, 0x000},
		{Move_YRnxxx,   "0000001aaaaaaRRR1a1WDDDD", "MOVE Y:(Rn + xxx),D / MOVE D,Y:(Rn + xxx)", 0, 0x000},
		{Move_RYea,     "0001deffW1MMMRRR????????", "(...) S1,D1 Y:ea,D2 / (...) S1,D1 S2,Y:ea / (...) S1,D1 #xxxx,D2", 3, 0x000},
		{Move_Y0ABYea,  "0000100d10MMMRRR????????", "(...) Y0 -> A A -> Y:ea / (...) Y0 -> B B -> Y:ea", 3, 0x000},
		{Move_Lea,      "0100L0LLW1MMMRRR????????", "(...) L:ea,D / (...) S,L:ea", 3, 0x000},
		{Move_Laa,      "0100L0LLW0aaaaaa????????", "(...) L:aa,D / (...) S,L:aa", 0, 0x000},
		{Move_XY,       "1wmmeeffWrrMMRRR????????", "(...) X:<eax>,D1 Y:<eay>,D2 / (...) X:<eax>,D1 S2,Y:<eay> / (...) S1,X:<eax> Y:<eay>,D2 / (...) S1,X:<eax> S2,Y:<eay>", 0, 0x000},
		{Movec_ea,      "00000101W1MMMRRR0S1DDDDD", "MOVE(C) [X or Y]:ea,D1 / MOVE(C) S1,[X or Y]:ea / MOVE(C) #xxxx,D1", 3, 0x000},
		{Movec_aa,      "00000101W0aaaaaa0S1DDDDD", "MOVE(C) [X or Y]:aa,D1 / MOVE(C) S1,[X or Y]:aa", 0, 0x000},
		{Movec_S1D2,    "00000100W1eeeeee1o1DDDDD", "MOVE(C) S1,D2 / MOVE(C) S2,D1", 0, 0x000},
		{Movec_xx,      "00000101iiiiiiii101DDDDD", "MOVE(C) #xx,D1", 0, 0x000},
		{Movem_ea,      "00000111W1MMMRRR10dddddd", "MOVE(M) S,P:ea / MOVE(M) P:ea,D", 1, 0x000},
		{Movem_aa,      "00000111W0aaaaaa00dddddd", "MOVE(M) S,P:aa / MOVE(M) P:aa,D", 0, 0x000},
		{Movep_ppea,    "0000100sW1MMMRRR1Spppppp", "MOVEP [X or Y]:pp,[X or Y]:ea / MOVEP [X or Y]:ea,[X or Y]:pp", 3, 0x000},
		{Movep_Xqqea,   "00000111W1MMMRRR0Sqqqqqq", "MOVEP X:qq,[X or Y]:ea / MOVEP [X or Y]:ea,X:qq", 3, 0x000},
		{Movep_Yqqea,   "00000111W0MMMRRR1Sqqqqqq", "MOVEP Y:qq,[X or Y]:ea / MOVEP [X or Y]:ea,Y:qq", 3, 0x000},
		{Movep_Peapp,   "0000100sW1MMMRRR01pppppp", "MOVEP P:ea,[X or Y]:pp / MOVEP [X or Y]:pp,P:ea", 3, 0x000},
		{Movep_Peaqq,   "000000001WMMMRRR0Sqqqqqq", "MOVEP P:ea,[X or Y]:qq / MOVEP [X or Y]:qq,P:ea", 3, 0x000},
		{Movep_Spp,     "0000100sW1dddddd00pppppp", "MOVEP S,[X or Y]:pp / MOVEP [X or Y]:pp,D", 0, 0x000},
		{Movep_SXqq,    "00000100W1dddddd1q0qqqqq", "MOVEP S,X:qq / MOVEP X:qq,D", 0, 0x000},
		{Movep_SYqq,    "00000100W1dddddd0q1qqqqq", "MOVEP S,Y:qq / MOVEP Y:qq,D", 0, 0x000},
		{Mpy_S1S2,      "????????????????1QQQdk00", "MPY (+/-)S1,S2,D / MPY (+/-)S2,S1,D", 0, 0x100},
		{Mpy_Sn,        "00000001000sssss11QQdk00", "MPY (+/-)S,#n,D", 0, 0x100},
		{Mpysu,         "00000001001001111sdkQQQQ", "MPY su (+/-)S1,S2,D / MPY uu (+/-)S1,S2,D", 0, 0x100},
		{Mpyi,          "0000000101ooooo111qqdk00", "MPYI (+/-)#xxxx,S,D", 2, 0x100},
		{Mpyr_S1S2,     "????????????????1QQQdk01", "MPYR (+/-)S1,S2,D / MPYR (+/-)S2,S1,D", 0, 0x100},
		{Mpyr_Sn,       "00000001000sssss11QQdk01", "MPYR (+/-)S,#n,D", 0, 0x100},
		{Mpyri,         "0000000101ooooo111qqdk01", "MPYRI (+/-)#xxxx,S,D", 2, 0x100},
		{Neg,           "????????????????0011d110", "NEG D", 0, 0x100},
		{Nop,           "000000000000000000000000", "NOP", 0, 0x000},
		{Norm,          "0000000111011RRR0001d101", "NORM Rn,D", 0, 0x100},
		{Normf,         "00001100000111100010sssD", "NORMF S,D", 0, 0x100},
		{Not,           "????????????????0001d111", "NOT D", 0, 0x100},
		{Or_SD,         "????????????????01JJd010", "OR S,D", 0, 0x100},
		{Or_xx,         "0000000101iiiiii10ood010", "OR #xx,D", 0, 0x100},
		{Or_xxxx,       "0000000101ooooo011ood010", "OR #xxxx,D", 2, 0x100},
		{Ori,           "00000000iiiiiiii111110EE", "OR(I) #xx,D", 0, 0x100},
		{Pflush,        "000000000000000000000011", "PFLUSH", 0, 0x008},
		{Pflushun,      "000000000000000000000001", "PFLUSHUN", 0, 0x008},
		{Pfree,         "000000000000000000000010", "PFREE", 0, 0x008},
		{Plock,         "0000101111MMMRRR10000001", "PLOCK ea", 3, 0x008},
		{Plockr,        "000000000000000000001111", "PLOCKR xxxx", 8, 0x008},
		{Punlock,       "0000101011MMMRRR10000001", "PUNLOCK ea", 3, 0x008},
		{Punlockr,      "000000000000000000001110", "PUNLOCKR xxxx", 8, 0x008},
		{Rep_ea,        "0000011001MMMRRR0S100000", "REP [X or Y]:ea", 0, 0x042},
		{Rep_aa,        "0000011000aaaaaa0S100000", "REP [X or Y]:aa", 0, 0x042},
		{Rep_xxx,       "00000110iiiiiiii1o1ohhhh", "REP #xxx", 0, 0x022},
		{Rep_S,         "0000011011dddddd00100000", "REP S", 0, 0x042},
		{Reset,         "00000000000000001o0o0100", "RESET", 0, 0x000},
		{Rnd,           "????????????????0001d001", "RND D", 0, 0x100},
		{Rol,           "????????????????0011d111", "ROL D", 0, 0x100},
		{Ror,           "????????????????0010d111", "ROR D", 0, 0x100},
		{Rti,           "000000000000000000000100", "RTI", 0, 0x210},
		{Rts,           "000000000000000000001100", "RTS", 0, 0x010},
		{Sbc,           "????????????????001Jd101", "SBC S,D", 0, 0x100},
		{Stop,          "00000000000000001o0o0111", "STOP", 0, 0x000},
		{Sub_SD,        "????????????????0JJJd100", "SUB S,D", 0, 0x100},
		{Sub_xx,        "0000000101iiiiii10ood100", "SUB #xx,D", 0, 0x100},
		{Sub_xxxx,      "0000000101ooooo011ood100", "SUB #xxxx,D", 2, 0x100},
		{Subl,          "????????????????0001d110", "SUBL S,D", 0, 0x100},
		{Subr,          "????????????????0000d110", "SUBR S,D", 0, 0x100},
		{Tcc_S1D1,      "00000010CCCC0ooo0JJJdooo", "Tcc S1,D1", 0, 0x004},
		{Tcc_S1D1S2D2,  "00000011CCCCottt0JJJdTTT", "Tcc S1,D1 S2,D2", 0, 0x004},
		{Tcc_S2D2,      "00000010CCCC1ttt0ooooTTT", "Tcc S2,D2", 0, 0x004},
		{Tfr,           "????????????????0JJJd001", "TFR S,D", 0, 0x100},
		{Trap,          "000000000000000000000110", "TRAP", 0, 0x000},
		{Trapcc,        "00000000000000000001CCCC", "TRAPcc", 0, 0x004},
		{Tst,           "????????????????0000d011", "TST S", 0, 0x100},
		{Vsl,           "0000101S11MMMRRR110i0000", "VSL S,i,L:ea", 0, 0x100},
		{Wait,          "00000000000000001o0o0110", "WAIT", 0, 0x000},
		{ResolveCache,  "000000000000000000000000", "ResolveCache", 0, 0x000},
		{Parallel,      "000000000000000000000000", "Parallel", 0, 0x000},
	};
	// clang-format on

	namespace
	{
		constexpr bool rowsInIdOrder()
		{
			for (int i = 0; i < InstructionCount; ++i)
			{
				if (g_opcodes[i].instruction != i)
					return false;
				for (int c = 0; c < 24; ++c)
				{
					if (g_opcodes[i].pattern[c] == 0)
						return false;
				}
				if (g_opcodes[i].pattern[24] != 0)
					return false;
			}
			return true;
		}
		static_assert(rowsInIdOrder(), "every row sits at its id and has a 24-character pattern");

		struct FieldSpelling
		{
			char letter;
			uint32_t length;
		};

		// clang-format off
		constexpr FieldSpelling g_fieldSpellings[Field_COUNT] = {
			{'a', 1}, {'a', 3}, {'a', 4}, {'a', 5}, {'a', 6}, {'a', 12},
			{'b', 5},
			{'C', 4},
			{'d', 1}, {'d', 2}, {'d', 3}, {'d', 4}, {'d', 5}, {'d', 6},
			{'D', 1}, {'D', 4}, {'D', 5}, {'D', 6},
			{'e', 1}, {'e', 2}, {'E', 2}, {'e', 5}, {'e', 6},
			{'f', 2}, {'F', 1},
			{'g', 3},
			{'h', 4},
			{'i', 1}, {'i', 5}, {'i', 6}, {'i', 8},
			{'J', 1}, {'J', 2}, {'J', 3},
			{'k', 1},
			{'L', 1}, {'L', 2},
			{'m', 2}, {'M', 2}, {'M', 3},
			{'p', 6},
			{'q', 2}, {'q', 3}, {'q', 1}, {'q', 5}, {'q', 6},
			{'Q', 2}, {'Q', 3}, {'Q', 4},
			{'r', 2}, {'R', 3},
			{'s', 1}, {'s', 3}, {'s', 4}, {'s', 5},
			{'S', 1}, {'S', 3},
			{'t', 3}, {'T', 3},
			{'w', 1}, {'W', 1},
			{'l', 1},
			{'o', 1}, {'o', 2}, {'o', 3}, {'o', 4}, {'o', 5}, {'o', 6},
			{'?', 8},
			{'?', 16},
		};
		// clang-format on

		// A field is the first run of its letter with exactly its length; a letter that occurs
		// in runs of several lengths gives several fields ("aaaa0aaaaa").
		constexpr FieldInfo findField(const char* _pattern, FieldSpelling _f)
		{
			int i = 0;
			while (i < 24)
			{
				if (_pattern[i] != _f.letter)
				{
					++i;
					continue;
				}
				int run = 0;
				while (i + run < 24 && _pattern[i + run] == _f.letter)
					++run;
				if (static_cast<uint32_t>(run) == _f.length)
				{
					const uint32_t shift = 24 - _f.length - static_cast<uint32_t>(i);
					return {shift, _f.length, (1u << _f.length) - 1};
				}
				i += run;
			}
			return {0, 0, 0};
		}

		constexpr FieldTable buildFieldTable()
		{
			FieldTable t{};
			for (int i = 0; i < InstructionCount; ++i)
			{
				for (uint32_t f = 0; f < Field_COUNT; ++f)
					t.info[i][f] = findField(g_opcodes[i].pattern, g_fieldSpellings[f]);
			}
			return t;
		}

	} // namespace

	constexpr FieldTable g_fieldTable = buildFieldTable();

} // namespace dsp56k
