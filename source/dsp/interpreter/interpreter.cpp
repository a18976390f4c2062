/*
 * Runs fetched instructions through a decode cache indexed by program address. Resolving an entry
 * picks handlers from the opcode, stores them and executes the instruction in the same call, so
 * the resolving pass also takes effect. Parallel words keep an ALU and a move handler, and both
 * halves start from the same accumulators.
 */
#include "dsp/core/dsp.h"

// The interpreter's dispatch: the step for one fetched instruction, the decode-cache resolution
// and the two halves of a parallel instruction.

namespace dsp56k
{
	void DSP::execOp(TWord _op)
	{
		// Reset before the handler runs, because the interrupt vector loop advances by this count
		// afterwards.
		opWordCount = 1;
		const uint32_t e = pcCurrentInstruction;
		m_opCache[e].op(*this, _op);
		// A handler that runs further instructions itself (REP) moves pcCurrentInstruction and
		// counts them itself.
		if (pcCurrentInstruction == e)
			++reg.ictr;
	}

	void DSP::resolveOpCacheEntry(TWord _op)
	{
		auto& entry = m_opCache[pcCurrentInstruction];
		entry.op = &DSP::op_Nop;

		if (_op == 0)
			return;

		auto run = [&](TInstructionFunc _f)
		{
			if (_f && _f != &DSP::op_Nop)
				_f(*this, _op);
		};

		auto unknown = [&]()
		{
			// No defined outcome: the word stays a NOP.
			LOG("No interpreter handler for opcode $" << HEX(_op) << " at P:$" << HEX(pcCurrentInstruction) << ", executed as NOP");
		};

		if (isNonParallelOpcode(_op))
		{
			const auto* oi = m_opcodes.findNonParallelOpcodeInfo(_op);
			if (!oi)
				return unknown();
			const auto f = getExecFunc(oi->instruction, _op);
			if (!f)
				return unknown();
			entry.op = f;
			run(f);
			return;
		}

		const auto* move = m_opcodes.findParallelMoveOpcodeInfo(_op);
		if (!move)
			return unknown();
		const OpcodeInfo* alu = nullptr;
		// A zero low byte means there is no ALU half to look up.
		if (_op & 0xff)
		{
			alu = m_opcodes.findParallelAluOpcodeInfo(_op);
			if (!alu)
				return unknown();
		}

		const auto moveFunc = getExecFunc(move->instruction, _op);
		const auto aluFunc = alu ? getExecFunc(alu->instruction, _op) : nullptr;

		if (move->instruction == Ifcc || move->instruction == Ifcc_U)
		{
			if (!aluFunc)
				return;
			entry.op = moveFunc;
			entry.opAlu = aluFunc;
			run(moveFunc);
			return;
		}

		if (move->instruction == Move_Nop)
		{
			if (!aluFunc)
				return;
			entry.op = aluFunc;
			run(aluFunc);
			return;
		}

		if (!moveFunc)
			return unknown();

		if (!aluFunc)
		{
			entry.op = moveFunc;
			run(moveFunc);
			return;
		}

		// The entry must be filled first, since op_Parallel reads both handlers back from it.
		entry.op = &DSP::op_Parallel;
		entry.opMove = moveFunc;
		entry.opAlu = aluFunc;
		op_Parallel(*this, _op);
	}

	void DSP::op_Parallel(DSP& _dsp, TWord _op)
	{
		const auto& entry = _dsp.m_opCache[_dsp.pcCurrentInstruction];
		_dsp.execParallel(entry.opAlu, entry.opMove, _op);
	}

	bool DSP::execParallel(TInstructionFunc _alu, TInstructionFunc _move, TWord _op)
	{
		// If A is 1, the ALU half makes it 3 and the move copies A out, the move reads 1 and A
		// ends as 3.
		const TReg56 a = reg.a;
		const TReg56 b = reg.b;

		_alu(*this, _op);

		const TReg56 aluA = reg.a;
		const TReg56 aluB = reg.b;
		reg.a = a;
		reg.b = b;

		_move(*this, _op);

		// Where the ALU half left an accumulator's value unchanged, a write by the move stands;
		// otherwise the ALU result replaces it.
		if (aluA != a)
			reg.a = aluA;
		if (aluB != b)
			reg.b = aluB;
		return true;
	}
} // namespace dsp56k
