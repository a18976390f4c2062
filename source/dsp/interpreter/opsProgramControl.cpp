#include "dsp/core/dsp.h"

// Program control other than jumps and loops.

namespace dsp56k
{
	void DSP::op_Nop(DSP&, TWord) {}
} // namespace dsp56k
