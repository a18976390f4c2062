#include "dsp/core/opcodeRows.h"

// The field table derived from the opcode table, for the field lookups by run-time id.

namespace dsp56k
{
	namespace
	{
		constexpr bool rowsInIdOrder()
		{
			for (int i = 0; i < InstructionCount; ++i)
			{
				if (g_opcodes[i].instruction != i)
					return false;
				for (int c = 0; c < 24; ++c)
				{
					if (g_opcodes[i].pattern[c] == 0)
						return false;
				}
				if (g_opcodes[i].pattern[24] != 0)
					return false;
			}
			return true;
		}
		static_assert(rowsInIdOrder(), "every row sits at its id and has a 24-character pattern");

		constexpr FieldTable buildFieldTable()
		{
			FieldTable t{};
			for (int i = 0; i < InstructionCount; ++i)
			{
				for (uint32_t f = 0; f < Field_COUNT; ++f)
					t.info[i][f] = opcodeRows::fieldOf(static_cast<Instruction>(i), static_cast<Field>(f));
			}
			return t;
		}
	} // namespace

	constexpr FieldTable g_fieldTable = buildFieldTable();
} // namespace dsp56k
