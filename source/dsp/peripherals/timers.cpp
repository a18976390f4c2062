#include "dsp/peripherals/timers.h"

#include "dsp/core/dsp.h"

#include <cstdlib>

namespace dsp56k
{
	Timers::Timers(IPeripherals& _peripherals) : m_peripherals(_peripherals) {}

	void Timers::exec()
	{
		const uint32_t ictr = m_peripherals.getDSP()->reg.ictr;
		const uint32_t last = m_lastIctr;
		m_lastIctr = ictr;

		if (m_tpcr == 0)
			m_tpcr = m_tplr & 0xfffff;

		// Nearly always no timer runs: the tick then costs a few loads, not the counting loop
		// with its register saves.
		if ((m_timers[0][RegTCSR] | m_timers[1][RegTCSR] | m_timers[2][RegTCSR]) & TE)
			count(ictr - last);
	}

	void Timers::count(const uint32_t _elapsed)
	{
		const auto elapsed = static_cast<uint32_t>(std::abs(static_cast<int64_t>(static_cast<int32_t>(_elapsed))));
		// An odd instruction is not carried over to the next call.
		const uint32_t steps = elapsed >> 1;
		for (uint32_t i = 0; i < steps; ++i)
		{
			for (uint32_t n = 0; n < TimerCount; ++n)
				execTimer(n);
		}
	}

	void Timers::execTimer(uint32_t _n)
	{
		auto& t = m_timers[_n];
		TWord& tcsr = t[RegTCSR];
		if (!(tcsr & TE))
			return;

		DSP& dsp = *m_peripherals.getDSP();
		const bool reloadOnOverflow = (tcsr & TC_Mask) == TC_ReloadOnOverflow;

		t[RegTCR] = (t[RegTCR] + 1) & WordMask;

		if (t[RegTCR] == 0)
		{
			if (tcsr & TOIE)
				dsp.injectInterrupt(86 + 4 * _n);
			tcsr |= TOF;
			if (reloadOnOverflow && (tcsr & TRM))
				t[RegTCR] = t[RegTLR];
		}

		if (t[RegTCR] == t[RegTCPR])
		{
			if (tcsr & TCIE)
				dsp.injectInterrupt(84 + 4 * _n);
			tcsr |= TCF;
			if (!reloadOnOverflow && (tcsr & TRM))
				t[RegTCR] = t[RegTLR];
		}
	}

	void Timers::changeQuietness()
	{
		if (DSP* dsp = m_peripherals.getDSP())
		{
			dsp->catchUpQuietTicks();
			dsp->endQuietTicks();
		}
	}

	void Timers::writeTCSR(uint32_t _n, TWord _value)
	{
		changeQuietness();
		auto& t = m_timers[_n];
		const TWord old = t[RegTCSR];
		TWord value = _value;

		// Stopping a timer clears both of its flags.
		if ((old & TE) && !(value & TE))
			value |= TOF | TCF;
		if (!(old & TE) && (value & TE))
			t[RegTCR] = t[RegTLR];

		// A set flag is cleared by writing 1 and kept by writing 0; a clear one stays clear.
		const TWord flags = old & ~value & (TOF | TCF);
		t[RegTCSR] = (value & ~(TOF | TCF)) | flags;
	}

	void Timers::writeTPLR(TWord _value)
	{
		LOG_LIMITED(m_registerLog, "Write Timer TPLR " << HEXN(_value, 6));
		changeQuietness();
		m_tplr = _value;
	}

	void Timers::writeTPCR(TWord _value)
	{
		LOG_LIMITED(m_registerLog, "Write Timer TPCR " << HEXN(_value, 6));
		changeQuietness();
		m_tpcr = _value;
	}

	TWord* Timers::getRegisterPointer(TWord _address)
	{
		if (_address == 0xffff82)
			return &m_tpcr;
		if (_address == 0xffff83)
			return &m_tplr;
		if (_address < 0xffff84 || _address > 0xffff8f)
			return nullptr;
		// Timer 2 at $FFFF84, 1 at $FFFF88, 0 at $FFFF8C.
		const uint32_t n = 2 - (_address - 0xffff84) / 4;
		return &m_timers[n][(_address - 0xffff84) & 3];
	}
} // namespace dsp56k
