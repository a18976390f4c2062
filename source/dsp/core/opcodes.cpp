/*
 * Decodes instruction words and answers questions about them: which instructions they hold, their
 * length, their flags and the memory they address. The opcode table is divided into plain, move
 * and ALU rows, and a lookup table is built over each list once per process. A word first goes to
 * the plain table or, if it is parallel, to the move and ALU tables; the row found then tells
 * which fields to read. isValid holds the reference rules, used by the scan that serves lists
 * without a table.
 */
#include "dsp/core/opcodes.h"

#include "dsp/core/opcodeDecodeTable.h"
#include "dsp/core/registerCodes.h"

#include <algorithm>

namespace dsp56k
{
	namespace
	{
		uint32_t countOf(const char* _pattern, char _c)
		{
			return static_cast<uint32_t>(std::count(_pattern, _pattern + 24, _c));
		}

		// Register codes that name no register (or, outside the LRA/LUA forms, the reserved
		// codes below 4) make a move or register operand invalid.
		bool isValidRegisterCode(Instruction _i, TWord _code)
		{
			if (_i != Lra_Rn && _i != Lra_xxxx && _i != Lua_ea && _i != Lua_Rn && _code < 4)
				return false;
			return registerOfCode(_code) != DspRegNone;
		}

		bool isValidControlRegisterCode(TWord _code)
		{
			return controlRegisterOfCode(_code) != DspRegNone;
		}
	} // namespace

	namespace
	{
		// Plain rows by the pattern's '?' count: none for a plain row, 8 for a parallel move, 16
		// for a parallel ALU operation.
		void buildLists(Opcodes::OpcodeList& _plain, Opcodes::OpcodeList& _move, Opcodes::OpcodeList& _alu)
		{
			_plain.reserve(InstructionCount);
			_move.reserve(InstructionCount);
			_alu.reserve(InstructionCount);

			// The lists keep table order. Both the scan and the tables return the last valid row,
			// so moving a row can change which instruction wins when several accept a word.
			for (const auto& oi : g_opcodes)
			{
				// This id names a state of the decode cache, so its row must not become an answer
				// for a word.
				if (oi.instruction == ResolveCache)
					continue;
				switch (countOf(oi.pattern, '?'))
				{
				case 0:
					_plain.push_back(&oi);
					break;
				case 8:
					_move.push_back(&oi);
					break;
				case 16:
					_alu.push_back(&oi);
					break;
				default:
					break;
				}
			}
		}

		struct DecodeLists
		{
			Opcodes::OpcodeList plainRows, moveRows, aluRows;
			DecodeLists() { buildLists(plainRows, moveRows, aluRows); }
		};

		// Gives 16384 buckets; one with more than four rows gets 64 sub-entries. Rows that differ
		// only above bit 19 share a bucket and are told apart by the fixed-bit test. directBits
		// stays 0, so there is no direct table.
		OpcodeDecodeTable::Layout plainLayout()
		{
			OpcodeDecodeTable::Layout l;
			l.shift1 = 6; // bits 19-6, crowded buckets once more by bits 5-0
			l.bits1 = 14;
			l.bits2 = 6;
			l.splitAbove = 4;
			return l;
		}

		OpcodeDecodeTable::Layout moveLayout()
		{
			OpcodeDecodeTable::Layout l;
			// The buckets are needed even with a direct table: they supply its contents and answer
			// words if it cannot be built.
			l.shift1 = 12; // bits 23-12
			l.bits1 = 12;
			l.directShift = 8; // a move half is decided by bits 23-8
			l.directBits = 16;
			return l;
		}

		OpcodeDecodeTable::Layout aluLayout()
		{
			OpcodeDecodeTable::Layout l;
			l.bits1 = 8; // an ALU half is decided by its byte and whether the word is parallel
			l.directBits = 8;
			// Doubles the direct table to 512 entries: 0 to 255 for non-parallel words, 256 to 511
			// for parallel ones.
			l.directParallel = true;
			return l;
		}

		// One set of decode tables for the process: every decoder's lists are the same.
		struct DecodeTables : DecodeLists
		{
			// The base class is constructed before these members, so the lists are already filled
			// when the tables are built from them.
			OpcodeDecodeTable plain{plainRows, plainLayout()};
			OpcodeDecodeTable move{moveRows, moveLayout()};
			OpcodeDecodeTable alu{aluRows, aluLayout()};
		};

		const DecodeTables& decodeTables()
		{
			// Built on the first call; the language guarantees a single initialization even when
			// several threads arrive together.
			static const DecodeTables tables;
			return tables;
		}
	} // namespace

	Opcodes::Opcodes() : m_tables{&decodeTables().plain, &decodeTables().move, &decodeTables().alu}
	{
		// Each decoder has its own lists although the tables are shared: findOpcodeInfo recognizes
		// a list by its address in this object.
		buildLists(m_opcodesNonParallel, m_opcodesMove, m_opcodesAlu);
	}

