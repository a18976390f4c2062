#pragma once

namespace kxTest
{
	// JUCE provokes BadAtom errors on a bare X server without a window manager; Xlib's default
	// handler would end the process. Call before the first window.
	void ignoreXErrors();
} // namespace kxTest
