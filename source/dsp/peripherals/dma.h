#pragma once

// The six-channel DMA controller, as far as the instrument's program uses it: block copies and
// fills started by software, transfers started by the serial audio port's receive (request 11)
// and transmit (request 12) events, three-dimensional address generation and the end-of-transfer
// interrupt (vector 24 + 2n for channel n).
//
// Lives inside the X peripheral map, which decodes the registers X:$FFFFD8-$FFFFF4 and reaches
// the DSP for it. Everything here runs on the DSP thread; nothing blocks, except a transfer that
// reads or writes a peripheral register that blocks on its own.

#include "dsp/core/memArea.h"
#include "dsp/core/types.h"
#include "dsp/peripherals/dmaRequests.h"

#include <array>
#include <cstdint>

namespace dsp56k
{
	class IPeripherals;
	class Dma;

	class DmaChannel
	{
	public:
		// DCR fields.
		static constexpr TWord DE = 0x800000;  // enable
		static constexpr TWord DIE = 0x400000; // interrupt at the end of a transfer
		static constexpr TWord D3D = 1 << 10;  // three-dimensional addressing
		static constexpr uint32_t DTM_Shift = 19;
		static constexpr uint32_t DRS_Shift = 11;
		static constexpr uint32_t DTM_SoftwareBlock = 3;
		static constexpr uint32_t DTM_Requested = 5;

		DmaChannel(Dma& _dma, IPeripherals& _peripherals, uint32_t _index);

		// A write of DCR: enables, starts or registers the channel for its request source.
		void writeControl(TWord _value);
		// Advances a software-started transfer; completes it once its countdown ran out.
		void exec();
		// One transfer as DCR describes it, without the completion steps.
		void transfer();
		// Clears DE for block modes, DSTR's active flag, raises the end interrupt if enabled.
		void complete();

		uint32_t getIndex() const { return m_index; }
		uint32_t getDTM() const { return (m_dcr >> DTM_Shift) & 7; }
		uint32_t getDRS() const { return (m_dcr >> DRS_Shift) & 0x1f; }

		// The channel's registers as the map stores and reads them (DCR only through writeControl).
		TWord& dsr() { return m_dsr; }
		TWord& ddr() { return m_ddr; }
		TWord& dco() { return m_dco; }
		TWord getDCR() const { return m_dcr; }
		TWord* dcrPointer() { return &m_dcr; }

		// The current three-dimensional counters (high, middle, low).
		int32_t getDCOH() const { return m_dcoh; }
		int32_t getDCOM() const { return m_dcom; }
		int32_t getDCOL() const { return m_dcol; }
		// Instructions until a software-started transfer completes.
		int32_t getCountdown() const { return m_countdown; }

	private:
		TWord readElement(EMemArea _area, TWord _address) const;
		void writeElement(EMemArea _area, TWord _address, TWord _value) const;
		void transfer3D(EMemArea _src, EMemArea _dst);
		void transferBlock(EMemArea _src, EMemArea _dst);

		const uint32_t m_index;
		Dma& m_dma;
		IPeripherals& m_peripherals;

		TWord m_dsr = 0;
		TWord m_ddr = 0;
		TWord m_dco = 0;
		TWord m_dcr = 0;

		int32_t m_dcoh = 0, m_dcom = 0, m_dcol = 0;
		int32_t m_dcohReload = 0, m_dcomReload = 0, m_dcolReload = 0;

		int32_t m_countdown = 0;
		uint32_t m_lastIctr = 0;
	};

	class Dma final : public DmaRequests
	{
	public:
		static constexpr uint32_t ChannelCount = 6;
		static constexpr uint32_t RequestSourceCount = 21;
		static constexpr uint32_t RequestEsaiReceive = DmaRequests::EsaiReceive;
		static constexpr uint32_t RequestEsaiTransmit = DmaRequests::EsaiTransmit;

		// DSTR fields.
		static constexpr TWord DSTR_DACT = 1 << 8; // a software-started channel is active
		static constexpr uint32_t DSTR_DCH_Shift = 9;

		explicit Dma(IPeripherals& _peripherals);
		Dma(const Dma&) = delete;
		Dma& operator=(const Dma&) = delete;

		// Every 32 DSP instructions (the map's exec): steps the channels while one is active.
		void exec()
		{
			if (m_dstr & DSTR_DACT)
				execChannels();
		}

		// No channel enabled: a step moves no word, nor will a request until a DCR write.
		bool isIdle() const
		{
			if (m_dstr & DSTR_DACT)
				return false;
			for (const auto& c : m_channels)
			{
				if (c.getDCR() & DmaChannel::DE)
					return false;
			}
			return true;
		}

		// A peripheral's request: every channel registered for _source transfers once, in channel
		// order, and completes. False when no channel listens to the source.
		bool trigger(uint32_t _source) override;

		DmaChannel& getChannel(uint32_t _index) { return m_channels[_index]; }
		const DmaChannel& getChannel(uint32_t _index) const { return m_channels[_index]; }

		TWord getDSTR() const { return m_dstr; }
		TWord* dstrPointer() { return &m_dstr; }
		// DOR0-DOR3, stored as written; used sign-extended from 24 bits.
		TWord& dor(uint32_t _index) { return m_dor[_index]; }

		// Storage of a channel or offset register for generated code (X:$FFFFD8-$FFFFF4), null
		// elsewhere.
		TWord* getRegisterPointer(TWord _address);

	private:
		friend class DmaChannel;

		void execChannels();

		void addRequest(uint32_t _source, uint32_t _channel);
		void removeRequest(uint32_t _source, uint32_t _channel);

		TWord m_dstr = 0x3f; // DTD0-DTD5: every channel's transfer is done
		std::array<DmaChannel, ChannelCount> m_channels;
		std::array<TWord, 4> m_dor{};
		// Per request source, bit n = channel n listens; bit order is channel order.
		std::array<uint32_t, RequestSourceCount> m_requestChannels{};
	};
} // namespace dsp56k
