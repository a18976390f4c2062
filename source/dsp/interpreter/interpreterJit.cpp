#include "dsp/interpreter/interpreterJit.h"

#include "dsp/core/dsp.h"

namespace dsp56k
{
	namespace
	{
		// Interrupt vectors sit below this address; code there runs as a fast interrupt.
		constexpr TWord VectorTableEnd = 0x100;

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
		for (TWord a = 0; a < VectorTableEnd && a < size; ++a)
			m_entries[a] = &InterpreterJit::entryVector;
	}

	std::unique_ptr<IJit> InterpreterJit::create(DSP& _dsp)
	{
		return std::make_unique<InterpreterJit>(_dsp);
	}

	void InterpreterJit::selectChain()
	{
		setCurrentChain(m_entries.data(), computeModeKey(getDSP().reg));
	}

	void InterpreterJit::resolveOpCache(TWord _opcode)
	{
		getDSP().resolveOpCacheEntry(_opcode);
	}

	void InterpreterJit::entryStep(IJit* _jit, TWord _pc)
	{
		static_cast<InterpreterJit*>(_jit)->step(_pc);
	}

	void InterpreterJit::entryVector(IJit* _jit, TWord _pc)
	{
		auto* self = static_cast<InterpreterJit*>(_jit);
		if (self->getDSP().processingMode == DSP::ProcessingFastInterrupt)
			self->runVector(_pc);
		else
			self->step(_pc);
	}

	void InterpreterJit::step(TWord _pc)
	{
		auto& dsp = getDSP();
		dsp.pcCurrentInstruction = _pc;
		const TWord op = dsp.fetchPC();
		dsp.execOp(op);
	}

	// The two words at an interrupt vector. PC keeps the interrupted program's address while
	// they run: only a jump moves it, and a subroutine jump turns the interrupt long.
	void InterpreterJit::runVector(TWord _vector)
	{
		auto& dsp = getDSP();
		const TWord interruptedPC = dsp.reg.pc;
		const auto pSize = static_cast<TWord>(m_entries.size());

		TWord addr = _vector;
		while (addr < _vector + 2 && addr < pSize)
		{
			TWord op;
			dsp.pcCurrentInstruction = addr;
			dsp.memReadOpcode(addr, op, dsp.opWordB);
			const auto sp = dsp.reg.sp;
			dsp.execOp(op);

			if (dsp.reg.sp != sp && isSubroutineJump(dsp.getOpcodes(), op))
			{
				dsp.enterLongInterrupt();
				return;
			}
			if (dsp.reg.pc != interruptedPC || dsp.processingMode != DSP::ProcessingFastInterrupt)
				return;
			addr += dsp.opWordCount;
		}
	}
} // namespace dsp56k
