/*
 * Turns one or two DSP instruction words into assembler text and keeps the tables of names that
 * replace raw numbers in it. disassembleLine looks the first word up in the opcode decoder, has
 * the operand formatters fill the scratch line m_line, and swaps that line out to the caller;
 * disassemble then joins its columns into one string. The effective-address formatter counts the
 * extension word it prints in m_extensionWordsUsed, from which the operand code derives the
 * instruction length. Relative targets are computed from m_pc, so both members are set before an
 * operand is formatted. Names are looked up during formatting, so they must be registered first to
 * appear.
 */
#include "dsp/core/disassembler.h"

#include "dsp/core/opcodes.h"

#include <array>
#include <cctype>
#include <cstdio>

namespace dsp56k
{
	namespace
	{
		// The first word of the syntax text, lower case, without parentheses or a trailing
		// condition placeholder; a few rows are named differently.
		std::string mnemonicOf(const OpcodeInfo& _oi)
		{
			switch (_oi.instruction)
			{
			case Do_Forever:
				return "do forever,";
			case Dor_Forever:
				return "dor forever,";
			// IFcc has no mnemonic of its own here: formatOperands writes "if" and the condition
			// as the move text of the ALU instruction it accompanies.
			case Ifcc:
			case Ifcc_U:
				return {};
			case Lua_ea:
			case Lua_Rn:
				return "lua";
			// Only the stem is stored, because formatOperands appends "su" or "uu" from the
			// instruction word.
			case Macsu:
				return "mac";
			default:
				break;
			}
			// The range test depends on the order of the Instruction enumerators: whatever stands
			// between Move_xx and Movem_aa prints as "move".
			if ((_oi.instruction >= Move_xx && _oi.instruction <= Movem_aa))
				return "move";

			std::string m;
			for (const char* c = _oi.syntax; *c && *c != ' '; ++c)
			{
				if (*c != '(' && *c != ')')
					m += static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
			}
			// The match needs at least one character before the suffix, so stripping can never
			// leave an empty mnemonic. "bcc" becomes "b", to which the formatter later appends the
			// real condition, as in "bne".
			auto endsWith = [&m](const std::string& _s)
			{ return m.size() > _s.size() && m.compare(m.size() - _s.size(), _s.size(), _s) == 0; };
			if (endsWith("cc.u"))
				m.resize(m.size() - 4);
			else if (endsWith("cc"))
				m.resize(m.size() - 2);
			return m;
		}

		const std::array<std::string, InstructionCount>& mnemonics()
		{
			// Built once on first use and never changed, so the pointers getInstructionMnemonic
			// returns stay valid. Rows are stored by their position in g_opcodes but looked up by
			// instruction id, so the two orders must agree.
			static const auto table = []
			{
				std::array<std::string, InstructionCount> t;
				for (uint32_t i = 0; i < InstructionCount; ++i)
					t[i] = mnemonicOf(g_opcodes[i]);
				return t;
			}();
			return table;
		}

		// Indexed by condition code. Entries eight apart are opposites, such as "ne" at 2 and "eq"
		// at 10.
		constexpr const char* g_conditions[16] = {"cc", "ge", "ne", "pl", "nn", "ec", "lc", "gt",
												  "cs", "lt", "eq", "mi", "nr", "es", "ls", "le"};

		int32_t tableIndex(uint32_t _area)
		{
			switch (_area)
			{
			case MemArea_P:
				return Disassembler::SymbolP;
			case MemArea_X:
				return Disassembler::SymbolX;
			case MemArea_Y:
				return Disassembler::SymbolY;
			case Disassembler::MemArea_L:
				return Disassembler::SymbolL;
			default:
				// No symbol table belongs to this area; findSymbol and bitText then use no name.
				return -1;
			}
		}

		const char* areaPrefix(uint32_t _area)
		{
			switch (_area)
			{
			case MemArea_P:
				return "p:";
			case MemArea_X:
				return "x:";
			case MemArea_Y:
				return "y:";
			default:
				return "";
			}
		}

		std::string hex6(TWord _v)
		{
			char buf[16];
			std::snprintf(buf, sizeof(buf), "%06x", _v);
			return buf;
		}
	} // namespace

	const char* getInstructionMnemonic(uint32_t _inst)
	{
		return _inst < InstructionCount ? mnemonics()[_inst].c_str() : "";
	}

