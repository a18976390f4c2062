// The DSP on the translator, with the instrument's options, runs whatever P memory holds, in the
// same rig and budget as dspCode (dspFuzzRig.h): no translation or translated step may crash, hang,
// leak or touch anything outside the DSP's memory.
//
// Its results are not held against the interpreter's here: on any program the two differ where
// they are meant to (peripherals ticked per block, not per instruction; an M register loaded and
// used inside one block; the other reviewed rows of the translator's differential harness), and
// only that harness, on generated streams, can tell those cases from faults.

#include "dspFuzzRig.h"

#include "dsp/jit/jit.h"
#include "dsp/jitops/jitOps.h"

namespace
{
	// The translator gets the options the instrument gives it (kxLib::DspUnit::chooseJitOptions),
	// once the DSP's registers exist: changing the options selects a chain, which reads them.
	void useInstrumentOptions(orvekFuzz::DspRig<&dsp56k::createJit>& _rig)
	{
		auto& budget = static_cast<orvekFuzz::BudgetEngine<&dsp56k::createJit>&>(_rig.dsp().getJit());
		auto& jit = dynamic_cast<dsp56k::Jit&>(budget.getInner());
		auto options = jit.getOptions();
		options.bitReverseAddressing = true;
		options.linkBlocks = true;
		options.dynamicPeripheralAccess = true;
		options.dispatchWhileIdle = true;
		options.maxInstructionsPerBlock = 0;
		jit.setOptions(options);
	}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* _data, size_t _size)
{
	static orvekFuzz::GuardedWords words;

	orvekFuzz::DspRig<&dsp56k::createJit> rig(words, _data, _size);
	useInstrumentOptions(rig);
	rig.run();
	return 0;
}
