/*
 * Passes words between the host and the DSP program and raises the matching interrupts from
 * execEnabled. Host words go in through writeRX and out through readRX, program words in through
 * writeTX and out through readTX. With m_txInterruptByHostRead the transmit side is a ring with a
 * count of interrupts still to raise; otherwise it is the single word m_txWord, whose TxWaiting
 * bit tells whether the host has yet to take it. isQuiet tells when execEnabled has nothing to do,
 * and endQuietTicks ends such a stretch when that may have changed.
 */
#include "dsp/peripherals/hdi08.h"

#include "dsp/core/dsp.h"
#include "dsp/core/logging.h"
#include "dsp/core/opcodeTypes.h"

#include <chrono>
#include <cstdlib>
#include <thread>

namespace dsp56k
{
	namespace
	{
		bool isBitTest(const uint32_t _instructionId)
		{
			// Relies on the bit test instructions having consecutive ids from Btst_ea to Btst_D.
			return _instructionId >= Btst_ea && _instructionId <= Btst_D;
		}

		uint32_t hostFlagBits(const bool _hf0, const bool _hf1)
		{
			return (_hf0 ? HDI08::HSR_HF0 : 0) | (_hf1 ? HDI08::HSR_HF1 : 0);
		}
	} // namespace

	HDI08::HDI08(IPeripherals& _peripherals) : m_peripherals(_peripherals) {}

	void HDI08::endQuietTicks() const
	{
		if (DSP* dsp = m_peripherals.getDSP())
			dsp->endQuietTicks();
	}

	bool HDI08::isQuiet() const
	{
		// execEnabled's cases, each where it would do nothing.
		if (!(m_hpcr & HPCR_HEN))
			return true;
		const uint32_t hcr = m_hcr.load(std::memory_order_relaxed);
		// The minimum interval between interrupts is left out: while execEnabled waits for it to
		// pass, the steps must go on.
		if (!m_rxInterruptPending && (hcr & HCR_HRIE) && !m_receive.empty())
			return false;
		if (m_txInterruptByHostRead)
			return !((hcr & HCR_HTIE) && m_pendingTxInterrupts.load(std::memory_order_relaxed));
		if (hasTX())
			return true;
		return (m_hsr.load(std::memory_order_relaxed) & HSR_HTDE) && !((hcr & HCR_HTIE) && m_txInterruptOwed);
	}

	void HDI08::setHsrField(const uint32_t _mask, const uint32_t _bits)
	{
		// A failed exchange reloads old, so bits another thread changed meanwhile are kept. Both
		// host flags change in one exchange; clearing first and setting afterwards would show a
		// state that was never set.
		uint32_t old = m_hsr.load(std::memory_order_relaxed);
		while (!m_hsr.compare_exchange_weak(old, (old & ~_mask) | (_bits & _mask), std::memory_order_relaxed))
		{
		}
	}

	TWord HDI08::readStatusRegister()
	{
		if (m_receive.empty())
			clearHsrBits(HSR_HRDF);
		else
			setHsrBits(HSR_HRDF);

		// Takes the pending flags once. Only -1 means none: 0 is a valid request to clear both.
		const int32_t flags = m_pendingHostFlags.exchange(-1);
		if (flags >= 0)
			setHsrField(HSR_HF0 | HSR_HF1, static_cast<uint32_t>(flags));

		return m_hsr.load(std::memory_order_relaxed);
	}

	void HDI08::writeControlRegister(const TWord _value)
	{
		const uint32_t old = m_hcr.exchange(_value, std::memory_order_relaxed);
		endQuietTicks();

		// Enabling the interrupt while the transmit side is already empty must raise one too.
		// execEnabled acts on HTDE going from 0 to 1, and that has already happened.
		const bool htieRises = !(old & HCR_HTIE) && (_value & HCR_HTIE);
		if (!htieRises || !(m_hsr.load(std::memory_order_relaxed) & HSR_HTDE))
			return;

		if (m_txInterruptByHostRead)
			addPendingTxInterrupt();
		else
			clearHsrBits(HSR_HTDE); // the next step sees the empty transmit side as a fresh transition
	}

	void HDI08::writePortControlRegister(const TWord _value)
	{
		LOG_LIMITED(m_registerLog, "Write HDI08 HPCR " << HEXN(_value, 6));
		m_hpcr = _value;
		endQuietTicks();
	}

