/*
 * Plays one time slot of the serial port per clock tick: execRX takes an input frame into the RX
 * words, execInterrupts raises the transmit interrupt, and execTX puts out the TX words, raises
 * the receive interrupts and moves the slot counter on. Between ticks the program's accesses clear
 * bits in m_rxUnread and set bits in m_txWritten; what the two masks hold when the next frame is
 * due decides overrun and underrun.
 */
#include "dsp/peripherals/esai.h"

#include "dsp/core/dsp.h"
#include "dsp/core/logging.h"
#include "dsp/peripherals/dmaRequests.h"

#include <cstdint>

namespace dsp56k
{
	Esai::Esai(IPeripherals& _peripherals, const EMemArea _area, DmaRequests* _dma)
		: m_peripherals(_peripherals), m_area(_area), m_vectorOffset(_area == MemArea_Y ? 64 : 0), m_dma(_dma)
	{
	}

	void Esai::writeControlRegister(const TWord _value)
	{
		LOG_LIMITED(m_registerLog, "Write ESAI CR " << HEXN(_value, 6));
		m_cr = _value;
	}

	void Esai::writeReceiveControlRegister(const TWord _value)
	{
		LOG_LIMITED(m_registerLog, "Write ESAI RCR " << HEXN(_value, 6));
		m_rcr = _value;
	}

	void Esai::writeReceiveClockControlRegister(const TWord _value)
	{
		LOG_LIMITED(m_registerLog, "Write ESAI RCCR " << HEXN(_value, 6));
		m_rccr = _value;
	}

	void Esai::writeTransmitControlRegister(const TWord _value)
	{
		m_sr &= ~M_TUE;
		LOG_LIMITED(m_registerLog, "Write ESAI TCR " << HEXN(_value, 6));
		m_tcr = _value;
	}

	void Esai::writeTransmitClockControlRegister(const TWord _value)
	{
		LOG_LIMITED(m_registerLog, "Write ESAI TCCR " << HEXN(_value, 6));
		m_tccr = _value;
	}

	TWord Esai::readRX(const uint32_t _index)
	{
		if (!(m_rcr & (1u << _index)))
			return 0;
		// With receivers 0 and 1 enabled the mask starts at 3: reading RX0 leaves 2 and RDF stays,
		// reading RX1 leaves 0 and clears it.
		m_rxUnread &= ~(1u << _index);
		if (!m_rxUnread)
			m_sr &= ~(M_ROE | M_RDF);
		return m_rx[_index];
	}

	void Esai::writeTX(const uint32_t _index, const TWord _value)
	{
		const uint32_t bit = 1u << _index;
		if (!(m_tcr & bit))
			return;
		m_tx[_index] = _value;

		if (m_txWritten & bit)
		{
			uint64_t more = 0;
			if (m_writtenTwiceLog.allow(more))
			{
				LOG(HEXN(reinterpret_cast<uintptr_t>(m_peripherals.getDSP()), 6)
					<< " ESAI " << memAreaName(m_area) << " TX " << _index << " written twice" << LOG_REPEATS(more));
			}
		}

		m_txWritten |= bit;
		if (m_txWritten == (m_tcr & M_TEM))
		{
			// TUE goes only if the program has read the status since the latest execInterrupts,
			// which resets m_statusRead.
			if (m_statusRead)
				m_sr &= ~M_TUE;
			m_sr &= ~M_TDE;
		}
	}

	void Esai::execRX()
	{
		if (m_slotCounter == 0)
			m_sr |= M_TFS;
		else
			m_sr &= ~M_TFS;

		if (!(m_rcr & M_REM))
			return;

		// Checked before the new frame overwrites the RX words: a bit still set is a word the
		// program never read.
		if (m_rxUnread)
			m_sr |= M_ROE;

		const InputFrame frame = readInputFrame();
		for (size_t i = 0; i < m_rx.size(); ++i)
			m_rx[i] = frame[i];
		m_rxUnread = m_rcr & M_REM;

		m_sr |= M_RDF;

		if (m_dma)
			m_dma->trigger(DmaRequests::EsaiReceive);
	}

	bool Esai::execInterrupts()
	{
		m_statusRead = false;

		// The output waits for a service routine only when there will be one: an interrupt the
		// ring refused, or one the program masks, fills no TX register before the frame is due.
		if (m_sr & M_TUE)
		{
			if (m_tcr & M_TEIE)
				return injectInterrupt(VecTransmitDataException) && isTakenNow(VecTransmitDataException);
			// Without the exception interrupt the underrun is dropped here, and the ordinary
			// transmit interrupt gets its turn.
			m_sr &= ~M_TUE;
		}

		if (m_tcr & M_TIE)
			return injectInterrupt(VecTransmitData) && isTakenNow(VecTransmitData);
		return false;
	}

	void Esai::execTX(const bool _deferOutput)
	{
		// A refused callback would lose the frame: it goes out now instead.
		if (!_deferOutput || !m_peripherals.getDSP()->injectExecCallback([this] { writeAudioOutput(); }))
			writeAudioOutput();

		if (m_sr & M_ROE)
		{
			if (m_rcr & M_REIE)
				injectInterrupt(VecReceiveDataException);
			else
				m_sr &= ~M_ROE;
		}

		if (m_rcr & M_RIE)
			injectInterrupt(VecReceiveData);

		++m_slotCounter;
		// TCCR bits 9 to 13 hold the number of the last slot. With 1 the counter runs 0, 1 and
		// returns to 0, where the next execRX sets TFS; with 0 every tick is a frame start.
		if (m_slotCounter > ((m_tccr >> 9) & 0x1f))
		{
			if (m_tcr & M_TLIE)
				injectInterrupt(VecTransmitLastSlot);
			m_slotCounter = 0;
		}
	}

	void Esai::writeAudioOutput()
	{
		const uint32_t enabled = m_tcr & M_TEM;
		if (!enabled)
			return;

		// In an underrun the TX words not written since the last frame go out again with their old
		// values.
		writeOutputFrame(m_tx);

		if (m_txWritten != enabled)
		{
			uint64_t more = 0;
			if (m_underrunLog.allow(more))
			{
				LOG("ESAI transmit underrun, written is " << HEXN(m_txWritten, 6) << ", enabled is " << HEXN(enabled, 6)
														  << LOG_REPEATS(more));
			}
			m_sr |= M_TUE;
		}

		m_sr |= M_TDE;
		// Cleared before the DMA runs, so that TX words written by the transfer count for the next
		// frame.
		m_txWritten = 0;

		if (m_dma)
			m_dma->trigger(DmaRequests::EsaiTransmit);
	}

	bool Esai::injectInterrupt(const uint32_t _vector)
	{
		return m_peripherals.getDSP()->injectInterrupt(_vector + m_vectorOffset);
	}

	bool Esai::isTakenNow(const uint32_t _vector) const
	{
		return !m_peripherals.getDSP()->isInterruptMasked(_vector + m_vectorOffset);
	}

	void Esai::terminate()
	{
		auto& in = getAudioInputs();
		auto& out = getAudioOutputs();
		while (true)
		{
			// Output is looked at again before each input frame: a DSP thread released by one
			// frame can write output and block there.
			if (!out.empty())
			{
				out.pop_front();
				continue;
			}
			if (in.full())
				return;
			in.push_back(InputFrame{});
		}
	}
} // namespace dsp56k
