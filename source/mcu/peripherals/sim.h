#pragma once

// The system integration module as far as the firmware uses it: the clock synthesizer (SYNCR)
// that sets the system clock from the 32768 Hz reference, the periodic interrupt timer
// (PICR, PITR), ports E and F, and the chip-select registers, which only produce log lines
// because the board's memory map is fixed. Microcontroller thread only.

#include "mcu/peripherals/peripheralBase.h"
#include "mcu/peripherals/port.h"

namespace mc68k
{
	class Mc68k;

	class Sim final : public PeripheralBase<0xFFA00, 0x80>
	{
	public:
		static constexpr uint32_t SYNCR = 0xFFA04;
		static constexpr uint32_t PORTE0 = 0xFFA11;
		static constexpr uint32_t PORTE1 = 0xFFA13;
		static constexpr uint32_t DDRE = 0xFFA15;
		static constexpr uint32_t PEPAR = 0xFFA17;
		static constexpr uint32_t PORTF0 = 0xFFA19;
		static constexpr uint32_t PORTF1 = 0xFFA1B;
		static constexpr uint32_t DDRF = 0xFFA1D;
		static constexpr uint32_t PFPAR = 0xFFA1F;
		static constexpr uint32_t PICR = 0xFFA22;
		static constexpr uint32_t PITR = 0xFFA24;
		static constexpr uint32_t CSPAR0 = 0xFFA44;
		static constexpr uint32_t CSPAR1 = 0xFFA46;
		static constexpr uint32_t CSBARBT = 0xFFA48;
		static constexpr uint32_t CSORBT = 0xFFA4A;
		static constexpr uint32_t chipSelectCount = 12; // BT and 0-10

		static constexpr uint32_t fext = 32768; // reference clock, Hz

		// Writes SYNCR = 0x3F00 (8,388,608 Hz) and PICR = 0x000F (timer off), both logged.
		explicit Sim(Mc68k& _owner);

		uint8_t read8(uint32_t _addr) override;
		uint16_t read16(uint32_t _addr) override;
		void write8(uint32_t _addr, uint8_t _val) override;
		void write16(uint32_t _addr, uint16_t _val) override;

		// The periodic-timer countdown for one execution step of _cycles CPU cycles: on expiry
		// the PICR vector is injected at the PICR level and the period is added once, so
		// overshoot carries into the next period. The microcontroller calls it after every
		// instruction.
		void exec(uint32_t _cycles) override
		{
			if (!m_pitPeriod)
				return;
			m_pitCountdown -= static_cast<int32_t>(_cycles);
			if (m_pitCountdown <= 0)
				expirePeriodicTimer();
		}

		uint32_t getSystemClockHz() const { return m_fsys; }
		// Period in CPU cycles, 0 while the timer is off.
		uint32_t getPitPeriod() const { return m_pitPeriod; }
		int32_t getPitCountdown() const { return m_pitCountdown; }

		Port& getPortE() { return m_portE; }
		Port& getPortF() { return m_portF; }
		const Port& getPortE() const { return m_portE; }
		const Port& getPortF() const { return m_portF; }

	private:
		void updateClock();
		void updatePeriodicTimer();
		void expirePeriodicTimer();
		void logChipSelectPinAssignments(uint16_t _value, uint32_t _firstPin, uint32_t _count) const;
		void logChipSelectBaseAddressRegister(uint32_t _n, uint16_t _value) const;
		void logChipSelectOptionRegister(uint32_t _n, uint16_t _value) const;

		Mc68k& m_owner;
		uint32_t m_pitPeriod = 0;
		int32_t m_pitCountdown = 0;
		Port m_portE;
		Port m_portF;
		uint32_t m_fsys = 0;
	};
} // namespace mc68k
