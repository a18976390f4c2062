#pragma once

// A 68040 on flat RAM for tests of the floating-point unit and the PMMU: instruction words are
// placed at the PC and run one instruction at a time; the unit's log lines are collected.

#include "flatRamMc68k.h"

#include "dsp/core/logging.h"
#include "mcu/cpu/fpu.h"

#include <gtest/gtest.h>

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace cpu68kTest
{
	// The x87 extended format of the host's long double is the unit's register format.
	inline cpu68k::Extended80 toExtended(long double _v)
	{
		static_assert(sizeof(long double) >= 10, "x87 extended long double expected");
		unsigned char bytes[sizeof(long double)] = {};
		std::memcpy(bytes, &_v, sizeof(_v));
		cpu68k::Extended80 e;
		std::memcpy(&e.mantissa, bytes, 8);
		std::memcpy(&e.signExp, bytes + 8, 2);
		return e;
	}

	inline long double toLongDouble(cpu68k::Extended80 _e)
	{
		unsigned char bytes[sizeof(long double)] = {};
		std::memcpy(bytes, &_e.mantissa, 8);
		std::memcpy(bytes + 8, &_e.signExp, 2);
		long double v;
		std::memcpy(&v, bytes, sizeof(v));
		return v;
	}

	class FpuFixture : public ::testing::Test
	{
	protected:
		static constexpr uint32_t codeAddress = 0x1000;
		static constexpr uint32_t lineFHandler = 0x7000;

		void SetUp() override
		{
			cpu68k::setCpuType(cpu, cpu68k::model68040);
			cpu68k::setSr(cpu, 0x2700);
			cpu.regs[15] = 0x8000;
			cpu.pc = codeAddress;
			mc.poke32(4 * cpu68k::vectorLineF, lineFHandler);
			dsp56k::setLogListener(
				[this](const std::string& _line)
				{
					std::lock_guard<std::mutex> lock(m_logMutex);
					m_log.push_back(_line);
				});
		}

		void TearDown() override { dsp56k::setLogListener({}); }

		// Places the words at the PC and runs exactly one instruction as the execution loop does
		// (the unit's instructions may cost 0 cycles, after which the loop would go on); returns
		// its cycles.
		int32_t run(std::initializer_list<uint16_t> _words)
		{
			mc.pokeWords(cpu.pc, _words);
			cpu.prevPc = cpu.pc;
			cpu.ir = cpu68k::readImm16(cpu);
			cpu.remainingCycles = 0;
			cpu68k::opcodeHandlers[cpu.ir](cpu);
			cpu.remainingCycles -= cpu.instrCycles[cpu.ir];
			return -cpu.remainingCycles;
		}

		std::vector<std::string> log()
		{
			std::lock_guard<std::mutex> lock(m_logMutex);
			return m_log;
		}

		void clearLog()
		{
			std::lock_guard<std::mutex> lock(m_logMutex);
			m_log.clear();
		}

		// True when exactly one line was logged and it ends with the text.
		bool loggedOnce(const std::string& _text)
		{
			const auto lines = log();
			return lines.size() == 1 && lines[0].size() >= _text.size() &&
				   lines[0].compare(lines[0].size() - _text.size(), _text.size(), _text) == 0;
		}

		void pokeExtended(uint32_t _addr, cpu68k::Extended80 _v)
		{
			mc.poke16(_addr, _v.signExp);
			mc.poke16(_addr + 2, 0);
			mc.poke32(_addr + 4, static_cast<uint32_t>(_v.mantissa >> 32));
			mc.poke32(_addr + 8, static_cast<uint32_t>(_v.mantissa));
		}

		cpu68k::Extended80 peekExtended(uint32_t _addr)
		{
			return cpu68k::Extended80{mc.peek16(_addr), (uint64_t{mc.peek32(_addr + 4)} << 32) | mc.peek32(_addr + 8)};
		}

		FlatRamMc68k mc;
		cpu68k::CpuState& cpu = mc.cpu();

	private:
		std::mutex m_logMutex;
		std::vector<std::string> m_log;
	};
} // namespace cpu68kTest
