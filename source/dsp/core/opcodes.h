#pragma once

// The instruction decoder: which instruction (or the two halves of a parallel instruction) a
// 24-bit word holds, how long it is, and where its operand fields are.
//
// The rows are sorted into three search lists: plain (non-parallel) rows, parallel-move rows
// (the move half in bits 8-23) and parallel-ALU rows (the ALU half in bits 0-7). A search answers
// the last row of the list that is valid for the word; overlapping patterns are told apart by
// the validity rules, and the only word that two rows take is 0 (NOP and the internal Parallel
// row), which getInstructionTypes answers as NOP before searching. The searches of the three
// lists go through process-wide decode tables (opcodeDecodeTable.h), which test only the rows
// a word's bits allow; findOpcodeInfoByScan is the plain walk over a whole list they stand for.
//
// Everything is read-only after construction: any thread. Nothing blocks, allocates or fails;
// an undecodable word yields InvalidInstruction, count 0 or length 0.

#include "dsp/core/memArea.h"
#include "dsp/core/opcodeRows.h"
#include "dsp/core/registerMask.h"

#include <vector>

namespace dsp56k
{
	class OpcodeDecodeTable;

	class Opcodes
	{
	public:
		using OpcodeList = std::vector<const OpcodeInfo*>;

		Opcodes();

		// Operand fields.
		static const FieldInfo& getFieldInfo(Instruction _i, Field _f) { return g_fieldTable.info[_i][_f]; }
		static bool hasField(Instruction _i, Field _f) { return getFieldInfo(_i, _f).width != 0; }
		static TWord getFieldValue(Instruction _i, Field _f, TWord _word)
		{
			const auto& fi = getFieldInfo(_i, _f);
			return (_word >> fi.shift) & fi.mask;
		}
		// An operand split over two runs: the high run's value above the low run's bits.
		static TWord getFieldValue(Instruction _i, Field _hi, Field _lo, TWord _word)
		{
			return (getFieldValue(_i, _hi, _word) << getFieldInfo(_i, _lo).width) | getFieldValue(_i, _lo, _word);
		}

		// The same for an id known at build time: shift and mask are constants, and a row
		// without the field does not compile. Handlers and emitters read their operands so.
		template <Instruction I, Field F> static constexpr FieldInfo getFieldInfo()
		{
			constexpr FieldInfo fi = opcodeRows::fieldOf(I, F);
			static_assert(fi.width != 0, "the instruction's row has no such field");
			return fi;
		}
		template <Instruction I, Field F> static constexpr TWord getFieldValue(TWord _word)
		{
			constexpr FieldInfo fi = getFieldInfo<I, F>();
			return (_word >> fi.shift) & fi.mask;
		}
		template <Instruction I, Field Hi, Field Lo> static constexpr TWord getFieldValue(TWord _word)
		{
			return (getFieldValue<I, Hi>(_word) << getFieldInfo<I, Lo>().width) | getFieldValue<I, Lo>(_word);
		}
		static bool isNonParallel(Instruction _i) { return !hasField(_i, Field_AluByte) && !hasField(_i, Field_MoveBits); }

		static const OpcodeInfo& getOpcodeInfo(Instruction _i) { return g_opcodes[_i]; }

		// Whether a row is valid for a word: the masks match and the field values are legal.
		static bool isValid(const OpcodeInfo& _oi, TWord _word);

		// The last row of the list that is valid for the word, or nullptr. One of this object's
		// three lists is searched through its decode table, any other list by a scan.
		const OpcodeInfo* findOpcodeInfo(TWord _word, const OpcodeList& _list) const;
		const OpcodeInfo* findNonParallelOpcodeInfo(TWord _word) const;
		const OpcodeInfo* findParallelMoveOpcodeInfo(TWord _word) const;
		const OpcodeInfo* findParallelAluOpcodeInfo(TWord _word) const;
		// The same answer by testing every row of the list in order.
		static const OpcodeInfo* findOpcodeInfoByScan(TWord _word, const OpcodeList& _list);

		// The instruction(s) of a word: for a parallel word the ALU half first, then the move.
		// Returns how many were found; a non-parallel word counts 1 even when nothing matched.
		uint32_t getInstructionTypes(TWord _word, Instruction& _first, Instruction& _second) const;

		// Words occupied by one instruction (1 or 2) and by the whole word (0 when undecodable).
		static uint32_t getOpcodeLength(Instruction _i, TWord _word);
		uint32_t getInstructionLength(TWord _word) const;
		static uint32_t getInstructionLength(Instruction _first, Instruction _second, TWord _word);

		static uint32_t getFlags(Instruction _first, Instruction _second);
		static bool isRep(const OpcodeInfo& _oi) { return (_oi.flags & (OpcodeInfo::RepImmediate | OpcodeInfo::RepOperand)) != 0; }

		// Whether a word writes P memory (MOVEM and MOVEP to P: with W = 0).
		bool writesProgramMemory(TWord _word) const;
		static bool isProgramWrite(Instruction _i, TWord _word);

		// The memory operand of a word with a W field: its space and address. Register-based
		// addresses read as 0xff000000; peripheral forms give their $ffff80/$ffffc0 address.
		// False, with MemArea_None and 0xffffffff, when the word has no such operand.
		bool getMemoryAddress(TWord _word, TWord _extensionWord, TWord& _addr, EMemArea& _area) const;

		// The target of a branch, jump or call at _pc: 0xff000000 when a register holds it,
		// 0xffffffff when the instruction does not branch.
		static TWord getBranchTarget(Instruction _i, TWord _opA, TWord _opB, TWord _pc);

		// Register usage (registerUsage.cpp): which registers an instruction reads and writes,
		// as masks of DspReg bits. An analysis for the JIT's block building, not the semantics.
		static uint64_t getRegisterMask(DspReg _reg);
		static DspReg registerFromCode(TWord _code);
		// The register a field of the word names; DspRegNone without the field or register.
		static DspReg getFieldRegister(Instruction _i, Field _f, TWord _word);
		static void getInstructionRegisters(Instruction _i, TWord _word, uint64_t& _written, uint64_t& _read);
		// Both halves of a word; true when either mask is not empty.
		bool getRegisters(TWord _word, uint64_t& _written, uint64_t& _read) const;

		const OpcodeList& getNonParallelOpcodes() const { return m_opcodesNonParallel; }
		const OpcodeList& getParallelMoveOpcodes() const { return m_opcodesMove; }
		const OpcodeList& getParallelAluOpcodes() const { return m_opcodesAlu; }

	private:
		const OpcodeDecodeTable* m_tables[3]; // plain, move, ALU
		OpcodeList m_opcodesNonParallel;
		OpcodeList m_opcodesMove;
		OpcodeList m_opcodesAlu;
	};

	// An operand field of instruction I, placed as I's row in the opcode table says: shift and mask
	// are constants, and a row without the field does not compile. Handlers and emitters read their
	// operands so.
	template <Instruction I, Field F> constexpr TWord field(TWord _op)
	{
		return Opcodes::getFieldValue<I, F>(_op);
	}
	// An operand split over two fields: the high one above the low one's bits.
	template <Instruction I, Field Hi, Field Lo> constexpr TWord field(TWord _op)
	{
		return Opcodes::getFieldValue<I, Hi, Lo>(_op);
	}
} // namespace dsp56k
