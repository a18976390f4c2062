#pragma once

// The front panel's 17 buttons and 7 rotary encoders as the firmware scans them: it writes a row
// select pattern to port E and reads the row on the input pins of port GP. processButtons plays
// the matrix after every microcontroller instruction and moves each encoder at most one Gray-code
// step per scan of its row.
//
// Threads: processButtons and takeChanges run on the microcontroller thread. setButton, rotate,
// toggleButton, getButtonState, getEncoderPosition and hasChanges may be called from any thread
// at any time: every entry is atomic, so no press and no step is lost; no ordering between
// controls is promised.

#include <array>
#include <atomic>
#include <cstdint>

namespace mc68k
{
	class Port;
}

namespace kxLib
{
	class Buttons
	{
	public:
		static constexpr uint32_t buttonCount = 17;
		static constexpr uint32_t encoderCount = 7;
		static constexpr uint32_t buttonPlay = 15;
		static constexpr uint32_t buttonPower = 16;

		Buttons();

		// One scan; true when it set port GP's input pins.
		bool processButtons(mc68k::Port& _gp, mc68k::Port& _e);

		// Indices beyond the panel are ignored (reads give 0).
		void setButton(uint32_t _index, uint8_t _pressed);
		uint8_t getButtonState(uint32_t _index) const;
		void toggleButton(uint32_t _index);
		// Positive deltas count the position down as the firmware scans the encoder.
		void rotate(uint32_t _index, int32_t _delta);
		uint8_t getEncoderPosition(uint32_t _index) const;

		// Whether a button or an encoder was set since the last takeChanges. The board scans the
		// matrix again only then, or when the ports changed.
		bool hasChanges() const { return changed.load(std::memory_order_acquire); }
		// Clears the flag; call before reading the state, so that a later change sets it again.
		void takeChanges() { changed.exchange(false, std::memory_order_acq_rel); }

	private:
		uint8_t buttonRow(uint32_t _first) const;
		uint8_t stepAndGray(uint32_t _encoder, bool _step);

		std::array<std::atomic<uint8_t>, buttonCount> buttonState;
		std::array<std::atomic<int32_t>, encoderCount> encoderPending;
		std::array<std::atomic<uint8_t>, encoderCount> encoderPosition;
		uint32_t lastPortEWrite = 0;
		std::atomic<bool> changed{true};
	};
} // namespace kxLib
