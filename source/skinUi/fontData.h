#pragma once

// Whether font file bytes can be made into a typeface. JUCE's in-memory font loader on Linux
// dereferences a face that FreeType failed to open, so bytes are checked before JUCE sees them.
// Any thread.

#include <cstddef>

namespace genericUI
{
	bool isLoadableFont(const void* _data, size_t _size);
}
