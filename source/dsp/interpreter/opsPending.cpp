#include "dsp/core/dsp.h"

// Instructions whose family file does not exist yet. Each reports itself through the
// not-implemented report and otherwise acts as NOP. A family file that implements a handler
// removes its name here (a handler defined twice does not link).

// clang-format off
#define DSP56K_PENDING_HANDLERS(P) \
	P(Abs) P(Adc) P(Add_SD) P(Add_xx) P(Add_xxxx) P(Addl) \
	P(Addr) P(And_SD) P(And_xx) P(And_xxxx) P(Andi) P(Asl_D) \
	P(Asl_ii) P(Asl_S1S2D) P(Asr_D) P(Asr_ii) P(Asr_S1S2D) P(Bcc_xxxx) \
	P(Bcc_xxx) P(Bcc_Rn) P(Bchg_ea) P(Bchg_aa) P(Bchg_pp) P(Bchg_qq) \
	P(Bchg_D) P(Bclr_ea) P(Bclr_aa) P(Bclr_pp) P(Bclr_qq) P(Bclr_D) \
	P(Bra_xxxx) P(Bra_xxx) P(Bra_Rn) P(Brclr_ea) P(Brclr_aa) P(Brclr_pp) \
	P(Brclr_qq) P(Brclr_S) P(Brkcc) P(Brset_ea) P(Brset_aa) P(Brset_pp) \
	P(Brset_qq) P(Brset_S) P(Bscc_xxxx) P(Bscc_xxx) P(Bscc_Rn) P(Bsclr_ea) \
	P(Bsclr_aa) P(Bsclr_pp) P(Bsclr_qq) P(Bsclr_S) P(Bset_ea) P(Bset_aa) \
	P(Bset_pp) P(Bset_qq) P(Bset_D) P(Bsr_xxxx) P(Bsr_xxx) P(Bsr_Rn) \
	P(Bsset_ea) P(Bsset_aa) P(Bsset_pp) P(Bsset_qq) P(Bsset_S) P(Btst_ea) \
	P(Btst_aa) P(Btst_pp) P(Btst_qq) P(Btst_D) P(Clb) P(Clr) \
	P(Cmp_S1S2) P(Cmp_xx) P(Cmp_xxxx) P(Cmpm) P(Cmpu) P(Debug) \
	P(Debugcc) P(Dec) P(Div) P(Dmac) P(Do_ea) P(Do_aa) \
	P(Do_xxx) P(Do_S) P(Do_Forever) P(Dor_ea) P(Dor_aa) P(Dor_xxx) \
	P(Dor_S) P(Dor_Forever) P(Enddo) P(Eor_SD) P(Eor_xx) P(Eor_xxxx) \
	P(Extract_S1S2) P(Extract_CO) P(Extractu_S1S2) P(Extractu_CO) P(Ifcc) P(Ifcc_U) \
	P(Illegal) P(Inc) P(Insert_S1S2) P(Insert_CO) P(Jcc_xxx) P(Jcc_ea) \
	P(Jclr_ea) P(Jclr_aa) P(Jclr_pp) P(Jclr_qq) P(Jclr_S) P(Jscc_xxx) \
	P(Jscc_ea) P(Jsclr_ea) P(Jsclr_aa) P(Jsclr_pp) P(Jsclr_qq) P(Jsclr_S) \
	P(Jset_ea) P(Jset_aa) P(Jset_pp) P(Jset_qq) P(Jset_S) P(Jsset_ea) \
	P(Jsset_aa) P(Jsset_pp) P(Jsset_qq) P(Jsset_S) P(Lra_Rn) P(Lra_xxxx) \
	P(Lsl_D) P(Lsl_ii) P(Lsl_SD) P(Lsr_D) P(Lsr_ii) P(Lsr_SD) \
	P(Lua_ea) P(Lua_Rn) P(Mac_S1S2) P(Mac_Sn) P(Maci) P(Macsu) \
	P(Macr_S1S2) P(Macr_Sn) P(Macri) P(Max) P(Maxm) P(Merge) \
	P(Move_Nop) P(Move_xx) P(Move_SD) P(Move_ea) P(Move_XRnxxxx) P(Move_XRnxxx) \
	P(Move_XeaR) P(Move_ABXeaX0) P(Move_YRnxxxx) P(Move_YRnxxx) P(Move_RYea) P(Move_Y0ABYea) \
	P(Move_Lea) P(Move_Laa) P(Move_XY) P(Movec_ea) P(Movec_aa) P(Movec_S1D2) \
	P(Movec_xx) P(Movem_ea) P(Movem_aa) P(Movep_ppea) P(Movep_Xqqea) P(Movep_Yqqea) \
	P(Movep_Peapp) P(Movep_Peaqq) P(Movep_Spp) P(Movep_SXqq) P(Movep_SYqq) P(Mpy_S1S2) \
	P(Mpy_Sn) P(Mpysu) P(Mpyi) P(Mpyr_S1S2) P(Mpyr_Sn) P(Mpyri) \
	P(Neg) P(Norm) P(Normf) P(Not) P(Or_SD) P(Or_xx) \
	P(Or_xxxx) P(Ori) P(Pflush) P(Pflushun) P(Pfree) P(Plock) \
	P(Plockr) P(Punlock) P(Punlockr) P(Rep_ea) P(Rep_aa) P(Rep_xxx) \
	P(Rep_S) P(Reset) P(Rnd) P(Rol) P(Ror) P(Sbc) \
	P(Stop) P(Sub_SD) P(Sub_xx) P(Sub_xxxx) P(Subl) P(Subr) \
	P(Tcc_S1D1) P(Tcc_S1D1S2D2) P(Tcc_S2D2) P(Tfr) P(Trap) P(Trapcc) \
	P(Tst) P(Vsl) P(Wait)
// clang-format on

namespace dsp56k
{
#define DSP56K_PENDING(name)                                                                                                               \
	void DSP::op_##name(DSP& _dsp, TWord)                                                                                                  \
	{                                                                                                                                      \
		_dsp.errNotImplemented(Opcodes::getOpcodeInfo(name).syntax);                                                                       \
	}
	DSP56K_PENDING_HANDLERS(DSP56K_PENDING)
#undef DSP56K_PENDING
} // namespace dsp56k
