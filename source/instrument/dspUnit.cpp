#include "instrument/dspUnit.h"

#include "dsp/core/logging.h"
#include "dsp/interpreter/interpreterJit.h"

#include <algorithm>

namespace kxLib
{
	namespace
	{
		// Host-port loader, as assembled for P:$FF0000:
		//   wcnt   jclr  #0,x:$ffffc3,wcnt     ; HRDF
		//          movep x:$ffffc6,a1          ; word count
		//   wadr   jclr  #0,x:$ffffc3,wadr
		//          movep x:$ffffc6,r0          ; load address
		//          move  r0,r1
		//          do    a1,ldend
		//   wwrd   jclr  #0,x:$ffffc3,wwrd
		//          movep x:$ffffc6,x0
		//          movem x0,p:(r0)+
		//   ldend  jmp   (r1)
		const std::array<dsp56k::TWord, 14> g_bootstrap = {
			0x0A8380, 0xFF0000,						// wcnt
			0x084C06, 0x0A8380, 0xFF0003,			// wadr
			0x085006, 0x221100, 0x06CC00, 0xFF000C, // do a1, last word of the body
			0x0A8380, 0xFF0009,						// wwrd
			0x084406, 0x075884, 0x0AE180,
		};
	} // namespace

	const std::array<dsp56k::TWord, 14>& DspUnit::getBootstrapProgram()
	{
		return g_bootstrap;
	}

	DspUnit::DspUnit(const dsp56k::JitFactory _engine)
		: memory(memoryBlock.data()), dsp(memory, &peripheralsX, &peripheralsY, _engine ? _engine : &dsp56k::InterpreterJit::create)
	{
		auto& clock = peripheralsX.getEsaiClock();
		clock.setExternalClockFrequency(externalClockHz);
		clock.setSamplerate(sampleRateHz);

		// Flags 0, 3 and 5 on, no block limit.
		DspJitOptions options = jitOptions;
		options.flags[0] = true;
		options.flags[3] = true;
		options.flags[5] = true;
		options.maxInstructionsPerBlock = 0;
		jitOptions = options;

		const uint32_t pSize = memory.areaSize(dsp56k::MemArea_P);
		for (uint32_t a = 0; a < pSize; ++a)
			dsp.memWriteP(a, programFiller);

		// The copy's jumps must stay inside the copy.
		for (size_t i = 0; i < g_bootstrap.size(); ++i)
		{
			dsp56k::TWord word = g_bootstrap[i] & 0xffffff;
			if ((word & 0xffff00) == 0xff0000)
				word = bootstrapAddress | (word & 0xff);
			dsp.memWriteP(bootstrapAddress + static_cast<dsp56k::TWord>(i), word);
		}

		dsp.reg.pc = bootstrapAddress;
		dsp.reg.omr |= 0xf;

		auto& inputs = peripheralsX.getEsai().getAudioInputs();
		for (uint32_t i = 0; i < reserveInputFrames; ++i)
			inputs.push_back(dsp56k::InputFrame{});
	}

	void DspUnit::dumpP(const std::string& _name)
	{
		if (!memory.saveAssembly(_name + ".asm", &peripheralsX))
			LOG("cannot write " << _name << ".asm");
	}

	void DspUnit::dumpXY(const std::string& _name) const
	{
		if (!memory.saveAsBinary(_name + "_X.txt", dsp56k::MemArea_X))
			LOG("cannot write " << _name << "_X.txt");
		if (!memory.saveAsBinary(_name + "_Y.txt", dsp56k::MemArea_Y))
			LOG("cannot write " << _name << "_Y.txt");
	}
} // namespace kxLib
