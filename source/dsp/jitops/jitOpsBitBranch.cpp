#include "dsp/jitops/jitOpEmitter.h"

// Bit-test branches: BRCLR, BRSET, BSCLR, BSSET, JCLR, JSET, JSCLR and JSSET in their five operand forms.
// The emitters of this family are listed in jitOpsCoverage.h; those still Pending there have none
// yet (README.md beside the translator's sources says how to add one).

namespace dsp56k
{
} // namespace dsp56k
