#pragma once

// The front panel's two-line, 20-character display, driven like an HD44780-style controller on
// the microcontroller's ports: port GP is the data bus, port F bit 3 E, bit 2 R/W (1 = read),
// bit 1 RS (1 = data). exec looks at the pins after every instruction and acts on each falling
// edge of E in a step in which the firmware wrote port F.
//
// Threads: exec and the change callback run on the microcontroller thread. Other threads read
// getText() without a lock and may see an update half done; getCgData and setChangeCallback
// belong to the microcontroller thread or to times it is not running. The text is published
// character by character after each change, so a reader may see a line half updated.

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

namespace mc68k
{
	class Port;
}

namespace kxLib
{
	class LCD
	{
	public:
		static constexpr uint32_t lineLength = 20;
		static constexpr uint32_t textSize = 2 * lineLength; // line 1 at 0-19, line 2 at 20-39

		using ChangeCallback = std::function<void()>;

		LCD();

		// True when it acted on a falling edge of E.
		bool exec(mc68k::Port& _gp, const mc68k::Port& _f);

		// The 8 rows of user-defined character 0-7; false for any other index.
		bool getCgData(uint32_t _index, uint8_t _out[8]) const;

		// Runs when the visible text changed (a data write that changed it, or Clear Display).
		void setChangeCallback(ChangeCallback _callback) { onChanged = std::move(_callback); }

		// Any thread: the 40 characters, line 1 then line 2.
		void getText(char _out[textSize]) const;
		std::string getTextString() const;
		uint32_t getDdramAddress() const { return ddramAddress; }
		uint32_t getCgramAddress() const { return cgramAddress; }
		bool isDisplayOn() const { return displayOn; }
		bool isCursorOn() const { return cursorOn; }
		bool isBlinkOn() const { return blinkOn; }

	private:
		void read(mc68k::Port& _gp, bool _data);
		void writeData(uint8_t _value);
		void writeCommand(uint8_t _value);
		uint8_t& cgramAt(uint32_t _address);
		void textChanged();

		int32_t lastPortFWrites = -1;
		uint32_t ddramAddress = 0;
		uint32_t cgramAddress = 0;
		uint32_t shiftMode = 0;
		uint32_t fontTable = 0;
		uint32_t dataLength = 0;
		uint32_t addressMode = 0; // 0: display data, 1: character generator
		bool displayOn = true;
		bool cursorOn = false;
		bool blinkOn = false;
		int32_t increment = 1;
		std::array<uint8_t, 64> cgram{};
		std::array<char, textSize> text{}; // the microcontroller thread's copy
		std::array<std::atomic<char>, textSize> publishedText;
		int32_t lastEnable = 0;
		ChangeCallback onChanged;
	};
} // namespace kxLib
