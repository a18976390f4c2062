/*
 * Decodes accesses to this map with one switch per direction: a few addresses reach the serial
 * port object or the host queue, and the others fall through to a word array. The host queue is
 * filled by writeHostRX and drained by reads of M_HRX, both working on the same two indices.
 * Control word B is an ordinary stored word that read and exec consult for its bits.
 */
#include "dsp/peripherals/peripherals56303.h"

#include "dsp/core/dsp.h"

namespace dsp56k
{
	namespace
	{
		constexpr TWord M_CRB = 0xffffb6; // the serial port's control word B, a plain word here
		constexpr TWord M_SSISR = 0xffffb7;
		constexpr TWord M_RX = 0xffffb8;
		constexpr TWord M_HSR = 0xffffc3;
		constexpr TWord M_HRX = 0xffffc6;

		constexpr TWord CrbLatchFrameSync = 1 << 17;
		constexpr TWord CrbReceiveInterrupt = 1 << 19;
		constexpr TWord HostReceiveWaiting = 1 << 0;
	} // namespace

	Peripherals56303::Peripherals56303()
	{
		mem(0xfffff5) = IdentificationWord;
	}

	TWord Peripherals56303::read(TWord _address, uint32_t)
	{
		if (!isInPeripheralSpace(_address))
			return 0;
		switch (_address)
		{
		case M_SSISR:
			return m_essi.readStatus();
		case M_RX:
			// The received data is always 0; the read matters for its side effect on the frame
			// sync.
			if (mem(M_CRB) & CrbLatchFrameSync)
				m_essi.latchFrameSync();
			return 0;
		case M_HSR:
			return m_hostStatus | (m_hostRxRead != m_hostRxWrite ? HostReceiveWaiting : 0);
		case M_HRX:
			if (m_hostRxRead == m_hostRxWrite)
				return 0;
			return m_hostRx[m_hostRxRead++ & (HostQueueSize - 1)];
		default:
			return mem(_address);
		}
	}

	void Peripherals56303::write(TWord _address, TWord _value)
	{
		if (!isInPeripheralSpace(_address))
			return;
		switch (_address)
		{
		case M_SSISR:
			return m_essi.writeStatus(_value);
		case 0xffffba: // the three transmit words
		case 0xffffbb:
		case 0xffffbc:
			return;
		case M_HSR:
			m_hostStatus = _value;
			return;
		default:
			mem(_address) = _value;
		}
	}

	void Peripherals56303::exec()
	{
		if (mem(M_CRB) & CrbReceiveInterrupt)
			getDSP()->injectInterrupt(VecEssiReceiveData);
	}

	void Peripherals56303::reset()
	{
		for (const TWord a : {0xffffbe, 0xffffbf, 0xffffae, 0xffffaf})
			mem(a) = 0;
	}

	bool Peripherals56303::writeHostRX(TWord _value)
	{
		// The indices run freely and are masked only on access, so their unsigned difference is
		// the fill level even after a wrap: write 3 and read 0xffffffff give 4.
		if (m_hostRxWrite - m_hostRxRead >= HostQueueSize)
			return false;
		m_hostRx[m_hostRxWrite++ & (HostQueueSize - 1)] = _value;
		return true;
	}
} // namespace dsp56k
