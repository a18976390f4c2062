#pragma once

// The microcontroller's side of the DSP's host interface: eight byte registers at 0xFD000 on the
// microcontroller's bus. The firmware's three transmit bytes become one 24-bit word for the DSP;
// the DSP's 24-bit words are presented as three receive bytes; CVR raises DSP host commands. The
// module knows nothing of the DSP: the board connects it through the four callbacks and feeds
// received words in with writeRx and pollRx.
//
// Byte order of a word (HLEND in ICR, looked at when a word is assembled or read):
//   HLEND 0: TXH/RXH bits 23-16, TXM/RXM 15-8, TXL/RXL 7-0; reading RXL completes a word
//   HLEND 1: TXH/RXH bits 7-0,   TXM/RXM 15-8, TXL/RXL 23-16; reading RXH completes a word
//
// Threads: everything, the callbacks included, runs on the microcontroller thread; no lock.

#include "mcu/peripherals/peripheralBase.h"

#include <deque>
#include <functional>

namespace mc68k
{
	class Hdi08 final : public PeripheralBase<0xFD000, 8>
	{
	public:
		static constexpr uint32_t ICR = 0xFD000;
		static constexpr uint32_t CVR = 0xFD001;
		static constexpr uint32_t ISR = 0xFD002;
		static constexpr uint32_t IVR = 0xFD003;
		static constexpr uint32_t TXH = 0xFD005, RXH = 0xFD005;
		static constexpr uint32_t TXM = 0xFD006, RXM = 0xFD006;
		static constexpr uint32_t TXL = 0xFD007, RXL = 0xFD007;

		// ICR
		static constexpr uint8_t HLEND = 1 << 5, INIT = 1 << 7;
		// CVR
		static constexpr uint8_t HC = 1 << 7;
		// ISR
		static constexpr uint8_t RXDF = 1 << 0, TXDE = 1 << 1;

		// CPU cycles a presented word may stay unread while another waits.
		static constexpr uint32_t rxTimeoutLimitCycles = 50;

		// true: the firmware reads a receive byte while no word is present; the callee may deliver
		// one (writeRx or pollRx) before returning. false: the firmware finished a word.
		using RxEmptyCallback = std::function<void(bool)>;
		// One completed 24-bit transmit word (bits 31-24 zero).
		using WriteTxCallback = std::function<void(uint32_t)>;
		// HV x 2, the DSP's interrupt vector address of the host command.
		using HostCommandCallback = std::function<void(uint8_t)>;
		// Filters the stored ISR before the module uses it (the board adds the DSP's HF2/HF3).
		using ReadIsrCallback = std::function<uint8_t(uint8_t)>;

		// IVR = 0x0F (logged); all callbacks at their defaults.
		Hdi08();

		uint8_t read8(uint32_t _addr) override;
		uint16_t read16(uint32_t _addr) override;
		void write8(uint32_t _addr, uint8_t _val) override;
		void write16(uint32_t _addr, uint16_t _val) override;
		// Receive time-out: a presented word is dropped after rxTimeoutLimitCycles while another
		// word waits; a word with none behind it stays presented.
		void exec(uint32_t _cycles) override;
		// exec, without the call when no word waits behind a presented one.
		void tick(uint32_t _cycles)
		{
			if ((storedByte(ISR) & RXDF) && !m_rxQueue.empty())
				exec(_cycles);
		}

		// A tick would change nothing until a register access or a word from the DSP.
		bool ticksChangeNothing() const { return !(storedByte(ISR) & RXDF) || m_rxQueue.empty(); }

		// readIsrCallback(stored ISR) OR TXDE: the transmit side always reports empty.
		uint8_t readIsr();
		void writeTx(uint32_t _index, uint8_t _value);
		uint8_t readRx(uint32_t _index);
		// Presents the oldest queued word (RXDF set); false when none is queued.
		bool pollRx();
		// Queues a word from the DSP and presents it when nothing is presented.
		void writeRx(uint32_t _word);
		bool canReceiveData() const { return !(storedByte(ISR) & RXDF); }
		size_t rxQueueSize() const { return m_rxQueue.size(); }

		// An empty function object installs the default (do nothing; identity for readIsr).
		void setRxEmptyCallback(RxEmptyCallback _callback);
		void setWriteTxCallback(WriteTxCallback _callback);
		void setHostCommandCallback(HostCommandCallback _callback);
		void setReadIsrCallback(ReadIsrCallback _callback);

	private:
		void finishRxWord();
		bool hlend() const { return storedByte(ICR) & HLEND; }
		uint8_t filteredIsr() { return m_readIsrCallback(storedByte(ISR)); }

		uint32_t m_txWrittenMask = 0;
		uint8_t m_txBytes[3] = {0, 0, 0};
		std::deque<uint32_t> m_rxQueue;
		uint32_t m_rxWord = 0;
		uint32_t m_rxTimeoutCycles = 0;
		RxEmptyCallback m_rxEmptyCallback;
		WriteTxCallback m_writeTxCallback;
		HostCommandCallback m_hostCommandCallback;
		ReadIsrCallback m_readIsrCallback;
	};
} // namespace mc68k
