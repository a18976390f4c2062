#include "dsp/jitops/jitOpEmitter.h"

#include "dsp/core/dsp.h"
#include "dsp/jitops/jitOpsState.h"

#include <algorithm>
#include <array>
#include <atomic>

// The dispatch of one opcode word to the emitters: the table with one named slot per instruction
// id, the order of the two halves of a parallel instruction, and the emitters that by design
// generate no code.

namespace dsp56k
{
	namespace
	{
		using Op = void (JitOpEmitter::*)(TWord);

#define DSP56K_JIT_SLOT_Built(name) &JitOpEmitter::op_##name
#define DSP56K_JIT_SLOT_Empty(name) &JitOpEmitter::op_##name
#define DSP56K_JIT_SLOT_Pending(name) &JitOpEmitter::op_Pending
#define DSP56K_JIT_SLOT_None(name) nullptr

		constexpr std::array<Op, InstructionCount> g_opTable = {
#define DSP56K_JIT_SLOT(id, interpreter, handler, family, state, ...) DSP56K_JIT_SLOT_##state(id),
			DSP56K_INSTRUCTIONS(DSP56K_JIT_SLOT)
#undef DSP56K_JIT_SLOT
		};

		std::array<std::atomic<bool>, InstructionCount> g_reportedPending{};
	} // namespace

	// The emitters that generate no code by design.
#define DSP56K_JIT_DEFINE_Empty(name)                                                                                                      \
	void JitOpEmitter::op_##name(TWord) {}
#define DSP56K_JIT_DEFINE_Built(name)
#define DSP56K_JIT_DEFINE_Pending(name)
#define DSP56K_JIT_DEFINE_None(name)
#define DSP56K_JIT_DEFINE(id, interpreter, handler, family, state, ...) DSP56K_JIT_DEFINE_##state(id)
	DSP56K_INSTRUCTIONS(DSP56K_JIT_DEFINE)
#undef DSP56K_JIT_DEFINE

	void JitOpEmitter::op_Pending(TWord)
	{
		if (!g_reportedPending[m_instruction].exchange(true))
			LOG("No code generator yet for " << g_opcodes[m_instruction].syntax << ": the instruction is left out");
	}

	JitOpEmitter::JitOpEmitter(JitBlockBuilder& _builder, JitBlockInfo& _block)
		: m_builder(_builder), m_block(_block), m_opcodes(_builder.dsp().getOpcodes()), m_dirtyCcr(&_builder.dirtyCcr())
	{
	}

	JitOpEmitter::~JitOpEmitter() = default;

	TWord JitOpEmitter::consumeOpWordB()
	{
		m_words = std::max(m_words, 2u);
		return m_nextWord;
	}

	JitInstructionResult JitOpEmitter::result() const
	{
		JitInstructionResult r;
		r.words = m_words;
		r.ccrRead = m_ccrRead;
		r.ccrWritten = m_ccrWritten;
		r.specialWrites = m_specialWrites;
		return r;
	}

	void JitOpEmitter::emit(TWord _pc)
	{
		const TWord* p = m_builder.dsp().memory().p();
		emitOpcode(_pc, p[_pc], p[_pc + 1]);
	}

	void JitOpEmitter::emitOpcode(TWord _pc, TWord _op, TWord _next)
	{
		m_pc = _pc;
		m_opcode = _op;
		m_nextWord = _next;
		m_words = 1;

		if (_op == 0)
		{
			m_instruction = Nop;
			Opcodes::getInstructionRegisters(Nop, _op, m_registersWritten, m_registersRead);
			m_builder.cache().setParallel(false);
			return;
		}

		Instruction first = InvalidInstruction, second = InvalidInstruction;
		if (isNonParallelOpcode(_op))
		{
			const auto* oi = m_opcodes.findNonParallelOpcodeInfo(_op);
			if (!oi)
			{
				// A word that decodes to nothing is one word without effect, as for the scan.
				m_instruction = InvalidInstruction;
				m_builder.cache().setParallel(false);
				return;
			}
			first = oi->instruction;
			emitById(first, _op);
		}
		else
		{
			const auto* move = m_opcodes.findParallelMoveOpcodeInfo(_op);
			const auto* alu = (_op & 0xff) ? m_opcodes.findParallelAluOpcodeInfo(_op) : nullptr;
			if (!move)
			{
				m_instruction = InvalidInstruction;
				m_builder.cache().setParallel(false);
				return;
			}
			second = move->instruction;
			if (move->instruction == Ifcc || move->instruction == Ifcc_U)
			{
				if (alu)
				{
					first = alu->instruction;
					emitById(move->instruction, _op);
				}
			}
			else if (move->instruction == Move_Nop)
			{
				if (alu)
				{
					first = alu->instruction;
					emitById(alu->instruction, _op);
				}
			}
			else if (alu)
			{
				first = alu->instruction;
				emitParallel(move->instruction, alu->instruction, _op);
			}
			else
			{
				emitById(move->instruction, _op);
			}
		}

		// An instruction without code still takes all its words, so that its extension word is
		// not translated as an instruction of its own.
		const auto built = [](Instruction _i) { return _i == InvalidInstruction || jitOpState(_i) == JitOpState::Built; };
		if (!built(first) || !built(second))
			m_words = std::max(m_words, Opcodes::getInstructionLength(first == InvalidInstruction ? second : first,
																	  first == InvalidInstruction ? InvalidInstruction : second, _op));
	}

	void JitOpEmitter::emitById(Instruction _id, TWord _op)
	{
		m_instruction = _id;
		Opcodes::getInstructionRegisters(_id, _op, m_registersWritten, m_registersRead);
		m_builder.cache().setParallel(false);
		const Op op = g_opTable[_id];
		if (op)
			(this->*op)(_op);
	}

	void JitOpEmitter::emitParallel(Instruction _move, Instruction _alu, TWord _op)
	{
		m_instruction = Parallel;
		uint64_t written = 0, read = 0;
		Opcodes::getInstructionRegisters(_move, _op, m_registersWritten, m_registersRead);
		const uint64_t moveUses = m_registersWritten | m_registersRead;
		Opcodes::getInstructionRegisters(_alu, _op, written, read);
		m_registersWritten |= written;
		m_registersRead |= read;

		// The ALU half writes the accumulators' copies; the move half still sees A and B as they
		// were; the commit makes the ALU's results the accumulators. A move half that touches
		// neither accumulator cannot tell: then the ALU half writes them directly.
		static const uint64_t accumulators = Opcodes::getRegisterMask(DspA) | Opcodes::getRegisterMask(DspB);
		auto& cache = m_builder.cache();
		cache.setParallel((moveUses & accumulators) != 0);
		m_instruction = _alu;
		if (const Op alu = g_opTable[_alu])
			(this->*alu)(_op);
		m_instruction = _move;
		if (const Op move = g_opTable[_move])
			(this->*move)(_op);
		m_instruction = Parallel;
		cache.commitParallel();
		cache.setParallel(false);
	}
} // namespace dsp56k
