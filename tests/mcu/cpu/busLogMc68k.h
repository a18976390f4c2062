#pragma once

// The flat-RAM microcontroller with a log of the core's data accesses (one entry per access the
// core makes, at the size it made it), and a fixture that runs single instructions on it.

#include "flatRamMc68k.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace cpu68kTest
{
	class BusLogMc68k : public FlatRamMc68k
	{
	public:
		struct Access
		{
			char kind; // 'r' or 'w'
			uint32_t size;
			uint32_t addr;
			bool operator==(const Access& _o) const { return kind == _o.kind && size == _o.size && addr == _o.addr; }
		};

		uint8_t read8(uint32_t _addr) override
		{
			Scope s(*this, 'r', 1, _addr);
			return FlatRamMc68k::read8(_addr);
		}
		uint16_t read16(uint32_t _addr) override
		{
			Scope s(*this, 'r', 2, _addr);
			return FlatRamMc68k::read16(_addr);
		}
		uint32_t read32(uint32_t _addr) override
		{
			Scope s(*this, 'r', 4, _addr);
			return FlatRamMc68k::read32(_addr);
		}
		void write8(uint32_t _addr, uint8_t _v) override
		{
			Scope s(*this, 'w', 1, _addr);
			FlatRamMc68k::write8(_addr, _v);
		}
		void write16(uint32_t _addr, uint16_t _v) override
		{
			Scope s(*this, 'w', 2, _addr);
			FlatRamMc68k::write16(_addr, _v);
		}
		void write32(uint32_t _addr, uint32_t _v) override
		{
			Scope s(*this, 'w', 4, _addr);
			FlatRamMc68k::write32(_addr, _v);
		}
		// Fetches go to their own log; the test's own accesses through ram() are not logged.
		uint16_t readImm16(uint32_t _addr) override
		{
			fetches.push_back(_addr);
			const auto& r = ram();
			const size_t m = r.size() - 1;
			return static_cast<uint16_t>(r[_addr & m] << 8 | r[(_addr + 1) & m]);
		}

		std::vector<Access> log;
		std::vector<uint32_t> fetches;

	private:
		// Logs the outermost access only: the wider accesses are made of narrower ones.
		struct Scope
		{
			Scope(BusLogMc68k& _mc, char _kind, uint32_t _size, uint32_t _addr) : mc(_mc)
			{
				if (mc.m_depth++ == 0)
					mc.log.push_back({_kind, _size, _addr});
			}
			~Scope() { --mc.m_depth; }
			BusLogMc68k& mc;
		};

		int m_depth = 0;
	};

	inline std::ostream& operator<<(std::ostream& _s, const BusLogMc68k::Access& _a)
	{
		return _s << _a.kind << _a.size << "@" << std::hex << _a.addr << std::dec;
	}

	// Handlers at 0x8000 + 0x10 x vector, the instruction at 0x1000, supervisor state with an ISP
	// of 0x4000 and an MSP of 0x5000 (M clear), a USP of 0x3000.
	class BusLogFixture : public testing::Test
	{
	protected:
		static constexpr uint32_t codeAddress = 0x1000;
		static constexpr uint32_t isp = 0x4000;

		void SetUp() override { prepare(cpu68k::model68020); }

		void prepare(uint32_t _model, uint16_t _sr = 0x2700)
		{
			auto& cpu = mc.cpu();
			cpu68k::setCpuType(cpu, _model);
			cpu.sFlag = cpu.mFlag = 0;
			for (uint32_t v = 0; v < 256; ++v)
				mc.poke32(4 * v, handler(v));
			cpu.regs[15] = 0x3000;
			cpu.stackBank[4] = isp;
			cpu.stackBank[6] = 0x5000;
			cpu68k::setSr(cpu, _sr);
		}

		static constexpr uint32_t handler(uint32_t _vector) { return 0x8000 + 0x10 * _vector; }

		// Places the words at codeAddress and runs one instruction; returns its cycles. The
		// accesses it made are in `accesses` afterwards.
		int32_t run(const std::vector<uint16_t>& _words)
		{
			for (size_t i = 0; i < _words.size(); ++i)
				mc.poke16(codeAddress + 2 * static_cast<uint32_t>(i), _words[i]);
			cpu.pc = codeAddress;
			mc.log.clear();
			mc.fetches.clear();
			const int32_t cycles = cpu68k::execute(cpu, 1);
			accesses = mc.log;
			return cycles;
		}

		uint8_t byteAt(uint32_t _addr) { return mc.ram()[_addr & (mc.ram().size() - 1)]; }
		void setByte(uint32_t _addr, uint8_t _v) { mc.ram()[_addr & (mc.ram().size() - 1)] = _v; }

		// The exception the last run took, as the vector whose handler the PC reached; -1 if none.
		int takenVector() const
		{
			const uint32_t pc = cpu.pc;
			return (pc >= 0x8000 && pc < 0x9000 && (pc & 0xF) == 0) ? static_cast<int>((pc - 0x8000) / 0x10) : -1;
		}

		BusLogMc68k mc;
		cpu68k::CpuState& cpu = mc.cpu();
		std::vector<BusLogMc68k::Access> accesses;
	};
} // namespace cpu68kTest
