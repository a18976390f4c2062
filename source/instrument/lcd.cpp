/*
 * Emulates a character display driven through two ports: port F carries the control pins, port GP
 * the data byte. exec acts on the falling edge of the enable pin, and the other two control pins
 * then choose between a read, a data write and a command. Commands set the address and the memory
 * that later reads and data writes use, so their order matters. The text is held twice: exec works
 * on a plain copy, and textChanged copies that into atomics which getText can read from another
 * thread.
 */
#include "instrument/lcd.h"

#include "dsp/core/logging.h"
#include "mcu/peripherals/port.h"

#include <algorithm>
#include <cstring>

namespace kxLib
{
	namespace
	{
		constexpr uint8_t pinE = 1 << 3;
		constexpr uint8_t pinRW = 1 << 2;
		constexpr uint8_t pinRS = 1 << 1;

		constexpr uint32_t line2Address = 64;

		// Everything the display reports is one step of exec, whichever helper runs it.
#define LCD_LOG(S)                                                                                                                         \
	do                                                                                                                                     \
	{                                                                                                                                      \
		std::stringstream logStream_;                                                                                                      \
		logStream_ << "kxLib::LCD::exec@" << __LINE__ << ": " << S;                                                                        \
		::dsp56k::logToConsole(logStream_.str());                                                                                          \
	} while (false)

		// The text position of a display data address, -1 outside both lines.
		int32_t textPosition(uint32_t _address)
		{
			if (_address < LCD::lineLength)
				return static_cast<int32_t>(_address);
			// The second line begins at address 64 but follows the first directly in the text, so
			// address 66 gives position lineLength + 2.
			if (_address >= line2Address && _address < line2Address + LCD::lineLength)
				return static_cast<int32_t>(_address - line2Address + LCD::lineLength);
			return -1;
		}
	} // namespace

	LCD::LCD()
	{
		// Until the first textChanged, getText returns these zero bytes, not blanks.
		for (auto& c : publishedText)
			c.store(0, std::memory_order_relaxed);
	}

	void LCD::getText(char _out[textSize]) const
	{
		// Each character is loaded atomically but the text as a whole is not, so a reader may get
		// old and new characters mixed during an update.
		for (uint32_t i = 0; i < textSize; ++i)
			_out[i] = publishedText[i].load(std::memory_order_relaxed);
	}

	std::string LCD::getTextString() const
	{
		char t[textSize];
		getText(t);
		return {t, textSize};
	}

	bool LCD::exec(mc68k::Port& _gp, const mc68k::Port& _f)
	{
		const auto writes = static_cast<int32_t>(_f.getWriteCount());
		if (writes == lastPortFWrites)
			return false;
		lastPortFWrites = writes;

		// An enable pin that is not set as an output counts as low.
		const int32_t e = (_f.getDirection() & pinE) && (_f.getData() & pinE) ? 1 : 0;
		// Only a change from high to low passes; 0 to 0, 0 to 1 and 1 to 1 just record the level.
		if (lastEnable == 0 || e == 1)
		{
			lastEnable = e;
			return false;
		}
		lastEnable = 0;

		const uint8_t f = _f.getData();
		const bool rs = (f & pinRS) != 0;

		if (f & pinRW)
			read(_gp, rs);
		else if (rs)
			writeData(_gp.getData());
		else
			writeCommand(_gp.getData());
		return true;
	}

	void LCD::read(mc68k::Port& _gp, bool _data)
	{
		uint8_t v;
		if (_data)
		{
			LCD_LOG("LCD read data from CGRAM or DDRAM");
			if (addressMode == 1)
			{
				v = cgramAt(cgramAddress);
			}
			else
			{
				// Addresses between and beyond the two lines hold nothing visible: they read as a blank.
				const int32_t pos = textPosition(ddramAddress);
				v = pos >= 0 ? static_cast<uint8_t>(text[static_cast<size_t>(pos)]) : 0x20;
			}
		}
		else
		{
			LCD_LOG("LCD read busy flag & address");
			v = static_cast<uint8_t>(addressMode == 1 ? cgramAddress : ddramAddress);
		}
		_gp.setInputPins(v);
	}

