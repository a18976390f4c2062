#include "dsp/jitops/jitOpEmitter.h"

#include "dsp/core/logging.h"

#include <atomic>

// Hardware loops and repeats: DO and DOR in every form with their loop end, ENDDO, BRKcc and REP.

namespace dsp56k
{
	void JitOpEmitter::loopTermination(const Gp&)
	{
		// The DO and DOR emitters, and with them the termination that pops the loop, are not built
		// yet: until then a block ending at a loop end only stops counting.
		static std::atomic<bool> reported{false};
		if (!reported.exchange(true))
			LOG("No code generator yet for the end of a DO loop");
	}
} // namespace dsp56k
