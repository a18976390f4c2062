#pragma once

// Fixture of the instruction-family tests: flat RAM with a log of the data accesses, the
// instruction at 0x1000, exception handlers at 0x8000 + 0x10 x vector, supervisor state on an ISP
// of 0x2000 (MSP 0x3000, USP 0x0800).

#include "flatRamMc68k.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace cpu68kTest
{
	struct BusAccess
	{
		char kind; // 'r' or 'w'
		uint32_t bits;
		uint32_t addr;
		uint32_t value;

		bool operator==(const BusAccess& _o) const { return kind == _o.kind && bits == _o.bits && addr == _o.addr && value == _o.value; }
	};

	inline std::ostream& operator<<(std::ostream& _s, const BusAccess& _a)
	{
		return _s << _a.kind << _a.bits << "@" << std::hex << _a.addr << "=" << _a.value << std::dec;
	}

	// Logs the data accesses at the width the core asks for (a long access is one entry).
	class LoggingMc68k : public FlatRamMc68k
	{
	public:
		uint8_t read8(uint32_t _addr) override { return log('r', 8, _addr, FlatRamMc68k::read8(_addr)); }
		uint16_t read16(uint32_t _addr) override { return log('r', 16, _addr, raw16(_addr)); }
		uint32_t read32(uint32_t _addr) override { return log('r', 32, _addr, (uint32_t{raw16(_addr)} << 16) | raw16(_addr + 2)); }
		void write8(uint32_t _addr, uint8_t _v) override
		{
			log('w', 8, _addr, _v);
			FlatRamMc68k::write8(_addr, _v);
		}
		void write16(uint32_t _addr, uint16_t _v) override
		{
			log('w', 16, _addr, _v);
			FlatRamMc68k::write8(_addr, static_cast<uint8_t>(_v >> 8));
			FlatRamMc68k::write8(_addr + 1, static_cast<uint8_t>(_v));
		}
		void write32(uint32_t _addr, uint32_t _v) override
		{
			log('w', 32, _addr, _v);
			for (uint32_t i = 0; i < 4; ++i)
				FlatRamMc68k::write8(_addr + i, static_cast<uint8_t>(_v >> (24 - 8 * i)));
		}
		// Instruction fetches are not logged.
		uint16_t readImm16(uint32_t _addr) override { return raw16(_addr); }

		bool logging = false;
		std::vector<BusAccess> accesses;

	private:
		uint16_t raw16(uint32_t _addr) { return static_cast<uint16_t>((FlatRamMc68k::read8(_addr) << 8) | FlatRamMc68k::read8(_addr + 1)); }
		template <typename T> T log(char _kind, uint32_t _bits, uint32_t _addr, T _v)
		{
			if (logging)
				accesses.push_back({_kind, _bits, _addr, static_cast<uint32_t>(_v)});
			return _v;
		}
	};

	class OpsFixture : public testing::Test
	{
	protected:
		void prepare(uint32_t _model)
		{
			auto& cpu = mc.cpu();
			setCpuType(cpu, _model);
			cpu.sFlag = cpu.mFlag = 0;
			cpu.stopped = cpu.intLevel = cpu.nmiPending = 0;
			for (uint32_t v = 0; v < 256; ++v)
				mc.poke32(4 * v, 0x8000 + 0x10 * v);
			cpu.stackBank[4] = 0x2000;
			cpu.stackBank[6] = 0x3000;
			cpu.regs[15] = 0x0800;
			cpu68k::setSr(cpu, 0x2700);
			cpu.pc = 0x1000;
			mc.accesses.clear();
		}

		// Places the instruction words at 0x1000, runs one time slice and returns its cycles;
		// the data accesses of the slice are logged.
		int32_t run(std::initializer_list<uint16_t> _words, int32_t _budget = 1)
		{
			mc.pokeWords(0x1000, _words);
			mc.cpu().pc = 0x1000;
			mc.accesses.clear();
			mc.logging = true;
			const int32_t cycles = cpu68k::execute(mc.cpu(), _budget);
			mc.logging = false;
			return cycles;
		}

		uint16_t ccr() { return cpu68k::getSr(mc.cpu()) & 0x1F; }
		uint32_t& d(int _n) { return mc.cpu().regs[_n]; }
		uint32_t& a(int _n) { return mc.cpu().regs[8 + _n]; }
		// The exception taken, from the PC inside the handler area (0 for none).
		uint32_t vectorTaken() { return mc.cpu().pc >= 0x8000 && mc.cpu().pc < 0x9000 ? (mc.cpu().pc - 0x8000) / 0x10 : 0; }

		LoggingMc68k mc;
	};

	// Condition-code bits.
	constexpr uint16_t ccrC = 0x01, ccrV = 0x02, ccrZ = 0x04, ccrN = 0x08, ccrX = 0x10;
} // namespace cpu68kTest
