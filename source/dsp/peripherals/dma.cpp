#include "dsp/peripherals/dma.h"

#include "dsp/core/dsp.h"

#include <algorithm>
#include <cstdlib>

namespace dsp56k
{
	namespace
	{
		constexpr TWord PeripheralBase = 0xffff80;
		// The instruction id passed on peripheral reads of a transfer: not a bit test, so a
		// receive register read by DMA is consumed.
		constexpr uint32_t TransferReadInstruction = Nop;

		EMemArea spaceOf(uint32_t _bits)
		{
			switch (_bits & 3)
			{
			case 0:
				return MemArea_X;
			case 1:
				return MemArea_Y;
			case 2:
				return MemArea_P;
			default:
				return MemArea_None;
			}
		}

		uint32_t elapsed(uint32_t _now, uint32_t _before)
		{
			return static_cast<uint32_t>(std::abs(static_cast<int64_t>(static_cast<int32_t>(_now - _before))));
		}
	} // namespace

	DmaChannel::DmaChannel(Dma& _dma, IPeripherals& _peripherals, uint32_t _index)
		: m_index(_index), m_dma(_dma), m_peripherals(_peripherals)
	{
	}

	void DmaChannel::writeControl(TWord _value)
	{
		if (DSP* dsp = m_peripherals.getDSP())
			dsp->endQuietTicks();
		m_dma.removeRequest(getDRS(), m_index);

		m_dcr = _value;
		if (!(m_dcr & DE))
			return;

		if (m_dcr & D3D)
		{
			const TWord dco = m_dco;
			switch ((m_dcr >> 4) & 3)
			{
			case 0:
				m_dcoh = static_cast<int32_t>((dco >> 12) & 0xfff);
				m_dcom = static_cast<int32_t>((dco >> 6) & 0x3f);
				m_dcol = static_cast<int32_t>(dco & 0x3f);
				break;
			case 1:
				m_dcoh = static_cast<int32_t>((dco >> 18) & 0x3f);
				m_dcom = static_cast<int32_t>((dco >> 6) & 0xfff);
				m_dcol = static_cast<int32_t>(dco & 0x3f);
				break;
			case 2:
				m_dcoh = static_cast<int32_t>((dco >> 18) & 0x3f);
				m_dcom = static_cast<int32_t>((dco >> 12) & 0x3f);
				m_dcol = static_cast<int32_t>(dco & 0xfff);
				break;
			default:
				break;
			}
			m_dcohReload = m_dcoh;
			m_dcomReload = m_dcom;
			m_dcolReload = m_dcol;
		}

		const uint32_t dtm = getDTM();
		if (dtm == DTM_SoftwareBlock)
		{
			m_dma.m_dstr = (m_dma.m_dstr & ~(7u << Dma::DSTR_DCH_Shift)) | (m_index << Dma::DSTR_DCH_Shift) | Dma::DSTR_DACT;
			// The time the block takes on the chip: two instructions per word.
			m_countdown = std::max<int32_t>(1, static_cast<int32_t>(2 * m_dco + 2));
			m_lastIctr = m_peripherals.getDSP()->reg.ictr;
		}
		else if (dtm == DTM_Requested)
		{
			const uint32_t drs = getDRS();
			if (drs == Dma::RequestEsaiReceive || drs == Dma::RequestEsaiTransmit)
				m_dma.addRequest(drs, m_index);
		}
	}

	void DmaChannel::exec()
	{
		if (m_countdown <= 0)
			return;

		const uint32_t ictr = m_peripherals.getDSP()->reg.ictr;
		m_countdown -= static_cast<int32_t>(elapsed(ictr, m_lastIctr));
		m_lastIctr = ictr;
		if (m_countdown > 0)
			return;

		m_countdown = 0;
		transfer();
		complete();
	}

	void DmaChannel::complete()
	{
		if (getDTM() <= DTM_SoftwareBlock)
			m_dcr &= ~DE;
		m_dma.m_dstr &= ~Dma::DSTR_DACT;
		if (m_dcr & DIE)
			m_peripherals.getDSP()->injectInterrupt(24 + 2 * m_index);
	}

	void DmaChannel::transfer()
	{
		const EMemArea src = spaceOf(m_dcr);
		const EMemArea dst = spaceOf(m_dcr >> 2);
		if (src == MemArea_None || dst == MemArea_None)
			return;

		if (m_dcr & D3D)
			transfer3D(src, dst);
		else
			transferBlock(src, dst);
	}

	void DmaChannel::transfer3D(EMemArea _src, EMemArea _dst)
	{
		m_ddr &= WordMask;
		m_dsr &= WordMask;
		writeElement(_dst, m_ddr, readElement(_src, m_dsr));

		if (((m_dcr >> 7) & 7) != 4)
			return;

		const bool stepDestination = (m_dcr >> 6) & 1;
		TWord& address = stepDestination ? m_ddr : m_dsr;
		// Steps wrap at 24 bits, as the chip's address registers do.
		auto step = [&address](TWord _by) { address = (address + _by) & WordMask; };
		const TWord first = static_cast<TWord>(signextend24(m_dma.m_dor[stepDestination ? 2 : 0] & WordMask));
		const TWord second = static_cast<TWord>(signextend24(m_dma.m_dor[stepDestination ? 3 : 1] & WordMask));

		if (m_dcol != 0)
		{
			step(1);
			--m_dcol;
			return;
		}
		m_dcol = m_dcolReload;
		if (m_dcom != 0)
		{
			--m_dcom;
			step(first);
			return;
		}
		m_dcom = m_dcomReload;
		if (m_dcoh != 0)
			--m_dcoh;
		else
			m_dcoh = m_dcohReload;
		step(second);
	}

