#include "dsp/jitops/jitOpEmitter.h"

// Logic, shifts and bit fields: AND, OR, EOR, NOT, ANDI/ORI on MR, CCR, COM and EOM, ASL, ASR, LSL, LSR in their three forms, ROL, INSERT
// and EXTRACTU. The emitters of this family are listed in jitOpsCoverage.h; those still Pending there have none yet (README.md beside the
// translator's sources says how to add one).

namespace dsp56k
{
} // namespace dsp56k
