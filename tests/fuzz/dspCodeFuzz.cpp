// The DSP on the interpreter-backed engine runs whatever P memory holds, for a fixed budget of
// steps (dspFuzzRig.h): no step may crash, hang or touch anything outside the DSP's memory.

#include "dspFuzzRig.h"

#include "dsp/interpreter/interpreterJit.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* _data, size_t _size)
{
	static orvekFuzz::GuardedWords words;

	orvekFuzz::DspRig<&dsp56k::InterpreterJit::create> rig(words, _data, _size);
	rig.run();
	return 0;
}