	TWord HDI08::readRX(const uint32_t _instructionId)
	{
		endQuietTicks();
		if (!m_receive.empty())
		{
			// A bit test only looks: the word stays for the read that follows, and the pending
			// mark stays so that it raises no second interrupt.
			if (isBitTest(_instructionId))
				return m_receive.front();
			m_rxInterruptPending = false;
			return m_receive.pop_front();
		}

		uint64_t more = 0;
		if (m_emptyReadLog.allow(more))
		{
			const DSP* dsp = m_peripherals.getDSP();
			LOG("Empty read, PC=" << HEXN(dsp->reg.pc, 6) << ", processingMode=" << dsp->processingMode << LOG_REPEATS(more));
		}
		// Cleared on an empty read as well: if clearRX removed the word after its interrupt was
		// raised, the mark would otherwise hold back the next one.
		m_rxInterruptPending = false;
		return 0;
	}

	void HDI08::writeTX(const TWord _value)
	{
		if (m_txInterruptByHostRead)
		{
			// The word is in the ring before the callback runs, so a host that reacts to it finds
			// the word.
			m_transmit.push_back(_value);
			clearHsrBits(HSR_HTDE);
			addPendingTxInterrupt();
			if (m_onTxWritten)
				m_onTxWritten();
			return;
		}

		// The host may be taking the waiting word right now: the exchange tells which of the two
		// happened first, so the new word is never written into a word already taken.
		const uint64_t old = m_txWord.exchange(TxWaiting | (_value & WordMask), std::memory_order_acq_rel);
		if (!(old & TxWaiting))
		{
			// The host may take the word before HTDE is cleared here. The next step then finds no
			// word and HTDE clear, and still sees the transition.
			clearHsrBits(HSR_HTDE);
			if (m_onTxWritten)
				m_onTxWritten();
			return;
		}

		const auto replaced = static_cast<TWord>(old & WordMask);
		m_replacedTxWords.fetch_add(1, std::memory_order_relaxed);
		uint64_t more = 0;
		if (m_replacedLog.allow(more))
		{
			LOG("Write HDI08 HOTX: Discarding " << HEXN(replaced, 6) << ", HOTX is full, replacing with " << HEXN(_value, 6)
												<< LOG_REPEATS(more));
		}
		if (m_onTxReplaced)
			m_onTxReplaced(replaced);
	}

	uint64_t HDI08::txSize() const
	{
		if (m_txInterruptByHostRead)
			return m_transmit.size();
		return (m_txWord.load(std::memory_order_acquire) & TxWaiting) ? 1 : 0;
	}

	void HDI08::writeHDR(const TWord _value)
	{
		LOG_LIMITED(m_registerLog, "Write HDR: " << HEXN(_value, 6));
		m_hdr = _value;
	}

	TWord HDI08::readHDDR() const
	{
		LOG_LIMITED(m_registerLog, "Read HDDR: " << HEXN(m_hddr, 6));
		return m_hddr;
	}

	void HDI08::writeHDDR(const TWord _value)
	{
		LOG_LIMITED(m_registerLog, "Write HDDR: " << HEXN(_value, 6));
		m_hddr = _value;
	}

