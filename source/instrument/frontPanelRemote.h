#pragma once

// The emulator's own system-exclusive messages for a remote picture of the front panel: requests
// for the LCD, LED, button and encoder state are answered from the emulated panel, and button and
// encoder messages act on it directly; none of them reach the firmware.
//
// Frame: F0 3E 10 <device id> <command> ...; incoming messages are recognised by bytes 1, 2 and
// 4 alone. Produced messages carry device id 0, full 8-bit data bytes and no closing F7:
//   'P' LCD      F0 3E 10 00 50 + 40 characters (line 1, line 2)             45 bytes
//   'Q' LEDs     F0 3E 10 00 51 + mask of LEDs 0-25, 4 bytes, MSB first        9 bytes
//   'R' buttons  F0 3E 10 00 52 + mask of buttons 0-16, 3 bytes, MSB first     8 bytes
//   'S' encoders F0 3E 10 00 53 + the 7 encoder positions                     12 bytes
// Incoming 'R' and 'S' of 7 bytes or more set button byte5 (pressed when byte6 != 0) or turn
// encoder byte5 by byte6 - 64 steps; shorter ones request the state message.
//
// Threads: the device's calls on the audio thread; no state of its own.

#include "synth/midiTypes.h"

#include <cstdint>
#include <vector>

namespace kxLib
{
	class InstrumentLink;

	class FrontPanelRemote
	{
	public:
		enum Command : uint8_t
		{
			CommandLcd = 'P',
			CommandLeds = 'Q',
			CommandButtons = 'R',
			CommandEncoders = 'S',
		};

		// Bits of the instrument's change flags.
		static constexpr uint32_t dirtyLeds = 1;
		static constexpr uint32_t dirtyLcd = 2;

		explicit FrontPanelRemote(InstrumentLink& _instrument) : instrument(_instrument) {}

		// One of the four commands, by the bytes receive looks at.
		static bool isCommand(synthLib::ByteView _message);
		// True when the message is one of the four commands; answers are appended to _out.
		bool receive(std::vector<synthLib::SMidiEvent>& _out, synthLib::ByteView _message) const;

		void sendLcd(std::vector<synthLib::SMidiEvent>& _out) const;
		void sendLeds(std::vector<synthLib::SMidiEvent>& _out) const;
		void sendButtons(std::vector<synthLib::SMidiEvent>& _out) const;
		void sendEncoders(std::vector<synthLib::SMidiEvent>& _out) const;
		// The LCD message when dirtyLcd is set, then the LED message when dirtyLeds is set.
		void sendDirty(std::vector<synthLib::SMidiEvent>& _out, uint32_t _flags) const;

		static void writeHeader(synthLib::SysexBytes& _message, uint8_t _command);

	private:
		InstrumentLink& instrument;
	};
} // namespace kxLib
