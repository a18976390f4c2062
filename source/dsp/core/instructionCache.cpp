/*
 * Matches addresses to sectors by tag and picks which sector to refill on a miss. A lookup
 * searches the tags first, then walks the LRU order from its oldest end for an unlocked sector.
 * Refilling sets the tag but copies no program words, since fetchWord reads P memory directly.
 */
#include "dsp/core/instructionCache.h"

#include "dsp/core/memory.h"

#include <cstring>

namespace dsp56k
{
	InstructionCache::InstructionCache(const Memory& _memory) : m_memory(_memory)
	{
		reset();
	}

	void InstructionCache::reset()
	{
		for (uint32_t i = 0; i < SectorCount; ++i)
		{
			m_state.lru[i] = SectorCount - 1 - i;
			resetSector(i);
		}
	}

	void InstructionCache::resetSector(const uint32_t _sector)
	{
		m_state.locked[_sector] = 0;
		m_state.tags[_sector] = TagMask;
		std::memset(m_state.wordFlags[_sector], 0, sizeof(m_state.wordFlags[_sector]));
		for (auto& w : m_state.words[_sector])
			w = 0xffabcabc;
	}

	uint32_t InstructionCache::lookup(const TWord _address)
	{
		const uint32_t hit = findSector(_address);
		if (hit != NoSector)
		{
			moveToFront(hit);
			return hit;
		}
		const uint32_t victim = findVictim();
		if (victim == NoSector)
			return NoSector;
		moveToFront(victim);
		fillSector(victim, _address);
		return victim;
	}

	bool InstructionCache::lock(const TWord _address)
	{
		// A block already held still hits when all sectors are locked, so locking it again
		// succeeds.
		const uint32_t s = lookup(_address);
		if (s == NoSector)
			return false;
		m_state.locked[s] = 1;
		return true;
	}

	void InstructionCache::unlockAll()
	{
		std::memset(m_state.locked, 0, sizeof(m_state.locked));
	}

	uint32_t InstructionCache::findSector(const TWord _address) const
	{
		// Clearing the low seven bits gives the block's start: 0x1234 becomes 0x1200, 0x12b4
		// becomes 0x1280.
		const TWord tag = _address & TagMask;
		for (uint32_t i = 0; i < SectorCount; ++i)
		{
			if (m_state.tags[i] == tag)
				return i;
		}
		return NoSector;
	}

	uint32_t InstructionCache::findVictim() const
	{
		for (uint32_t i = SectorCount; i-- > 0;)
		{
			if (!m_state.locked[m_state.lru[i]])
				return m_state.lru[i];
		}
		return NoSector;
	}

	void InstructionCache::moveToFront(const uint32_t _sector)
	{
		if (m_state.lru[0] == _sector)
			return;
		uint32_t pos = 1;
		// Stops at the last entry without comparing it, so _sector must be below SectorCount. With
		// order 7, 6, 5, 4..., moving 5 finds pos 2 and gives 5, 7, 6, 4...
		while (pos < SectorCount - 1 && m_state.lru[pos] != _sector)
			++pos;
		for (uint32_t i = pos; i > 0; --i)
			m_state.lru[i] = m_state.lru[i - 1];
		m_state.lru[0] = _sector;
	}

	void InstructionCache::fillSector(const uint32_t _sector, const TWord _address)
	{
		// Refilling leaves the lock as it is: only unlocked sectors are chosen.
		const uint8_t locked = m_state.locked[_sector];
		resetSector(_sector);
		m_state.locked[_sector] = locked;
		// Must follow resetSector, which overwrites the tag.
		m_state.tags[_sector] = _address & TagMask;
	}

	bool InstructionCache::setState(const State& _state)
	{
		uint32_t seen = 0;
		for (const uint32_t s : _state.lru)
		{
			// Checked before the shift and before anything is stored, so a rejected image leaves
			// m_state intact.
			if (s >= SectorCount)
				return false;
			seen |= 1u << s;
		}
		// Eight in-range entries fill all eight bits (255) only without duplicates.
		if (seen != (1u << SectorCount) - 1)
			return false;
		m_state = _state;
		return true;
	}

	TWord InstructionCache::fetchWord(const TWord _address) const
	{
		return m_memory.get(MemArea_P, _address);
	}
} // namespace dsp56k
