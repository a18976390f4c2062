/*
 * Turns the firmware's register accesses into serial traffic and interrupts. A write stores its
 * value first and then acts on it, while exec moves the QSPI, transmit and receive states on by
 * one step per call. Received entries enter in writeSciRxData, are flagged by exec and leave in
 * popSciRxData; transmitted ones go from writeSciTxData to readSciTxData. Other threads share only
 * the two queues and the receive queue's empty flag, so the board-side calls touch no register or
 * step counter.
 */
#include "mcu/peripherals/qsm.h"

#include "dsp/core/logging.h"
#include "mcu/peripherals/mc68k.h"

#include <atomic>

namespace mc68k
{
	namespace
	{
		// SPCR1
		constexpr uint16_t SPE = 0x8000;
		// SPCR2
		constexpr uint16_t SPIFIE = 0x8000, WREN = 0x4000, WRTO = 0x2000;
		// SPCR3 as the high byte of the word at SPCR3
		constexpr uint16_t HALT_IN_WORD = 0x0100;

		// Appends _value; a full queue first drops its oldest entry, counted and logged (once a
		// second at most). Under the queue's lock.
		template <typename Queue>
		void pushDroppingOldest(Queue& _queue, const size_t _limit, const uint16_t _value, std::atomic<uint64_t>& _dropped,
								dsp56k::LogRateLimiter& _log, const char* _direction)
		{
			if (_queue.size() >= _limit)
			{
				_queue.pop_front();
				const uint64_t dropped = _dropped.fetch_add(1, std::memory_order_relaxed) + 1;
				LOG_FIXED_LIMITED(_log, "Serial %s queue full: the oldest byte dropped, %llu so far", _direction,
								  static_cast<unsigned long long>(dropped));
			}
			_queue.push_back(_value);
		}
	} // namespace

	Qsm::Qsm(Mc68k& _owner) : m_owner(_owner)
	{
		storeWord(SPCR1, 0x0404);
		storeByte(SPSR, SPIF); // the queue is stopped
		storeByte(QILR, 0x00);
		storeByte(QIVR, 0x0F);
		write16(SCSR, TDRE | TC);
	}

	uint8_t Qsm::read8(uint32_t _addr)
	{
		switch (_addr)
		{
		case SCSR:
			setStoredBits(SCSR, TDRE | TC);
			return storedByte(SCSR);
		case SCDR:
			return static_cast<uint8_t>(popSciRxData() >> 8);
		case SCDR + 1:
			return static_cast<uint8_t>(popSciRxData());
		case PORTQS:
			return m_portQS.read();
		default:
			return storedByte(_addr);
		}
	}

	uint16_t Qsm::read16(uint32_t _addr)
	{
		switch (_addr)
		{
		case SCSR:
			// The transmitter is always found ready.
			setStoredBits(SCSR, TDRE | TC);
			return storedWord(SCSR);
		case SCDR:
			return popSciRxData();
		case PORTQS:
			return m_portQS.read();
		default:
			return storedWord(_addr);
		}
	}

	void Qsm::write8(uint32_t _addr, uint8_t _val)
	{
		if (_addr == SCCR1 + 1)
		{
			// Only TIE going from 0 to 1 injects here, so storing the byte again with TIE still
			// set queues no second vector.
			const bool tieBefore = sccr1(TIE);
			storeByte(_addr, _val);
			if (!tieBefore && sccr1(TIE))
				injectSciInterrupt();
			return;
		}

		// Read from the written address on, so for SPCR1 and SPCR3 the old byte is the high half,
		// where SPE and HALT_IN_WORD are tested.
		const uint16_t before = storedWord(_addr);
		storeByte(_addr, _val);

		switch (_addr)
		{
		case SCSR:
			LOG("Set SCSR to " << hex8(_val));
			break;
		case SCDR:
			writeSciTxData(_val);
			break;
		case PORTQS:
			LOG("Set PortQS to " << hex8(_val));
			m_portQS.write(_val);
			break;
		case PQSPAR:
			LOG("Set PQSPAR to " << hex8(_val));
			m_portQS.setGpioMask(static_cast<uint8_t>(~_val));
			break;
		case DDRQS:
			LOG("Set DDRQS to " << hex8(_val));
			m_portQS.setDirection(_val);
			break;
		case SPCR1:
			if (!(before & SPE) && (storedWord(SPCR1) & SPE))
				startQspi(false);
			break;
		case SPCR3:
			stopQspi();
			if (!(before & HALT_IN_WORD) && halt())
				setSpsrBits(HALTA);
			break;
		default:
			// SCDR's low byte only stores: a byte transmit goes through its high-byte address.
			break;
		}
	}

