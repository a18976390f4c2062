/*
 * Sets up the storage of the three DSP spaces, fills it and reports bad reads. The base pointers
 * come from a MemoryBuffer, a caller's block or the owned m_buffer. Both constructors settle them
 * in m_mem first and then copy them to m_x, m_y and m_p, so checked accesses and raw-pointer users
 * see the same words.
 */
#include "dsp/core/memory.h"

namespace dsp56k
{
	namespace
	{
		const DefaultMemoryValidator g_defaultMemoryValidator;

		constexpr uint32_t SizeP = 0x2000;
		constexpr uint32_t SizeXY = 0x800000;
	} // namespace

	void Memory::logReadOutOfRange(const TWord _addr, const int _line) const
	{
		uint64_t more = 0;
		if (!m_outOfRangeLog.allow(more))
			return;
		// Composed by hand because LOG would put this function's name and line in the prefix
		// instead of get's.
		std::stringstream ss;
		ss << "dsp56k::Memory::get@" << _line << ": DSP 56300 ERROR: Memory Read: " << HEXN(_addr, 6) << LOG_REPEATS(more);
		logToConsole(ss.str());
	}

	Memory::Memory(TWord* _externalBuffer, const bool _tryMemoryBuffer)
		: m_memoryValidator(g_defaultMemoryValidator), m_size{SizeP, SizeXY, SizeXY}, m_mem{}, m_x(nullptr), m_y(nullptr), m_p(nullptr),
		  m_bridgedMemoryAddress(BridgeAddress)
	{
		if (_tryMemoryBuffer)
		{
			m_memoryBuffer = std::make_unique<MemoryBuffer>(SizeXY, BridgeAddress);
			if (!m_memoryBuffer->success())
				m_memoryBuffer.reset();
		}

		if (m_memoryBuffer)
		{
			m_mem[MemArea_X] = m_memoryBuffer->x();
			m_mem[MemArea_Y] = m_memoryBuffer->y();
			m_mem[MemArea_P] = m_memoryBuffer->p();
		}
		else
		{
			TWord* block = _externalBuffer;
			if (!block)
			{
				m_buffer.assign(LayoutWords, 0);
				block = m_buffer.data();
			}
			m_mem[MemArea_X] = block;
			// P's $80000 thus lands at block word 0x180000, and its $7fffff at 0x8fffff, the last
			// of LayoutWords.
			m_mem[MemArea_Y] = block + 0x80000;
			m_mem[MemArea_P] = block + 0x100000;
		}

		m_x = m_mem[MemArea_X];
		m_y = m_mem[MemArea_Y];
		m_p = m_mem[MemArea_P];
	}

	Memory::Memory(const IMemoryValidator& _validator, const uint32_t _size, TWord* _buffer)
		: m_memoryValidator(_validator), m_size{_size, _size, _size}, m_mem{}, m_bridgedMemoryAddress(_size)
	{
		TWord* block = _buffer;
		if (!block)
		{
			m_buffer.assign(3ull * _size, 0);
			block = m_buffer.data();
		}
		m_mem[MemArea_P] = block;
		m_mem[MemArea_X] = block + _size;
		m_mem[MemArea_Y] = block + 2ull * _size;

		m_x = m_mem[MemArea_X];
		m_y = m_mem[MemArea_Y];
		m_p = m_mem[MemArea_P];
	}

	void Memory::fillWithInitPattern()
	{
		for (uint32_t a = 0; a < MemArea_COUNT; ++a)
		{
			// Bypasses set, whose mask would turn the pattern into 0xcabcab.
			for (uint32_t i = 0; i < m_size[a]; ++i)
				m_mem[a][i] = 0xabcabcab;
		}
	}
} // namespace dsp56k