	const char* getConditionName(uint32_t _cc)
	{
		return g_conditions[_cc & 15];
	}

	std::string Disassembler::Line::toString() const
	{
		// Two spaces follow the mnemonic and each column adds at least one more, so a long
		// mnemonic pushes its operands right instead of running into them: "move" puts them at 8,
		// "extractu" at 11.
		std::string s = mnemonic + "  ";
		auto column = [&s](const std::string& _text, size_t _col)
		{
			if (_text.empty())
				return;
			s += ' ';
			if (s.size() < _col)
				s.append(_col - s.size(), ' ');
			s += _text;
		};
		const bool noAlu = aluOperands.empty();
		column(aluOperands, 8);
		column(moveOperands, noAlu ? 8 : 24);
		column(move2Operands, noAlu ? 24 : 40);
		return s;
	}

	Disassembler::Disassembler(const Opcodes& _opcodes) : m_opcodes(_opcodes) {}

	uint32_t Disassembler::disassemble(std::string& _out, const TWord _opA, const TWord _opB, const TWord _pc)
	{
		Line line;
		const auto words = disassembleLine(line, _opA, _opB, _pc);
		_out = line.toString();
		return words;
	}

	uint32_t Disassembler::disassembleLine(Line& _out, const TWord _opA, const TWord _opB, const TWord _pc)
	{
		// The scratch line must be cleared here, since the swap at the end of the previous call
		// left that caller's old contents in it.
		m_extensionWordsUsed = 0;
		m_pc = _pc;
		m_line = Line{};
		Line& l = m_line;
		l.pc = _pc;
		l.opA = _opA;
		l.opB = _opB;

		// Drops any operand text already written and shows the raw word as data. The instruction
		// ids are not reset, so the word count of 0 is what marks such a line.
		auto undecodable = [&]() -> uint32_t
		{
			l.mnemonic = "dc";
			l.aluOperands = "$" + hex6(_opA);
			l.moveOperands.clear();
			l.move2Operands.clear();
			l.comment.clear();
			l.wordCount = 0;
			std::swap(_out, l);
			return 0;
		};
		auto finish = [&](uint32_t _words) -> uint32_t
		{
			l.wordCount = _words;
			std::swap(_out, l);
			return _words;
		};

		if (_opA == 0)
		{
			l.mnemonic = getInstructionMnemonic(Nop);
			l.inst = Nop;
			return finish(1);
		}

		if (isParallelOpcode(_opA))
		{
			// Both halves of a parallel word must decode, otherwise the whole word is shown as
			// data.
			const auto* move = m_opcodes.findParallelMoveOpcodeInfo(_opA);
			if (!move)
				return undecodable();

			// The low byte holds the ALU operation; zero means the word is a move alone.
			if (_opA & 0xff)
			{
				const auto* alu = m_opcodes.findParallelAluOpcodeInfo(_opA);
				if (!alu)
					return undecodable();
				l.mnemonic = getInstructionMnemonic(alu->instruction);
				l.inst = alu->instruction;

				const uint32_t aluWords = formatAluOperands(alu->instruction, _opA & 0xff, l.aluOperands);
				if (move->instruction == Move_Nop)
					return aluWords ? finish(aluWords) : undecodable();

				l.instMove = move->instruction;
				const uint32_t moveWords = formatOperands(move->instruction, _opA, _opB, l.moveOperands, l.move2Operands);
				// Both halves share the first word, so the longer one gives the length: an ALU
				// operation of 1 word beside a move with an absolute address of 2 makes 2.
				return finish(std::max(aluWords, moveWords));
			}

			// A condition without an ALU operation to govern is not an instruction.
			if (move->instruction == Ifcc || move->instruction == Ifcc_U)
				return undecodable();
			l.mnemonic = getInstructionMnemonic(move->instruction);
			l.inst = move->instruction;
			const uint32_t words = formatOperands(move->instruction, _opA, _opB, l.moveOperands, l.move2Operands);
			return words ? finish(words) : undecodable();
		}

		const auto* oi = m_opcodes.findNonParallelOpcodeInfo(_opA);
		if (!oi)
			return undecodable();
		l.mnemonic = getInstructionMnemonic(oi->instruction);
		l.inst = oi->instruction;
		// Only two-part parallel moves fill the second text, so nothing is lost by dropping it
		// here.
		std::string unused;
		const uint32_t words = formatOperands(oi->instruction, _opA, _opB, l.aluOperands, unused);
		return words ? finish(words) : undecodable();
	}

