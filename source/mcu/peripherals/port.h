#pragma once

// An 8-bit general-purpose port as a module exposes it to the firmware (write, setDirection) and
// as the board drives and reads it (setInputPins and the getters). Only pins that are
// general-purpose (gpioMask bit set) follow either side: the firmware drives the outputs, the
// outside world the inputs. Microcontroller thread only.

#include <cstdint>
#include <functional>

namespace mc68k
{
	class Port
	{
	public:
		using DirectionChangedCallback = std::function<void(const Port&)>;

		Port();

		// The firmware's write of the data register; counted even when no bit changes.
		void write(uint8_t _value);
		// The outside world's levels on the input pins; not counted.
		void setInputPins(uint8_t _value);
		uint8_t read() const { return m_data; }

		// A new direction calls the callback once, after the change; the same value does nothing.
		void setDirection(uint8_t _direction);
		// An empty function installs a do-nothing callback.
		void setDirectionChangeCallback(DirectionChangedCallback _callback);

		// The complement of the module's pin-assignment register.
		void setGpioMask(uint8_t _mask)
		{
			m_gpioMask = _mask;
			++m_changeCount;
		}

		uint8_t getDirection() const { return m_direction; }
		uint8_t getGpioMask() const { return m_gpioMask; }
		uint8_t getData() const { return m_data; }
		// Firmware writes since construction; the board compares it to notice new writes.
		uint32_t getWriteCount() const { return m_writeCount; }
		// Calls that may have changed a field (write, setInputPins, a new direction, setGpioMask)
		// since construction; the board compares it to skip looking at unchanged pins.
		uint32_t getChangeCount() const { return m_changeCount; }

	private:
		uint8_t m_direction = 0x00;
		uint8_t m_gpioMask = 0xFF;
		uint8_t m_data = 0x00;
		uint32_t m_writeCount = 0;
		uint32_t m_changeCount = 0;
		DirectionChangedCallback m_directionChanged;
	};
} // namespace mc68k
