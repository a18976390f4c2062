#pragma once

// The build state of each instruction id's emitter and its family, from the instruction list
// (instructionList.h), for the dispatch and the tests. Constant data: any thread.

#include "dsp/core/opcodeTypes.h"

#include <array>

namespace dsp56k
{
	enum class JitOpState
	{
		Built,
		Empty,
		Pending,
		None,
	};

	// The family of an id: which file holds its emitter.
	enum class JitOpFamily
	{
		Alu,
		Mul,
		Logic,
		Div,
		BitManip,
		Move,
		MoveControl,
		Branch,
		BitBranch,
		Loop,
		Stack,
		ProgramControl,
		None,
	};

	namespace jitOpsDetail
	{
		struct Row
		{
			JitOpFamily family = JitOpFamily::None;
			JitOpState state = JitOpState::None;
		};
		constexpr std::array<Row, InstructionCount> buildRows()
		{
			std::array<Row, InstructionCount> rows{};
#define DSP56K_JIT_ROW(id, interpreter, handler, family, state, ...) rows[id] = {JitOpFamily::family, JitOpState::state};
			DSP56K_INSTRUCTIONS(DSP56K_JIT_ROW)
#undef DSP56K_JIT_ROW
			return rows;
		}
		inline constexpr std::array<Row, InstructionCount> g_rows = buildRows();
	} // namespace jitOpsDetail

	constexpr JitOpState jitOpState(Instruction _i)
	{
		return jitOpsDetail::g_rows[_i].state;
	}
	constexpr JitOpFamily jitOpFamily(Instruction _i)
	{
		return jitOpsDetail::g_rows[_i].family;
	}
	// "Alu", "Move", ... as the instruction list spells the families.
	const char* jitOpFamilyName(JitOpFamily _family);
} // namespace dsp56k
