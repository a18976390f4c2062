/*
 * Maps a serial audio interface into Y peripheral space, with a word array behind the remaining
 * addresses. read and write handle the data registers by range and the control registers by a
 * switch, both forwarding to m_esai. Accesses outside the space are ignored without a log line, a
 * read giving 0.
 */
#include "dsp/peripherals/peripherals56367.h"

#include "dsp/core/logging.h"

namespace dsp56k
{
	namespace
	{
		constexpr TWord M_TX0_1 = 0xffff80;
		constexpr TWord M_RX0_1 = 0xffff88;
		constexpr TWord M_SAISR_1 = 0xffff93;
		constexpr TWord M_SAICR_1 = 0xffff94;
		constexpr TWord M_TCR_1 = 0xffff95;
		constexpr TWord M_TCCR_1 = 0xffff96;
		constexpr TWord M_RCR_1 = 0xffff97;
		constexpr TWord M_RCCR_1 = 0xffff98;
		constexpr TWord M_TSMA_1 = 0xffff99;
		constexpr TWord M_TSMB_1 = 0xffff9a;
	} // namespace

	// The null pointer stands where Peripherals56362 passes its DMA controller: this interface is
	// given none.
	Peripherals56367::Peripherals56367() : m_esai(*this, MemArea_Y, nullptr) {}

	TWord Peripherals56367::read(TWord _address, uint32_t)
	{
		if (!isInPeripheralSpace(_address))
			return 0;
		// Four receive words, 0xffff88 to 0xffff8b, become indices 0 to 3.
		if (_address >= M_RX0_1 && _address < M_RX0_1 + 4)
			return m_esai.readRX(_address - M_RX0_1);

		switch (_address)
		{
		case M_SAISR_1:
			return m_esai.readStatusRegister();
		case M_TCR_1:
			return m_esai.readTransmitControlRegister();
		case M_TCCR_1:
			return m_esai.readTransmitClockControlRegister();
		case M_RCR_1:
			return m_esai.readReceiveControlRegister();
		case M_RCCR_1:
			return m_esai.readReceiveClockControlRegister();
		case M_TSMA_1:
			return m_esai.readTSMA();
		case M_TSMB_1:
			return m_esai.readTSMB();
		default:
			return mem(_address);
		}
	}

	void Peripherals56367::write(TWord _address, TWord _value)
	{
		if (!isInPeripheralSpace(_address))
			return;
		// Six transmit words, 0xffff80 to 0xffff85, become indices 0 to 5.
		if (_address >= M_TX0_1 && _address < M_TX0_1 + 6)
			return m_esai.writeTX(_address - M_TX0_1, _value);

		switch (_address)
		{
		case M_SAISR_1:
			return m_esai.writeStatusRegister(_value);
		case M_SAICR_1:
			return m_esai.writeControlRegister(_value);
		case M_TCR_1:
			return m_esai.writeTransmitControlRegister(_value);
		case M_TCCR_1:
			return m_esai.writeTransmitClockControlRegister(_value);
		case M_RCR_1:
			return m_esai.writeReceiveControlRegister(_value);
		case M_RCCR_1:
			return m_esai.writeReceiveClockControlRegister(_value);
		case M_TSMA_1:
			return m_esai.writeTSMA(_value);
		case M_TSMB_1:
			return m_esai.writeTSMB(_value);
		case 0xffffd5:
			// Skips only the logging; the value is still stored after the switch.
			break;
		default:
		{
			uint64_t more = 0;
			if (m_unmodelledWriteLog[_address - Base].allow(more))
				LOG("Periph write @ " << HEX(_address) << ": 0x" << HEXN(_value, 6) << LOG_REPEATS(more));
		}
		break;
		}
		// Reached only by addresses m_esai does not handle, since its cases return above; reads
		// give the word back through their default case.
		mem(_address) = _value;
	}

	void Peripherals56367::setSymbols(Disassembler& _disassembler)
	{
		m_esai.setSymbols(_disassembler);
	}

	void Peripherals56367::terminate()
	{
		m_esai.terminate();
	}
} // namespace dsp56k
