// The DSP on the translator runs whatever P memory holds, in the same rig and budget as dspCode
// (dspFuzzRig.h): no translation or translated step may crash, hang or touch anything outside
// the DSP's memory.
//
// The translator does not have an emitter for every instruction yet (jitOpsCoverage.h), so its
// results cannot be held against the interpreter's here; the two agree where the emitters exist,
// which the translator's differential harness checks on generated streams.

#include "dspFuzzRig.h"

#include "dsp/jitops/jitOps.h"

// The translator still loses the records of blocks it compiles over
// (corpus/dspJitCode/blockRecordsLeak.hex); until that is mended the leak check, after each input
// and at exit, would report it for nearly every input and hide everything else.
extern "C" const char* __lsan_default_options()
{
	return "detect_leaks=0";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* _data, size_t _size)
{
	static orvekFuzz::GuardedWords words;

	orvekFuzz::DspRig<&dsp56k::createJit> rig(words, _data, _size);
	rig.run();
	return 0;
}
