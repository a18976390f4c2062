#pragma once

// The front panel's 26 LEDs: 25 behind a latch that the firmware loads from port GP on a rising
// edge of port F bit 7 (a column select in the byte's top three bits, five row bits below), and
// LED 25 driven directly by port E bit 6.
//
// Threads: exec and the change callback run on the microcontroller thread; getLedState may be
// called from any thread (plain reads of 0 or 1).

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>

namespace mc68k
{
	class Port;
}

namespace kxLib
{
	class Leds
	{
	public:
		static constexpr uint32_t ledCount = 26;

		using ChangeCallback = std::function<void()>;

		Leds();

		// True when an LED changed; the callback has run then.
		bool exec(const mc68k::Port& _f, const mc68k::Port& _gp, const mc68k::Port& _e);

		// 1 lit, 0 dark; 0 for indices beyond the panel.
		uint32_t getLedState(uint32_t _index) const { return _index < ledCount ? ledState[_index].load() : 0; }

		void setChangeCallback(ChangeCallback _callback) { onChanged = std::move(_callback); }

	private:
		bool set(uint32_t _index, uint32_t _value);

		std::array<std::atomic<uint32_t>, ledCount> ledState;
		uint32_t lastStrobe = 0;
		ChangeCallback onChanged;
	};
} // namespace kxLib
