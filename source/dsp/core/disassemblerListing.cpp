/*
 * Builds a text listing of a block of program words and takes over names from the loader's memory
 * object. The listing needs two passes: the first decodes each nonzero word and collects branch
 * targets with their callers, the second prints, because a target may be reached from code further
 * on. Labels come from the same helper as branch operands, so a name in an operand can be searched
 * for at its definition.
 */
#include "dsp/core/disassembler.h"

#include "dsp/core/memory.h"
#include "dsp/core/opcodes.h"

#include <cstdio>
#include <set>

// The listing of a block of program memory and the import of the program loader's symbols.

namespace dsp56k
{
	namespace
	{
		std::string hex6(TWord _v)
		{
			char buf[16];
			std::snprintf(buf, sizeof(buf), "%06x", _v);
			return buf;
		}

		void padTo(std::string& _s, size_t _col)
		{
			if (_s.size() < _col)
				_s.append(_col - _s.size(), ' ');
		}

		constexpr size_t CommentColumn = 70;
	} // namespace

	bool Disassembler::disassembleMemory(std::string& _out, const std::vector<TWord>& _words)
	{
		if (_words.empty())
			return false;

		std::set<TWord> labels;
		// Interrupt vectors are two words each, so every even address below 256 counts as an entry
		// point even without a caller.
		for (TWord a = 0; a < 256; a += 2)
			labels.insert(a);
		std::map<TWord, std::set<TWord>> callers;
		std::vector<Line> lines;

		const auto count = static_cast<TWord>(_words.size());
		for (TWord i = 0; i < count;)
		{
			const TWord opA = _words[i];
			// An instruction cut off by the end of the block is decoded with 0 as its second word.
			const TWord opB = i + 1 < count ? _words[i + 1] : 0;
			// Zero words get no line, so a label that falls on one is not printed either.
			if (opA == 0)
			{
				++i;
				continue;
			}
			Line line;
			const uint32_t words = disassembleLine(line, opA, opB, i);
			if (words > 0)
			{
				const TWord target = Opcodes::getBranchTarget(static_cast<Instruction>(line.inst), opA, opB, i);
				// An odd target below 256 lies inside a two-word vector and gets no label.
				if (target != 0xffffffff && target != 0xff000000 && !(target < 256 && (target & 1)))
				{
					labels.insert(target);
					callers[target].insert(i);
				}
			}
			lines.push_back(std::move(line));
			// An undecodable word reports 0 words but must still be stepped over, or the loop
			// would not end.
			i += words ? words : 1;
		}

		std::string out;
		for (const auto& line : lines)
		{
			if (labels.count(line.pc))
			{
				std::string label = labelText(line.pc) + ":";
				const auto c = callers.find(line.pc);
				if (c != callers.end())
				{
					padTo(label, CommentColumn);
					label += "; (callers:";
					for (const TWord from : c->second)
					{
						const auto* name = findSymbol(MemArea_P, from);
						label += " " + (name ? *name : "$" + hex6(from));
					}
					label += ")";
				}
				out += "\n" + label + "\n";
			}

			std::string text = hex6(line.pc) + ": " + line.toString();
			padTo(text, CommentColumn);
			text += "; ";
			if (!line.comment.empty())
				text += line.comment + " ";
			text += hex6(line.opA);
			// The second word is shown only if the instruction used it; opB otherwise belongs to
			// the next one.
			if (line.wordCount == 2)
				text += " " + hex6(line.opB);
			out += text + "\n";
		}
		_out = std::move(out);
		return true;
	}

	bool Disassembler::addSymbols(const Memory& _memory)
	{
		bool added = false;
		for (const auto& [letter, addresses] : _memory.getSymbols())
		{
			SymbolType type;
			switch (letter)
			{
			case 'X':
			case 'x':
				type = SymbolX;
				break;
			case 'Y':
			case 'y':
				type = SymbolY;
				break;
			case 'P':
			case 'p':
				type = SymbolP;
				break;
			case 'L':
			case 'l':
				type = SymbolL;
				break;
			case 'N':
			case 'n':
				type = SymbolN;
				break;
			default:
				continue;
			}
			for (const auto& [address, names] : addresses)
			{
				if (names.size() == 1 && addSymbol(type, address, *names.begin()))
					added = true;
			}
		}
		return added;
	}
} // namespace dsp56k
