#pragma once

#include <cstdint>
#include <vector>

namespace dsp56k
{
	class Esai;
	class IPeripherals;

	// Turns executed DSP instructions into ESAI ticks, one per time slot: the rate follows the PLL
	// setting (PCTL), the external clock and the sample rate. Audio time inside the DSP is thus
	// counted in instructions; the blocking rings behind the ESAI tie it to the host's stream.
	//
	// DSP thread only; the setters are for the owner before the DSP thread starts (and for the
	// peripheral map's PCTL write). No lock, no allocation while ticking.
	class EsaiClock
	{
	public:
		static constexpr uint32_t InitialCyclesPerSample = 2133;
		static constexpr uint32_t InitialExternalClock = 12000000;

		explicit EsaiClock(IPeripherals& _peripherals);

		// Once per peripheral step (every 32 instructions): at most one tick, whatever the time
		// that passed; the rest carries over.
		void exec();

		// Registers _esai, clocked on every (_divider + 1)-th tick; again: sets its divider.
		void setEsaiDivider(Esai* _esai, uint32_t _divider);

		// Each stores its value and recomputes the rate, but only when the value changes.
		void setPCTL(uint32_t _value);
		void setSamplerate(uint32_t _hz);
		void setPredefinedCyclesPerSample(uint32_t _instructions);
		void setExternalClockFrequency(uint32_t _hz);

		// Recomputes the instructions per tick; restarts the accumulation.
		void updateCyclesPerSample();

		// Instructions from the latest exec on during which exec would only accumulate (0: none).
		uint32_t getQuietInstructions() const { return m_accumulated < m_cyclesPerSample ? m_cyclesPerSample - m_accumulated : 0; }
		// What the execs skipped up to the latest one, at _ictr, would have accumulated.
		void catchUp(uint32_t _ictr);

		// Instructions the program may still run before the next tick can change the frame-sync
		// bit, or 0; asked while SAISR's frame-sync bit differs from _expectedFrameSync. Marks
		// SAISR as read. Serves the frame-sync query registers.
		uint32_t getRemainingInstructionsForFrameSync(uint32_t _expectedFrameSync);

		uint32_t getPCTL() const { return m_pctl; }
		uint32_t getCyclesPerSample() const { return m_cyclesPerSample; } // instructions per tick
		uint32_t getExternalClockFrequency() const { return m_extal; }
		uint32_t getSamplerate() const { return m_sampleRate; }

	private:
		struct Entry
		{
			Esai* esai;
			uint32_t divider;
			uint32_t counter;
		};

		IPeripherals& m_peripherals;
		uint32_t m_lastIctr = 0;
		uint32_t m_cyclesPerSample = InitialCyclesPerSample;
		uint32_t m_predefinedCyclesPerSample = 0;
		uint32_t m_sampleRate = 0;
		uint32_t m_pctl = 0;
		uint32_t m_accumulated = 0;
		uint32_t m_extal = InitialExternalClock;
		std::vector<Entry> m_esais;
		std::vector<Esai*> m_tickList;
	};
} // namespace dsp56k
