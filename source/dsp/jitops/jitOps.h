#pragma once

// The DSP instruction emitters as the translator's instruction set, and the factory that builds a
// DSP on the translator: pass createJit as the DSP's engine factory (as InterpreterJit::create
// builds it on the interpreter). DSP thread only.

#include "dsp/core/jitInterface.h"

#include <memory>

namespace dsp56k
{
	class DSP;
	class JitInstructionSet;

	// The emitters of this library (one object, constant, any thread).
	const JitInstructionSet& jitOpsInstructionSet();

	// A translator for _dsp with jitOpsInstructionSet and the default options.
	std::unique_ptr<IJit> createJit(DSP& _dsp);
} // namespace dsp56k
