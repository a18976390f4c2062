/*
 * Keeps one byte of pin levels in which each side changes just its own pins, write the outputs and
 * setInputPins the inputs.
 */
#include "mcu/peripherals/port.h"

namespace mc68k
{
	namespace
	{
		uint8_t merge(uint8_t _data, uint8_t _value, uint8_t _mask)
		{
			return static_cast<uint8_t>((_data & ~_mask) | (_value & _mask));
		}
	} // namespace

	Port::Port() : m_directionChanged([](const Port&) {}) {}

	void Port::write(uint8_t _value)
	{
		// Bits for input pins are dropped, not kept for later: with direction 0x0F and mask 0xFF,
		// writing 0x35 over 0xA0 gives 0xA5.
		m_data = merge(m_data, _value, m_direction & m_gpioMask);
		++m_writeCount;
		++m_changeCount;
	}

	void Port::setInputPins(uint8_t _value)
	{
		m_data = merge(m_data, _value, static_cast<uint8_t>(~m_direction & m_gpioMask));
		++m_changeCount;
	}

	void Port::setDirection(uint8_t _direction)
	{
		if (_direction == m_direction)
			return;
		m_direction = _direction;
		++m_changeCount;
		m_directionChanged(*this);
	}

	void Port::setDirectionChangeCallback(DirectionChangedCallback _callback)
	{
		if (_callback)
			m_directionChanged = std::move(_callback);
		else
			m_directionChanged = [](const Port&) {};
	}
} // namespace mc68k
