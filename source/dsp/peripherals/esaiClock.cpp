/*
 * Counts executed instructions and turns them into slot ticks for the registered ESAIs. exec adds
 * what has passed to m_accumulated through catchUp and, once m_cyclesPerSample is reached, takes
 * that amount off and leads the due ports through receive, interrupts and output. The setters end
 * in updateCyclesPerSample, which derives that threshold from the clock settings.
 */
#include "dsp/peripherals/esaiClock.h"

#include "dsp/core/dsp.h"
#include "dsp/core/logging.h"
#include "dsp/peripherals/esai.h"

#include <algorithm>
#include <cstdlib>

namespace dsp56k
{
	EsaiClock::EsaiClock(IPeripherals& _peripherals) : m_peripherals(_peripherals) {}

	void EsaiClock::catchUp(const uint32_t _ictr)
	{
		// The unsigned difference holds across a counter wrap: from 0xfffffff0 to 0x10 it is 32. A
		// counter that went back counts by its distance, widened to 64 bits because the lowest
		// int32_t has no positive counterpart.
		const int32_t delta = static_cast<int32_t>(_ictr - m_lastIctr);
		m_lastIctr = _ictr;
		m_accumulated += static_cast<uint32_t>(std::abs(static_cast<int64_t>(delta)));
	}

	void EsaiClock::exec()
	{
		catchUp(m_peripherals.getDSP()->reg.ictr);

		if (m_accumulated < m_cyclesPerSample)
			return;
		m_accumulated -= m_cyclesPerSample;

		for (auto& e : m_esais)
		{
			// Divider 0 ticks every time; with 1 the counter reaches 1, which is not enough, then
			// 2, and the port runs on every second tick.
			if (++e.counter > e.divider)
			{
				m_tickList.push_back(e.esai);
				e.counter = 0;
			}
		}

		// Every receive before any transmit interrupt, every transmit interrupt before any output.
		for (auto* esai : m_tickList)
			esai->execRX();

		bool deferOutput = false;
		for (auto* esai : m_tickList)
			deferOutput |= esai->execInterrupts();

		for (auto* esai : m_tickList)
			esai->execTX(deferOutput);

		m_tickList.clear();
	}

	void EsaiClock::setEsaiDivider(Esai* _esai, const uint32_t _divider)
	{
		for (auto& e : m_esais)
		{
			if (e.esai == _esai)
			{
				e.divider = _divider;
				return;
			}
		}
		m_esais.push_back({_esai, _divider, 0});
		// Room for every port at once, so that exec never allocates when it fills the list.
		m_tickList.reserve(m_esais.size());
	}

	void EsaiClock::setPCTL(const uint32_t _value)
	{
		if (_value == m_pctl)
			return;
		m_pctl = _value;
		updateCyclesPerSample();
	}

	void EsaiClock::setSamplerate(const uint32_t _hz)
	{
		if (_hz == m_sampleRate)
			return;
		m_sampleRate = _hz;
		updateCyclesPerSample();
	}

	void EsaiClock::setPredefinedCyclesPerSample(const uint32_t _instructions)
	{
		if (_instructions == m_predefinedCyclesPerSample)
			return;
		m_predefinedCyclesPerSample = _instructions;
		updateCyclesPerSample();
	}

	void EsaiClock::setExternalClockFrequency(const uint32_t _hz)
	{
		if (_hz == m_extal)
			return;
		m_extal = _hz;
		updateCyclesPerSample();
	}

	void EsaiClock::updateCyclesPerSample()
	{
		// The accumulation restarts from the latest tick, the ticks it would cut short end.
		if (DSP* dsp = m_peripherals.getDSP())
		{
			dsp->catchUpQuietTicks();
			dsp->endQuietTicks();
		}
		// A predefined count takes precedence over the PLL setting and the sample rate.
		if (m_predefinedCyclesPerSample)
		{
			m_cyclesPerSample = m_predefinedCyclesPerSample;
			m_accumulated = 0;
			return;
		}
		if (!m_pctl)
			return;

		const uint32_t mf = (m_pctl & 0xfff) + 1;
		const uint32_t df = 1u << ((m_pctl >> 12) & 3);
		const uint32_t pd = ((m_pctl >> 20) & 0xf) + 1;
		// The product needs 64 bits: mf can be 4096. PCTL 0x000007 with EXTAL 12000000 gives mf 8,
		// df 1, pd 1 and 96 MHz; at 48000 Hz that is 2000 instructions per sample, 1000 per tick.
		const uint64_t clock = static_cast<uint64_t>(mf) * m_extal / (static_cast<uint64_t>(df) * pd);

		// Two ticks per sample period: the left and the right slot.
		if (m_sampleRate)
			m_cyclesPerSample = static_cast<uint32_t>((clock / m_sampleRate) >> 1);
		else
			m_cyclesPerSample = (mf * 128) / pd;

		LOG("Clock speed changed to: " << static_cast<double>(clock) * 1e-6 << " Mhz, EXTAL=" << m_extal << " Hz, PCTL=" << HEXN(m_pctl, 6)
									   << ", mf=" << HEXN(mf, 6) << ", pd=" << HEXN(pd, 6) << ", df=" << HEXN(df, 6)
									   << " => cycles per sample=" << m_cyclesPerSample << ", predefined samplerate=" << m_sampleRate);
		m_accumulated = 0;
	}

	uint32_t EsaiClock::getRemainingInstructionsForFrameSync(const uint32_t _expectedFrameSync)
	{
		if (m_esais.empty())
			return 0;
		if (DSP* dsp = m_peripherals.getDSP())
			dsp->catchUpQuietTicks();
		Esai& esai = *m_esais.front().esai;
		const TWord sr = esai.readStatusRegister();

		const uint32_t frameSync = (sr & Esai::M_TFS) ? 1 : 0;
		if (frameSync == _expectedFrameSync)
			return 0;

		if (m_accumulated + 1 >= m_cyclesPerSample)
			return 0;

		const uint32_t untilExec = m_peripherals.getDSP()->getInstructionsUntilNextTick();
		if (!untilExec)
			return 0;

		// The nearer limit counts, less one instruction to stop short of it: 900 of 1000
		// accumulated leaves 99, but 20 instructions until the next peripheral tick leave 19.
		return std::min(m_cyclesPerSample - m_accumulated - 1, untilExec - 1);
	}
} // namespace dsp56k
