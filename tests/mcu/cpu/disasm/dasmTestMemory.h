#pragma once

// Memory for disassembler tests: a byte image at a base address; everything else reads as 0.
// Records every read address, so tests can see what was read and where.

#include "mcu/cpu/disasm/disassembler.h"

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace cpu68kTest
{
	class TestMemory : public cpu68k::DasmMemory
	{
	public:
		TestMemory(uint32_t base, std::initializer_list<uint16_t> words) : m_base(base)
		{
			for (uint16_t w : words)
			{
				m_bytes.push_back(uint8_t(w >> 8));
				m_bytes.push_back(uint8_t(w));
			}
		}

		uint16_t dasmRead16(uint32_t address) const override
		{
			m_reads.push_back(address);
			return uint16_t((byteAt(address) << 8) | byteAt(address + 1));
		}

		uint32_t dasmRead32(uint32_t address) const override
		{
			m_reads.push_back(address);
			return (uint32_t(byteAt(address)) << 24) | (uint32_t(byteAt(address + 1)) << 16) | (uint32_t(byteAt(address + 2)) << 8) |
				   byteAt(address + 3);
		}

		const std::vector<uint8_t>& bytes() const { return m_bytes; }
		const std::vector<uint32_t>& reads() const { return m_reads; }

	private:
		uint8_t byteAt(uint32_t address) const
		{
			const uint32_t offset = address - m_base;
			return offset < m_bytes.size() ? m_bytes[offset] : 0;
		}

		uint32_t m_base;
		std::vector<uint8_t> m_bytes;
		mutable std::vector<uint32_t> m_reads;
	};
} // namespace cpu68kTest
