#include "synth/sysexBytes.h"

#include <array>
#include <atomic>
#include <mutex>
#include <new>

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
			void* take(const size_t _index)
			{
				{
					std::lock_guard lock(m_lists[_index].mutex);
					if (FreeBlock* b = m_lists[_index].first)
					{
						m_lists[_index].first = b->next;
						--m_lists[_index].count;
						return b;
					}
				}
				m_heapBlocks.fetch_add(1, std::memory_order_relaxed);
				return ::operator new(SysexPool::MinBlockBytes << _index);
			}

			void give(void* _block, const size_t _index) noexcept
			{
				auto* b = static_cast<FreeBlock*>(_block);
				std::lock_guard lock(m_lists[_index].mutex);
				b->next = m_lists[_index].first;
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
					give(::operator new(SysexPool::MinBlockBytes << _index), _index);
				}
			}

			uint64_t heapBlocks() const { return m_heapBlocks.load(std::memory_order_relaxed); }

		private:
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
		return pool().take(sizeIndex(_bytes));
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
