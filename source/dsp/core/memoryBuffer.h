#pragma once

// One shared memory section mapped so that the X, Y and P windows each continue, directly behind
// their own internal words, with the same external pages. Generated code can then reach any X or
// Y address through one base pointer without testing for the bridge.
//
// Layout of the section, in words: X internal at 0, Y internal at 0x80000, P internal at
// 0x100000, external memory from 0x180000. Each window is laid out as internal block followed by
// the whole external memory, so window words from the bridge upward are shared by all three.
//
// On this platform the section is a memfd; one PROT_NONE reservation of the whole range is made
// first and the windows are mapped into it with MAP_FIXED, so no other thread can take the range
// in between. Construction verifies the sharing with a self test and logs its result; success()
// tells whether the layout is usable. Owner's thread only; the mappings never move afterwards.

#include "dsp/core/types.h"

#include <cstddef>
#include <map>

namespace dsp56k
{
	class MemoryBuffer
	{
	public:
		MemoryBuffer(uint32_t _size, uint32_t _bridge);
		~MemoryBuffer();

		MemoryBuffer(const MemoryBuffer&) = delete;
		MemoryBuffer& operator=(const MemoryBuffer&) = delete;

		bool success() const { return m_success; }

		TWord* x() const { return m_xInternal; }
		TWord* y() const { return m_yInternal; }
		TWord* p() const { return m_pInternal; }

		// Maps _count words of the section from word _offset at exactly _wantedAddress, readable
		// and writable. Returns the window, or null after logging the system's error number.
		TWord* mapMem(uint32_t _offset, uint32_t _count, void* _wantedAddress);
		// Unmaps a window mapped by mapMem and sets the pointer to null.
		bool unmapMem(TWord*& _window);

		// Every mapped window: start and word count.
		const std::map<TWord*, uint32_t>& windows() const { return m_windows; }

	private:
		bool selfTest() const;

		int m_section = -1;

		TWord* m_xInternal = nullptr;
		TWord* m_yInternal = nullptr;
		TWord* m_pInternal = nullptr;
		TWord* m_xExternal = nullptr;
		TWord* m_yExternal = nullptr;
		TWord* m_pExternal = nullptr;

		bool m_success = false;

		void* m_reservedRange = nullptr;
		size_t m_reservedBytes = 0;

		std::map<TWord*, uint32_t> m_windows;
	};
} // namespace dsp56k
