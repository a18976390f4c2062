#pragma once

// One instruction at a time on flat RAM: the code goes to 0x1000, the processor starts in
// supervisor state with A7 (the interrupt stack) at 0x8000 and the exception vectors 4-6 point
// at handlers 0x7000 + 0x10 x vector. Bus writes are logged, so that tests can check the order
// and width of a transfer.

#include "flatRamMc68k.h"

#include <vector>

namespace cpu68kTest
{
	struct BusWrite
	{
		uint32_t address;
		uint32_t bytes;
		uint32_t value;
		bool operator==(const BusWrite& _o) const { return address == _o.address && bytes == _o.bytes && value == _o.value; }
	};

	class LoggingRam : public FlatRamMc68k
	{
	public:
		void write8(uint32_t _addr, uint8_t _val) override
		{
			log(_addr, 1, _val);
			FlatRamMc68k::write8(_addr, _val);
		}
		void write16(uint32_t _addr, uint16_t _val) override
		{
			log(_addr, 2, _val);
			FlatRamMc68k::write8(_addr, static_cast<uint8_t>(_val >> 8));
			FlatRamMc68k::write8(_addr + 1, static_cast<uint8_t>(_val));
		}
		void write32(uint32_t _addr, uint32_t _val) override
		{
			log(_addr, 4, _val);
			FlatRamMc68k::write8(_addr, static_cast<uint8_t>(_val >> 24));
			FlatRamMc68k::write8(_addr + 1, static_cast<uint8_t>(_val >> 16));
			FlatRamMc68k::write8(_addr + 2, static_cast<uint8_t>(_val >> 8));
			FlatRamMc68k::write8(_addr + 3, static_cast<uint8_t>(_val));
		}
		uint8_t peek8(uint32_t _addr) { return read8(_addr); }

		bool logging = false;
		std::vector<BusWrite> writes;

	private:
		void log(uint32_t _addr, uint32_t _bytes, uint32_t _val)
		{
			if (logging)
				writes.push_back({_addr, _bytes, _val});
		}
	};

	constexpr uint32_t codeAddress = 0x1000;
	constexpr uint32_t stackTop = 0x8000;

	constexpr uint32_t handlerOf(uint32_t _vector)
	{
		return 0x7000 + 0x10 * _vector;
	}

	struct OneInstruction
	{
		explicit OneInstruction(uint32_t _model = cpu68k::model68020) : cpu(mc.cpu())
		{
			cpu68k::setCpuType(cpu, _model);
			cpu68k::setSr(cpu, 0x2700);
			cpu.regs[15] = stackTop;
			for (uint32_t v = 4; v <= 6; ++v)
				mc.poke32(4 * v, handlerOf(v));
		}

		// Places the words at codeAddress and executes the one instruction; returns its cycles.
		// Bus writes of the instruction are logged in mc.writes.
		int32_t run(const std::vector<uint16_t>& _words)
		{
			uint32_t addr = codeAddress;
			for (const uint16_t w : _words)
			{
				mc.poke16(addr, w);
				addr += 2;
			}
			cpu.pc = codeAddress;
			mc.writes.clear();
			mc.logging = true;
			const int32_t cycles = cpu68k::execute(cpu, 1);
			mc.logging = false;
			return cycles;
		}

		uint32_t ccr() const { return cpu68k::getSr(cpu) & 0x1F; }
		void setCcr(uint32_t _ccr) { cpu68k::setCcr(cpu, _ccr); }

		LoggingRam mc;
		cpu68k::CpuState& cpu;
	};

	// Condition-code bits.
	constexpr uint32_t ccrX = 0x10, ccrN = 0x08, ccrZ = 0x04, ccrV = 0x02, ccrC = 0x01;
} // namespace cpu68kTest
