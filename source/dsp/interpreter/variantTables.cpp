/*
 * Builds the tables of specialised handlers at run time from values fixed at compile time.
 * makeTable multiplies the value counts of its fields, and each record number below that product
 * is decoded into one combination, which becomes both the handler's template arguments and the
 * record's field values.
 */
#include "dsp/interpreter/variantTables.h"

#include "dsp/interpreter/opsVariants.h"

#include <array>
#include <utility>

// Every record's field values come from the field-value table at compile time, and the same
// values pick the handler instance, so a record and its handler cannot disagree.

namespace dsp56k
{
	namespace
	{
		// Reads R as a mixed-radix number, first field lowest. For AND with d (2 values) and JJ
		// (4), R 5 gives d = 5 % 2 = 1 and JJ = (5 / 2) % 4 = 2.
		template <Instruction I, size_t R, Field... Fs> constexpr std::array<TWord, sizeof...(Fs)> recordValues()
		{
			constexpr Field fields[] = {Fs...};
			std::array<TWord, sizeof...(Fs)> v{};
			size_t div = 1;
			for (size_t j = 0; j < sizeof...(Fs); ++j)
			{
				const uint32_t count = getVariantValueCount(I, fields[j]);
				v[j] = getVariantValue(I, fields[j], static_cast<uint32_t>((R / div) % count));
				div *= count;
			}
			return v;
		}

		// The values are passed to run by position, so Fs must be in the order of its template
		// parameters.
		template <class Family, size_t R, Field... Fs, size_t... J> VariantRecord makeRecord(std::index_sequence<J...>)
		{
			constexpr Field fields[] = {Fs...};
			constexpr std::array<TWord, sizeof...(Fs)> v = recordValues<Family::id, R, Fs...>();
			return VariantRecord{&Family::template run<v[J]...>, {FieldValue{fields[J], v[J]}...}};
		}

		template <class Family, Field... Fs, size_t... R> std::vector<VariantRecord> makeRecords(std::index_sequence<R...>)
		{
			return {makeRecord<Family, R, Fs...>(std::make_index_sequence<sizeof...(Fs)>{})...};
		}

		template <class Family, Field... Fs> VariantTable makeTable()
		{
			constexpr size_t count = (static_cast<size_t>(getVariantValueCount(Family::id, Fs)) * ...);
			// One field without rows makes the whole product 0, which would leave the table empty.
			static_assert(count > 0, "every field of a table needs values");
			return {Family::id, makeRecords<Family, Fs...>(std::make_index_sequence<count>{})};
		}
	}

	std::vector<VariantTable> makeVariantTables()
	{
		using namespace variants;
		std::vector<VariantTable> tables;
		tables.push_back(makeTable<AbsFamily, Field_d>());
		tables.push_back(makeTable<AndFamily, Field_d, Field_JJ>());
		// 2 * 2 * 4 * 4 = 64 records, the largest table.
		tables.push_back(makeTable<MoveXYFamily, Field_W, Field_w, Field_ee, Field_ff>());
		tables.push_back(makeTable<MoveEaFamily<0>, Field_W, Field_MMM>());
		tables.push_back(makeTable<MoveAaFamily<0>, Field_W>());
		tables.push_back(makeTable<MoveEaFamily<1>, Field_W, Field_MMM>());
		tables.push_back(makeTable<MoveAaFamily<1>, Field_W>());
		return tables;
	}
} // namespace dsp56k
