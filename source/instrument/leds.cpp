/*
 * Turns port levels into LED states: exec samples the pins, set stores what differs, and one
 * callback covers all changes of a call.
 */
#include "instrument/leds.h"

#include "mcu/peripherals/port.h"

namespace kxLib
{
	namespace
	{
		constexpr uint8_t pinDirectLed = 1 << 6; // port E
		constexpr uint8_t pinStrobe = 1 << 7;	 // port F
		constexpr uint32_t directLed = 25;
	} // namespace

	Leds::Leds()
	{
		for (auto& l : ledState)
			l = 0;
	}

	bool Leds::set(uint32_t _index, uint32_t _value)
	{
		if (ledState[_index].load() == _value)
			return false;
		ledState[_index] = _value;
		return true;
	}

	bool Leds::exec(const mc68k::Port& _f, const mc68k::Port& _gp, const mc68k::Port& _e)
	{
		bool changed = false;

		if (_e.getDirection() & pinDirectLed)
			changed |= set(directLed, (_e.getData() & pinDirectLed) ? 1 : 0);

		if ((_f.getDirection() & pinStrobe) && _gp.getDirection() == 0xFF)
		{
			const uint32_t strobe = _f.getData() & pinStrobe;
			if (strobe && !lastStrobe)
			{
				const uint8_t b = _gp.getData();
				if (b >= 0x20 && b < 0xC0)
				{
					// The range check keeps the column at 0-4: 0x65 gives column 2, lighting LEDs
					// 2 and 12 and darkening 7, 17 and 22.
					const uint32_t column = (b >> 5) - 1u;
					for (uint32_t row = 0; row < 5; ++row)
						changed |= set(column + 5 * row, (b >> row) & 1);
				}
			}
			// Updated only while the pins are outputs, so a level seen before that never counts as
			// the previous one.
			lastStrobe = strobe;
		}

		if (!changed)
			return false;
		if (onChanged)
			onChanged();
		return true;
	}
} // namespace kxLib
