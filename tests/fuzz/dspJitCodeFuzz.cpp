// The DSP on the translator runs whatever P memory holds, in the same rig and budget as dspCode
// (dspFuzzRig.h): no translation or translated step may crash, hang or touch anything outside
// the DSP's memory.
//
// Its results are not held against the interpreter's here: on any program the two differ where
// they are meant to (peripherals ticked per block, not per instruction; an M register loaded and
// used inside one block; the other reviewed rows of the translator's differential harness), and
// only that harness, on generated streams, can tell those cases from faults.

#include "dspFuzzRig.h"

#include "dsp/jitops/jitOps.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* _data, size_t _size)
{
	static orvekFuzz::GuardedWords words;

	orvekFuzz::DspRig<&dsp56k::createJit> rig(words, _data, _size);
	rig.run();
	return 0;
}
