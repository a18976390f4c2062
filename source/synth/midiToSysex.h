#pragma once

// System-exclusive messages out of Standard MIDI Files and out of raw byte streams. Stateless;
// any thread.

#include <cstdint>
#include <string>
#include <vector>

namespace synthLib
{
	class MidiToSysex
	{
	public:
		// Appends every complete message (F0 ... F7) of the file's tracks back to back, in file
		// order. True when the file was read to its end; false when it cannot be opened, is not
		// a Standard MIDI File or ends inside a track. Messages found before a failure stay.
		static bool readFile(std::vector<uint8_t>& _sysexMessages, const std::string& _filenameUtf8);

		// Appends every F0 ... F7 found in _data, one message per entry.
		static void splitMultipleSysex(std::vector<std::vector<uint8_t>>& _messages, const std::vector<uint8_t>& _data);

		// Reads a whole file as raw bytes and splits it; false when it cannot be read or holds no message.
		static bool extractSysexFromFile(std::vector<std::vector<uint8_t>>& _messages, const std::string& _filename);
		// Splits _data; true when _messages is not empty afterwards.
		static bool extractSysexFromData(std::vector<std::vector<uint8_t>>& _messages, const std::vector<uint8_t>& _data);
	};
} // namespace synthLib
