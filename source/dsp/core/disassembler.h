#pragma once

// Instruction words as assembler text, with symbols.
//
// The text is read by people and by tools alike (instruction traces and core dumps in the log,
// the P-memory listing, the JIT profiler), so its mnemonics, lower case, operand order, number
// syntax ("$" and lowercase hexadecimal without leading zeros) and columns do not change
// casually. Each DSP owns one disassembler over its decoder; the peripherals register their
// vector, register and bit names and the program loader's symbols are copied in while the owner
// is set up, before any formatting.
//
// Not reentrant: formatting keeps per-call state (the scratch line, pc, the extension words
// used), so calls on one object must not overlap. Different objects may be used on different
// threads. Nothing blocks; nothing fails: an undecodable word becomes a "dc" line.

#include "dsp/core/memArea.h"
#include "dsp/core/opcodeTypes.h"

#include <map>
#include <string>
#include <vector>

namespace dsp56k
{
	class Memory;
	class Opcodes;

	class Disassembler
	{
	public:
		// Symbol and equate table indices.
		enum SymbolType : uint32_t
		{
			SymbolX = 0,
			SymbolY = 1,
			SymbolP = 2,
			SymbolL = 3,
			SymbolN = 4, // names of immediate values
			SymbolCount
		};

		// The L (X:Y long) space as an operand area, beside the EMemArea codes P 0, X 1, Y 2.
		static constexpr uint32_t MemArea_L = 3;

		// One formatted instruction.
		struct Line
		{
			std::string mnemonic;
			std::string aluOperands;   // the ALU operands of a parallel word, or all operands
			std::string moveOperands;  // the parallel move
			std::string move2Operands; // the second part of a two-part parallel move
			std::string comment;	   // peripheral bit names of a MOVEP write; not part of toString
			uint32_t inst = ResolveCache;
			uint32_t instMove = ResolveCache;
			uint32_t pc = 0;
			uint32_t wordCount = 0;
			uint32_t opA = 0;
			uint32_t opB = 0;

			// The mnemonic, then the operand columns at 8, 24 and 40 (moves start at 8 when there
			// are no ALU operands).
			std::string toString() const;
		};

		using SymbolMap = std::map<TWord, std::string>;
		using EquateMap = std::map<TWord, std::map<TWord, std::string>>; // register -> mask -> name

		explicit Disassembler(const Opcodes& _opcodes);

		// Formats the instruction at _pc (first word _opA, following word _opB, passed even for
		// one-word instructions). Returns the words used: 1 or 2, 0 for an undecodable word.
		uint32_t disassemble(std::string& _out, TWord _opA, TWord _opB, TWord _pc);
		uint32_t disassembleLine(Line& _out, TWord _opA, TWord _opB, TWord _pc);

		// Names: the first name of an address stays (false for a second one); an equate of the
		// same register and mask is replaced.
		bool addSymbol(SymbolType _type, TWord _address, const std::string& _name);
		bool addEquate(SymbolType _type, TWord _register, TWord _mask, const std::string& _name);
		bool addBitName(TWord _register, uint32_t _bit, const std::string& _name);

		// The name of an address in the table of area P, X, Y or L (MemArea_L).
		bool getSymbol(uint32_t _area, TWord _address, std::string& _name) const;

		// The listing of P words from address 0 with labels and callers; false, _out untouched,
		// for an empty list.
		bool disassembleMemory(std::string& _out, const std::vector<TWord>& _words);

		// Copies the program loader's symbols: every address with exactly one name, unless the
		// address is named already. True when any name was added.
		bool addSymbols(const Memory& _memory);

		const SymbolMap& getSymbols(SymbolType _type) const { return m_symbols[_type]; }
		const EquateMap& getEquates(SymbolType _type) const { return m_equates[_type]; }

	private:
		// Operand formatting, by family (disassemblerOperands.cpp).
		uint32_t formatOperands(Instruction _inst, TWord _opA, TWord _opB, std::string& _out, std::string& _out2);
		uint32_t formatAluOperands(Instruction _inst, TWord _aluByte, std::string& _out) const;
		void formatBitsComment(TWord _value, uint32_t _area, TWord _register);

		// Number and symbol texts.
		static std::string hexText(TWord _v);
		std::string immediateText(const char* _prefix, TWord _v) const;
		std::string bitText(TWord _bit, uint32_t _area, TWord _register) const;
		std::string labelText(TWord _address) const;
		std::string relativeLabelText(TWord _d) const;
		std::string addressText(uint32_t _area, TWord _address, bool _longMark, bool _showArea) const;
		std::string ioText(uint32_t _area, TWord _offset, TWord _base) const;
		std::string shortAddressText(uint32_t _area, TWord _address) const;
		std::string relativeText(uint32_t _area, TWord _d, bool _shortMark) const;
		static std::string indexedText(TWord _r, int32_t _d);
		std::string eaText(TWord _mode, uint32_t _area, TWord _ext, bool _showArea, bool _longMark, bool _programLabel);
		static std::string xyEaText(TWord _mode);
		const std::string* findSymbol(uint32_t _area, TWord _address) const;

		const Opcodes& m_opcodes;
		Line m_line;
		uint32_t m_extensionWordsUsed = 0;
		TWord m_pc = 0;
		SymbolMap m_symbols[SymbolCount];
		EquateMap m_equates[SymbolCount];
	};

	// Instruction names in lower case, by instruction id, without condition ("b" for Bcc).
	const char* getInstructionMnemonic(uint32_t _inst);
	// The condition names by 4-bit condition code.
	const char* getConditionName(uint32_t _cc);
} // namespace dsp56k
