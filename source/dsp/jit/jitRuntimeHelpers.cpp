#include "dsp/jit/jitRuntimeHelpers.h"

#include "dsp/core/assert.h"
#include "dsp/core/dsp.h"

#include <algorithm>

namespace dsp56k
{
	namespace
	{
		TWord skipEsaiWaitOverQuietTicks(DSP& _dsp, const uint32_t _address, const uint32_t _instructionId)
		{
			constexpr uint32_t Tick = DSP::PeripheralTickInstructions;
			// The ticks from the next one on that the wait's passes would make as quiet ticks
			// (emitQuietTick's test): before quietUntil, while the hook is the plain one and no
			// one has ended the quiet span, no more than translated code may still make. The
			// first tick that is not quiet bounds the query as the next tick would: it may run the
			// maps, and the frame-sync bit changes only there.
			const uint32_t next = _dsp.nextPeripheralTick;
			uint32_t quiet = 0;
			const auto untilLoud = static_cast<int32_t>(_dsp.quietUntil - next);
			if (untilLoud > 0 && _dsp.getExecHook() == &DSP::execPeripheralsIfDue &&
				_dsp.quietEnds.load(std::memory_order_relaxed) == _dsp.quietEndsSeen)
			{
				quiet = std::min(_dsp.quietTicksInBlocks, (static_cast<uint32_t>(untilLoud) + Tick - 1) / Tick);
			}
			_dsp.nextPeripheralTick = next + quiet * Tick;
			const TWord skip = _dsp.getPeriph(0)->read(_address, _instructionId); // X
			_dsp.nextPeripheralTick = next;

			// The ticks before the pass the skip lands in, made as the passes' idle tests would
			// have made them, each at its own ICTR (the maps catch up from the latest). A tick at
			// the landing pass itself is that pass's own idle test's.
			const auto beyond = static_cast<int32_t>(_dsp.reg.ictr + skip - next);
			if (beyond > 0)
			{
				const uint32_t passed = (static_cast<uint32_t>(beyond) - 1) / Tick + 1;
				_dsp.nextPeripheralTick = next + passed * Tick;
				_dsp.lastTickIctr = next + (passed - 1) * Tick;
				_dsp.quietTicksInBlocks -= passed;
				_dsp.quietTicksSkipped = true;
			}
			return skip;
		}
	} // namespace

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

	TWord JitRuntimeHelpers::skipEsaiWait(DSP* _dsp, uint32_t _address, uint32_t _instructionId)
	{
		DSP56K_JIT_CHECK_CALL_ALIGNMENT();
		return skipEsaiWaitOverQuietTicks(*_dsp, _address, _instructionId);
	}

#if !defined(_WIN32)
	TWord JitRuntimeHelpers::skipEsaiWaitHost(DSP* _dsp, uint32_t _address, uint32_t _instructionId)
	{
		DSP56K_JIT_CHECK_CALL_ALIGNMENT();
		return skipEsaiWaitOverQuietTicks(*_dsp, _address, _instructionId);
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
