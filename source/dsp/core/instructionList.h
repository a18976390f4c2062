#pragma once

// Every instruction id of the opcode table, in id order, as one list for the code that needs a
// name or a handler per id (the handler declarations of the DSP, the interpreter's jump table).
// I(name) is an instruction with a handler of its own; V(name) one that exists only as
// specialised variants and has no base handler. The order must stay that of dsp56k::Instruction;
// the jump table checks it at compile time.

// clang-format off
#define DSP56K_INSTRUCTION_LIST(I, V) \
	I(Abs) I(Adc) I(Add_SD) I(Add_xx) I(Add_xxxx) I(Addl) \
	I(Addr) I(And_SD) I(And_xx) I(And_xxxx) I(Andi) I(Asl_D) \
	I(Asl_ii) I(Asl_S1S2D) I(Asr_D) I(Asr_ii) I(Asr_S1S2D) I(Bcc_xxxx) \
	I(Bcc_xxx) I(Bcc_Rn) I(Bchg_ea) I(Bchg_aa) I(Bchg_pp) I(Bchg_qq) \
	I(Bchg_D) I(Bclr_ea) I(Bclr_aa) I(Bclr_pp) I(Bclr_qq) I(Bclr_D) \
	I(Bra_xxxx) I(Bra_xxx) I(Bra_Rn) I(Brclr_ea) I(Brclr_aa) I(Brclr_pp) \
	I(Brclr_qq) I(Brclr_S) I(Brkcc) I(Brset_ea) I(Brset_aa) I(Brset_pp) \
	I(Brset_qq) I(Brset_S) I(Bscc_xxxx) I(Bscc_xxx) I(Bscc_Rn) I(Bsclr_ea) \
	I(Bsclr_aa) I(Bsclr_pp) I(Bsclr_qq) I(Bsclr_S) I(Bset_ea) I(Bset_aa) \
	I(Bset_pp) I(Bset_qq) I(Bset_D) I(Bsr_xxxx) I(Bsr_xxx) I(Bsr_Rn) \
	I(Bsset_ea) I(Bsset_aa) I(Bsset_pp) I(Bsset_qq) I(Bsset_S) I(Btst_ea) \
	I(Btst_aa) I(Btst_pp) I(Btst_qq) I(Btst_D) I(Clb) I(Clr) \
	I(Cmp_S1S2) I(Cmp_xx) I(Cmp_xxxx) I(Cmpm) I(Cmpu) I(Debug) \
	I(Debugcc) I(Dec) I(Div) I(Dmac) I(Do_ea) I(Do_aa) \
	I(Do_xxx) I(Do_S) I(Do_Forever) I(Dor_ea) I(Dor_aa) I(Dor_xxx) \
	I(Dor_S) I(Dor_Forever) I(Enddo) I(Eor_SD) I(Eor_xx) I(Eor_xxxx) \
	I(Extract_S1S2) I(Extract_CO) I(Extractu_S1S2) I(Extractu_CO) I(Ifcc) I(Ifcc_U) \
	I(Illegal) I(Inc) I(Insert_S1S2) I(Insert_CO) I(Jcc_xxx) I(Jcc_ea) \
	I(Jclr_ea) I(Jclr_aa) I(Jclr_pp) I(Jclr_qq) I(Jclr_S) I(Jmp_ea) \
	I(Jmp_xxx) I(Jscc_xxx) I(Jscc_ea) I(Jsclr_ea) I(Jsclr_aa) I(Jsclr_pp) \
	I(Jsclr_qq) I(Jsclr_S) I(Jset_ea) I(Jset_aa) I(Jset_pp) I(Jset_qq) \
	I(Jset_S) I(Jsr_ea) I(Jsr_xxx) I(Jsset_ea) I(Jsset_aa) I(Jsset_pp) \
	I(Jsset_qq) I(Jsset_S) I(Lra_Rn) I(Lra_xxxx) I(Lsl_D) I(Lsl_ii) \
	I(Lsl_SD) I(Lsr_D) I(Lsr_ii) I(Lsr_SD) I(Lua_ea) I(Lua_Rn) \
	I(Mac_S1S2) I(Mac_Sn) I(Maci) I(Macsu) I(Macr_S1S2) I(Macr_Sn) \
	I(Macri) I(Max) I(Maxm) I(Merge) I(Move_Nop) I(Move_xx) \
	I(Move_SD) I(Move_ea) V(Move_Xea) V(Move_Xaa) I(Move_XRnxxxx) I(Move_XRnxxx) \
	I(Move_XeaR) I(Move_ABXeaX0) V(Move_Yea) V(Move_Yaa) I(Move_YRnxxxx) I(Move_YRnxxx) \
	I(Move_RYea) I(Move_Y0ABYea) I(Move_Lea) I(Move_Laa) I(Move_XY) I(Movec_ea) \
	I(Movec_aa) I(Movec_S1D2) I(Movec_xx) I(Movem_ea) I(Movem_aa) I(Movep_ppea) \
	I(Movep_Xqqea) I(Movep_Yqqea) I(Movep_Peapp) I(Movep_Peaqq) I(Movep_Spp) I(Movep_SXqq) \
	I(Movep_SYqq) I(Mpy_S1S2) I(Mpy_Sn) I(Mpysu) I(Mpyi) I(Mpyr_S1S2) \
	I(Mpyr_Sn) I(Mpyri) I(Neg) I(Nop) I(Norm) I(Normf) \
	I(Not) I(Or_SD) I(Or_xx) I(Or_xxxx) I(Ori) I(Pflush) \
	I(Pflushun) I(Pfree) I(Plock) I(Plockr) I(Punlock) I(Punlockr) \
	I(Rep_ea) I(Rep_aa) I(Rep_xxx) I(Rep_S) I(Reset) I(Rnd) \
	I(Rol) I(Ror) I(Rti) I(Rts) I(Sbc) I(Stop) \
	I(Sub_SD) I(Sub_xx) I(Sub_xxxx) I(Subl) I(Subr) I(Tcc_S1D1) \
	I(Tcc_S1D1S2D2) I(Tcc_S2D2) I(Tfr) I(Trap) I(Trapcc) I(Tst) \
	I(Vsl) I(Wait) I(ResolveCache) I(Parallel)
// clang-format on
