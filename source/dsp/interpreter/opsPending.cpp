#include "dsp/core/dsp.h"

// Instructions whose family file does not exist yet. Each reports itself through the
// not-implemented report and otherwise acts as NOP. A family file that implements a handler
// removes its name here (a handler defined twice does not link).

// clang-format off
#define DSP56K_PENDING_HANDLERS(P) \
	P(Bcc_xxxx) \
	P(Bcc_xxx) \
	P(Bcc_Rn) \
	P(Bchg_ea) \
	P(Bchg_aa) \
	P(Bchg_pp) \
	P(Bchg_qq) \
	P(Bchg_D) \
	P(Bclr_ea) \
	P(Bclr_aa) \
	P(Bclr_pp) \
	P(Bclr_qq) \
	P(Bclr_D) \
	P(Bra_xxxx) \
	P(Bra_xxx) \
	P(Bra_Rn) \
	P(Brclr_ea) \
	P(Brclr_aa) \
	P(Brclr_pp) \
	P(Brclr_qq) \
	P(Brclr_S) \
	P(Brkcc) \
	P(Brset_ea) \
	P(Brset_aa) \
	P(Brset_pp) \
	P(Brset_qq) \
	P(Brset_S) \
	P(Bscc_xxxx) \
	P(Bscc_xxx) \
	P(Bscc_Rn) \
	P(Bsclr_ea) \
	P(Bsclr_aa) \
	P(Bsclr_pp) \
	P(Bsclr_qq) \
	P(Bsclr_S) \
	P(Bset_ea) \
	P(Bset_aa) \
	P(Bset_pp) \
	P(Bset_qq) \
	P(Bset_D) \
	P(Bsr_xxxx) \
	P(Bsr_xxx) \
	P(Bsr_Rn) \
	P(Bsset_ea) \
	P(Bsset_aa) \
	P(Bsset_pp) \
	P(Bsset_qq) \
	P(Bsset_S) \
	P(Btst_ea) \
	P(Btst_aa) \
	P(Btst_pp) \
	P(Btst_qq) \
	P(Btst_D) \
	P(Debug) \
	P(Debugcc) \
	P(Do_ea) \
	P(Do_aa) \
	P(Do_xxx) \
	P(Do_S) \
	P(Do_Forever) \
	P(Dor_ea) \
	P(Dor_aa) \
	P(Dor_xxx) \
	P(Dor_S) \
	P(Dor_Forever) \
	P(Enddo) \
	P(Ifcc) \
	P(Ifcc_U) \
	P(Illegal) \
	P(Jcc_xxx) \
	P(Jcc_ea) \
	P(Jclr_ea) \
	P(Jclr_aa) \
	P(Jclr_pp) \
	P(Jclr_qq) \
	P(Jclr_S) \
	P(Jscc_xxx) \
	P(Jscc_ea) \
	P(Jsclr_ea) \
	P(Jsclr_aa) \
	P(Jsclr_pp) \
	P(Jsclr_qq) \
	P(Jsclr_S) \
	P(Jset_ea) \
	P(Jset_aa) \
	P(Jset_pp) \
	P(Jset_qq) \
	P(Jset_S) \
	P(Jsset_ea) \
	P(Jsset_aa) \
	P(Jsset_pp) \
	P(Jsset_qq) \
	P(Jsset_S) \
	P(Lra_Rn) \
	P(Lra_xxxx) \
	P(Lua_ea) \
	P(Lua_Rn) \
	P(Norm) \
	P(Normf) \
	P(Pflush) \
	P(Pflushun) \
	P(Pfree) \
	P(Plock) \
	P(Plockr) \
	P(Punlock) \
	P(Punlockr) \
	P(Rep_ea) \
	P(Rep_aa) \
	P(Rep_xxx) \
	P(Rep_S) \
	P(Reset) \
	P(Stop) \
	P(Tcc_S1D1) \
	P(Tcc_S1D1S2D2) \
	P(Tcc_S2D2) \
	P(Trap) \
	P(Trapcc) \
	P(Wait)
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
