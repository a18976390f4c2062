#pragma once

// The instruction forms of the a56 cross-check: DSP56000 assembler lines, each with the
// instruction ids and word count our decoder must find in what a56 makes of it. The same list
// writes the assembler source at build time and holds the expectations at test time.

#include "dsp/core/opcodeTypes.h"

#include <string>
#include <vector>

namespace dsp56k::a56
{
	struct CorpusForm
	{
		std::string text;	// one assembler line, without leading blank
		Instruction first;	// the ALU half of a parallel word, else the instruction
		Instruction second; // the move half of a parallel word with an ALU half, else invalid
		uint32_t words;
	};

	std::vector<CorpusForm> makeCorpus();

	// The assembler source: an origin, then one line per form.
	std::string corpusSource(const std::vector<CorpusForm>& _forms);
} // namespace dsp56k::a56
