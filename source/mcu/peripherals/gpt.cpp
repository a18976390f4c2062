/*
 * Serves register accesses to the timer's window: port data goes through a Port object, TCNT is
 * computed from the owner's cycle count, and other registers are plain storage with a log line.
 * Writes reach the storage first and then the port, so a write to TCNT is kept but does not move
 * the count.
 */
#include "mcu/peripherals/gpt.h"

#include "dsp/core/logging.h"
#include "mcu/peripherals/mc68k.h"

namespace mc68k
{
	uint8_t Gpt::read8(uint32_t _addr)
	{
		switch (_addr)
		{
		case PORTGP:
			return m_portGP.read();
		case TCNT:
			return static_cast<uint8_t>(readTcnt() >> 8);
		case TCNT + 1:
			return static_cast<uint8_t>(readTcnt());
		default:
			LOG("read8 addr=" << hexAddr(_addr));
			return storedByte(_addr);
		}
	}

	uint16_t Gpt::read16(uint32_t _addr)
	{
		switch (_addr)
		{
		case DDRGP:
			return static_cast<uint16_t>((m_portGP.getDirection() << 8) | m_portGP.read());
		case TCNT:
			return readTcnt();
		default:
			LOG("read16 addr=" << hexAddr(_addr));
			return storedWord(_addr);
		}
	}

	void Gpt::write8(uint32_t _addr, uint8_t _val)
	{
		// Storing first lets a byte read of DDRGP, which has no case of its own in read8, return
		// the value written.
		storeByte(_addr, _val);
		switch (_addr)
		{
		case DDRGP:
			m_portGP.setDirection(_val);
			break;
		case PORTGP:
			m_portGP.write(_val);
			break;
		default:
			LOG("write8 addr=" << hexAddr(_addr) << ", val=" << hex8(_val));
			break;
		}
	}

	void Gpt::write16(uint32_t _addr, uint16_t _val)
	{
		storeWord(_addr, _val);
		if (_addr == DDRGP)
		{
			// The pair behaves as two byte accesses in address order: direction, then data.
			m_portGP.setDirection(static_cast<uint8_t>(_val >> 8));
			m_portGP.write(static_cast<uint8_t>(_val));
		}
		LOG("write16 addr=" << hexAddr(_addr) << ", val=" << hex16(_val));
	}

	uint16_t Gpt::readTcnt()
	{
		const uint64_t cycles = m_owner.getCycles();
		// Four cycles per count, cut to 16 bits: cycle 262148 gives 65537, which reads as 1.
		const auto tcnt = static_cast<uint16_t>(cycles >> 2);

		// Firmware busy-waits on the counter; one line per interval keeps the log readable.
		if (!m_tcntLogged || cycles - m_lastTcntLogCycles >= tcntLogIntervalCycles)
		{
			if (m_unloggedTcntReads)
				LOG("Read TCNT=" << hex16(tcnt) << " at PC=" << hexn(m_owner.getPC(), 0) << " (" << m_unloggedTcntReads
								 << " reads not logged)");
			else
				LOG("Read TCNT=" << hex16(tcnt) << " at PC=" << hexn(m_owner.getPC(), 0));
			// Without this flag, reads in the first interval would go unlogged, because the last
			// log time starts at 0.
			m_tcntLogged = true;
			m_lastTcntLogCycles = cycles;
			m_unloggedTcntReads = 0;
		}
		else
		{
			++m_unloggedTcntReads;
		}
		return tcnt;
	}
} // namespace mc68k
