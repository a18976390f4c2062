#pragma once

#include "dsp/core/logRateLimiter.h"
#include "dsp/core/types.h"
#include "dsp/peripherals/ringBuffer.h"

#include <atomic>
#include <cstdint>
#include <functional>

namespace dsp56k
{
	class Disassembler;
	class IPeripherals;

	// The DSP's side of the host port. Host words wait in the receive ring until the program
	// reads HORX, DSP words in the transmit ring until the host takes them (in the mode without
	// transmit interrupts per host read, one word waits in HOTX and a later write replaces it
	// while the host has not taken it); the host's flags
	// HF0/HF1 reach HSR (directly or deferred to the next HSR read), the DSP's HF2/HF3 sit in HCR.
	// Host commands are not handled here: the host side injects their vectors into the DSP.
	//
	// Threads: the register operations, exec, reset and setSymbols run on the DSP thread; the
	// host operations on the host (microcontroller) thread; terminate on the thread stopping the
	// DSP. HSR is changed by both sides with atomic read-modify-writes.
	class HDI08
	{
	public:
		static constexpr uint32_t VecReceiveData = 0x60;
		static constexpr uint32_t VecTransmitData = 0x62;

		static constexpr uint32_t HSR_HRDF = 1 << 0;
		static constexpr uint32_t HSR_HTDE = 1 << 1;
		static constexpr uint32_t HSR_HF0 = 1 << 3;
		static constexpr uint32_t HSR_HF1 = 1 << 4;
		static constexpr uint32_t HCR_HRIE = 1 << 0;
		static constexpr uint32_t HCR_HTIE = 1 << 1;
		static constexpr uint32_t HCR_HF2 = 1 << 3;
		static constexpr uint32_t HCR_HF3 = 1 << 4;
		static constexpr uint32_t HPCR_HEN = 1 << 6;

		explicit HDI08(IPeripherals& _peripherals);

		// --- DSP thread: registers, as the peripheral map routes them.
		// HRDF follows the receive ring; a deferred host-flag change is applied now, once.
		TWord readStatusRegister();
		void writeStatusRegister(TWord _value)
		{
			m_hsr.store(_value, std::memory_order_relaxed);
			endQuietTicks();
		}
		TWord readControlRegister() const { return m_hcr.load(std::memory_order_relaxed); }
		// A rising HTIE while HTDE is set owes a transmit interrupt.
		void writeControlRegister(TWord _value);
		TWord readPortControlRegister() const { return m_hpcr; }
		void writePortControlRegister(TWord _value);
		// _instructionId: a bit test looks at the waiting word without consuming it. An empty
		// ring reads 0 (logged).
		TWord readRX(uint32_t _instructionId);
		// Queues a word for the host (blocks while 8192 are queued), or, in the mode without
		// transmit interrupts per host read, puts it into HOTX, replacing a word still waiting.
		void writeTX(TWord _value);
		TWord readHDR() const { return m_hdr; }
		void writeHDR(TWord _value);
		TWord readHDDR() const;
		void writeHDDR(TWord _value);

		// The interrupt step, with every peripheral step: receive data interrupts at most once
		// per receive interval and not again until HORX was read; transmit interrupts owed.
		void exec()
		{
			if (m_hpcr & HPCR_HEN)
				execEnabled();
		}
		// exec would change nothing until a register write or a host-side operation ends the DSP's
		// quiet ticks (each of those does).
		bool isQuiet() const;
		// Part of the DSP's hardware reset; queued words are kept.
		void reset();
		void setSymbols(Disassembler& _disassembler) const;

