#pragma once

// One instruction at a time on flat RAM that counts the core's data accesses: code at 0x1000,
// exception handlers at 0x8000 + 0x10 x vector, USP 0x0800, ISP 0x2000, MSP 0x3000.

#include "flatRamMc68k.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>

namespace cpu68kTest
{
	// Every data read or write of the core counts once, whatever its width; instruction
	// fetches do not count.
	class CountingRamMc68k : public FlatRamMc68k
	{
	public:
		uint8_t read8(uint32_t _addr) override
		{
			++dataReads;
			return raw8(_addr);
		}
		uint16_t read16(uint32_t _addr) override
		{
			++dataReads;
			if (onRead16)
				onRead16(_addr);
			return raw16(_addr);
		}
		uint32_t read32(uint32_t _addr) override
		{
			++dataReads;
			return (uint32_t{raw16(_addr)} << 16) | raw16(_addr + 2);
		}
		void write8(uint32_t _addr, uint8_t _val) override
		{
			++dataWrites;
			rawWrite8(_addr, _val);
		}
		void write16(uint32_t _addr, uint16_t _val) override
		{
			++dataWrites;
			rawWrite16(_addr, _val);
		}
		void write32(uint32_t _addr, uint32_t _val) override
		{
			++dataWrites;
			rawWrite16(_addr, static_cast<uint16_t>(_val >> 16));
			rawWrite16(_addr + 2, static_cast<uint16_t>(_val));
		}
		uint16_t readImm16(uint32_t _addr) override { return raw16(_addr); }

		uint8_t raw8(uint32_t _addr) { return ram()[_addr & (ram().size() - 1)]; }
		uint16_t raw16(uint32_t _addr) { return static_cast<uint16_t>((raw8(_addr) << 8) | raw8(_addr + 1)); }
		uint32_t raw32(uint32_t _addr) { return (uint32_t{raw16(_addr)} << 16) | raw16(_addr + 2); }
		void rawWrite8(uint32_t _addr, uint8_t _val) { ram()[_addr & (ram().size() - 1)] = _val; }
		void rawWrite16(uint32_t _addr, uint16_t _val)
		{
			rawWrite8(_addr, static_cast<uint8_t>(_val >> 8));
			rawWrite8(_addr + 1, static_cast<uint8_t>(_val));
		}
		void rawWrite32(uint32_t _addr, uint32_t _val)
		{
			rawWrite16(_addr, static_cast<uint16_t>(_val >> 16));
			rawWrite16(_addr + 2, static_cast<uint16_t>(_val));
		}

		int dataReads = 0;
		int dataWrites = 0;
		// Called on every word read, as a peripheral that raises a line when it is read.
		std::function<void(uint32_t)> onRead16;
	};

	class LogicOpsFixture : public testing::Test
	{
	protected:
		static constexpr uint32_t codeAddress = 0x1000;

		// Supervisor state with mask 7 unless told otherwise; the condition codes as in _sr.
		void prepare(uint32_t _model, uint16_t _sr = 0x2700)
		{
			auto& c = cpu();
			cpu68k::setCpuType(c, _model);
			c.sFlag = c.mFlag = 0;
			c.stopped = c.intLevel = c.nmiPending = c.resetCyclesPending = c.vbr = 0;
			for (uint32_t v = 0; v < 256; ++v)
				mc.rawWrite32(4 * v, 0x8000 + 0x10 * v);
			for (auto& r : c.regs)
				r = 0;
			c.stackBank[4] = 0x2000;
			c.stackBank[6] = 0x3000;
			c.regs[15] = 0x0800;
			cpu68k::setSr(c, _sr);
			c.pc = codeAddress;
		}

		// Places the words at the PC and runs one instruction; returns its cycles.
		int32_t run(std::initializer_list<uint16_t> _words)
		{
			uint32_t a = cpu().pc;
			for (const uint16_t w : _words)
			{
				mc.rawWrite16(a, w);
				a += 2;
			}
			mc.dataReads = mc.dataWrites = 0;
			return cpu68k::execute(cpu(), 1);
		}

		uint32_t ccr() { return cpu68k::getSr(cpu()) & 0x1F; }
		cpu68k::CpuState& cpu() { return mc.cpu(); }

		CountingRamMc68k mc;
	};

	// CCR bits.
	constexpr uint32_t ccrX = 0x10, ccrN = 0x08, ccrZ = 0x04, ccrV = 0x02, ccrC = 0x01;
} // namespace cpu68kTest
