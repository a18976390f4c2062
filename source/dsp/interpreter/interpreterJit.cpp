#include "dsp/interpreter/interpreterJit.h"

#include "dsp/core/dsp.h"

#include <algorithm>

namespace dsp56k
{
	InterpreterJit::InterpreterJit(DSP& _dsp) : IJit(_dsp)
	{
		// The P size is known from the memory alone; the registers are not read here.
		const auto size = _dsp.memory().areaSize(MemArea_P);
		m_entries.resize(size, &InterpreterJit::entryStep);
		m_vectorEntries.resize(std::min<TWord>(size, VectorCount), &InterpreterJit::entryVector);
	}

	std::unique_ptr<IJit> InterpreterJit::create(DSP& _dsp)
	{
		return std::make_unique<InterpreterJit>(_dsp);
	}

	void InterpreterJit::selectChain()
	{
		setCurrentChain(m_entries.data(), m_vectorEntries.data(), computeModeKey(getDSP().reg));
	}

	void InterpreterJit::resolveOpCache(TWord _opcode)
	{
		getDSP().resolveOpCacheEntry(_opcode);
	}

	void InterpreterJit::entryStep(IJit* _jit, TWord _pc)
	{
		interpretStep(_jit->getDSP(), _pc);
	}

	void InterpreterJit::entryVector(IJit* _jit, TWord _pc)
	{
		interpretVector(_jit->getDSP(), _pc);
	}

	void InterpreterJit::interpretStep(DSP& _dsp, TWord _pc)
	{
		_dsp.pcCurrentInstruction = _pc;
		const TWord op = _dsp.fetchPC();
		_dsp.execOp(op);
	}

	void InterpreterJit::interpretVector(DSP& _dsp, TWord _vector)
	{
		const TWord interruptedPC = _dsp.reg.pc;
		const auto pSize = _dsp.memory().areaSize(MemArea_P);

		// The words up to the end of the vector's pair: both of an interrupt's vector, or the
		// second alone when the translator hands over after the first.
		const TWord end = (_vector | 1) + 1;
		TWord addr = _vector;
		while (addr < end && addr < pSize)
		{
			TWord op;
			_dsp.pcCurrentInstruction = addr;
			_dsp.memReadOpcode(addr, op, _dsp.opWordB);
			// A subroutine jump taken here turns the interrupt long (DSP::jsr), which ends it.
			_dsp.execOp(op);
			if (_dsp.reg.pc != interruptedPC || _dsp.processingMode != DSP::ProcessingFastInterrupt)
				return;
			addr += _dsp.opWordCount;
		}
	}
} // namespace dsp56k
