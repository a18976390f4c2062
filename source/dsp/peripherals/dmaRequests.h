#pragma once

#include <cstdint>

namespace dsp56k
{
	// What the serial audio interface needs of the DMA controller: the transfers that a request
	// source starts. The DMA controller implements it; DSP thread only.
	class DmaRequests
	{
	public:
		static constexpr uint32_t EsaiReceive = 11;  // after every received frame
		static constexpr uint32_t EsaiTransmit = 12; // after every transmitted frame

		virtual ~DmaRequests() = default;

		// Runs one transfer on every channel registered for _source; false when there is none.
		virtual bool trigger(uint32_t _source) = 0;
	};
}