	void Qsm::write16(uint32_t _addr, uint16_t _val)
	{
		const uint16_t before = storedWord(_addr);
		storeWord(_addr, _val);

		switch (_addr)
		{
		case SCCR0:
			LOG("Set SCCR0 to " << hex16(_val));
			break;
		case SCCR1:
			if (!(before & TIE) && (_val & TIE))
				injectSciInterrupt();
			break;
		case SCSR:
			LOG("Set SCSR to " << hex16(_val));
			break;
		case SCDR:
			writeSciTxData(_val);
			break;
		case PQSPAR:
			LOG("Set PQSPAR to " << hex16(_val));
			// The word's low byte is DDRQS: 0x0EF0 gives mask 0xF1 and direction 0xF0. The mask
			// goes first, so the direction callback sees it updated.
			m_portQS.setGpioMask(static_cast<uint8_t>(~(_val >> 8)));
			m_portQS.setDirection(static_cast<uint8_t>(_val));
			break;
		case SPCR1:
			// Must precede the start, because stopping sets the index to idle. It also clears the
			// SPE just stored, hence the test on _val.
			stopQspi();
			if (!(before & SPE) && (_val & SPE))
				startQspi(false);
			break;
		case SPCR3:
			// The word's low byte has just overwritten SPSR: after 0x0100 it is 0, SPIF makes it
			// 0x80 and a newly set halt 0xA0.
			stopQspi();
			if (!(before & HALT_IN_WORD) && (_val & HALT_IN_WORD))
				setSpsrBits(HALTA);
			break;
		default:
			break;
		}
	}

	void Qsm::exec(uint32_t)
	{
		execQspi();

		// One transmission takes two steps, TDRE in the first and TC in the next. Another write in
		// between starts again at 2, so both share one TC.
		if (m_sciTxState == 2)
		{
			m_sciTxState = 1;
			setStoredBits(SCSR, TDRE);
			if (sccr1(TIE))
				injectSciInterrupt();
		}
		else if (m_sciTxState == 1)
		{
			m_sciTxState = 0;
			setStoredBits(SCSR, TC);
			if (sccr1(TCIE))
				injectSciInterrupt();
		}

		// After a pop sets 200, that many calls count down and return; the one after them may
		// flag.
		if (m_sciRxPacing > 0)
		{
			--m_sciRxPacing;
			return;
		}
		if (!m_sciRxQueueEmpty.load(std::memory_order_acquire) && sccr1(RE))
		{
			setStoredBits(SCSR, TDRE | TC);
			if (!(storedWord(SCSR) & RDRF))
			{
				setStoredBits(SCSR, RDRF);
				if (sccr1(RIE))
					injectSciInterrupt();
			}
		}
	}

	void Qsm::writeSciRxData(uint16_t _value)
	{
		std::lock_guard lock(m_sciRxMutex);
		pushDroppingOldest(m_sciRxQueue, sciRxQueueLimit, _value, m_sciRxDropped, m_sciRxDroppedLog, "receive");
		m_sciRxQueueEmpty.store(false, std::memory_order_release);
	}

	void Qsm::readSciTxData(std::vector<uint16_t>& _out)
	{
		_out.clear();
		std::lock_guard lock(m_sciTxMutex);
		m_sciTxQueue.forEachPiece(m_sciTxQueue.head(), m_sciTxQueue.size(),
								  [&](const uint16_t* _entries, const size_t _count)
								  { _out.insert(_out.end(), _entries, _entries + _count); });
		m_sciTxQueue.clear();
	}

