#pragma once

// The three 24-bit timers and their shared prescaler registers. Time is DSP time: every timer
// advances one count per two executed instructions (ICTR); the prescaler is stored but does not
// change the rate. Events of one count come in a fixed order: timer 0 before 1 before 2, and
// within a timer overflow before compare. Interrupts: compare 84 + 4n, overflow 86 + 4n.
//
// Lives inside the X peripheral map, which decodes X:$FFFF82-$FFFF8F, logs the writes it must
// and calls exec every 32 instructions. DSP thread only; nothing blocks.

#include "dsp/core/logRateLimiter.h"
#include "dsp/core/types.h"

#include <array>
#include <cstdint>

namespace dsp56k
{
	class IPeripherals;

	class Timers
	{
	public:
		static constexpr uint32_t TimerCount = 3;

		// TCSR bits.
		static constexpr TWord TE = 1 << 0;	  // counting
		static constexpr TWord TOIE = 1 << 1; // overflow interrupt enable
		static constexpr TWord TCIE = 1 << 2; // compare interrupt enable
		static constexpr TWord TC_Mask = 0xf << 4;
		static constexpr TWord TC_ReloadOnOverflow = 0x7 << 4;
		static constexpr TWord TRM = 1 << 9;  // reload TCR from TLR on the reload event
		static constexpr TWord TOF = 1 << 20; // overflow flag, cleared by writing 1
		static constexpr TWord TCF = 1 << 21; // compare flag, cleared by writing 1

		// One timer's registers in address order (timer n starts at X:$FFFF8C - 4n).
		enum Register : uint32_t
		{
			RegTCR,	 // counter
			RegTCPR, // compare value
			RegTLR,	 // load value
			RegTCSR, // control and status
			RegCount
		};

		explicit Timers(IPeripherals& _peripherals);

		// Every 32 instructions: the counts for the DSP time passed since the previous call.
		void exec();
		// One count of timer _n.
		void execTimer(uint32_t _n);

		void writeTCSR(uint32_t _n, TWord _value);
		void writeTCR(uint32_t _n, TWord _value) { m_timers[_n][RegTCR] = _value; }
		void writeTCPR(uint32_t _n, TWord _value) { m_timers[_n][RegTCPR] = _value; }
		void writeTLR(uint32_t _n, TWord _value) { m_timers[_n][RegTLR] = _value; }
		void writeTPLR(TWord _value);
		void writeTPCR(TWord _value);

		// exec would change nothing (no timer counts, TPCR stays) however much time passed.
		bool isQuiet() const
		{
			return !((m_timers[0][RegTCSR] | m_timers[1][RegTCSR] | m_timers[2][RegTCSR]) & TE) && (m_tpcr || !(m_tplr & 0xfffff));
		}
		// The execs skipped up to the latest one, at _ictr: the next counts from there.
		void catchUp(uint32_t _ictr) { m_lastIctr = _ictr; }

		TWord get(uint32_t _n, Register _r) const { return m_timers[_n][_r]; }
		TWord getTPLR() const { return m_tplr; }
		TWord getTPCR() const { return m_tpcr; }

		// The register storage at X:$FFFF82-$FFFF8F (reads return exactly it), null elsewhere.
		TWord* getRegisterPointer(TWord _address);

	private:
		// Before a write that may start a timer or change TPCR: the skipped ticks are caught up
		// and quiet ticks end.
		void changeQuietness();
		// The counts of _elapsed instructions (as a signed distance) while a timer runs.
		[[gnu::noinline]] void count(uint32_t _elapsed);

		IPeripherals& m_peripherals;
		TWord m_tplr = 0;
		TWord m_tpcr = 0;
		uint32_t m_lastIctr = 0;
		// Prescaler writes, which a program can make with every instruction.
		LogRateLimiter m_registerLog{std::chrono::seconds(1), instructionLogBurst};
		std::array<std::array<TWord, RegCount>, TimerCount> m_timers{};
	};
} // namespace dsp56k
