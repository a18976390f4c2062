#pragma once

// A microcontroller for the module tests: 1 MB of RAM behind every address outside the
// peripheral windows (wrapping at 1 MB, like the 20-bit peripheral decode), the windows served
// by the microcontroller itself. Also a capture of the log lines written while it lives.

#include "../../support/logCapture.h"
#include "dsp/core/logging.h"
#include "mcu/cpu/cpu68k.h"
#include "mcu/peripherals/mc68k.h"

#include <cstdint>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

namespace mc68kTest
{
	class TestBoard : public mc68k::Mc68k
	{
	public:
		static constexpr uint32_t ramMask = 0xFFFFF;

		TestBoard() : m_ram(ramMask + 1, 0) {}

		uint8_t read8(uint32_t _addr) override { return isPeripheralAddress(_addr) ? Mc68k::read8(_addr) : m_ram[_addr & ramMask]; }
		uint16_t read16(uint32_t _addr) override { return isPeripheralAddress(_addr) ? Mc68k::read16(_addr) : ramWord(_addr); }
		void write8(uint32_t _addr, uint8_t _val) override
		{
			if (isPeripheralAddress(_addr))
				Mc68k::write8(_addr, _val);
			else
				m_ram[_addr & ramMask] = _val;
		}
		void write16(uint32_t _addr, uint16_t _val) override
		{
			if (isPeripheralAddress(_addr))
				return Mc68k::write16(_addr, _val);
			m_ram[_addr & ramMask] = static_cast<uint8_t>(_val >> 8);
			m_ram[(_addr + 1) & ramMask] = static_cast<uint8_t>(_val);
		}
		uint16_t readImm16(uint32_t _addr) override { return ramWord(_addr); }

		void pokeWords(uint32_t _addr, std::initializer_list<uint16_t> _words)
		{
			for (const uint16_t w : _words)
			{
				m_ram[_addr & ramMask] = static_cast<uint8_t>(w >> 8);
				m_ram[(_addr + 1) & ramMask] = static_cast<uint8_t>(w);
				_addr += 2;
			}
		}
		void poke32(uint32_t _addr, uint32_t _v) { pokeWords(_addr, {static_cast<uint16_t>(_v >> 16), static_cast<uint16_t>(_v)}); }

		// Loads a raw image; returns its size, 0 when the file cannot be read.
		size_t loadFile(const std::string& _path, uint32_t _addr)
		{
			std::ifstream in(_path, std::ios::binary);
			const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
			for (size_t i = 0; i < bytes.size(); ++i)
				m_ram[(_addr + i) & ramMask] = static_cast<uint8_t>(bytes[i]);
			return bytes.size();
		}

		cpu68k::CpuState& cpu() { return getCpuState(); }

		// Runs exec _steps times; returns the cycles.
		uint64_t run(uint32_t _steps)
		{
			uint64_t cycles = 0;
			for (uint32_t i = 0; i < _steps; ++i)
				cycles += exec();
			return cycles;
		}

		// Supervisor state with the mask at _mask, stack at 0x8000, PC at _pc, every vector pointing
		// at an RTE at 0x7000.
		void prepare(uint32_t _pc, uint32_t _mask = 0)
		{
			for (uint32_t v = 0; v < 256; ++v)
				poke32(4 * v, 0x7000);
			pokeWords(0x7000, {0x4E73});
			cpu().stackBank[4] = 0x8000;
			cpu68k::setSr(cpu(), static_cast<uint16_t>(0x2000 | (_mask << 8)));
			cpu().regs[15] = 0x8000;
			setPC(_pc);
		}

	private:
		uint16_t ramWord(uint32_t _addr) const
		{
			return static_cast<uint16_t>((m_ram[_addr & ramMask] << 8) | m_ram[(_addr + 1) & ramMask]);
		}

		std::vector<uint8_t> m_ram;
	};

	using LogCapture = orvekTest::LogCapture;
} // namespace mc68kTest
