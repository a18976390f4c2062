// The wire between the microcontroller's and the DSP's halves of the host port, the firmware's
// boot signal on port F and the MIDI queues of the serial interface.

#include "instrument/board.h"

#include "dsp/core/logging.h"
#include "dsp/peripherals/hdi08.h"
#include "mcu/peripherals/hdi08.h"
#include "mcu/peripherals/port.h"
#include "mcu/peripherals/qsm.h"

#include <deque>

namespace kxLib
{
	namespace
	{
		constexpr uint8_t hostFlagBits = 0x18; // HF0/HF1 in ICR and HSR, HF2/HF3 in HCR and ISR
	}

	const std::vector<uint8_t>& Board::getGlobalOverrides()
	{
		// Two global parameter changes, device id 0x7F, page 0: parameter 7 = 2, parameter 8 = 1.
		static const std::vector<uint8_t> bytes = {0xF0, 0x3E, 0x10, 0x7F, 0x24, 0x00, 0x07, 0x02, 0xF7,
												   0xF0, 0x3E, 0x10, 0x7F, 0x24, 0x00, 0x08, 0x01, 0xF7};
		return bytes;
	}

	void Board::connectChips()
	{
		ucHostPort->setRxEmptyCallback([this](bool _waitForData) { onUcHostRead(_waitForData); });
		ucHostPort->setWriteTxCallback([this](uint32_t _word) { onUcHostWrite(_word); });
		ucHostPort->setHostCommandCallback([this](uint8_t _vector) { injectDspInterrupt(_vector); });
		ucHostPort->setReadIsrCallback([this](uint8_t _isr) { return readUcHostFlags(_isr); });
		kxMc.getPortF().setDirectionChangeCallback([this](const mc68k::Port& _port) { onPortFDirection(_port); });
		kxMc.getQsm().setSciRxDrainedCallback([this] { midiIn.onLineFree(); });
	}

	MidiInQueue::Line Board::serialLine()
	{
		// The line takes one message at a time, only when empty: the serial queue's own cap, which
		// drops bytes, must never be reached by the largest message or run of channel messages.
		static_assert(MidiInQueue::defaultBulkLaneBytes <= mc68k::Qsm::sciRxQueueLimit &&
						  MidiInQueue::defaultChannelLaneBytes <= mc68k::Qsm::sciRxQueueLimit,
					  "a message on the serial line would be cut");
		auto& qsm = kxMc.getQsm();
		return {[&qsm] { return qsm.isSciRxQueueEmpty(); },
				[&qsm](const uint8_t* _bytes, const size_t _size)
				{
					for (size_t i = 0; i < _size; ++i)
						qsm.writeSciRxData(_bytes[i]);
				}};
	}

	bool Board::isDspInterruptPending() const
	{
		if (dspUnit.dsp.getPendingInterruptCount() != 0)
			return true;
		// Serving an interrupt, read through the exec hook, the DSP's one field that other
		// threads may read: it leaves the plain peripheral step when an interrupt is queued and
		// returns to it only after the step that follows the end of the service routine.
		return dspUnit.dsp.getExecHook() != &dsp56k::DSP::execPeripheralsIfDue;
	}

	bool Board::isDspBusy() const
	{
		const bool takesHostDataByInterrupt = (dspHostPort->readHostControlRegister() & dsp56k::HDI08::HCR_HRIE) != 0;
		return (!dspHostPort->rxEmpty() && takesHostDataByInterrupt) || isDspInterruptPending();
	}

	void Board::onUcHostWrite(const uint32_t _word)
	{
		hostWriteSeen = true;
		// A DSP program that takes no more words lets the ring fill: the write waits for room
		// as a wait for the DSP, which stopping can end, not inside the ring, which it cannot.
		if (dspHostPort->rxFull())
			waitDspWhile([this] { return dspHostPort->rxFull(); });
		if (dspHostPort->rxFull())
			return; // only while stopping
		dspHostPort->writeRX(_word & 0xffffff);
	}

	void Board::injectDspInterrupt(const uint8_t _vector)
	{
		waitDspWhile([this] { return isDspBusy(); });
		dspUnit.dsp.injectInterrupt(_vector);
		waitDspWhile([this] { return isDspInterruptPending(); });
	}

	uint8_t Board::readUcHostFlags(const uint8_t _isr) const
	{
		const auto hcr = static_cast<uint8_t>(dspHostPort->readHostControlRegister());
		return static_cast<uint8_t>((_isr & ~hostFlagBits) | (hcr & hostFlagBits));
	}

	bool Board::transferDspToUc()
	{
		if (!ucHostPort->canReceiveData())
			return false;
		if (!dspHostPort->hasTX())
			return false;
		ucHostPort->writeRx(dspHostPort->readTX());
		return true;
	}

	void Board::onUcHostRead(const bool _waitForData)
	{
		if (_waitForData)
		{
			// Only while the DSP program means to send: with HTIE clear no word is coming.
			waitDspWhile([this] { return (dspHostPort->readHostControlRegister() & dsp56k::HDI08::HCR_HTIE) && !dspHostPort->hasTX(); });
		}
		transferDspToUc();
	}

	void Board::updateHostFlags()
	{
		const int32_t flags = ucHostPort->storedByte(mc68k::Hdi08::ICR) & hostFlagBits;
		if (flags == lastHostFlags)
			return;
		// The words already sent are taken before the DSP sees the new flags.
		waitDspWhile([this] { return isDspBusy(); });
		lastHostFlags = flags;
		dspHostPort->setHostFlagsDeferred(static_cast<uint32_t>(flags));
	}

	void Board::onPortFDirection(const mc68k::Port& _port)
	{
		if (_port.getDirection() == 0xFF)
			injectGlobalOverrides();
	}

	void Board::injectGlobalOverrides()
	{
		const auto& overrides = getGlobalOverrides();
		for (size_t start = 0, i = 0; i < overrides.size(); ++i)
		{
			if (overrides[i] != 0xF7)
				continue;
			sendMidi(&overrides[start], i + 1 - start);
			start = i + 1;
		}
		bootCompleted = true;
	}

	void Board::receiveMidi(std::vector<uint8_t>& _out)
	{
		std::deque<uint16_t> sent;
		kxMc.getQsm().readSciTxData(sent);
		if (sent.empty())
			return;
		_out.clear();
		for (const uint16_t e : sent)
			_out.push_back(static_cast<uint8_t>(e & 0xff));
	}
} // namespace kxLib