		// --- Host side, any one thread.
		// Blocks while the receive ring holds 8192 words.
		void writeRX(TWord _value);
		// Blocks while no word waits: check hasTX first. A word is taken whole: a DSP write at the
		// same moment either replaces it before the host takes it or waits behind it.
		TWord readTX();
		bool hasTX() const { return txSize() != 0; }
		uint64_t txSize() const;
		uint64_t rxSize() const { return m_receive.size(); }
		bool rxFull() const { return m_receive.full(); }
		bool rxEmpty() const { return m_receive.empty(); }
		// For every word the host reads.
		void addPendingTxInterrupt()
		{
			m_pendingTxInterrupts.fetch_add(1, std::memory_order_relaxed);
			endQuietTicks();
		}
		// Drops every queued receive word.
		void clearRX();
		// HF0/HF1 at once, cancelling a deferred change.
		void setHostFlags(bool _hf0, bool _hf1);
		// HF0/HF1 in their HSR positions (bits 3-4), seen by the DSP at its next HSR read.
		void setHostFlagsDeferred(uint32_t _bits) { m_pendingHostFlags.store(static_cast<int32_t>(_bits & (HSR_HF0 | HSR_HF1))); }
		bool needsToWaitForHostFlags(bool _hf0, bool _hf1) const;
		// Sleep in 10 ms steps while the DSP has unread receive words; never on the DSP thread.
		void setHostFlagsWhenIdle(bool _hf0, bool _hf1);
		void waitUntilBufferEmpty() const;
		// HF2/HF3 and the rest of HCR, as the host reads it.
		TWord readHostControlRegister() const { return m_hcr.load(std::memory_order_relaxed); }

		// The thread stopping the DSP: fills the receive ring with zero words and drains the
		// transmit ring, so that a DSP thread waiting on either is released. The host port is not
		// used afterwards.
		void terminate();

		// --- Configuration by the owner, before the DSP runs.
		// true (default): one transmit interrupt per DSP write, per host read and per rising HTIE;
		// false: one per transition of the transmit ring to empty, a waiting word being replaced.
		void setTxInterruptByHostRead(bool _enable)
		{
			m_txInterruptByHostRead = _enable;
			endQuietTicks();
		}
		void setRxInterruptInterval(uint32_t _instructions) { m_rxInterruptInterval = _instructions; }
		// Called on the DSP thread after every word the DSP queues for the host.
		void setOnTxWritten(std::function<void()> _callback) { m_onTxWritten = std::move(_callback); }
		// Called on the DSP thread with every waiting word a DSP write replaced (diagnostics).
		void setOnTxReplaced(std::function<void(TWord _replaced)> _callback) { m_onTxReplaced = std::move(_callback); }

		uint32_t getPendingTxInterrupts() const { return m_pendingTxInterrupts.load(std::memory_order_relaxed); }
		// Waiting words the DSP replaced before the host took them. Any thread.
		uint64_t getReplacedTxWords() const { return m_replacedTxWords.load(std::memory_order_relaxed); }

	private:
		void execEnabled();
		// After a change exec would see, on either side: the DSP's next tick is an ordinary one.
		void endQuietTicks() const;
		void setHsrBits(uint32_t _bits) { m_hsr.fetch_or(_bits, std::memory_order_relaxed); }
		void clearHsrBits(uint32_t _bits) { m_hsr.fetch_and(~_bits, std::memory_order_relaxed); }
		void setHsrField(uint32_t _mask, uint32_t _bits);

		std::atomic<uint32_t> m_hsr{0};
		std::atomic<uint32_t> m_hcr{0};
		uint32_t m_hpcr = 0;
		RingBuffer<TWord> m_receive;
		RingBuffer<TWord> m_transmit;
		// HOTX of the replacing mode: the word, and TxWaiting while the host has not taken it.
		// Both sides change it with one exchange, so a word is either taken or replaced, never both.
		static constexpr uint64_t TxWaiting = 1ull << 32;
		std::atomic<uint64_t> m_txWord{0};
		std::atomic<uint64_t> m_replacedTxWords{0};
		IPeripherals& m_peripherals;
		std::atomic<uint32_t> m_pendingTxInterrupts{0};
		uint32_t m_ictrLastRxInterrupt = 0;
		uint32_t m_hdr = 0;
		uint32_t m_hddr = 0;
		bool m_txInterruptByHostRead = true;
		std::function<void()> m_onTxWritten;
		std::function<void(TWord)> m_onTxReplaced;
		uint32_t m_rxInterruptInterval = 200;
		bool m_rxInterruptPending = false;
		bool m_txInterruptOwed = false; // the transition to empty found the pending ring full
		std::atomic<int32_t> m_pendingHostFlags{-1};

		LogRateLimiter m_emptyReadLog;
		// Register accesses, which a program can make with every instruction.
		mutable LogRateLimiter m_registerLog{std::chrono::seconds(1), instructionLogBurst};
		LogRateLimiter m_replacedLog;
	};
} // namespace dsp56k
