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
			m_lru[i] = SectorCount - 1 - i;
			resetSector(i);
		}
	}

	void InstructionCache::resetSector(const uint32_t _sector)
	{
		m_locked[_sector] = 0;
		m_tags[_sector] = TagMask;
		std::memset(m_wordFlags[_sector], 0, sizeof(m_wordFlags[_sector]));
		for (auto& w : m_words[_sector])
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
		const uint32_t s = lookup(_address);
		if (s == NoSector)
			return false;
		m_locked[s] = 1;
		return true;
	}

	void InstructionCache::unlockAll()
	{
		std::memset(m_locked, 0, sizeof(m_locked));
	}

	uint32_t InstructionCache::findSector(const TWord _address) const
	{
		const TWord tag = _address & TagMask;
		for (uint32_t i = 0; i < SectorCount; ++i)
		{
			if (m_tags[i] == tag)
				return i;
		}
		return NoSector;
	}

	uint32_t InstructionCache::findVictim() const
	{
		for (uint32_t i = SectorCount; i-- > 0;)
		{
			if (!m_locked[m_lru[i]])
				return m_lru[i];
		}
		return NoSector;
	}

	void InstructionCache::moveToFront(const uint32_t _sector)
	{
		if (m_lru[0] == _sector)
			return;
		uint32_t pos = 1;
		while (pos < SectorCount - 1 && m_lru[pos] != _sector)
			++pos;
		for (uint32_t i = pos; i > 0; --i)
			m_lru[i] = m_lru[i - 1];
		m_lru[0] = _sector;
	}

	void InstructionCache::fillSector(const uint32_t _sector, const TWord _address)
	{
		// Refilling leaves the lock as it is: only unlocked sectors are chosen.
		const uint8_t locked = m_locked[_sector];
		resetSector(_sector);
		m_locked[_sector] = locked;
		m_tags[_sector] = _address & TagMask;
	}

	TWord InstructionCache::fetchWord(const TWord _address) const
	{
		return m_memory.get(MemArea_P, _address);
	}
} // namespace dsp56k
