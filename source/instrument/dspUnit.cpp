#include "instrument/dspUnit.h"

#include "dsp/core/logging.h"
#include "dsp/interpreter/interpreterJit.h"
#include "dsp/jit/jit.h"
#include "dsp/jitops/jitOps.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>

namespace kxLib
{
	namespace
	{
		// The board's engine: the translator. The interpreter-backed engine stays the reference
		// (tests ask for it by factory or ORVEK_DSP_ENGINE=interpreter); going back is this line.
		constexpr bool g_translatorIsTheBoardsEngine = true;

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

	dsp56k::JitFactory DspUnit::defaultEngine()
	{
		if (const char* name = std::getenv("ORVEK_DSP_ENGINE"); name && *name)
		{
			if (!std::strcmp(name, "jit"))
				return &dsp56k::createJit;
			if (!std::strcmp(name, "interpreter"))
				return &dsp56k::InterpreterJit::create;
			static std::atomic<bool> reported{false};
			if (!reported.exchange(true))
				LOG("ORVEK_DSP_ENGINE=" << name << " names no engine (jit, interpreter): the board's own runs");
		}
		return g_translatorIsTheBoardsEngine ? &dsp56k::createJit : &dsp56k::InterpreterJit::create;
	}

	void DspUnit::chooseJitOptions(dsp56k::JitOptions& _options)
	{
		_options.bitReverseAddressing = true;
		_options.linkBlocks = true;
		_options.dynamicPeripheralAccess = true;
		_options.dispatchWhileIdle = true;
		_options.maxInstructionsPerBlock = 0;
	}

	dsp56k::Jit* DspUnit::getTranslator() const
	{
		return dynamic_cast<dsp56k::Jit*>(&dsp.getJit());
	}

	DspUnit::DspUnit(const dsp56k::JitFactory _engine)
		: memory(memoryBlock.data()), dsp(memory, &peripheralsX, &peripheralsY, _engine ? _engine : defaultEngine())
	{
		auto& clock = peripheralsX.getEsaiClock();
		clock.setExternalClockFrequency(externalClockHz);
		clock.setSamplerate(sampleRateHz);

		// Read, change and write back whole, as the translator keeps its options.
		auto* translator = getTranslator();
		if (translator)
			jitOptions = translator->getOptions();
		chooseJitOptions(jitOptions);
		if (translator)
			translator->setOptions(jitOptions);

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
