#include "dsp/jitops/jitOpEmitter.h"

// Multiply and multiply-accumulate: MPY, MPYR, MAC, MACR in their S1,S2 and S,#n forms, the su/uu forms, MPYI and DMAC.
// The emitters of this family are listed in jitOpsCoverage.h; those still Pending there have none
// yet (README.md beside the translator's sources says how to add one).

namespace dsp56k
{
} // namespace dsp56k
