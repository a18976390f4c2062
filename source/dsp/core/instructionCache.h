#pragma once

// The bookkeeping of the DSP's instruction cache: eight sectors of 128 words, which 128-word
// block of P each sector holds, their least-recently-used order and their locks. Execution
// always fetches from memory, so the model never changes a result; it keeps the state that the
// cache instructions (PLOCK, PFREE, ...) act on.
//
// A member of the DSP, used only on the DSP thread. Nothing blocks, allocates or fails.

#include "dsp/core/types.h"

#include <cstdint>

namespace dsp56k
{
	class Memory;

	class InstructionCache
	{
	public:
		static constexpr uint32_t SectorCount = 8;
		static constexpr uint32_t SectorWords = 128;
		static constexpr uint32_t NoSector = SectorCount; // every sector is locked
		static constexpr TWord TagMask = 0xffff80;

		explicit InstructionCache(const Memory& _memory);

		// LRU order 7, 6, ..., 0 (sector 0 least recently used), every sector empty and unlocked.
		void reset();
		void resetSector(uint32_t _sector);

		// The sector holding the address's block, made most recently used; on a miss the least
		// recently used unlocked sector is refilled; NoSector, changing nothing, when all are locked.
		uint32_t lookup(TWord _address);
		// Locks the sector that lookup gives; false when every sector is locked.
		bool lock(TWord _address);
		void unlockAll();

		uint32_t findSector(TWord _address) const;
		uint32_t findVictim() const;
		void moveToFront(uint32_t _sector);
		void fillSector(uint32_t _sector, TWord _address);

		TWord fetchWord(TWord _address) const;

		TWord getTag(uint32_t _sector) const { return m_state.tags[_sector]; }
		bool isLocked(uint32_t _sector) const { return m_state.locked[_sector] != 0; }
		uint32_t getLru(uint32_t _index) const { return m_state.lru[_index]; }
		// The eight lock bytes, adjacent: generated code clears them with one 64-bit store.
		uint8_t* getLockFlags() { return m_state.locked; }

		// The whole model as plain bytes, in field order, for the DSP's state image.
		struct State
		{
			uint32_t words[SectorCount][SectorWords];
			uint8_t wordFlags[SectorCount][SectorWords];
			TWord tags[SectorCount];
			alignas(8) uint8_t locked[SectorCount];
			uint32_t lru[SectorCount]; // most recently used first
		};
		const State& getState() const { return m_state; }
		// Takes a state image; false, changing nothing, when its LRU order is not an order of the
		// eight sectors (lookups index the lock flags through it).
		bool setState(const State& _state);

	private:
		const Memory& m_memory;
		State m_state;
	};

	// No padding: the state image holds only the model's own bytes.
	static_assert(sizeof(InstructionCache::State) == InstructionCache::SectorCount * (InstructionCache::SectorWords * 5 + 4 + 1 + 4));
} // namespace dsp56k
