/*
 * Puts the state of the panel on port GP's input pins, for the group that port E selects with a
 * low bit. Calls from other threads change only atomic entries, and the firmware sees them when it
 * next scans. Encoder turns wait as signed counts, which the scan works off one step at a time,
 * each after a new write to port E.
 */
#include "instrument/buttons.h"

#include "mcu/peripherals/port.h"

namespace kxLib
{
	namespace
	{
		// Position & 3 as the encoder's two contacts read it.
		constexpr uint8_t grayCode[4] = {0, 2, 3, 1};

		constexpr uint8_t powerPin = 1 << 5;

		bool isGpioInput(const mc68k::Port& _port, uint8_t _bit)
		{
			return !(_port.getDirection() & _bit) && (_port.getGpioMask() & _bit);
		}

		// Sets or clears one input pin, leaving the other inputs as they are.
		void setInputPin(mc68k::Port& _port, uint8_t _bit, bool _high)
		{
			const uint8_t d = _port.getData();
			_port.setInputPins(static_cast<uint8_t>(_high ? d | _bit : d & ~_bit));
		}
	} // namespace

	Buttons::Buttons()
	{
		for (auto& b : buttonState)
			b = 0;
		for (auto& e : encoderPending)
			e = 0;
		for (auto& e : encoderPosition)
			e = 0;
	}

	bool Buttons::processButtons(mc68k::Port& _gp, mc68k::Port& _e)
	{
		// With all eight pins driven as outputs there is nothing to answer. The write count is not
		// taken here, so a write to port E made meanwhile still counts as a step later.
		if (_gp.getDirection() == 0xFF)
			return false;

		const uint32_t writes = _e.getWriteCount();
		// Compares counts, not data, so that writing the same pattern again is also a new scan.
		// This local hides the member flag of the same name.
		const bool changed = writes != lastPortEWrite;
		lastPortEWrite = writes;

		if (isGpioInput(_e, powerPin))
		{
			const bool pressed = buttonState[buttonPower] != 0;
			const bool high = (_e.getData() & powerPin) != 0;
			if (pressed != high)
				setInputPin(_e, powerPin, pressed);
		}

		// The first low bit in the order of these tests wins: 0xF3 has bits 2 and 3 low and reads
		// buttons 0 to 7.
		const uint8_t select = _e.getData();
		uint8_t value = 0;

		if (!(select & 0x04))
		{
			value = buttonRow(0);
		}
		else if (!(select & 0x08))
		{
			value = buttonRow(8);
		}
		else if (!(select & 0x01))
		{
			// Two bits per encoder: encoder 1 at position 2 reads 3 and adds 3 << 2 = 0x0C.
			for (uint32_t i = 0; i < 4; ++i)
				value |= static_cast<uint8_t>(stepAndGray(i, changed) << (2 * i));
		}
		else if (!(select & 0x02))
		{
			for (uint32_t i = 4; i < encoderCount; ++i)
				value |= static_cast<uint8_t>(stepAndGray(i, changed) << (2 * (i - 4)));
		}
		else
		{
			return false;
		}

		_gp.setInputPins(value);
		return true;
	}

	uint8_t Buttons::buttonRow(uint32_t _first) const
	{
		uint8_t value = 0;
		for (uint32_t i = 0; i < 8; ++i)
		{
			if (buttonState[_first + i])
				value |= static_cast<uint8_t>(1 << i);
		}
		return value;
	}

	uint8_t Buttons::stepAndGray(uint32_t _encoder, bool _step)
	{
		if (_step)
		{
			auto& pending = encoderPending[_encoder];
			auto& position = encoderPosition[_encoder];
			if (pending.load() > 0)
			{
				// Wrapping keeps the code continuous: from 0 the position goes to 255, 255 & 3 is
				// 3, and the contacts change from 0 to 1, a single bit.
				position = static_cast<uint8_t>(position - 1);
				--pending;
			}
			else if (pending.load() < 0)
			{
				position = static_cast<uint8_t>(position + 1);
				++pending;
			}
		}
		return grayCode[encoderPosition[_encoder] & 3];
	}

	void Buttons::setButton(uint32_t _index, uint8_t _pressed)
	{
		if (_index < buttonCount)
		{
			// Stored as 0 or 1, which the exclusive-or in toggleButton relies on.
			buttonState[_index] = _pressed ? 1 : 0;
			// Set after the entry and with release order, so that a thread which sees the flag
			// also sees the press.
			changed.store(true, std::memory_order_release);
		}
	}

	uint8_t Buttons::getButtonState(uint32_t _index) const
	{
		return _index < buttonCount ? buttonState[_index].load() : 0;
	}

	void Buttons::toggleButton(uint32_t _index)
	{
		if (_index < buttonCount)
		{
			buttonState[_index] ^= 1;
			changed.store(true, std::memory_order_release);
		}
	}

	void Buttons::rotate(uint32_t _index, int32_t _delta)
	{
		if (_index < encoderCount)
		{
			encoderPending[_index] += _delta;
			changed.store(true, std::memory_order_release);
		}
	}

	uint8_t Buttons::getEncoderPosition(uint32_t _index) const
	{
		return _index < encoderCount ? encoderPosition[_index].load() : 0;
	}
} // namespace kxLib
