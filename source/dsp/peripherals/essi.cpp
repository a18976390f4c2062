/*
 * Derives the polled status word from the audio rings and two frame toggles: readStatus flips
 * toggle A after use, latchFrameSync leaves toggle B as it is.
 */
#include "dsp/peripherals/essi.h"

namespace dsp56k
{
	TWord Essi::readStatus()
	{
		if (!getAudioInputs().empty())
			m_status |= StatusReceiveFull;
		if (!getAudioOutputs().full())
			m_status |= StatusTransmitEmpty;
		m_status = (m_status & ~StatusFrameSync) | (m_frameToggleA ? StatusFrameSync : 0);
		m_frameToggleA = 1 - m_frameToggleA;
		return m_status;
	}

	void Essi::latchFrameSync()
	{
		m_status = (m_status & ~StatusFrameSync) | (m_frameToggleB ? StatusFrameSync : 0);
	}
} // namespace dsp56k