	bool Opcodes::isValid(const OpcodeInfo& _oi, const TWord _word)
	{
		if (!_oi.match(_word))
			return false;

		const Instruction i = _oi.instruction;
		auto has = [i](Field _f) { return hasField(i, _f); };
		auto value = [i, _word](Field _f) { return getFieldValue(i, _f, _word); };

		if (has(Field_bbbbb) && value(Field_bbbbb) > 23)
			return false;

		// In a parallel word codes 1 to 3 are accepted, except for the three instructions named
		// here.
		if (has(Field_JJJ) && (!isParallelOpcode(_word) || i == Cmp_S1S2 || i == Cmpm || i == Tfr))
		{
			const auto jjj = value(Field_JJJ);
			if (jjj >= 1 && jjj <= 3)
				return false;
		}

		if (has(Field_DDDD) && value(Field_DDDD) < 4)
			return false;

		if (has(Field_dddddd) && !isValidRegisterCode(i, value(Field_dddddd)))
			return false;
		if (has(Field_ddddd) && !isValidRegisterCode(i, value(Field_ddddd)))
			return false;

		// dd holds the upper two bits of the code and ddd the lower three, so 1 and 4 give code
		// 12.
		if (has(Field_dd) && has(Field_ddd) && !isValidRegisterCode(i, (value(Field_dd) << 3) | value(Field_ddd)))
			return false;

		if (has(Field_eeeee) && !isValidRegisterCode(i, value(Field_eeeee)))
			return false;
		if (has(Field_eeeeee) && !isValidRegisterCode(i, value(Field_eeeeee)))
			return false;

		if (has(Field_DDDDD) && !isValidControlRegisterCode(value(Field_DDDDD)))
			return false;

		// MMM = 110 is absolute (RRR = 000) or immediate (RRR = 100), each only where the row's
		// extension word allows it; an immediate cannot be a destination.
		if (has(Field_MMM) && value(Field_MMM) == 6)
		{
			switch (value(Field_RRR))
			{
			case 0:
				if (!(_oi.extensionKind & OpcodeInfo::EffectiveAddress))
					return false;
				break;
			case 4:
				if (!(_oi.extensionKind & OpcodeInfo::ImmediateData))
					return false;
				if (has(Field_W) && value(Field_W) != 1)
					return false;
				break;
			default:
				return false;
			}
		}
		return true;
	}

	const OpcodeInfo* Opcodes::findOpcodeInfo(const TWord _word, const OpcodeList& _list) const
	{
		// The comparison is by address, not contents. A copy of a list, or a list of another
		// decoder, goes to the scan and gets its answer more slowly.
		if (&_list == &m_opcodesNonParallel)
			return findNonParallelOpcodeInfo(_word);
		if (&_list == &m_opcodesMove)
			return findParallelMoveOpcodeInfo(_word);
		if (&_list == &m_opcodesAlu)
			return findParallelAluOpcodeInfo(_word);
		return findOpcodeInfoByScan(_word, _list);
	}

	const OpcodeInfo* Opcodes::findNonParallelOpcodeInfo(const TWord _word) const
	{
		return m_tables[0]->find(_word);
	}

	const OpcodeInfo* Opcodes::findParallelMoveOpcodeInfo(const TWord _word) const
	{
		return m_tables[1]->find(_word);
	}

	const OpcodeInfo* Opcodes::findParallelAluOpcodeInfo(const TWord _word) const
	{
		return m_tables[2]->find(_word);
	}

	const OpcodeInfo* Opcodes::findOpcodeInfoByScan(const TWord _word, const OpcodeList& _list)
	{
		const OpcodeInfo* found = nullptr;
		for (const auto* oi : _list)
		{
			// No early exit: a later valid row replaces an earlier one, and the tables must give
			// the same result.
			if (isValid(*oi, _word))
				found = oi;
		}
		return found;
	}

	// Returns how many instructions the word holds. A non-parallel word returns 1 even when no row
	// accepts it, so callers must check _first for InvalidInstruction and not rely on the count.
	uint32_t Opcodes::getInstructionTypes(const TWord _word, Instruction& _first, Instruction& _second) const
	{
		_second = InvalidInstruction;

		if (_word == 0)
		{
			_first = Nop;
			return 1;
		}

		if (isNonParallelOpcode(_word))
		{
			const auto* oi = findNonParallelOpcodeInfo(_word);
			_first = oi ? oi->instruction : InvalidInstruction;
			return 1;
		}

		const auto* move = findParallelMoveOpcodeInfo(_word);
		const Instruction moveId = move ? move->instruction : InvalidInstruction;

		// A move without an ALU operation: the ALU byte 0 is not an ADD.
		const auto* alu = (_word & 0xff) ? findParallelAluOpcodeInfo(_word) : nullptr;
		if (alu)
		{
			_first = alu->instruction;
			// Without a valid move this is InvalidInstruction and the count is 1. In the opposite
			// case, a nonzero ALU byte that no row accepts, the move alone is reported below.
			_second = moveId;
			return move ? 2 : 1;
		}

		_first = moveId;
		return move ? 1 : 0;
	}

