#pragma once

// The firmware image: the 512 KB contents of the instrument's flash, read from a raw image or
// rebuilt from an operating-system update delivered as a Standard MIDI File. Loaded once on the
// constructing thread; read-only afterwards, so any thread may read it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kxLib
{
	class Rom
	{
	public:
		static constexpr size_t imageSize = 0x80000; // bytes

		// A file of exactly imageSize bytes is the image, whatever its extension; any other file is
		// imported as an update. An empty name, an unreadable file or a failed import: no image.
		explicit Rom(const std::string& _filename);

		// Rebuilds the image from the update's system-exclusive packets into _out, padded with 0xFF
		// to imageSize (longer results stay whole). False when the file holds no system-exclusive
		// data or the packet numbers are out of sequence.
		static bool loadFromMidi(std::vector<uint8_t>& _out, const std::string& _filename);
		// The same conversion on messages already split (F0 ... F7 each).
		static bool convertUpdate(std::vector<uint8_t>& _out, const std::vector<std::vector<uint8_t>>& _messages);

		bool isValid() const { return !buffer.empty(); }
		// The first byte of the image, nullptr without one.
		const uint8_t* getData() const { return data; }
		size_t getSize() const { return buffer.size(); }

	private:
		const uint8_t* data = nullptr;
		std::vector<uint8_t> buffer;
	};
} // namespace kxLib
