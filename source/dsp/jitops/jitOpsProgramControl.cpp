#include "dsp/jitops/jitOpEmitter.h"

// Other program control: DEBUG, DEBUGcc, IFcc, IFcc.U, LUA, the cache instructions, RESET, STOP and WAIT.
// The emitters of this family are listed in jitOpsCoverage.h; those still Pending there have none
// yet (README.md beside the translator's sources says how to add one).

namespace dsp56k
{
} // namespace dsp56k
