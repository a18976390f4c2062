#pragma once

// The DSP56367's Y peripheral space, Y:$FFFF80-$FFFFFF, as an alternative map for that family
// member: its second serial audio interface (ESAI_1) with the register layout of the ESAI
// moved down by $20. There is no clock behind it, so this ESAI never ticks; register accesses
// reach it all the same. Every other address is a plain word: reads are silent, writes are
// logged (except Y:$FFFFD5). Nothing in this instrument builds it.
//
// Threads: read, write, exec and reset run on the DSP thread (setSymbols and reset also once
// on the constructing thread inside the DSP's constructor); terminate on the thread that stops
// the DSP. Holds the ESAI's rings inline: build it on the heap, never on the stack.

#include "dsp/core/logRateLimiter.h"
#include "dsp/core/peripherals.h"
#include "dsp/peripherals/esai.h"

#include <array>

namespace dsp56k
{
	class Peripherals56367 final : public IPeripherals
	{
	public:
		static constexpr TWord Base = 0xffff80;

		Peripherals56367();

		TWord read(TWord _address, uint32_t _instructionId) override;
		TWord* getRegisterPointer(TWord) override { return nullptr; }
		void write(TWord _address, TWord _value) override;
		void exec() override {}
		void reset() override {}
		// The ESAI_1 names (register names with "_1", vectors "int_ESAI1_").
		void setSymbols(Disassembler& _disassembler) override;
		// Releases a DSP thread blocked on the ESAI's rings.
		void terminate() override;

		Esai& getEsai() { return m_esai; }

	private:
		TWord& mem(TWord _address) { return m_mem[_address - Base]; }

		std::array<TWord, 128> m_mem{};
		// Per register: a program writing one in a loop logs it once a second.
		std::array<LogRateLimiter, 128> m_unmodelledWriteLog;
		Esai m_esai;
	};
} // namespace dsp56k
