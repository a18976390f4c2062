#include "dsp/core/dsp.h"

// Instructions whose family file does not exist yet. Each reports itself through the
// not-implemented report and otherwise acts as NOP. A family file that implements a handler
// removes its name here (a handler defined twice does not link).

// clang-format off
#define DSP56K_PENDING_HANDLERS(P) \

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
