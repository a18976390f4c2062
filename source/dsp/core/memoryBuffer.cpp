/*
 * Maps one memfd section into a reserved address range so that the X, Y and P windows have
 * separate internal words and common external ones. The constructor reserves the range, sizes the
 * section, maps the internal and then the external parts, and sets m_success only after selfTest.
 * A step that fails logs and returns; what was set up by then stays in the members for the
 * destructor to release.
 */
#include "dsp/core/memoryBuffer.h"

#include "dsp/core/logging.h"

#include <algorithm>
#include <cerrno>

#include <sys/mman.h>
#include <unistd.h>

namespace dsp56k
{
	namespace
	{
		constexpr uint32_t InternalWords = 0x80000;
		constexpr uint32_t SectionX = 0x000000;
		constexpr uint32_t SectionY = 0x080000;
		constexpr uint32_t SectionP = 0x100000;
		constexpr uint32_t SectionExternal = 0x180000;

		constexpr size_t bytes(uint64_t _words)
		{
			return static_cast<size_t>(_words) * sizeof(TWord);
		}
	} // namespace

	MemoryBuffer::MemoryBuffer(const uint32_t _size, const uint32_t _bridge)
	{
		const uint32_t count = std::max(_size, _bridge);
		// Memory's default constructor arrives here with 0x800000. A count that fits the internal
		// block leaves no external part to map, so the object stays unsuccessful, without a log
		// line.
		if (count <= InternalWords)
			return;

		auto fail = [] { LOG("MMU based DSP memory setup FAILED"); };

		// One reservation for all three windows, kept until destruction: the windows replace
		// parts of it, so the range can never be taken by anyone else in between.
		m_reservedBytes = bytes(3ull * count);
		void* range = ::mmap(nullptr, m_reservedBytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
		if (range == MAP_FAILED)
		{
			LOG("Failed to create memory mapping, err " << errno);
			m_reservedBytes = 0;
			fail();
			return;
		}
		m_reservedRange = range;

		m_section = ::memfd_create("dsp56k memory", MFD_CLOEXEC);
		// The section holds three internal blocks and count - 0x80000 external words, count +
		// 0x100000 in all; at 4 bytes a word the surplus is the 0x400000 added here.
		if (m_section < 0 || ::ftruncate(m_section, static_cast<off_t>(bytes(count) + 0x400000)) != 0)
		{
			LOG("Failed to create memory mapping, err " << errno);
			fail();
			return;
		}

		auto* start = static_cast<TWord*>(range);
		m_xInternal = mapMem(SectionX, InternalWords, start);
		m_yInternal = mapMem(SectionY, InternalWords, start + count);
		m_pInternal = mapMem(SectionP, InternalWords, start + 2ull * count);
		if (!m_xInternal || !m_yInternal || !m_pInternal)
		{
			fail();
			return;
		}

		// 0x780000 words for a count of 0x800000. The three calls below pass the same section
		// offset, which is what makes the pages shared.
		const uint32_t external = count - InternalWords;
		m_xExternal = mapMem(SectionExternal, external, m_xInternal + InternalWords);
		m_yExternal = mapMem(SectionExternal, external, m_yInternal + InternalWords);
		m_pExternal = mapMem(SectionExternal, external, m_pInternal + InternalWords);
		if (!m_xExternal || !m_yExternal || !m_pExternal)
		{
			fail();
			return;
		}

		if (!selfTest())
		{
			fail();
			return;
		}

		LOG("MMU based DSP memory setup successful");
		m_success = true;
	}

	bool MemoryBuffer::selfTest() const
	{
		// The internal words just below the bridge must be distinct, the external ones shared.
		// The test words stay in memory afterwards.
		constexpr uint32_t last = InternalWords - 1;
		constexpr uint32_t ext = InternalWords;

		m_xInternal[last] = 0x111111;
		m_yInternal[last] = 0x222222;
		m_pInternal[last] = 0x333333;

		for (auto* w : {m_xInternal, m_yInternal, m_pInternal})
			w[ext] = w[ext + 1] = w[ext + 2] = 0xabcdef;

		// Each word goes in through one window only. If the pages were not shared, the other two
		// windows would still read 0xabcdef there.
		m_xInternal[ext] = 0x444444;
		m_yInternal[ext + 1] = 0x555555;
		m_pInternal[ext + 2] = 0x666666;

		if (m_xInternal[last] != 0x111111 || m_yInternal[last] != 0x222222 || m_pInternal[last] != 0x333333)
			return false;

		for (auto* w : {m_xInternal, m_yInternal, m_pInternal})
		{
			if (w[ext] != 0x444444 || w[ext + 1] != 0x555555 || w[ext + 2] != 0x666666)
				return false;
		}
		return true;
	}

	TWord* MemoryBuffer::mapMem(const uint32_t _offset, const uint32_t _count, void* _wantedAddress)
	{
		auto* const begin = static_cast<uint8_t*>(_wantedAddress);
		auto* const rangeBegin = static_cast<uint8_t*>(m_reservedRange);
		const bool insideReservation = m_reservedRange && begin >= rangeBegin && begin + bytes(_count) <= rangeBegin + m_reservedBytes;

		// Only our own reservation may be replaced; anywhere else an occupied range fails.
		const int fixed = insideReservation ? MAP_FIXED : MAP_FIXED_NOREPLACE;

		void* view = ::mmap(_wantedAddress, bytes(_count), PROT_READ | PROT_WRITE, MAP_SHARED | fixed, m_section,
							static_cast<off_t>(bytes(_offset)));

		// A kernel that does not know MAP_FIXED_NOREPLACE takes the address as a hint and may map
		// elsewhere; such a view is removed and reported as EEXIST.
		if (view == MAP_FAILED || view != _wantedAddress)
		{
			const int err = view == MAP_FAILED ? errno : EEXIST;
			if (view != MAP_FAILED)
				::munmap(view, bytes(_count));
			LOG("Failed to create memory mapping, err " << err);
			return nullptr;
		}

		auto* window = static_cast<TWord*>(view);
		m_windows.insert({window, _count});
		return window;
	}

	// Acts only on a start address recorded by mapMem, which also supplies the size; null or an
	// unknown pointer gives false and is left as it is. A known one is forgotten and nulled even
	// when the system call fails.
	bool MemoryBuffer::unmapMem(TWord*& _window)
	{
		if (!_window)
			return false;

		const auto it = m_windows.find(_window);
		if (it == m_windows.end())
			return false;

		const size_t size = bytes(it->second);
		auto* const begin = reinterpret_cast<uint8_t*>(_window);
		auto* const rangeBegin = static_cast<uint8_t*>(m_reservedRange);
		const bool insideReservation = m_reservedRange && begin >= rangeBegin && begin + size <= rangeBegin + m_reservedBytes;

		// Inside the reservation the hole is reserved again rather than handed back to the system.
		const bool ok = insideReservation
							? ::mmap(_window, size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_FIXED, -1, 0) != MAP_FAILED
							: ::munmap(_window, size) == 0;

		m_windows.erase(it);
		_window = nullptr;
		return ok;
	}

	MemoryBuffer::~MemoryBuffer()
	{
		// Must come before the reservation is released: unmapMem remaps each hole with MAP_FIXED,
		// which could otherwise overwrite a range taken by someone else since. Windows that were
		// never mapped are null and skipped.
		unmapMem(m_pExternal);
		unmapMem(m_yExternal);
		unmapMem(m_xExternal);
		unmapMem(m_pInternal);
		unmapMem(m_yInternal);
		unmapMem(m_xInternal);

		if (m_reservedRange)
		{
			::munmap(m_reservedRange, m_reservedBytes);
			m_reservedRange = nullptr;
		}
		if (m_section >= 0)
			::close(m_section);
		m_windows.clear();
	}
} // namespace dsp56k
