#pragma once

// A skin texture's drawable from the bytes of its file. PNG data is decoded here with libpng's
// own error handling: JUCE's PNG reader, built on the system's libpng, jumps into a dead stack
// frame on the first error in the data (a truncated file, a bad checksum) and takes the host
// down. Other data (SVG) goes to JUCE. Any thread.

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <memory>

namespace genericUI
{
	// Null when the data cannot be decoded.
	std::unique_ptr<juce::Drawable> createTextureDrawable(const char* _data, uint32_t _size);

	bool isPngData(const char* _data, uint32_t _size);
} // namespace genericUI
