#pragma once

// The X server under the editor tests, reached without Xlib's macros in the tests' own sources.

#include <cstdint>
#include <vector>

namespace kxTest
{
	// JUCE provokes BadAtom errors on a bare X server without a window manager; Xlib's default
	// handler would end the process. Call before the first window.
	void ignoreXErrors();

	// The screen's pixels of an area as 0xRRGGBB, row by row, black where the area leaves the
	// screen; empty when there is no display or it has fewer than 24 bits per pixel.
	std::vector<uint32_t> grabScreen(int _x, int _y, int _width, int _height);
} // namespace kxTest
