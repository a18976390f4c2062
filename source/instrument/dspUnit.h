#pragma once

// The instrument's DSP56362 as the board wires it: the peripheral maps of X (ESAI and its clock,
// host port, timers, DMA) and Y (none), the three memory spaces with their fallback storage, and
// the DSP itself, set up for the board: a 33.8688 MHz crystal and 44.1 kHz on the audio
// interface, a program memory that traps stray jumps (DEBUG everywhere), a bootstrap at P:$1500
// waiting for the DSP program on the host port, and 16 samples of silent input audio queued.
//
// Threads: built on the board's constructing thread before the DSP thread starts; afterwards the
// DSP thread owns the DSP and the board reaches it only through the rings, the host port and
// interrupt injection. The unit holds the DSP's whole memory by value (about 36 MB): build it
// on the heap.

#include "dsp/core/dsp.h"
#include "dsp/core/jitInterface.h"
#include "dsp/core/memory.h"
#include "dsp/core/peripherals.h"
#include "dsp/jit/jitOptions.h"
#include "dsp/peripherals/peripherals56362.h"

#include <array>
#include <cstdint>
#include <string>

namespace dsp56k
{
	class Jit;
}

namespace kxLib
{
	class DspUnit
	{
		// First, so that the storage exists before the memory that may fall back on it.
		std::array<dsp56k::TWord, dsp56k::Memory::LayoutWords> memoryBlock{}; // cleared once, here

	public:
		static constexpr uint32_t externalClockHz = 33868800;
		static constexpr uint32_t sampleRateHz = 44100;
		static constexpr dsp56k::TWord bootstrapAddress = 0x1500;
		static constexpr dsp56k::TWord programFiller = 0x000200; // DEBUG
		static constexpr uint32_t reserveInputFrames = 32;

		// The bootstrap program as written for P:$FF0000: its words $FF00xx are addresses inside
		// itself. It waits on the host port for a word count, a load address and that many
		// program words, stores them in P memory and jumps to the load address.
		static const std::array<dsp56k::TWord, 14>& getBootstrapProgram();

		// _engine builds the DSP's execution engine; nullptr chooses the board's own
		// (defaultEngine). On the translator the DSP gets the board's options (chooseJitOptions).
		explicit DspUnit(dsp56k::JitFactory _engine = nullptr);
		DspUnit(const DspUnit&) = delete;
		DspUnit& operator=(const DspUnit&) = delete;

		// Diagnostics, on a DSP that is not running. name + ".asm": the disassembled P memory
		// with labels and callers; name + "_X.txt" and name + "_Y.txt": X and Y memory as 3-byte
		// words, most significant first. A file that cannot be written is skipped.
		void dumpP(const std::string& _name);
		void dumpXY(const std::string& _name) const;

		// The board's engine: the translator or the interpreter-backed engine, as the one switch in
		// dspUnit.cpp says, unless the environment variable ORVEK_DSP_ENGINE names one ("jit",
		// "interpreter"), so that a whole test run can choose. Any thread.
		static dsp56k::JitFactory defaultEngine();

		// The board's choice of translator options, made on the translator's own (_options):
		// reverse-carry addressing, linked blocks and run-time peripheral checks on, no limit on
		// the instructions of a block.
		static void chooseJitOptions(dsp56k::JitOptions& _options);

		// The options the board chose; the translator runs with them when the DSP is on it.
		const dsp56k::JitOptions& getJitOptions() const { return jitOptions; }
		// The DSP's translator, or null when it runs on the interpreter-backed engine.
		dsp56k::Jit* getTranslator() const;

		dsp56k::PeripheralsNop peripheralsY;
		dsp56k::Peripherals56362 peripheralsX;
		dsp56k::Memory memory;
		dsp56k::DSP dsp;

	private:
		dsp56k::JitOptions jitOptions;
	};
} // namespace kxLib
