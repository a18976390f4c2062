#pragma once

// The DSP56362's X peripheral space, X:$FFFF80-$FFFFFF, register by register: the serial audio
// interface and its clock, the host port, the DMA controller and the timers. Registers it does
// not model live in a 128-word array, so a program reads back what it wrote (with a log line
// for most of them, at most one a second per register and direction). The Y space of this DSP has no peripherals: serve it with
// PeripheralsNop.
//
// Threads: read, write, getRegisterPointer, exec and reset run on the DSP thread (setSymbols and
// reset also once on the constructing thread inside the DSP's constructor); terminate on the
// thread that stops the DSP, and the host port's and audio rings' host sides on their own threads.
//
// Holds the audio and host rings inline (about 400 KiB): build it on the heap, never on the stack.

#include "dsp/core/logRateLimiter.h"
#include "dsp/core/peripherals.h"
#include "dsp/peripherals/dma.h"
#include "dsp/peripherals/esai.h"
#include "dsp/peripherals/esaiClock.h"
#include "dsp/peripherals/hdi08.h"
#include "dsp/core/logRateLimiter.h"
#include "dsp/peripherals/timers.h"

#include <array>

namespace dsp56k
{
	class Peripherals56362 final : public IPeripherals
	{
	public:
		static constexpr TWord Base = 0xffff80;
		static constexpr TWord IdentificationWord = 0x000362;

		Peripherals56362();

		TWord read(TWord _address, uint32_t _instructionId) override;
		// The timer registers, the DMA channel registers and DSTR; null elsewhere.
		TWord* getRegisterPointer(TWord _address) override;
		// The plain words, and SAISR, whose read only marks it as read.
		DirectRead getDirectRead(TWord _address) override;
		void write(TWord _address, TWord _value) override;
		// Every 32 instructions but the quiet ticks: clock, host port, timers (unless disabled), DMA.
		void exec() override;
		// Until the clock's next ESAI tick, while the host port, the timers and the DMA would do
		// nothing.
		uint32_t getQuietInstructions() override;
		void catchUpQuietTicks(uint32_t _lastTickIctr) override;
		// Resets the host port only; every other block keeps its state.
		void reset() override;
		void setSymbols(Disassembler& _disassembler) override;
		// Releases a DSP thread blocked on the host port's or the audio rings.
		void terminate() override;

		// Stops the timers for good (as a write of 0 to HCSR does).
		void disableTimers();
		bool timersDisabled() const { return m_timersDisabled; }

		Esai& getEsai() { return m_esai; }
		EsaiClock& getEsaiClock() { return m_esaiClock; }
		HDI08& getHDI08() { return m_hdi08; }
		Dma& getDma() { return m_dma; }
		Timers& getTimers() { return m_timers; }

	private:
		TWord readRegister(TWord _address, uint32_t _instructionId);
		void writeRegister(TWord _address, TWord _value);
		void logOutside(const char* _access, TWord _address);
		TWord readUnmodelled(TWord _address);
		void writeUnmodelled(TWord _address, TWord _value);
		TWord& mem(TWord _address) { return m_mem[_address - Base]; }
		TWord mem(TWord _address) const { return m_mem[_address - Base]; }

		std::array<TWord, 128> m_mem{};
		Dma m_dma;
		EsaiClock m_esaiClock;
		Esai m_esai;
		HDI08 m_hdi08;
		Timers m_timers;
		bool m_timersDisabled = false;
		LogRateLimiter m_outsideLog;
		// The serial host interface's clearing, which a program can repeat with every instruction.
		LogRateLimiter m_shiLog{std::chrono::seconds(1), instructionLogBurst};
		// Per register: a program polling one logs it once a second, not once per access.
		std::array<LogRateLimiter, 128> m_unmodelledReadLog;
		std::array<LogRateLimiter, 128> m_unmodelledWriteLog;
	};
} // namespace dsp56k
