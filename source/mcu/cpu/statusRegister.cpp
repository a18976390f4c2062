/*
 * Adds the whole-SR write that rechecks interrupts, and a run-time condition test that looks up
 * the matching compile-time test in a table.
 */
#include "mcu/cpu/statusRegister.h"

#include "mcu/cpu/exceptions.h"

#include <array>
#include <utility>

namespace cpu68k
{
	void setSrAndCheckInterrupts(CpuState& _cpu, uint32_t _value)
	{
		setSr(_cpu, _value);
		checkInterrupts(_cpu);
	}

	namespace
	{
		template <uint32_t... Cc> constexpr auto makeConditionTable(std::integer_sequence<uint32_t, Cc...>)
		{
			using Test = bool (*)(const CpuState&);
			return std::array<Test, sizeof...(Cc)>{&testCondition<Cc>...};
		}

		constexpr auto g_conditions = makeConditionTable(std::make_integer_sequence<uint32_t, 16>{});
	} // namespace

	bool testCondition(const CpuState& _cpu, uint32_t _cc)
	{
		// Masking keeps the index within the table, so higher bits are ignored: 0x67 selects test
		// 7.
		return g_conditions[_cc & 15](_cpu);
	}
} // namespace cpu68k
