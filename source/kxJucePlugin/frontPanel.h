#pragma once

// Mirrors the emulated instrument's front panel in a skin: finds the skin's LCD labels, LEDs,
// buttons and encoders by their fixed names, sends every button change and encoder turn to the
// emulator as its own front-panel messages ("emuSendButton", "emuSendRotary"), asks for the LCD
// and LED state when created, and shows the emulator's answers, which the controller hands to
// processSysex while the panel is registered. A skin without these names gets a panel that finds
// nothing. Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdint>
#include <vector>

class Controller;

namespace genericUI
{
	class Editor;
}

namespace kxJucePlugin
{
	class FrontPanel
	{
	public:
		static constexpr size_t LedCount = 26;
		static constexpr size_t ButtonCount = 17;
		static constexpr size_t EncoderCount = 7;
		static constexpr size_t LcdLineLength = 20;

		static const std::array<const char*, LedCount> LedNames;
		static const std::array<const char*, ButtonCount> ButtonNames;
		static const std::array<const char*, EncoderCount> EncoderNames;

		// Throws the skin's lookup error for a skin with "lcdLineA" but without "lcdLineB".
		FrontPanel(const genericUI::Editor& _editor, Controller& _controller);
		~FrontPanel();

		FrontPanel(const FrontPanel&) = delete;
		FrontPanel& operator=(const FrontPanel&) = delete;

		// A front-panel message from the emulator: 'P' the LCD, 'Q' the LEDs; others are ignored.
		void processSysex(const std::vector<uint8_t>& _msg) const;
		void processLCDUpdate(const std::vector<uint8_t>& _msg) const;

		// The "emuSendRotary" value for a turn of an endless 0..10 slider from _old to _now: 64 +
		// the turn in half units, 64 when it is too small to send.
		static uint8_t rotaryValue(float _old, float _now);

	private:
		void onButtonStateChanged(uint8_t _button) const;
		void onEncoderValueChanged(uint8_t _encoder);

		juce::Label* m_lcdLines[2]{};
		std::array<juce::Button*, LedCount> m_leds{};
		std::array<juce::Button*, ButtonCount> m_buttons{};
		std::array<juce::Slider*, EncoderCount> m_encoders{};
		std::array<float, EncoderCount> m_encoderValues{};
		Controller& m_controller;
	};
} // namespace kxJucePlugin