	void LCD::writeData(uint8_t _value)
	{
		if (addressMode == 1)
		{
			cgramAt(cgramAddress) = _value;
			// For a decrement the cast turns -1 into 0xFFFFFFFF, and unsigned wraparound makes
			// adding it a step back by one.
			cgramAddress += static_cast<uint32_t>(increment);
			return;
		}

		const auto before = text;
		const uint32_t a = ddramAddress;
		const char c = static_cast<char>(_value);

		// Past the end of the first line, the line scrolls left by one and the new character takes
		// its last place.
		if (a >= lineLength && a < line2Address)
		{
			std::memmove(&text[0], &text[1], lineLength - 1);
			text[lineLength - 1] = c;
		}
		else if (a >= line2Address + lineLength)
		{
			std::memmove(&text[lineLength], &text[lineLength + 1], lineLength - 1);
			text[textSize - 1] = c;
		}
		else
		{
			// The branches above took the addresses outside both lines, so textPosition cannot
			// return -1 here.
			text[static_cast<size_t>(textPosition(a))] = c;
		}

		// At the first address past a line the cursor stays, so further characters keep
		// scrolling in at the end of that line.
		if (a != lineLength && a != line2Address + lineLength)
			ddramAddress += static_cast<uint32_t>(increment);

		// Writing a character that is already there publishes nothing and does not call onChanged.
		if (text != before)
			textChanged();
	}

	void LCD::writeCommand(uint8_t _b)
	{
		if (_b == 0x01)
		{
			LCD_LOG("LCD Clear Display");
			text.fill(' ');
			textChanged();
		}
		else if (_b == 0x02)
		{
			LCD_LOG("LCD Return Home");
			ddramAddress = 0;
		}
		else if (_b >= 0x04 && _b <= 0x07)
		{
			LCD_LOG("LCD Entry Mode Set, inc=" << ((_b >> 1) & 1) << ", shift=" << (_b & 1));
			increment = (_b & 0x02) ? 1 : -1;
		}
		else if (_b >= 0x08 && _b <= 0x0F)
		{
			LCD_LOG("LCD Display ON/OFF, display=" << ((_b >> 2) & 1) << ", cursor=" << ((_b >> 1) & 1) << ", blinking=" << (_b & 1));
			displayOn = (_b & 0x04) != 0;
			cursorOn = (_b & 0x02) != 0;
			blinkOn = (_b & 0x01) != 0;
		}
		else if ((_b & 0xF3) == 0x10)
		{
			shiftMode = (_b >> 2) & 3;
			LCD_LOG("LCD Cursor/Display Shift, scrl=" << shiftMode);
		}
		else if ((_b & 0xEC) == 0x28)
		{
			// The mask ignores bits 0, 1 and 4, so 0x28 to 0x2B and 0x38 to 0x3B arrive here.
			dataLength = (_b >> 4) & 1;
			fontTable = _b & 3;
			LCD_LOG("LCD Function Set, dl=" << dataLength << ", ft=" << fontTable);
		}
		else if (_b & 0x80)
		{
			// Bit 7 must be tested before bit 6, which is part of the address here: 0xC0 gives 64,
			// the start of the second line.
			ddramAddress = _b & 0x7F;
			addressMode = 0;
		}
		else if (_b & 0x40)
		{
			// Each character takes eight bytes, so 0x48 gives address 8, the first row of
			// character 1.
			cgramAddress = _b & 0x3F;
			addressMode = 1;
		}
		else
		{
			LCD_LOG("LCD unknown command");
		}
	}

	uint8_t& LCD::cgramAt(uint32_t _address)
	{
		// The address moves by the increment without a bound; like the controller's 6-bit
		// counter it wraps inside the 64 bytes.
		return cgram[_address & 0x3F];
	}

	void LCD::textChanged()
	{
		// The text is published before the callback, so onChanged can call getText and see the new
		// characters.
		for (uint32_t i = 0; i < textSize; ++i)
			publishedText[i].store(text[i], std::memory_order_relaxed);
		if (onChanged)
			onChanged();
	}

	bool LCD::getCgData(uint32_t _index, uint8_t _out[8]) const
	{
		// Index 7 ends at byte 63, the last one; a larger index leaves _out untouched.
		if (_index >= 8)
			return false;
		std::copy_n(&cgram[_index * 8], 8, _out);
		return true;
	}
} // namespace kxLib