	bool Disassembler::addSymbol(const SymbolType _type, const TWord _address, const std::string& _name)
	{
		return m_symbols[_type].emplace(_address, _name).second;
	}

	bool Disassembler::addEquate(const SymbolType _type, const TWord _register, const TWord _mask, const std::string& _name)
	{
		m_equates[_type][_register][_mask] = _name;
		return true;
	}

	bool Disassembler::addBitName(const TWord _register, const uint32_t _bit, const std::string& _name)
	{
		// Stored as a mask, the same key bitText looks up: bit 3 is filed under 8. Only the X
		// table is filled.
		return addEquate(SymbolX, _register, 1u << _bit, _name);
	}

	const std::string* Disassembler::findSymbol(const uint32_t _area, const TWord _address) const
	{
		const int32_t t = tableIndex(_area);
		if (t < 0)
			return nullptr;
		const auto it = m_symbols[t].find(_address);
		return it != m_symbols[t].end() ? &it->second : nullptr;
	}

	bool Disassembler::getSymbol(const uint32_t _area, const TWord _address, std::string& _name) const
	{
		const auto* s = findSymbol(_area, _address);
		if (!s)
			return false;
		_name = *s;
		return true;
	}

	std::string Disassembler::hexText(const TWord _v)
	{
		char buf[16];
		std::snprintf(buf, sizeof(buf), "$%x", _v);
		return buf;
	}

	std::string Disassembler::immediateText(const char* _prefix, const TWord _v) const
	{
		// A name in the N table replaces the value wherever an immediate is printed, including
		// shift counts and bit numbers that fall back to this method.
		const auto it = m_symbols[SymbolN].find(_v);
		return std::string(_prefix) + (it != m_symbols[SymbolN].end() ? it->second : hexText(_v));
	}

	std::string Disassembler::bitText(const TWord _bit, const uint32_t _area, const TWord _register) const
	{
		const int32_t t = tableIndex(_area);
		// 0xffffffff means the address is not known from the instruction, as with a
		// register-indirect operand, so the bit stays a number.
		if (_area != MemArea_L && _register != 0xffffffff && t >= 0)
		{
			const auto reg = m_equates[t].find(_register);
			if (reg != m_equates[t].end())
			{
				const auto name = reg->second.find(1u << _bit);
				if (name != reg->second.end())
					return "#" + name->second;
			}
		}
		return immediateText("#", _bit);
	}

	std::string Disassembler::labelText(const TWord _address) const
	{
		if (const auto* s = findSymbol(MemArea_P, _address))
			return *s;
		// Branch operands and listing labels both come from here, so they match. Unnamed $10 gives
		// "int_000010", $200 gives "func_000200".
		return (_address < 0x100 ? "int_" : "func_") + hex6(_address);
	}

	std::string Disassembler::relativeLabelText(const TWord _d) const
	{
		// The displacement is sign-extended and the sum wraps to 24 bits: pc $100 with $fffffe
		// gives $fe.
		return labelText((m_pc + static_cast<TWord>(signextend24(_d & WordMask))) & WordMask);
	}

	std::string Disassembler::addressText(const uint32_t _area, const TWord _address, const bool _longMark, const bool _showArea) const
	{
		std::string s = _showArea ? areaPrefix(_area) : "";
		if (_longMark)
			s += '>';
		const auto* name = findSymbol(_area, _address);
		return s + (name ? *name : hexText(_address));
	}

	std::string Disassembler::ioText(const uint32_t _area, const TWord _offset, const TWord _base) const
	{
		// Callers pass either a short offset with its base or a full address with base 0. Offset 5
		// on 0xffffc0 prints as "<<$ffffc5" after the area.
		const TWord a = _base + _offset;
		const auto* name = findSymbol(_area, a);
		return std::string(areaPrefix(_area)) + "<<" + (name ? *name : hexText(a));
	}

	std::string Disassembler::shortAddressText(const uint32_t _area, const TWord _address) const
	{
		const auto* name = findSymbol(_area, _address);
		return "<" + (name ? *name : hexText(_address));
	}

