#include "mcu/peripherals/mc68k.h"

#include "mcu/cpu/cpu68k.h"

#include <algorithm>
#include <cstring>

namespace mc68k
{
	namespace
	{
		Mc68k& ownerOf(cpu68k::CpuState& _cpu)
		{
			return *_cpu.owner;
		}

		uint32_t intAckHook(cpu68k::CpuState& _cpu, uint32_t _level)
		{
			return ownerOf(_cpu).acknowledgeInterrupt(_level);
		}

		void resetInstructionHook(cpu68k::CpuState& _cpu)
		{
			ownerOf(_cpu).onReset();
		}

		int illegalInstructionHook(cpu68k::CpuState& _cpu, uint32_t _opcode)
		{
			return ownerOf(_cpu).onIllegalInstruction(_opcode);
		}
	} // namespace

	Mc68k::Mc68k()
	{
		std::memset(static_cast<void*>(&m_cpuState), 0, sizeof(m_cpuState));
		m_cpu = &m_cpuState;
		newestInstance.exchange(this);
		m_cpuState.owner = this;

		cpu68k::setCpuType(m_cpuState, cpu68k::model68020);
		cpu68k::init(m_cpuState); // builds the dispatch tables once, installs the defaults

		cpu68k::setIntAckCallback(m_cpuState, &intAckHook);
		cpu68k::setResetInstrCallback(m_cpuState, &resetInstructionHook);
		cpu68k::setIllegalInstrCallback(m_cpuState, &illegalInstructionHook);
	}

	Mc68k::~Mc68k()
	{
		Mc68k* self = this;
		newestInstance.compare_exchange_strong(self, nullptr);
	}

	uint32_t Mc68k::exec()
	{
		const auto n = static_cast<uint32_t>(cpu68k::execute(*m_cpu, 1));
		m_cycles += n;
		return n;
	}

	void Mc68k::onReset() {}

	int32_t Mc68k::onIllegalInstruction(uint32_t)
	{
		return 0;
	}

	uint8_t Mc68k::read8(uint32_t)
	{
		return 0;
	}

	uint16_t Mc68k::read16(uint32_t)
	{
		return 0;
	}

	uint32_t Mc68k::read32(uint32_t _addr)
	{
		const uint32_t hi = read16(_addr);
		return (hi << 16) | read16(_addr + 2);
	}

	void Mc68k::write8(uint32_t, uint8_t) {}

	void Mc68k::write16(uint32_t, uint16_t) {}

	void Mc68k::write32(uint32_t _addr, uint32_t _val)
	{
		write16(_addr, static_cast<uint16_t>(_val >> 16));
		write16(_addr + 2, static_cast<uint16_t>(_val));
	}

	uint32_t Mc68k::injectInterrupt(uint8_t _vector, uint8_t _level)
	{
		// Level 0 is never presented or acknowledged, and there is no level above 7: such
		// injections are dropped rather than kept in a queue nobody drains.
		if (_level >= 1 && _level <= 7)
			m_pendingInterrupts[_level].push_back(_vector);
		for (uint32_t level = 7; level >= 1; --level)
		{
			if (!m_pendingInterrupts[level].empty())
			{
				const uint32_t previous = m_cpu->intLevel;
				m_cpu->intLevel = level << 8;
				if (level == 7 && previous != 0x700)
					m_cpu->nmiPending = 1;
				return level;
			}
		}
		return 0;
	}

	bool Mc68k::hasPendingInterrupt(uint8_t _vector, uint8_t _level) const
	{
		if (_level > 7)
			return false;
		const auto& q = m_pendingInterrupts[_level];
		return std::find(q.begin(), q.end(), _vector) != q.end();
	}

	uint32_t Mc68k::acknowledgeInterrupt(uint32_t _level)
	{
		if (_level > 7 || m_pendingInterrupts[_level].empty())
			return cpu68k::intAckAutovector;
		auto& q = m_pendingInterrupts[_level];
		const uint32_t vector = q.front();
		q.pop_front();
		m_cpu->intLevel = 0;
		updateInterruptLevel();
		return vector;
	}

	void Mc68k::updateInterruptLevel()
	{
		for (uint32_t level = 7; level >= 1; --level)
		{
			if (!m_pendingInterrupts[level].empty())
			{
				const uint32_t previous = m_cpu->intLevel;
				m_cpu->intLevel = level << 8;
				if (level == 7 && previous != 0x700)
					m_cpu->nmiPending = 1;
				return;
			}
		}
	}

	void Mc68k::reset()
	{
		cpu68k::pulseReset(*m_cpu);
	}

	uint32_t Mc68k::readImm32(uint32_t _addr)
	{
		const uint32_t hi = readImm16(_addr);
		return (hi << 16) | readImm16(_addr + 2);
	}
} // namespace mc68k
