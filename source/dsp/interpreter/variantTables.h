#pragma once

// The tables of specialised handlers: for seven instructions one handler per combination of
// values of one to four opcode fields, those fields being constants inside it. The field-value
// table below is the single source of every record's values; the Jumptable folds the tables in
// at module load. Constant data and pure functions: any thread.

#include "dsp/interpreter/jumptable.h"

#include <cstdint>
#include <vector>

namespace dsp56k
{
	// A row: the instruction has a variant for this value of this field.
	struct VariantFieldRow
	{
		int32_t instruction;
		int32_t field;
		int32_t value;
	};

	// Within one (instruction, field) pair the row order is the order of the values in the records.
	// ASL D has rows but no table: its base handler decodes bit 3 itself.
	// clang-format off
	inline constexpr VariantFieldRow variantFieldValues[] = {
		{Abs, Field_d, 0}, {Abs, Field_d, 1},
		{Asl_D, Field_d, 0}, {Asl_D, Field_d, 1},
		{And_SD, Field_d, 0}, {And_SD, Field_d, 1},
		{And_SD, Field_JJ, 0}, {And_SD, Field_JJ, 1}, {And_SD, Field_JJ, 2}, {And_SD, Field_JJ, 3},
		{Move_XY, Field_W, 0}, {Move_XY, Field_W, 1},
		{Move_XY, Field_w, 0}, {Move_XY, Field_w, 1},
		{Move_XY, Field_ee, 0}, {Move_XY, Field_ee, 1}, {Move_XY, Field_ee, 2}, {Move_XY, Field_ee, 3},
		{Move_XY, Field_ff, 0}, {Move_XY, Field_ff, 1}, {Move_XY, Field_ff, 2}, {Move_XY, Field_ff, 3},
		{Move_Xea, Field_W, 0}, {Move_Xea, Field_W, 1},
		{Move_Xea, Field_MMM, 0}, {Move_Xea, Field_MMM, 1}, {Move_Xea, Field_MMM, 2}, {Move_Xea, Field_MMM, 3},
		{Move_Xea, Field_MMM, 4}, {Move_Xea, Field_MMM, 5}, {Move_Xea, Field_MMM, 6}, {Move_Xea, Field_MMM, 7},
		{Move_Xaa, Field_W, 0}, {Move_Xaa, Field_W, 1},
		{Move_Yea, Field_W, 0}, {Move_Yea, Field_W, 1},
		{Move_Yaa, Field_W, 0}, {Move_Yaa, Field_W, 1},
		{Move_Yea, Field_MMM, 0}, {Move_Yea, Field_MMM, 1}, {Move_Yea, Field_MMM, 2}, {Move_Yea, Field_MMM, 3},
		{Move_Yea, Field_MMM, 4}, {Move_Yea, Field_MMM, 5}, {Move_Yea, Field_MMM, 6}, {Move_Yea, Field_MMM, 7},
	};
	// clang-format on
	static_assert(sizeof(variantFieldValues) / sizeof(variantFieldValues[0]) == 46);

	// The k-th value (from 0) the rows list for the instruction and field; 0 when there is none.
	constexpr TWord getVariantValue(Instruction _instruction, Field _field, uint32_t _k)
	{
		uint32_t count = 0;
		for (const auto& row : variantFieldValues)
		{
			if (row.instruction != _instruction || row.field != static_cast<int32_t>(_field))
				continue;
			if (count == _k)
				return static_cast<TWord>(row.value);
			++count;
		}
		return 0;
	}

	// How many values the rows list for the instruction and field.
	constexpr uint32_t getVariantValueCount(Instruction _instruction, Field _field)
	{
		uint32_t count = 0;
		for (const auto& row : variantFieldValues)
			count += row.instruction == _instruction && row.field == static_cast<int32_t>(_field);
		return count;
	}

	struct VariantTable
	{
		Instruction instruction;
		std::vector<VariantRecord> records;
	};

	// The seven tables in folding order (ABS, AND, X:Y, X:ea, X:aa, Y:ea, Y:aa); in every record
	// the first field's value changes fastest.
	std::vector<VariantTable> makeVariantTables();
} // namespace dsp56k
