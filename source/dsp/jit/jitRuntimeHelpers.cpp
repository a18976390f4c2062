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

#if !defined(_WIN32)
	TWord JitRuntimeHelpers::readPeriphHost(DSP* _dsp, uint32_t _index, uint32_t _address, uint32_t _instructionId)
	{
		DSP56K_JIT_CHECK_CALL_ALIGNMENT();
		return _dsp->getPeriph(_index)->read(_address, _instructionId);
	}

	void JitRuntimeHelpers::writePeriphHost(DSP* _dsp, uint32_t _index, uint32_t _address, uint32_t _value)
	{
		DSP56K_JIT_CHECK_CALL_ALIGNMENT();
		_dsp->getPeriph(_index)->write(_address, _value);
	}
#endif

	void JitRuntimeHelpers::debug(DSP* _dsp, uint32_t _op)
	{
		DSP56K_JIT_CHECK_CALL_ALIGNMENT();
		DSP::op_Debug(*_dsp, _op);
	}

	void JitRuntimeHelpers::reset(DSP* _dsp, uint32_t)
	{
		DSP56K_JIT_CHECK_CALL_ALIGNMENT();
		_dsp->resetPeripherals();
	}

	void JitRuntimeHelpers::pflushun(DSP*, uint32_t)
	{
		DSP56K_JIT_CHECK_CALL_ALIGNMENT();
	}

	void JitRuntimeHelpers::pfree(DSP* _dsp, uint32_t)
	{
		DSP56K_JIT_CHECK_CALL_ALIGNMENT();
		_dsp->getInstructionCache().unlockAll();
	}

	uint32_t JitRuntimeHelpers::plock(DSP* _dsp, uint32_t _address)
	{
		DSP56K_JIT_CHECK_CALL_ALIGNMENT();
		auto& cache = _dsp->getInstructionCache();
		const uint32_t sector = cache.lookup(_address);
		if (sector != InstructionCache::NoSector)
			cache.getLockFlags()[sector] = 1;
		return sector;
	}
} // namespace dsp56k
