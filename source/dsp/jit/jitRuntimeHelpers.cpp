#include "dsp/jit/jitRuntimeHelpers.h"

#include "dsp/core/assert.h"
#include "dsp/core/dsp.h"

namespace dsp56k
{
	void JitRuntimeHelpers::writeMemWord(DSP* _dsp, uint32_t _area, uint32_t _address, uint32_t _value)
	{
		DSP56K_JIT_CHECK_CALL_ALIGNMENT();
		auto area = static_cast<EMemArea>(_area);
		_dsp->memory().set(area, _address, _value);
	}

	TWord JitRuntimeHelpers::readPeriph(DSP* _dsp, uint32_t _index, uint32_t _address, uint32_t _instructionId)
	{
		DSP56K_JIT_CHECK_CALL_ALIGNMENT();
		return _dsp->getPeriph(_index)->read(_address, _instructionId);
	}

	void JitRuntimeHelpers::writePeriph(DSP* _dsp, uint32_t _index, uint32_t _address, uint32_t _value)
	{
		DSP56K_JIT_CHECK_CALL_ALIGNMENT();
		_dsp->getPeriph(_index)->write(_address, _value);
	}
} // namespace dsp56k
