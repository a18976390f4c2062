// The DSP on the translator, with the instrument's options, runs whatever P memory holds, in the
// same rig and budget as dspCode (dspFuzzRig.h): no translation or translated step may crash, hang,
// leak or touch anything outside the DSP's memory.
//
// An input that ends with two bytes over its P words, the first of them 'W', also has P words
// written between steps, as DMA or a debugger would write them: 1 to 4 per step (the last byte's
// low two bits plus one), half of them at PC..PC+7 and half anywhere in the input's words, their
// addresses and values drawn from a generator seeded by the input. Blocks are then compiled, linked
// and destroyed under the running program all the time, nearly a compile a step: such an input
// runs 300 steps, not the rig's whole budget, to stay well inside the time-out.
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

namespace
{
	// The program writes of an input with a byte over its words; empty for any other input.
	std::function<void(dsp56k::DSP&)> programWrites(const uint8_t* _data, size_t _size)
	{
		if (_size % 3 != 2 || _data[_size - 2] != 'W')
			return {};
		uint64_t x = 1469598103934665603ull; // FNV-1a over the input: the generator's seed
		for (size_t i = 0; i < _size; ++i)
			x = (x ^ _data[i]) * 1099511628211ull;
		const uint32_t perStep = 1 + (_data[_size - 1] & 3);
		return [x, perStep, steps = 0u](dsp56k::DSP& _dsp) mutable
		{
			constexpr uint32_t writingSteps = 300;
			if (++steps >= writingSteps && !_dsp.isTerminating())
				_dsp.terminate();
			const auto next = [&x]
			{
				x ^= x << 13;
				x ^= x >> 7;
				x ^= x << 17;
				return x;
			};
			const dsp56k::TWord pc = _dsp.reg.pc;
			for (uint32_t i = 0; i < perStep; ++i)
			{
				const auto a = static_cast<dsp56k::TWord>(((next() & 1) ? pc + next() % 8 : next()) % orvekFuzz::dspInputWords);
				_dsp.memWriteP(a, static_cast<dsp56k::TWord>(next() & 0xffffff));
			}
		};
	}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* _data, size_t _size)
{
	static orvekFuzz::GuardedWords words;

	orvekFuzz::DspRig<&dsp56k::createJit> rig(words, _data, _size);
	useInstrumentOptions(rig);
	rig.run(programWrites(_data, _size));
	return 0;
}
