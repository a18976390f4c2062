#include "synth/sysexBytes.h"

#include <array>
#include <atomic>
#include <mutex>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define ORVEK_POOL_POISON(_p, _n) ASAN_POISON_MEMORY_REGION(_p, _n)
#define ORVEK_POOL_UNPOISON(_p, _n) ASAN_UNPOISON_MEMORY_REGION(_p, _n)
#else
#define ORVEK_POOL_POISON(_p, _n) ((void)(_p), (void)(_n))
#define ORVEK_POOL_UNPOISON(_p, _n) ((void)(_p), (void)(_n))
#endif

namespace synthLib
{
	namespace
	{
		constexpr size_t sizeIndex(const size_t _bytes)
		{
			size_t index = 0;
			for (size_t block = SysexPool::MinBlockBytes; block < _bytes; block <<= 1)
				++index;
			return index;
		}
		constexpr size_t SizeCount = sizeIndex(SysexPool::MaxBlockBytes) + 1;

		// A free block holds the link to the next one of its list.
		struct FreeBlock
		{
			FreeBlock* next;
		};
		static_assert(sizeof(FreeBlock) <= SysexPool::MinBlockBytes);

		class Pool
		{
		public:
			// Under the address sanitizer a block on a list is poisoned (but for its link) and a
			// block in use beyond the bytes asked for, so that a pooled block hides neither a use
			// after it was given back nor an overflow past its message.
			void* take(const size_t _index, const size_t _bytes)
			{
				void* block = nullptr;
				{
					std::lock_guard lock(m_lists[_index].mutex);
					if (FreeBlock* b = m_lists[_index].first)
					{
						m_lists[_index].first = b->next;
						--m_lists[_index].count;
						block = b;
					}
				}
				if (!block)
				{
					m_heapBlocks.fetch_add(1, std::memory_order_relaxed);
					block = ::operator new(blockBytes(_index));
				}
				ORVEK_POOL_UNPOISON(block, _bytes);
				ORVEK_POOL_POISON(static_cast<char*>(block) + _bytes, blockBytes(_index) - _bytes);
				return block;
			}

			void give(void* _block, const size_t _index) noexcept
			{
				auto* b = static_cast<FreeBlock*>(_block);
				std::lock_guard lock(m_lists[_index].mutex);
				ORVEK_POOL_UNPOISON(b, sizeof(FreeBlock));
				b->next = m_lists[_index].first;
				// The link stays readable: the leak checker skips pointers kept in poisoned memory.
				ORVEK_POOL_POISON(reinterpret_cast<char*>(b) + sizeof(FreeBlock), blockBytes(_index) - sizeof(FreeBlock));
				m_lists[_index].first = b;
				++m_lists[_index].count;
			}

			void reserve(const size_t _index, const size_t _count)
			{
				for (;;)
				{
					{
						std::lock_guard lock(m_lists[_index].mutex);
						if (m_lists[_index].count >= _count)
							return;
					}
					m_heapBlocks.fetch_add(1, std::memory_order_relaxed);
					give(::operator new(blockBytes(_index)), _index);
				}
			}

			uint64_t heapBlocks() const { return m_heapBlocks.load(std::memory_order_relaxed); }

		private:
			static constexpr size_t blockBytes(const size_t _index) { return SysexPool::MinBlockBytes << _index; }

			struct List
			{
				std::mutex mutex;
				FreeBlock* first = nullptr;
				size_t count = 0;
			};
			std::array<List, SizeCount> m_lists;
			std::atomic<uint64_t> m_heapBlocks{0};
		};

		// Never destroyed: events in static objects may give their blocks back after every other
		// static is gone.
		Pool& pool()
		{
			static Pool* p = new Pool;
			return *p;
		}
	} // namespace

	void* SysexPool::allocate(const size_t _bytes)
	{
		if (_bytes > MaxBlockBytes)
			return ::operator new(_bytes);
		return pool().take(sizeIndex(_bytes), _bytes);
	}

	void SysexPool::deallocate(void* _block, const size_t _bytes) noexcept
	{
		if (!_block)
			return;
		if (_bytes > MaxBlockBytes)
		{
			::operator delete(_block);
			return;
		}
		pool().give(_block, sizeIndex(_bytes));
	}

	void SysexPool::reserve(const size_t _bytes, const size_t _count)
	{
		if (_bytes <= MaxBlockBytes)
			pool().reserve(sizeIndex(_bytes), _count);
	}

	uint64_t SysexPool::getHeapBlocks()
	{
		return pool().heapBlocks();
	}
} // namespace synthLib
