#pragma once

// Which instruction ids a DSP program uses, and which of them the translator cannot run yet
// (Pending in the instruction list, instructionList.h: it produces no code for them). Whoever runs a whole program on
// the translator - the speed benchmark, the tests that compare both engines, the board when it
// picks its engine - asks here first, so that it reports the ids in the way instead of results
// of wrong code. Pure functions over constant tables: any thread.

#include "dsp/core/opcodeTypes.h"
#include "dsp/core/types.h"

#include <string>
#include <utility>
#include <vector>

namespace dsp56k
{
	// "Mac_S1S2", "Brclr_qq", ...: the id's name as the instruction list spells it.
	const char* jitOpName(Instruction _i);

	struct JitProgramUsage
	{
		std::vector<Instruction> used;	  // every id the program's words decode to, ascending
		std::vector<Instruction> pending; // those still Pending, ascending

		bool runsOnTheTranslator() const { return pending.empty(); }
		// "Abs Mac_S1S2 Rep_xx" (empty when nothing is pending).
		std::string pendingNames() const;
	};

	// Decodes _words (address, word; any order) as code: each run of consecutive addresses from
	// its first word on, instruction by instruction (an extension word is taken with its
	// instruction; a word that decodes to nothing counts as one word). Both halves of a parallel
	// word count. Data words placed among the code decode as whatever they look like, so the
	// answer is for programs that keep data out of P memory.
	JitProgramUsage jitProgramUsage(const std::vector<std::pair<TWord, TWord>>& _words);

	// Both answers merged (for a program made of several parts, such as a loader and what it
	// loads).
	JitProgramUsage merge(const JitProgramUsage& _a, const JitProgramUsage& _b);
} // namespace dsp56k
