#pragma once

#include "dsp/core/types.h"
#include "dsp/peripherals/audio.h"

namespace dsp56k
{
	// The DSP56303's serial port as far as a program polling it can tell: a status word whose
	// receive and transmit flags follow the audio rings and whose frame bit follows the receive
	// toggles. It never consumes or produces a frame; nothing else of the port is modelled.
	//
	// DSP thread only. Holds both audio rings inline (about 320 KiB): never on the stack.
	class Essi final : public Audio
	{
	public:
		// Status word bits.
		static constexpr TWord StatusFrameSync = 1 << 3;
		static constexpr TWord StatusTransmitEmpty = 1 << 6;
		static constexpr TWord StatusReceiveFull = 1 << 7;

		// The status word, after setting the receive flag while the input ring holds a frame, the
		// transmit flag while the output ring has room, and the frame bit to receive toggle A,
		// which then flips. The two flags stay set until the program writes the word.
		TWord readStatus();
		void writeStatus(TWord _value) { m_status = _value; }
		// The frame bit takes receive toggle B.
		void latchFrameSync();

		TWord getStatus() const { return m_status; }

	private:
		TWord m_status = 0;
	};
} // namespace dsp56k
