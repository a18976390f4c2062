#pragma once

// The bytes of system-exclusive events, which the audio thread copies, grows and frees as
// messages pass through the plug-in core, the resampler and the device in both directions: the
// heap may make it wait behind another thread, so their storage comes from SysexPool instead.
//
// SysexPool keeps free blocks of power-of-two sizes, from MinBlockBytes to MaxBlockBytes, each
// size in a list of its own, and never gives a block back to the heap. A list that is empty
// takes one new block from the heap, so that the pool grows to the most blocks of each size in
// use at once and the same traffic again needs nothing more; reserve() fills the lists up front,
// off the audio thread. Requests above MaxBlockBytes (none that a message the core accepts
// makes, see MidiBufferParser::MaxSysexBytes) go to the heap directly.
//
// Threads: any. Each list has a short lock of its own; nothing waits on the heap under it.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace synthLib
{
	class SysexPool
	{
	public:
		static constexpr size_t MinBlockBytes = 16;
		// Twice the longest message, so that a vector grown byte by byte up to it stays inside.
		static constexpr size_t MaxBlockBytes = size_t{1} << 21;

		static void* allocate(size_t _bytes);
		// _bytes as given to allocate.
		static void deallocate(void* _block, size_t _bytes) noexcept;

		// At least _count free blocks that take _bytes each; blocks already free count. For owners
		// off the audio thread that know their traffic.
		static void reserve(size_t _bytes, size_t _count);

		// Blocks the pool has taken from the heap so far, of all sizes (reserve included).
		static uint64_t getHeapBlocks();
	};

	template <typename T> struct SysexAllocator
	{
		using value_type = T;

		SysexAllocator() = default;
		template <typename U> SysexAllocator(const SysexAllocator<U>&) noexcept {}

		T* allocate(const size_t _n) { return static_cast<T*>(SysexPool::allocate(_n * sizeof(T))); }
		void deallocate(T* _p, const size_t _n) noexcept { SysexPool::deallocate(_p, _n * sizeof(T)); }

		template <typename U> bool operator==(const SysexAllocator<U>&) const noexcept { return true; }
		template <typename U> bool operator!=(const SysexAllocator<U>&) const noexcept { return false; }
	};

	using SysexBytes = std::vector<uint8_t, SysexAllocator<uint8_t>>;

	// Bytes of a message, borrowed for the length of a call: what the readers of messages take,
	// so that events' bytes and plain vectors reach them alike without a copy.
	class ByteView
	{
	public:
		ByteView() = default;
		ByteView(const uint8_t* _data, const size_t _size) : m_data(_data), m_size(_size) {}
		ByteView(const std::vector<uint8_t>& _bytes) : m_data(_bytes.data()), m_size(_bytes.size()) {}
		ByteView(const SysexBytes& _bytes) : m_data(_bytes.data()), m_size(_bytes.size()) {}

		const uint8_t* data() const { return m_data; }
		size_t size() const { return m_size; }
		bool empty() const { return m_size == 0; }
		const uint8_t* begin() const { return m_data; }
		const uint8_t* end() const { return m_data + m_size; }
		uint8_t front() const { return m_data[0]; }
		uint8_t back() const { return m_data[m_size - 1]; }
		uint8_t operator[](const size_t _i) const { return m_data[_i]; }

	private:
		const uint8_t* m_data = nullptr;
		size_t m_size = 0;
	};

	// Events' bytes against plain vectors, as tests and callers compare them.
	inline bool operator==(const SysexBytes& _a, const std::vector<uint8_t>& _b)
	{
		return _a.size() == _b.size() && std::equal(_a.begin(), _a.end(), _b.begin());
	}
	inline bool operator==(const std::vector<uint8_t>& _a, const SysexBytes& _b)
	{
		return _b == _a;
	}
	inline bool operator!=(const SysexBytes& _a, const std::vector<uint8_t>& _b)
	{
		return !(_a == _b);
	}
	inline bool operator!=(const std::vector<uint8_t>& _a, const SysexBytes& _b)
	{
		return !(_b == _a);
	}
} // namespace synthLib
