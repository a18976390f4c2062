#pragma once

// The DSP56303's X peripheral space, X:$FFFF80-$FFFFFF, as an alternative map for that family
// member: the serial port's status and receive words, the host port's status word and receive
// queue, and the serial port's receive interrupt. Every other address is a plain word that
// reads back what was written, without a log line (the identification word X:$FFFFF5 starts as
// $001362). No audio frame is ever consumed or produced. Nothing in this instrument builds it.
//
// Threads: everything on the DSP thread (setSymbols and reset also once on the constructing
// thread inside the DSP's constructor). Holds the serial port's rings inline: build it on the
// heap, never on the stack.

#include "dsp/core/peripherals.h"
#include "dsp/peripherals/essi.h"

#include <array>

namespace dsp56k
{
	class Peripherals56303 final : public IPeripherals
	{
	public:
		static constexpr TWord Base = 0xffff80;
		static constexpr TWord IdentificationWord = 0x001362;
		static constexpr uint32_t VecEssiReceiveData = 0x30;
		static constexpr uint32_t HostQueueSize = 1024;

		Peripherals56303();

		TWord read(TWord _address, uint32_t _instructionId) override;
		TWord* getRegisterPointer(TWord) override { return nullptr; }
		void write(TWord _address, TWord _value) override;
		// Every 32 instructions: the serial port's receive interrupt on every tick while its
		// enable bit (bit 19 of X:$FFFFB6) is set.
		void exec() override;
		// Clears the words at X:$FFFFBE, $FFFFBF, $FFFFAE and $FFFFAF.
		void reset() override;
		void setSymbols(Disassembler&) override {}
		// Nothing blocks on this map.
		void terminate() override {}

		// The host's side of the host receive queue, read through X:$FFFFC6; false when 1024
		// words wait. Nothing in this instrument calls it.
		bool writeHostRX(TWord _value);

		Essi& getEssi() { return m_essi; }

	private:
		TWord& mem(TWord _address) { return m_mem[_address - Base]; }

		std::array<TWord, 128> m_mem{};
		Essi m_essi;
		std::array<TWord, HostQueueSize> m_hostRx{};
		uint32_t m_hostRxRead = 0;
		uint32_t m_hostRxWrite = 0;
		TWord m_hostStatus = 0;
	};
} // namespace dsp56k