	uint32_t Opcodes::getOpcodeLength(const Instruction _i, const TWord _word)
	{
		switch (getOpcodeInfo(_i).extensionKind)
		{
		case OpcodeInfo::NoExtension:
			return 1;
		case OpcodeInfo::AbsoluteAddress:
		case OpcodeInfo::PcRelative:
			return 2;
		default:
			// An optional extension word is present only in mode 6, absolute or immediate. A row
			// of these kinds without MMM has no mode to choose by and takes two words.
			return hasField(_i, Field_MMM) && getFieldValue(_i, Field_MMM, _word) != 6 ? 1 : 2;
		}
	}

	uint32_t Opcodes::getInstructionLength(const Instruction _first, const Instruction _second, const TWord _word)
	{
		const uint32_t a = _first != InvalidInstruction ? getOpcodeLength(_first, _word) : 0;
		const uint32_t b = _second != InvalidInstruction ? getOpcodeLength(_second, _word) : 0;
		// The halves of a parallel instruction share their first word, so the longer one decides;
		// adding the lengths would count that word twice. Two invalid ids give 0.
		return std::max(a, b);
	}

	uint32_t Opcodes::getInstructionLength(const TWord _word) const
	{
		if (_word == 0)
			return 1;
		Instruction first, second;
		getInstructionTypes(_word, first, second);
		// A word that decodes to nothing gives 0, so a caller stepping through memory must handle
		// that or it will not advance.
		return getInstructionLength(first, second, _word);
	}

	uint32_t Opcodes::getFlags(const Instruction _first, const Instruction _second)
	{
		uint32_t flags = 0;
		if (_first != InvalidInstruction)
			flags |= getOpcodeInfo(_first).flags;
		if (_second != InvalidInstruction)
			flags |= getOpcodeInfo(_second).flags;
		return flags;
	}

	bool Opcodes::isProgramWrite(const Instruction _i, const TWord _word)
	{
		// With bit 15 clear these two instructions store to program memory; with it set they read
		// from it.
		return (_i == Movem_ea || _i == Movep_Peapp) && bittest(_word, 15) == 0;
	}

	bool Opcodes::writesProgramMemory(const TWord _word) const
	{
		if (_word == 0)
			return false;
		// For a parallel word just the move half is looked up; the ALU half is not considered.
		const auto* oi = isNonParallelOpcode(_word) ? findNonParallelOpcodeInfo(_word) : findParallelMoveOpcodeInfo(_word);
		return oi && isProgramWrite(oi->instruction, _word);
	}

	// A true result does not promise a known address: _addr is 0xff000000 when it depends on an
	// address register. On false, _area may already be set, so it should be used only after true.
	bool Opcodes::getMemoryAddress(const TWord _word, const TWord _extensionWord, TWord& _addr, EMemArea& _area) const
	{
		_area = MemArea_None;
		_addr = 0xffffffff;

		const auto* oi = isNonParallelOpcode(_word) ? findNonParallelOpcodeInfo(_word) : findParallelMoveOpcodeInfo(_word);
		if (!oi || !hasField(oi->instruction, Field_W))
			return false;

		const Instruction i = oi->instruction;
		auto has = [i](Field _f) { return hasField(i, _f); };
		auto value = [i, _word](Field _f) { return getFieldValue(i, _f, _word); };

		// An S bit selects the area directly. Otherwise the id ranges do, which relies on the X
		// moves and the Y moves each staying contiguous in the instruction list.
		if (has(Field_S))
			_area = value(Field_S) ? MemArea_Y : MemArea_X;
		else if (i >= Move_Xea && i <= Move_ABXeaX0)
			_area = MemArea_X;
		else if (i >= Move_Yea && i <= Move_Y0ABYea)
			_area = MemArea_Y;
		else if (i == Movem_ea || i == Movem_aa)
			_area = MemArea_P;

		if (has(Field_aaaaaa))
		{
			_addr = value(Field_aaaaaa);
			return true;
		}

		if (has(Field_MMM) && has(Field_RRR))
		{
			if (value(Field_MMM) == 6 && value(Field_RRR) == 0)
			{
				_addr = _extensionWord;
				return true;
			}
			_addr = 0xff000000;
		}

		if (has(Field_s))
		{
			// Replaces the area chosen above, and the address too if one of the short fields
			// follows. Words with an absolute address have already returned with the extension
			// word.
			_area = value(Field_s) ? MemArea_Y : MemArea_X;
			// The split field puts q above qqqqq: 1 and 0 give 0x20, hence 0xffffa0. The q forms
			// cover 0xffff80 to 0xffffbf and the p form 0xffffc0 to 0xffffff.
			if (has(Field_q) && has(Field_qqqqq))
				_addr = 0xffff80 + getFieldValue(i, Field_q, Field_qqqqq, _word);
			else if (has(Field_qqqqqq))
				_addr = 0xffff80 + value(Field_qqqqqq);
			else if (has(Field_pppppp))
				_addr = 0xffffc0 + value(Field_pppppp);
			return true;
		}

		return _addr != 0xffffffff;
	}
} // namespace dsp56k