	uint16_t Qsm::popSciRxData()
	{
		uint16_t value;
		bool drained;
		{
			std::lock_guard lock(m_sciRxMutex);
			// With nothing waiting, RDRF and the pacing stay as they are.
			if (m_sciRxQueue.empty())
				return 0;
			clearStoredBits(SCSR, RDRF);
			value = m_sciRxQueue.front();
			m_sciRxQueue.pop_front();
			m_sciRxPacing = sciRxPacingSteps;
			drained = m_sciRxQueue.empty();
			m_sciRxQueueEmpty.store(drained, std::memory_order_release);
		}
		// Outside the lock: the board refills the queue from here.
		if (drained && m_sciRxDrained)
			m_sciRxDrained();
		return value;
	}

	void Qsm::writeSciTxData(uint16_t _value)
	{
		if (!sccr1(TE))
			return;
		{
			std::lock_guard lock(m_sciTxMutex);
			pushDroppingOldest(m_sciTxQueue, sciTxQueueLimit, _value, m_sciTxDropped, m_sciTxDroppedLog, "transmit");
		}
		m_sciTxState = 2;
	}

	void Qsm::injectSciInterrupt()
	{
		// The SCI takes the even vector of a pair and the QSPI the odd one: QIVR 0x41 gives 0x40
		// and 0x41. QILR 0x1A gives SCI level 2 and QSPI level 3.
		m_owner.injectInterrupt(static_cast<uint8_t>(storedByte(QIVR) & 0xFE), static_cast<uint8_t>(storedByte(QILR) & 7));
	}

	void Qsm::injectQspiInterrupt()
	{
		m_owner.injectInterrupt(qspiInterruptVector(), qspiInterruptLevel());
	}

	void Qsm::startQspi(bool _fromEntryZero)
	{
		if (!mstr() || halt())
			return;
		m_qspiQueueIndex = _fromEntryZero ? 0 : static_cast<uint8_t>(storedWord(SPCR2) & 0xF);
	}

	void Qsm::stopQspi()
	{
		setSpsrBits(SPIF);
		m_qspiQueueIndex = qspiIdle;
		clearStoredBits(SPCR1, SPE);
	}

	void Qsm::execQspi()
	{
		if (m_qspiQueueIndex == qspiIdle)
			return;
		if (m_qspiDelay > 0)
		{
			--m_qspiDelay;
			return;
		}
		if (halt())
			return;

		// Steps to wait before the next entry: 4 in the low bits gives 8, so entries run 9 steps
		// apart. The count stands still while idle, so the last entry's wait delays the first
		// entry of the next run.
		m_qspiDelay = static_cast<int32_t>(storedWord(SPCR0) & 0xF) * 2;
		// The entry's word would be shifted out here; no device listens and nothing comes back.
		(void)storedWord(transmitRam + 2 * m_qspiQueueIndex);
		storeByte(SPSR, static_cast<uint8_t>((storedByte(SPSR) & 0xF0) | m_qspiQueueIndex));
		++m_qspiQueueIndex;
		const uint32_t endqp = (storedWord(SPCR2) >> 8) & 0xF;
		// A start beyond the end still runs one entry: from 5 with end 3, the index becomes 6 and
		// the queue ends.
		if (m_qspiQueueIndex > endqp)
			qspiQueueEnd();
	}

	void Qsm::qspiQueueEnd()
	{
		const uint16_t spcr2 = storedWord(SPCR2);
		const bool wren = spcr2 & WREN;

		setSpsrBits(SPIF);
		m_qspiQueueIndex = qspiIdle;

		if (!(wren && !halt()))
			clearStoredBits(SPCR1, SPE);

		// A wrapping queue can end again before the firmware has taken the first interrupt; the
		// vector is then not queued twice.
		if ((spcr2 & SPIFIE) && !m_owner.hasPendingInterrupt(qspiInterruptVector(), qspiInterruptLevel()))
			injectQspiInterrupt();

		// Wrapping resumes at the start entry in SPCR2 when WRTO is set, otherwise at entry 0.
		if (halt())
			setSpsrBits(HALTA);
		else if (wren && mstr())
			startQspi(!(spcr2 & WRTO));
	}
} // namespace mc68k
