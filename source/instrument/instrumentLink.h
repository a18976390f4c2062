#pragma once

// What the patch state store and the front-panel remote need of the instrument: the MIDI path
// to and from the firmware, a block without audio for start-up, and the panel's controls. The
// instrument facade implements it; tests implement it with a small fake.

#include "synth/sysexBytes.h"

#include <cstdint>
#include <vector>

namespace kxLib
{
	class InstrumentLink
	{
	public:
		static constexpr uint32_t lcdTextSize = 40;

		virtual ~InstrumentLink() = default;

		// Queues the bytes for the firmware's serial input at the next block. Any thread; takes a
		// lock for the append only, never waits for a block.
		virtual void sendMidi(synthLib::ByteView _bytes) = 0;
		// One block of _frames samples without audio conversion (_latency extra samples); blocks
		// until the chips have run it. The constructing thread, before audio starts.
		virtual void processNoAudio(uint32_t _frames, uint32_t _latency) = 0;
		// Everything the firmware transmitted since the previous call; what _out held is discarded.
		virtual void readMidiOut(std::vector<uint8_t>& _out) = 0;
		// The instrument's time: samples its DSP has produced since it started. Any thread.
		virtual uint64_t getInstrumentSamples() const = 0;

		// The panel, read without a lock: a value may be one the microcontroller is changing.
		// Indices beyond the panel (40 characters, 26 LEDs, 17 buttons, 7 encoders) are the caller's
		// to avoid.
		virtual void readLcd(char _out[lcdTextSize]) = 0;
		virtual bool getLedState(uint32_t _index) = 0;
		virtual bool getButton(uint32_t _index) = 0;
		virtual void setButton(uint32_t _index, bool _pressed) = 0;
		virtual uint8_t getEncoder(uint32_t _index) = 0;
		// Takes the instrument's lock.
		virtual void rotateEncoder(uint32_t _index, int32_t _delta) = 0;
	};
} // namespace kxLib
