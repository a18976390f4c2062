#pragma once

// The vocabulary shared by the device, the plug-in core and the resampler.

#include "synth/sysexBytes.h"

#include <array>
#include <cstdint>
#include <vector>

namespace synthLib
{
	// One MIDI event, copied by value. A non-empty sysex makes it a system-exclusive event whose
	// a, b and c carry no meaning; of a short event only MidiBufferParser::lengthFromStatusByte(a)
	// bytes are meaningful. The bytes live in SysexPool, so that copies on the audio thread do not
	// wait on the heap.
	struct SMidiEvent
	{
		SMidiEvent() = default;
		SMidiEvent(uint8_t _a, uint8_t _b = 0, uint8_t _c = 0, int32_t _offset = 0, int32_t _source = 0)
			: a(_a), b(_b), c(_c), offset(_offset), source(_source)
		{
		}

		uint8_t a = 0;
		uint8_t b = 0;
		uint8_t c = 0;
		SysexBytes sysex;
		// Sample position inside the current block, at the rate of whoever holds the block.
		int32_t offset = 0;
		// 0: from the host or the device; MidiEventSourceEditor: from the plug-in's own editor.
		int32_t source = 0;
	};

	static_assert(sizeof(SMidiEvent) == 40, "SMidiEvent is copied in bulk through the MIDI queue");

	constexpr int32_t MidiEventSourceHost = 0;
	constexpr int32_t MidiEventSourceEditor = 1;

	// Channel pointers of one audio call. A device uses as many leading entries as it reports
	// channels; callers with fewer channels fill the rest with a scratch buffer, never null.
	using AudioInputs = std::array<const float*, 4>;
	using AudioOutputs = std::array<float*, 12>;

	// Which part of a device's state a state chunk holds.
	enum class StateType : uint8_t
	{
		Global = 0,
		CurrentProgram = 1,
	};
} // namespace synthLib
