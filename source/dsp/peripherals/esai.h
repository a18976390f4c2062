#pragma once

#include "dsp/core/logRateLimiter.h"
#include "dsp/core/memArea.h"
#include "dsp/core/types.h"
#include "dsp/peripherals/audio.h"

#include <cstdint>

namespace dsp56k
{
	class Disassembler;
	class DmaRequests;
	class IPeripherals;

	// The serial audio interface, modelled slot by slot: four receivers and six transmitters that
	// exchange one word per time slot with the audio frame rings of the Audio base. The ESAI
	// clock calls execRX, execInterrupts and execTX once per tick; the peripheral map routes the
	// register accesses. No bit clock, no shifting, no pin configuration.
	//
	// DSP thread only, except terminate (the thread stopping the DSP) and the rings of the base,
	// which the audio thread feeds and drains. Holds both rings inline: never on the stack.
	class Esai final : public Audio
	{
	public:
		// Interrupt vectors (before the area's vector offset).
		static constexpr uint32_t VecReceiveData = 0x30;
		static constexpr uint32_t VecReceiveEvenData = 0x32;
		static constexpr uint32_t VecReceiveDataException = 0x34;
		static constexpr uint32_t VecReceiveLastSlot = 0x36;
		static constexpr uint32_t VecTransmitData = 0x38;
		static constexpr uint32_t VecTransmitEvenData = 0x3a;
		static constexpr uint32_t VecTransmitDataException = 0x3c;
		static constexpr uint32_t VecTransmitLastSlot = 0x3e;

		// Register bits.
		static constexpr uint32_t M_TEM = 0x3f;
		static constexpr uint32_t M_TEIE = 1 << 20;
		static constexpr uint32_t M_TIE = 1 << 22;
		static constexpr uint32_t M_TLIE = 1 << 23;
		static constexpr uint32_t M_REM = 0xf;
		static constexpr uint32_t M_REIE = 1 << 20;
		static constexpr uint32_t M_RIE = 1 << 22;
		static constexpr uint32_t M_ROE = 1 << 7;
		static constexpr uint32_t M_RDF = 1 << 8;
		static constexpr uint32_t M_TFS = 1 << 13;
		static constexpr uint32_t M_TUE = 1 << 14;
		static constexpr uint32_t M_TDE = 1 << 15;

		// _dma may be null (a serial port without DMA). The area selects names and vector offset:
		// X is the ESAI, Y the ESAI_1 (vectors + 64).
		Esai(IPeripherals& _peripherals, EMemArea _area, DmaRequests* _dma);

		// --- Registers, as the peripheral map routes them. The control writers log the value.
		void writeControlRegister(TWord _value);
		void writeReceiveControlRegister(TWord _value);
		void writeReceiveClockControlRegister(TWord _value);
		void writeTransmitControlRegister(TWord _value); // also clears TUE
		void writeTransmitClockControlRegister(TWord _value);
		void writeStatusRegister(TWord _value) { m_sr = _value; }
		void writeTSMA(TWord _value) { m_tsma = _value; }
		void writeTSMB(TWord _value) { m_tsmb = _value; }

		// Returns SAISR and marks it as read (which lets the last TX write clear TUE).
		TWord readStatusRegister()
		{
			m_statusRead = true;
			return m_sr;
		}
		void setStatusRead() { m_statusRead = true; }
		// What readStatusRegister reads and sets, for translated code that does the same inline.
		const TWord* statusRegisterStorage() const { return &m_sr; }
		bool* statusReadFlag() { return &m_statusRead; }
		TWord readTransmitControlRegister() const { return m_tcr; }
		TWord readTransmitClockControlRegister() const { return m_tccr; }
		TWord readReceiveControlRegister() const { return m_rcr; }
		TWord readReceiveClockControlRegister() const { return m_rccr; }
		TWord readTSMA() const { return m_tsma; }
		TWord readTSMB() const { return m_tsmb; }

		// Receiver _index (0-3): 0 while the receiver is disabled; reading the last unread
		// enabled receiver clears ROE and RDF.
		TWord readRX(uint32_t _index);
		// Transmitter _index (0-5): ignored while disabled; writing the last enabled one clears TDE.
		void writeTX(uint32_t _index, TWord _value);

		// --- One tick, in this order (the clock runs each pass over all its ESAIs).
		// Frame sync, then one input frame into RX0-RX3 while any receiver is enabled (blocks
		// while the input ring is empty).
		void execRX();
		// The transmit interrupt: the exception one takes precedence. True when one was injected
		// that the program takes at its present interrupt mask.
		bool execInterrupts();
		// The output frame (queued behind the injected interrupts when _deferOutput, so that the
		// program's service routine fills TX first; at once when the ring refuses the callback),
		// receive interrupts, slot counter.
		void execTX(bool _deferOutput);

		// One output frame from TX0-TX5 while any transmitter is enabled (blocks while the
		// output ring is full; runs the Audio callback, which may block too).
		void writeAudioOutput();

		// False when the DSP's pending ring refused it.
		bool injectInterrupt(uint32_t _vector);

		// The thread stopping the DSP: drains the output ring and fills the input ring with
		// silent frames, releasing a DSP thread blocked on either.
		void terminate();

		void setSymbols(Disassembler& _disassembler) const;

		EMemArea getArea() const { return m_area; }
		uint32_t getSlotCounter() const { return m_slotCounter; }

	private:
		bool isTakenNow(uint32_t _vector) const;

		IPeripherals& m_peripherals;
		const EMemArea m_area;
		const uint32_t m_vectorOffset;
		DmaRequests* const m_dma;

		TWord m_sr = 0;
		TWord m_cr = 0;
		TWord m_tcr = 0;
		TWord m_rcr = 0;
		TWord m_rccr = 0;
		TWord m_tccr = 0;
		std::array<TWord, 6> m_tx{};
		std::array<TWord, 4> m_rx{};
		bool m_statusRead = false;
		uint32_t m_txWritten = 0;
		uint32_t m_rxUnread = 0;
		uint32_t m_slotCounter = 0;
		TWord m_tsma = 0xffff;
		TWord m_tsmb = 0xffff;

		LogRateLimiter m_underrunLog;
		// Control register writes, which a program can make with every instruction.
		LogRateLimiter m_registerLog{std::chrono::seconds(1), instructionLogBurst};
		LogRateLimiter m_writtenTwiceLog;
	};
} // namespace dsp56k
