#include "dsp/jitops/jitOpEmitter.h"

// Single-bit operations: BCHG, BCLR, BSET and BTST on memory at ea, aa, pp, qq and on registers.
// The emitters of this family are listed in jitOpsCoverage.h; those still Pending there have none
// yet (README.md beside the translator's sources says how to add one).

namespace dsp56k
{
} // namespace dsp56k
