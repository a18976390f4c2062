#pragma once

// The general-purpose timer as far as the firmware uses it: port GP (DDRGP 0xFF906, PORTGP
// 0xFF907) and the free-running counter TCNT (0xFF90A), which is derived from the
// microcontroller's cycle count on every read: it advances every four CPU cycles and wraps at
// 65536. The rest of the window is logged storage; the timer raises no interrupts and is not
// clocked. Microcontroller thread only.

#include "mcu/peripherals/peripheralBase.h"
#include "mcu/peripherals/port.h"

namespace mc68k
{
	class Mc68k;

	class Gpt final : public PeripheralBase<0xFF900, 0x40>
	{
	public:
		static constexpr uint32_t DDRGP = 0xFF906;
		static constexpr uint32_t PORTGP = 0xFF907;
		static constexpr uint32_t TCNT = 0xFF90A;

		// Firmware polls TCNT: at most one "Read TCNT" line per this many CPU cycles.
		static constexpr uint64_t tcntLogIntervalCycles = 1 << 20;

		explicit Gpt(Mc68k& _owner) : m_owner(_owner) {}

		uint8_t read8(uint32_t _addr) override;
		uint16_t read16(uint32_t _addr) override;
		void write8(uint32_t _addr, uint8_t _val) override;
		void write16(uint32_t _addr, uint16_t _val) override;

		Port& getPortGP() { return m_portGP; }
		const Port& getPortGP() const { return m_portGP; }

	private:
		uint16_t readTcnt();

		Mc68k& m_owner;
		Port m_portGP;
		uint64_t m_lastTcntLogCycles = 0;
		uint32_t m_unloggedTcntReads = 0;
		bool m_tcntLogged = false;
	};
} // namespace mc68k