	void HDI08::execEnabled()
	{
		const uint32_t hcr = m_hcr.load(std::memory_order_relaxed);

		// While a receive interrupt is due, the return below skips the transmit side, even when
		// the interval or a refusal holds the interrupt back.
		if (!m_rxInterruptPending && (hcr & HCR_HRIE) && !m_receive.empty())
		{
			DSP& dsp = *m_peripherals.getDSP();
			const uint32_t t = dsp.reg.ictr;
			// The difference holds across a wrap of the instruction counter: from 0xfffffff8 to 8
			// it is 16.
			const int32_t d = static_cast<int32_t>(t - m_ictrLastRxInterrupt);
			// A refused interrupt is raised again at a later step: marked pending, it would never be.
			if (static_cast<uint32_t>(std::abs(static_cast<int64_t>(d))) >= m_rxInterruptInterval && dsp.injectInterrupt(VecReceiveData))
			{
				m_ictrLastRxInterrupt = t;
				m_rxInterruptPending = true;
			}
			return;
		}

		if (m_txInterruptByHostRead)
		{
			if ((hcr & HCR_HTIE) && m_pendingTxInterrupts.load(std::memory_order_relaxed))
			{
				// Set before the interrupt, so that its service routine finds HTDE in the status.
				// A refused interrupt stays counted and is tried again at a later step.
				setHsrBits(HSR_HTDE);
				if (m_peripherals.getDSP()->injectInterrupt(VecTransmitData))
					m_pendingTxInterrupts.fetch_sub(1, std::memory_order_relaxed);
			}
			return;
		}

		if (hasTX())
			return;
		// Only this thread clears HTDE: set already, it stays set without a read-modify-write of
		// the word the host side shares, at every tick.
		const bool wasEmpty =
			(m_hsr.load(std::memory_order_relaxed) & HSR_HTDE) || (m_hsr.fetch_or(HSR_HTDE, std::memory_order_relaxed) & HSR_HTDE);
		// One interrupt for each time the side becomes empty. If the ring refuses it,
		// m_txInterruptOwed repeats the attempt at later steps, where wasEmpty is already true,
		// until one is accepted.
		if ((hcr & HCR_HTIE) && (!wasEmpty || m_txInterruptOwed))
			m_txInterruptOwed = !m_peripherals.getDSP()->injectInterrupt(VecTransmitData);
	}

	void HDI08::reset()
	{
		// HTDE starts set, so the first write that enables HTIE leads to a transmit interrupt.
		// Words in the rings and in m_txWord stay.
		m_hsr.store(HSR_HTDE, std::memory_order_relaxed);
		m_hcr.store(0, std::memory_order_relaxed);
		m_hpcr = 0;
		m_hddr = 0;
		endQuietTicks();
	}

	void HDI08::writeRX(const TWord _value)
	{
		m_receive.push_back(_value & 0xffffff);
		// After the push: ended earlier, the quiet ticks could start again on a ring that still
		// looks empty.
		endQuietTicks();
	}

	TWord HDI08::readTX()
	{
		if (m_txInterruptByHostRead)
			return m_transmit.pop_front();
		for (;;)
		{
			// TxWaiting, not the value, marks a word, so a word of 0 gets through. An exchange
			// that finds nothing puts back the 0 that was there.
			const uint64_t w = m_txWord.exchange(0, std::memory_order_acq_rel);
			if (w & TxWaiting)
			{
				endQuietTicks();
				return static_cast<TWord>(w & WordMask);
			}
			std::this_thread::yield();
		}
	}

	void HDI08::clearRX()
	{
		while (!m_receive.empty())
			m_receive.pop_front();
		endQuietTicks();
	}

	void HDI08::setHostFlags(const bool _hf0, const bool _hf1)
	{
		// Drops flags still waiting for a status read, which would otherwise overwrite these
		// later.
		m_pendingHostFlags.store(-1);
		setHsrField(HSR_HF0 | HSR_HF1, hostFlagBits(_hf0, _hf1));
	}

	bool HDI08::needsToWaitForHostFlags(const bool _hf0, const bool _hf1) const
	{
		const uint32_t current = m_hsr.load(std::memory_order_relaxed) & (HSR_HF0 | HSR_HF1);
		return current != hostFlagBits(_hf0, _hf1) && !m_receive.empty();
	}

	void HDI08::setHostFlagsWhenIdle(const bool _hf0, const bool _hf1)
	{
		if ((m_hsr.load(std::memory_order_relaxed) & (HSR_HF0 | HSR_HF1)) == hostFlagBits(_hf0, _hf1))
			return;
		// Words sent earlier belong to the old flags, so the change waits until the program has
		// read them all.
		while (!m_receive.empty())
			std::this_thread::sleep_for(std::chrono::milliseconds(10));
		setHostFlags(_hf0, _hf1);
	}

	void HDI08::waitUntilBufferEmpty() const
	{
		while (!m_receive.empty())
			std::this_thread::sleep_until(std::chrono::steady_clock::now() + std::chrono::milliseconds(10));
	}

	void HDI08::terminate()
	{
		while (!m_receive.full())
			m_receive.push_back(0);
		// A DSP thread can also be blocked writing HOTX while the host takes nothing any more.
		while (!m_transmit.empty())
			m_transmit.pop_front();
		m_txWord.store(0, std::memory_order_release);
		endQuietTicks();
	}
} // namespace dsp56k
