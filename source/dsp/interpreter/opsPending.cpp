#include "dsp/core/dsp.h"

// Instructions whose family file does not exist yet. Each reports itself through the
// not-implemented report and otherwise acts as NOP. A family file that implements a handler
// removes its name here (a handler defined twice does not link).

// clang-format off
#define DSP56K_PENDING_HANDLERS(P) \
	P(Abs) P(Adc) P(Add_SD) P(Add_xx) P(Add_xxxx) P(Addl) \
	P(Addr) P(And_SD) P(And_xx) P(And_xxxx) P(Andi) P(Asl_D) \
	P(Asl_ii) P(Asl_S1S2D) P(Asr_D) P(Asr_ii) P(Asr_S1S2D) \
	P(Clb) P(Clr) \
	P(Cmp_S1S2) P(Cmp_xx) P(Cmp_xxxx) P(Cmpm) P(Cmpu) \
	P(Dec) P(Div) P(Dmac) \
	P(Eor_SD) P(Eor_xx) P(Eor_xxxx) \
	P(Extract_S1S2) P(Extract_CO) P(Extractu_S1S2) P(Extractu_CO) \
	P(Inc) P(Insert_S1S2) P(Insert_CO) \
	P(Lsl_D) P(Lsl_ii) P(Lsl_SD) P(Lsr_D) P(Lsr_ii) P(Lsr_SD) \
	P(Mac_S1S2) P(Mac_Sn) P(Maci) P(Macsu) \
	P(Macr_S1S2) P(Macr_Sn) P(Macri) P(Max) P(Maxm) P(Merge) \
	P(Move_Nop) P(Move_xx) P(Move_SD) P(Move_ea) P(Move_XRnxxxx) P(Move_XRnxxx) \
	P(Move_XeaR) P(Move_ABXeaX0) P(Move_YRnxxxx) P(Move_YRnxxx) P(Move_RYea) P(Move_Y0ABYea) \
	P(Move_Lea) P(Move_Laa) P(Move_XY) P(Movec_ea) P(Movec_aa) P(Movec_S1D2) \
	P(Movec_xx) P(Movem_ea) P(Movem_aa) P(Movep_ppea) P(Movep_Xqqea) P(Movep_Yqqea) \
	P(Movep_Peapp) P(Movep_Peaqq) P(Movep_Spp) P(Movep_SXqq) P(Movep_SYqq) P(Mpy_S1S2) \
	P(Mpy_Sn) P(Mpysu) P(Mpyi) P(Mpyr_S1S2) P(Mpyr_Sn) P(Mpyri) \
	P(Neg) P(Not) P(Or_SD) P(Or_xx) \
	P(Or_xxxx) P(Ori) \
	P(Rnd) P(Rol) P(Ror) P(Sbc) \
	P(Sub_SD) P(Sub_xx) P(Sub_xxxx) P(Subl) P(Subr) \
	P(Tfr) \
	P(Tst) P(Vsl)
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