	void DmaChannel::transferBlock(EMemArea _src, EMemArea _dst)
	{
		const uint32_t srcMode = (m_dcr >> 4) & 7;
		const uint32_t dstMode = (m_dcr >> 7) & 7;
		if (dstMode != 5 || (srcMode != 5 && srcMode != 4))
			return;

		// A block that starts in the external memory is a P block: the external words are the
		// same in every space, and P writes keep decoded and translated code consistent. The
		// peripheral space is not external memory: it stays with the map of its space.
		const TWord ddr = m_ddr & WordMask;
		const TWord dsr = m_dsr & WordMask;
		const bool external = ddr >= m_peripherals.getDSP()->memory().getBridgedMemoryAddress() && ddr < PeripheralBase;
		const EMemArea dst = external ? MemArea_P : _dst;
		const uint64_t count = static_cast<uint64_t>(m_dco & WordMask) + 1;
		// Addresses wrap at 24 bits: a block that runs past $FFFFFF continues at $000000.
		auto at = [](TWord _base, uint64_t _i) { return static_cast<TWord>(_base + _i) & WordMask; };

		if (srcMode == 5)
		{
			for (uint64_t i = 0; i < count; ++i)
				writeElement(dst, at(ddr, i), readElement(_src, at(dsr, i)));
			return;
		}

		// A fill: memory is read once, a peripheral register for every word.
		const bool sourceIsPeripheral = _src != MemArea_P && dsr >= PeripheralBase;
		TWord value = readElement(_src, dsr);
		for (uint64_t i = 0; i < count; ++i)
		{
			if (i && sourceIsPeripheral)
				value = readElement(_src, dsr);
			writeElement(dst, at(ddr, i), value);
		}
	}

	TWord DmaChannel::readElement(EMemArea _area, TWord _address) const
	{
		DSP& dsp = *m_peripherals.getDSP();
		if (_area == MemArea_P || _address < PeripheralBase)
			return dsp.memory().get(_area, _address);
		return dsp.getPeriph(_area == MemArea_X ? 0 : 1)->read(_address, TransferReadInstruction);
	}

	void DmaChannel::writeElement(EMemArea _area, TWord _address, TWord _value) const
	{
		DSP& dsp = *m_peripherals.getDSP();
		if (_area == MemArea_P)
		{
			// Internal P through the DSP's program write; the external words above it land in the
			// shared external memory (the program write alone would drop them).
			if (_address < dsp.getPSize())
				dsp.memWriteP(_address, _value);
			else
			{
				EMemArea area = MemArea_P;
				dsp.memory().set(area, _address, _value);
			}
			return;
		}
		if (_address >= PeripheralBase)
		{
			dsp.getPeriph(_area == MemArea_X ? 0 : 1)->write(_address, _value & WordMask);
			return;
		}
		EMemArea area = _area;
		dsp.memory().set(area, _address, _value);
	}

	Dma::Dma(IPeripherals& _peripherals)
		: m_channels{DmaChannel{*this, _peripherals, 0}, DmaChannel{*this, _peripherals, 1}, DmaChannel{*this, _peripherals, 2},
					 DmaChannel{*this, _peripherals, 3}, DmaChannel{*this, _peripherals, 4}, DmaChannel{*this, _peripherals, 5}}
	{
	}

	void Dma::execChannels()
	{
		for (auto& channel : m_channels)
			channel.exec();
	}

	bool Dma::trigger(uint32_t _source)
	{
		if (_source >= RequestSourceCount || !m_requestChannels[_source])
			return false;
		// Taken once: a transfer into a DCR may change the set, which counts from the next request.
		const uint32_t channels = m_requestChannels[_source];
		for (uint32_t n = 0; n < ChannelCount; ++n)
		{
			if (!(channels & (1u << n)))
				continue;
			m_channels[n].transfer();
			m_channels[n].complete();
		}
		return true;
	}

	TWord* Dma::getRegisterPointer(TWord _address)
	{
		if (_address == 0xfffff4)
			return &m_dstr;
		if (_address < 0xffffd8 || _address > 0xffffef)
			return nullptr;
		// Channel n's block of four starts at $FFFFEC - 4n: DCR, DCO, DDR, DSR.
		const uint32_t n = 5 - (_address - 0xffffd8) / 4;
		auto& c = m_channels[n];
		switch ((_address - 0xffffd8) & 3)
		{
		case 0:
			return c.dcrPointer();
		case 1:
			return &c.dco();
		case 2:
			return &c.ddr();
		default:
			return &c.dsr();
		}
	}

	void Dma::addRequest(uint32_t _source, uint32_t _channel)
	{
		m_requestChannels[_source] |= 1u << _channel;
	}

	void Dma::removeRequest(uint32_t _source, uint32_t _channel)
	{
		if (_source < RequestSourceCount)
			m_requestChannels[_source] &= ~(1u << _channel);
	}
} // namespace dsp56k