	std::string Disassembler::relativeText(const uint32_t _area, const TWord _d, const bool _shortMark) const
	{
		// Unlike relativeLabelText, an unnamed target gets no invented label but its distance from
		// the instruction: $fffffd prints as "*-$3" after the mark, and 0 as "*" alone.
		const int32_t d = signextend24(_d & WordMask);
		if (const auto* name = findSymbol(_area, (m_pc + static_cast<TWord>(d)) & WordMask))
			return *name;
		std::string s = _shortMark ? "<*" : ">*";
		if (d != 0)
			s += (d >= 0 ? "+" : "-") + hexText(static_cast<TWord>(d >= 0 ? d : -d));
		return s;
	}

	std::string Disassembler::indexedText(const TWord _r, const int32_t _d)
	{
		char buf[32];
		if (_d >= 0)
			std::snprintf(buf, sizeof(buf), "(r%u+%s)", _r, hexText(static_cast<TWord>(_d)).c_str());
		else
			std::snprintf(buf, sizeof(buf), "(r%u-%s)", _r, hexText(static_cast<TWord>(-_d)).c_str());
		return buf;
	}

	std::string Disassembler::eaText(const TWord _mode, const uint32_t _area, const TWord _ext, const bool _showArea, const bool _longMark,
									 const bool _programLabel)
	{
		// The upper three bits choose the addressing mode, the lower three the register. Mode 6
		// names no register update and is handled after the switch, where the lower bits select
		// the kind of extension word.
		const TWord mmm = (_mode >> 3) & 7;
		const TWord r = _mode & 7;
		const std::string prefix = _showArea ? areaPrefix(_area) : "";
		char buf[32];
		switch (mmm)
		{
		case 0:
			std::snprintf(buf, sizeof(buf), "(r%u)-n%u", r, r);
			return prefix + buf;
		case 1:
			std::snprintf(buf, sizeof(buf), "(r%u)+n%u", r, r);
			return prefix + buf;
		case 2:
			std::snprintf(buf, sizeof(buf), "(r%u)-", r);
			return prefix + buf;
		case 3:
			std::snprintf(buf, sizeof(buf), "(r%u)+", r);
			return prefix + buf;
		case 4:
			std::snprintf(buf, sizeof(buf), "(r%u)", r);
			return prefix + buf;
		case 5:
			std::snprintf(buf, sizeof(buf), "(r%u+n%u)", r, r);
			return prefix + buf;
		case 7:
			std::snprintf(buf, sizeof(buf), "-(r%u)", r);
			return prefix + buf;
		default:
			break;
		}

		if (_mode == 0x30)
		{
			// Must be counted whenever _ext is printed, or the caller reports one word too few and
			// a listing decodes the operand as an instruction.
			++m_extensionWordsUsed;
			if (_area == MemArea_P && _programLabel)
				return labelText(_ext);
			// Addresses from $ffff80 up get the I/O mark "<<". L operands are excluded.
			if (_ext >= 0xffff80 && _area != MemArea_L)
				return ioText(_area, _ext, 0);
			// An absolute address shows its area even when _showArea is false; for L the prefix is
			// empty, so callers write "l:" themselves.
			return addressText(_area, _ext, _longMark, true);
		}
		if (_mode == 0x34)
		{
			++m_extensionWordsUsed;
			return immediateText("#>", _ext);
		}
		// The remaining mode 6 codes have no text and count no extension word.
		return {};
	}

	std::string Disassembler::xyEaText(const TWord _mode)
	{
		const TWord r = _mode & 7;
		char buf[32];
		// The two-bit modes of an X:Y move are numbered differently from those of eaText: 0 here
		// is no update, there it is minus n.
		switch ((_mode >> 3) & 3)
		{
		case 0:
			std::snprintf(buf, sizeof(buf), "(r%u)", r);
			break;
		case 1:
			std::snprintf(buf, sizeof(buf), "(r%u)+n%u", r, r);
			break;
		case 2:
			std::snprintf(buf, sizeof(buf), "(r%u)-", r);
			break;
		default:
			std::snprintf(buf, sizeof(buf), "(r%u)+", r);
			break;
		}
		return buf;
	}
} // namespace dsp56k
