#include "dsp/jitops/jitOpEmitter.h"

// Condition evaluation and conditional emission (no instruction ids of its own): the sixteen DSP
// conditions and the code that runs only when one holds, for the branch, loop and IFcc families.

namespace dsp56k
{
} // namespace dsp56k
