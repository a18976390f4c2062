/*
 * Translates between byte-wide register accesses and 24-bit words. Transmit bytes collect until
 * all three are written and then leave through a callback. Received words wait in a queue; one at
 * a time is presented, with RXDF marking it unread, until its completing byte is read or the
 * time-out drops it. Word accesses are split into the same byte steps, so both widths share this
 * state.
 */
#include "mcu/peripherals/hdi08.h"

#include "dsp/core/logging.h"

namespace mc68k
{
	namespace
	{
		// Bit position of byte i (TXH/RXH, TXM/RXM, TXL/RXL) within the 24-bit word.
		uint32_t byteShift(uint32_t _index, bool _hlend)
		{
			static constexpr uint32_t shifts[2][3] = {{16, 8, 0}, {0, 8, 16}};
			return shifts[_hlend ? 1 : 0][_index];
		}
	} // namespace

	Hdi08::Hdi08()
	{
		// The setters replace empty function objects with defaults, so the callbacks can be called
		// without a check from here on.
		setRxEmptyCallback({});
		setWriteTxCallback({});
		setHostCommandCallback({});
		setReadIsrCallback({});
		write8(IVR, 0x0F);
	}

	uint8_t Hdi08::read8(uint32_t _addr)
	{
		switch (_addr)
		{
		case ISR:
			return readIsr();
		case RXH:
			return readRx(0);
		case RXM:
			return readRx(1);
		case RXL:
			return readRx(2);
		default:
			return storedByte(_addr);
		}
	}

	uint16_t Hdi08::read16(uint32_t _addr)
	{
		switch (_addr)
		{
		// Only the byte at 0xFD005 takes part in this word access; the upper half reads as zero.
		case 0xFD004:
			return readRx(0);
		case RXM:
		{
			// The middle byte must be read first: with HLEND 0, reading the low byte finishes the
			// word and may bring in the next.
			const uint16_t hi = readRx(1);
			return static_cast<uint16_t>((hi << 8) | readRx(2));
		}
		default:
			LOG("read16 addr=" << hexAddr(_addr));
			return storedWord(_addr);
		}
	}

	void Hdi08::write8(uint32_t _addr, uint8_t _val)
	{
		storeByte(_addr, _val);
		switch (_addr)
		{
		case ICR:
			if (_val & INIT)
				LOG("HDI08 Initialization, HREQ=" << (_val & 1) << ", TREQ=" << (_val & 2));
			break;
		case CVR:
			if (_val & HC)
			{
				// Doubling in eight bits drops HC: 0x92 becomes 0x124 and is passed as 0x24.
				m_hostCommandCallback(static_cast<uint8_t>(_val * 2));
				storeByte(CVR, static_cast<uint8_t>(storedByte(CVR) & ~HC));
			}
			break;
		case ISR:
			break;
		case TXH:
			writeTx(0, _val);
			break;
		case TXM:
			writeTx(1, _val);
			break;
		case TXL:
			writeTx(2, _val);
			break;
		default:
			LOG("write8 addr=" << hexAddr(_addr) << ", val=" << hex8(_val));
			break;
		}
	}

	void Hdi08::write16(uint32_t _addr, uint16_t _val)
	{
		storeWord(_addr, _val);
		switch (_addr)
		{
		case 0xFD004:
			writeTx(0, static_cast<uint8_t>(_val));
			break;
		case TXM:
			writeTx(1, static_cast<uint8_t>(_val >> 8));
			writeTx(2, static_cast<uint8_t>(_val));
			break;
		default:
			LOG("write16 addr=" << hexAddr(_addr) << ", val=" << hex16(_val));
			break;
		}
	}

