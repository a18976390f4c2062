#pragma once

// A microcontroller for tests: flat RAM over the whole (wrapped) address space, served for data
// and instruction fetches alike, big-endian as on the 68k bus.

#include "mcu/cpu/cpu68k.h"
#include "mcu/peripherals/mc68k.h"

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace cpu68kTest
{
	class FlatRamMc68k : public mc68k::Mc68k
	{
	public:
		// _sizeLog2: RAM of 2^n bytes; addresses wrap at that size.
		explicit FlatRamMc68k(uint32_t _sizeLog2 = 20) : m_ram(size_t{1} << _sizeLog2), m_mask((uint32_t{1} << _sizeLog2) - 1) {}

		uint8_t read8(uint32_t _addr) override { return m_ram[_addr & m_mask]; }
		uint16_t read16(uint32_t _addr) override { return static_cast<uint16_t>((read8(_addr) << 8) | read8(_addr + 1)); }
		void write8(uint32_t _addr, uint8_t _val) override { m_ram[_addr & m_mask] = _val; }
		void write16(uint32_t _addr, uint16_t _val) override
		{
			write8(_addr, static_cast<uint8_t>(_val >> 8));
			write8(_addr + 1, static_cast<uint8_t>(_val));
		}
		uint16_t readImm16(uint32_t _addr) override { return read16(_addr); }

		int32_t onIllegalInstruction(uint32_t _opcode) override
		{
			++illegalCalls;
			lastIllegalOpcode = _opcode;
			return suppressIllegal;
		}
		void onReset() override { ++resetCalls; }

		cpu68k::CpuState& cpu() { return getCpuState(); }

		void poke16(uint32_t _addr, uint16_t _v) { write16(_addr, _v); }
		void poke32(uint32_t _addr, uint32_t _v) { write32(_addr, _v); }
		uint16_t peek16(uint32_t _addr) { return read16(_addr); }
		uint32_t peek32(uint32_t _addr) { return read32(_addr); }

		// Consecutive words from the address on.
		void pokeWords(uint32_t _addr, std::initializer_list<uint16_t> _words)
		{
			for (const uint16_t w : _words)
			{
				poke16(_addr, w);
				_addr += 2;
			}
		}

		// Loads a raw image; returns its size, 0 when the file cannot be read.
		size_t loadFile(const std::string& _path, uint32_t _addr)
		{
			std::ifstream in(_path, std::ios::binary);
			const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
			for (size_t i = 0; i < bytes.size(); ++i)
				write8(_addr + static_cast<uint32_t>(i), static_cast<uint8_t>(bytes[i]));
			return bytes.size();
		}

		std::vector<uint8_t>& ram() { return m_ram; }

		int32_t suppressIllegal = 0;
		int illegalCalls = 0;
		uint32_t lastIllegalOpcode = 0;
		int resetCalls = 0;

	private:
		std::vector<uint8_t> m_ram;
		uint32_t m_mask;
	};
} // namespace cpu68kTest
