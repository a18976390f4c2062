#include "dsp/interpreter/interpreterJit.h"

#include "dsp/core/dsp.h"

#include <algorithm>

namespace dsp56k
{
	namespace
	{
		bool isSubroutineJump(const Opcodes& _opcodes, TWord _op)
		{
			Instruction first, second;
			_opcodes.getInstructionTypes(_op, first, second);
			const auto flags = Opcodes::getFlags(first, second);
			return (flags & OpcodeInfo::PushesStack) && !(flags & (OpcodeInfo::Loop | OpcodeInfo::DoLoop));
		}
	} // namespace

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

		TWord addr = _vector;
		while (addr < _vector + 2 && addr < pSize)
		{
			TWord op;
			_dsp.pcCurrentInstruction = addr;
			_dsp.memReadOpcode(addr, op, _dsp.opWordB);
			const auto sp = _dsp.reg.sp;
			_dsp.execOp(op);

			if (_dsp.reg.sp != sp && isSubroutineJump(_dsp.getOpcodes(), op))
			{
				_dsp.enterLongInterrupt();
				return;
			}
			if (_dsp.reg.pc != interruptedPC || _dsp.processingMode != DSP::ProcessingFastInterrupt)
				return;
			addr += _dsp.opWordCount;
		}
	}
} // namespace dsp56k