	void Hdi08::exec(uint32_t _cycles)
	{
		if (!(storedByte(ISR) & RXDF) || m_rxQueue.empty())
			return;
		// Counts only while another word waits; with calls of 20 cycles, the third reaches 60 and
		// drops the word.
		m_rxTimeoutCycles += _cycles;
		if (m_rxTimeoutCycles < rxTimeoutLimitCycles)
			return;
		LOG("HDI RX read timeout on byte " << hexn(m_rxWord, 2));
		storeByte(ISR, static_cast<uint8_t>(storedByte(ISR) & ~RXDF));
		pollRx();
	}

	uint8_t Hdi08::readIsr()
	{
		return static_cast<uint8_t>(filteredIsr() | TXDE);
	}

	void Hdi08::writeTx(uint32_t _index, uint8_t _value)
	{
		m_txBytes[_index] = _value;
		m_txWrittenMask |= 1u << _index;
		// The bytes may arrive in any order; rewriting one before the word is complete just
		// replaces it.
		if (m_txWrittenMask != 7)
			return;

		// Bytes 0x12, 0x34, 0x56 at indexes 0 to 2 give 0x123456, or 0x563412 with HLEND set.
		const bool le = hlend();
		uint32_t word = 0;
		for (uint32_t i = 0; i < 3; ++i)
			word |= static_cast<uint32_t>(m_txBytes[i]) << byteShift(i, le);

		m_writeTxCallback(word);
		m_txBytes[0] = m_txBytes[1] = m_txBytes[2] = 0;
		m_txWrittenMask = 0;
	}

	uint8_t Hdi08::readRx(uint32_t _index)
	{
		if (!(filteredIsr() & RXDF))
		{
			// The callback may present a word during this call, so RXDF is tested again; if there
			// is still none, the read returns 0.
			m_rxEmptyCallback(true);
			if (!(filteredIsr() & RXDF))
				return 0;
		}

		const bool le = hlend();
		// Taken before finishRxWord, whose callback may replace m_rxWord with the next word.
		const auto value = static_cast<uint8_t>(m_rxWord >> byteShift(_index, le));
		const uint32_t completing = le ? 0 : 2;
		if (_index == completing)
			finishRxWord();
		return value;
	}

	void Hdi08::finishRxWord()
	{
		// RXDF is cleared before the callback so that a writeRx made from it can present its word
		// at once.
		storeByte(ISR, static_cast<uint8_t>((filteredIsr() & ~RXDF) | TXDE));
		m_rxEmptyCallback(false);
	}

	// Does not test RXDF: a word still unread would be overwritten, so callers check or clear the
	// flag first.
	bool Hdi08::pollRx()
	{
		if (m_rxQueue.empty())
			return false;
		m_rxTimeoutCycles = 0;
		m_rxWord = m_rxQueue.front();
		m_rxQueue.pop_front();
		storeByte(ISR, static_cast<uint8_t>(filteredIsr() | RXDF | TXDE));
		return true;
	}

	void Hdi08::writeRx(uint32_t _word)
	{
		m_rxQueue.push_back(_word & 0xFFFFFF);
		if (!(filteredIsr() & RXDF))
			pollRx();
	}

	void Hdi08::setRxEmptyCallback(RxEmptyCallback _callback)
	{
		// Calling an empty function object would throw; the default does nothing.
		m_rxEmptyCallback = _callback ? std::move(_callback) : [](bool) {};
	}

	void Hdi08::setWriteTxCallback(WriteTxCallback _callback)
	{
		m_writeTxCallback = _callback ? std::move(_callback) : [](uint32_t) {};
	}

	void Hdi08::setHostCommandCallback(HostCommandCallback _callback)
	{
		m_hostCommandCallback = _callback ? std::move(_callback) : [](uint8_t) {};
	}

	void Hdi08::setReadIsrCallback(ReadIsrCallback _callback)
	{
		// The default must hand the value back, since its result is used as the ISR; returning 0
		// would hide RXDF.
		m_readIsrCallback = _callback ? std::move(_callback) : [](uint8_t _isr) { return _isr; };
	}
} // namespace mc68k
