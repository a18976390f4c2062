/*
 * Turns program words into the set of instruction ids they decode to, then picks out the ids whose
 * state is Pending. Decoding and merging both collect ids in a std::set and finish in fromSet, so
 * the lists come out ascending and without duplicates. Pending ids are looked up afresh there, not
 * taken from the inputs.
 */
#include "dsp/jitops/jitOpsUsage.h"

#include "dsp/core/opcodes.h"
#include "dsp/jitops/jitOpsState.h"

#include <algorithm>
#include <array>
#include <set>

namespace dsp56k
{
	namespace
	{
		constexpr std::array<const char*, InstructionCount> buildNames()
		{
			std::array<const char*, InstructionCount> names{};
#define DSP56K_JIT_NAME(id, ...) names[id] = #id;
			DSP56K_INSTRUCTIONS(DSP56K_JIT_NAME)
#undef DSP56K_JIT_NAME
			return names;
		}
		constexpr std::array<const char*, InstructionCount> g_names = buildNames();

		JitProgramUsage fromSet(const std::set<Instruction>& _ids)
		{
			JitProgramUsage u;
			u.used.assign(_ids.begin(), _ids.end());
			for (const auto i : u.used)
			{
				if (jitOpState(i) == JitOpState::Pending)
					u.pending.push_back(i);
			}
			return u;
		}
	} // namespace

	const char* jitOpName(const Instruction _i)
	{
		return _i >= 0 && _i < InstructionCount ? g_names[_i] : "Invalid";
	}

	std::string JitProgramUsage::pendingNames() const
	{
		std::string s;
		for (const auto i : pending)
		{
			if (!s.empty())
				s += ' ';
			s += jitOpName(i);
		}
		return s;
	}

	JitProgramUsage jitProgramUsage(const std::vector<std::pair<TWord, TWord>>& _words)
	{
		// Built on the first call and shared by later ones.
		static const Opcodes opcodes;

		auto words = _words;
		std::sort(words.begin(), words.end());

		std::set<Instruction> ids;
		size_t i = 0;
		while (i < words.size())
		{
			const TWord addr = words[i].first;
			// An extension word must sit at the very next address. With words only at $100 and
			// $102, a two-word instruction at $100 advances by one entry, so $102 is still decoded
			// on its own.
			const bool hasNext = i + 1 < words.size() && words[i + 1].first == addr + 1;
			Instruction first = InvalidInstruction, second = InvalidInstruction;
			opcodes.getInstructionTypes(words[i].second, first, second);
			for (const auto id : {first, second})
			{
				// The upper bound matters because jitOpState indexes its table unchecked.
				if (id != InvalidInstruction && id < InstructionCount)
					ids.insert(id);
			}
			const uint32_t length = Opcodes::getInstructionLength(first, second, words[i].second);
			i += (length == 2 && hasNext) ? 2 : 1;
		}
		return fromSet(ids);
	}

	JitProgramUsage merge(const JitProgramUsage& _a, const JitProgramUsage& _b)
	{
		std::set<Instruction> ids(_a.used.begin(), _a.used.end());
		ids.insert(_b.used.begin(), _b.used.end());
		return fromSet(ids);
	}
} // namespace dsp56k
