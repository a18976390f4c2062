#include "mcu/cpu/opcodeTable.h"

#include "mcu/cpu/exceptions.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace cpu68k
{
	OpcodeHandler opcodeHandlers[0x10000];
	uint8_t instrCycleTables[cycleColumnCount][0x10000];

	void op_Illegal(CpuState& _cpu)
	{
		exceptionIllegal(_cpu);
	}

	namespace
	{
		struct Targets
		{
			OpcodeHandler* handlers;
			uint8_t (*cycles)[0x10000];
		};

		void store(const Targets& _t, const OpcodeHandlerEntry& _row, uint32_t _opcode, uint32_t _extra68000)
		{
			auto& cycles = _t.cycles;
			_t.handlers[_opcode] = _row.handler;
			// A 0 marks an instruction the model lacks and stays 0.
			const auto early = [&](CycleColumn _col)
			{ return static_cast<uint8_t>(_row.cycles[_col] ? _row.cycles[_col] + _extra68000 : 0); };
			cycles[column68000][_opcode] = early(column68000);
			cycles[column68010][_opcode] = early(column68010);
			cycles[column68020][_opcode] = _row.cycles[column68020];
			cycles[column68040][_opcode] = _row.cycles[column68040];
		}

		// Shifts and rotates of a data register by an immediate count cost 2 cycles per count
		// on the 68000 and 68010 (count 0 in the field means 8).
		uint32_t immediateShiftExtra(uint32_t _opcode)
		{
			if ((_opcode & 0xF000) != 0xE000 || (_opcode & 0x20) != 0)
				return 0;
			const uint32_t count = (_opcode >> 9) & 7;
			return 2 * (count ? count : 8);
		}

		void applyRow(const Targets& _t, const OpcodeHandlerEntry& _row)
		{
			switch (_row.mask)
			{
			case 0xFF00:
				for (uint32_t n = 0; n < 0x100; ++n)
					store(_t, _row, _row.match | n, 0);
				break;
			case 0xF1F8:
				for (uint32_t r = 0; r < 8; ++r)
				{
					for (uint32_t n = 0; n < 8; ++n)
					{
						const uint32_t op = _row.match | (r << 9) | n;
						store(_t, _row, op, immediateShiftExtra(op));
					}
				}
				break;
			case 0xFFF0:
				for (uint32_t n = 0; n < 16; ++n)
					store(_t, _row, _row.match | n, 0);
				break;
			case 0xF1FF:
				for (uint32_t r = 0; r < 8; ++r)
					store(_t, _row, _row.match | (r << 9), 0);
				break;
			case 0xFFF8:
				for (uint32_t n = 0; n < 8; ++n)
					store(_t, _row, _row.match | n, 0);
				break;
			case 0xFFFF:
				store(_t, _row, _row.match, 0);
				break;
			default:
				// The general masks: every opcode is visited once per row.
				for (uint32_t op = 0; op < 0x10000; ++op)
				{
					if ((op & _row.mask) == _row.match)
						store(_t, _row, op, 0);
				}
				break;
			}
		}

		void build()
		{
			std::vector<OpcodeHandlerEntry> rows;
			size_t familyCount = 0;
			const OpcodeFamily* families = opcodeFamilies(familyCount);
			for (size_t f = 0; f < familyCount; ++f)
			{
				const RowSpan span = families[f].rows();
				rows.insert(rows.end(), span.rows, span.rows + span.count);
			}
			buildTablesFromRows(rows.data(), rows.size(), opcodeHandlers, instrCycleTables);
		}

		std::once_flag g_buildOnce;
	} // namespace

	void buildTablesFromRows(const OpcodeHandlerEntry* _rows, size_t _count, OpcodeHandler* _handlers, uint8_t (*_cycles)[0x10000])
	{
		std::fill(_handlers, _handlers + 0x10000, &op_Illegal);
		for (uint32_t c = 0; c < cycleColumnCount; ++c)
			std::fill(_cycles[c], _cycles[c] + 0x10000, uint8_t{0});

		// One table of rows sorted into mask groups; within a group the given order holds, so
		// the family order and each family's own row order decide among equals.
		std::vector<OpcodeHandlerEntry> rows(_rows, _rows + _count);
		std::stable_sort(rows.begin(), rows.end(),
						 [](const OpcodeHandlerEntry& _a, const OpcodeHandlerEntry& _b)
						 { return maskGroupRank(_a.mask) < maskGroupRank(_b.mask); });

		const Targets targets{_handlers, _cycles};
		for (const auto& r : rows)
			applyRow(targets, r);
	}

	void buildOpcodeTable()
	{
		std::call_once(g_buildOnce, &build);
	}
} // namespace cpu68k
