#include "mcu/peripherals/mc68k.h"

#include "dsp/core/logging.h"
#include "mcu/cpu/cpu68k.h"
#include "mcu/cpu/executeLoop.h"
#include "mcu/cpu/opcodeTable.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>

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

		constexpr uint32_t peripheralAddressMask = 0xFFFFF;

		// The disassembler's model number for the CPU type, 0 when it has none.
		uint32_t dasmModel(uint32_t _cpuType)
		{
			switch (_cpuType)
			{
			case cpu68k::cpuType68000:
				return 1;
			case cpu68k::cpuType68010:
				return 2;
			case cpu68k::cpuType68EC020:
				return 3;
			case cpu68k::cpuType68020:
				return 4;
			case cpu68k::cpuType68040:
				return 9;
			default:
				return 0;
			}
		}

		void installDasmMemoryProvider()
		{
			static std::once_flag once;
			std::call_once(once,
						   []
						   {
							   cpu68k::setDasmMemoryProvider(
								   []() -> const cpu68k::DasmMemory*
								   {
									   auto* m = Mc68k::newestInstance.load();
									   return m ? &m->dasmMemory() : nullptr;
								   });
						   });
		}
	} // namespace

	Mc68k::Mc68k() : m_gpt(*this), m_sim(*this), m_qsm(*this)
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

		installDasmMemoryProvider();
	}

	Mc68k::~Mc68k()
	{
		Mc68k* self = this;
		newestInstance.compare_exchange_strong(self, nullptr);
	}

	void Mc68k::setMemoryWindow(WindowKind _kind, uint32_t _index, uint8_t* _data, uint32_t _base, uint32_t _size)
	{
		if (_index >= windowsPerKind)
			return;
		MemoryWindow* windows = _kind == WindowKind::Fetch ? m_fetchWindows : _kind == WindowKind::Read ? m_readWindows : m_writeWindows;
		windows[_index] = _data && _size ? MemoryWindow{_data, _base, _size} : MemoryWindow{};
	}

	uint32_t Mc68k::exec()
	{
		const auto n = static_cast<uint32_t>(cpu68k::executeInline(*m_cpu, 1));
		m_cycles += n;
		m_sim.exec(n); // the periodic-timer countdown, inline
		m_qsm.tick(n);
		m_hdi08.tick(n);
		return n;
	}

	uint32_t Mc68k::run(const int32_t _budget)
	{
		auto& cpu = *m_cpu;
		// The timer's expiry injects its interrupt after the instruction that reaches it: the
		// run may end there, not pass it.
		int32_t cap = _budget;
		if (m_sim.getPitPeriod())
			cap = std::min(cap, m_sim.getPitCountdown());
		if (cap < 2 || cpu.resetCyclesPending || cpu.nmiPending || cpu.intLevel > cpu.intMask || !m_qsm.ticksChangeNothing() ||
			!m_hdi08.ticksChangeNothing())
			return Mc68k::exec();

		if (cpu.stopped)
		{
			// Nothing wakes it within the run: exec would spend one cycle a call.
			cpu.initialCycles = 1;
			cpu.remainingCycles = 0;
			m_cycles += static_cast<uint32_t>(cap);
			m_sim.exec(static_cast<uint32_t>(cap));
			return static_cast<uint32_t>(cap);
		}

		// Each instruction in a slice of one cycle, as exec gives it: the rules that look at the
		// slice (STOP's end of it, the idle loop's iterations) see what they would see there.
		m_inRun = true;
		m_runEnds = false;
		m_runCycles = 0;
		m_runSettled = 0;
		int32_t remaining;
		cpu.initialCycles = 1;
		do
		{
			cpu.prevPc = cpu.pc;
			cpu.ir = fetch16(cpu.pc & cpu.addressMask);
			cpu.pc += 2;
			cpu.remainingCycles = 1;
			cpu68k::opcodeHandlers[cpu.ir](cpu);
			remaining = cpu.remainingCycles - cpu.instrCycles[cpu.ir];
			if (remaining == 1)
				--remaining;
			m_runCycles += 1 - remaining;
		} while (m_runCycles < cap && !m_runEnds && !cpu.stopped && !cpu.nmiPending && cpu.intLevel <= cpu.intMask);
		m_inRun = false;
		cpu.prevPc = cpu.pc;
		cpu.remainingCycles = remaining;

		// What no access has accounted yet: with one, only the last instruction's cycles, which
		// the modules then see as exec shows them the cycles of one.
		const auto tail = static_cast<uint32_t>(m_runCycles - m_runSettled);
		m_cycles += tail;
		m_sim.exec(tail);
		m_qsm.tick(tail);
		m_hdi08.tick(tail);
		return static_cast<uint32_t>(m_runCycles);
	}

	void Mc68k::settleRun()
	{
		// Fewer cycles than the timer has left (the run stops at its expiry): no expiry here.
		const auto used = static_cast<uint32_t>(m_runCycles - m_runSettled);
		m_cycles += used;
		m_sim.exec(used);
		m_runSettled = m_runCycles;
		m_runEnds = true;
	}

	void Mc68k::onReset() {}

	int32_t Mc68k::onIllegalInstruction(uint32_t)
	{
		return 0;
	}

	bool Mc68k::isPeripheralAddress(uint32_t _addr)
	{
		const uint32_t a = _addr & peripheralAddressMask;
		return Gpt::contains(a) || Sim::contains(a) || Qsm::contains(a) || Hdi08::contains(a);
	}

	uint8_t Mc68k::read8(uint32_t _addr)
	{
		const uint32_t a = _addr & peripheralAddressMask;
		if (Gpt::contains(a))
			return m_gpt.read8(a);
		if (Sim::contains(a))
			return m_sim.read8(a);
		if (Qsm::contains(a))
			return m_qsm.read8(a);
		if (Hdi08::contains(a))
			return m_hdi08.read8(a);
		return 0;
	}

	uint16_t Mc68k::read16(uint32_t _addr)
	{
		const uint32_t a = _addr & peripheralAddressMask;
		if (Gpt::contains(a))
			return m_gpt.read16(a);
		if (Sim::contains(a))
			return m_sim.read16(a);
		if (Qsm::contains(a))
			return m_qsm.read16(a);
		if (Hdi08::contains(a))
			return m_hdi08.read16(a);
		return 0;
	}

	uint32_t Mc68k::read32(uint32_t _addr)
	{
		const uint32_t hi = read16(_addr);
		return (hi << 16) | read16(_addr + 2);
	}

	void Mc68k::write8(uint32_t _addr, uint8_t _val)
	{
		const uint32_t a = _addr & peripheralAddressMask;
		if (Gpt::contains(a))
			m_gpt.write8(a, _val);
		else if (Sim::contains(a))
			m_sim.write8(a, _val);
		else if (Qsm::contains(a))
			m_qsm.write8(a, _val);
		else if (Hdi08::contains(a))
			m_hdi08.write8(a, _val);
	}

	void Mc68k::write16(uint32_t _addr, uint16_t _val)
	{
		const uint32_t a = _addr & peripheralAddressMask;
		if (Gpt::contains(a))
			m_gpt.write16(a, _val);
		else if (Sim::contains(a))
			m_sim.write16(a, _val);
		else if (Qsm::contains(a))
			m_qsm.write16(a, _val);
		else if (Hdi08::contains(a))
			m_hdi08.write16(a, _val);
	}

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
		{
			auto& q = m_pendingInterrupts[_level];
			if (q.size() < maxPendingPerLevel)
			{
				q.push_back(_vector);
			}
			else if (!(m_overflowLogged & (1u << _level)))
			{
				// A source keeps firing while the firmware masks its level: further vectors are
				// dropped until the level drains.
				m_overflowLogged |= static_cast<uint8_t>(1u << _level);
				LOG("Interrupt queue of level " << static_cast<uint32_t>(_level) << " full (" << maxPendingPerLevel
												<< " vectors), dropping vector $" << hex8(_vector) << " and further ones");
			}
		}
		if (!presentHighestLevel())
			return 0;
		return m_cpu->intLevel >> 8;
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
		if (q.empty())
			m_overflowLogged &= static_cast<uint8_t>(~(1u << _level));
		m_cpu->intLevel = 0;
		updateInterruptLevel();
		return vector;
	}

	void Mc68k::updateInterruptLevel()
	{
		presentHighestLevel();
	}

	bool Mc68k::presentHighestLevel()
	{
		for (uint32_t level = 7; level >= 1; --level)
		{
			if (!m_pendingInterrupts[level].empty())
			{
				const uint32_t previous = m_cpu->intLevel;
				m_cpu->intLevel = level << 8;
				if (level == 7 && previous != 0x700)
					m_cpu->nmiPending = 1;
				return true;
			}
		}
		return false;
	}

	void Mc68k::reset()
	{
		cpu68k::pulseReset(*m_cpu);
	}

	uint32_t Mc68k::readImm32(uint32_t _addr)
	{
		const uint32_t hi = fetch16(_addr);
		return (hi << 16) | fetch16(_addr + 2);
	}

	uint32_t Mc68k::disassemble(uint32_t _addr, char* _text)
	{
		_text[0] = 0;
		const uint32_t model = dasmModel(m_cpu->cpuType);
		if (!model)
			return 0;
		// This instance's memory, not the process-wide newest one: with several instruments in
		// one process each dumps its own code.
		return cpu68k::disassemble(_text, _addr, model, m_dasmMemory);
	}

	bool Mc68k::dumpAssembly(const std::string& _filename, uint32_t _first, uint32_t _bytes)
	{
		std::ofstream out(_filename);
		if (!out.is_open())
		{
			LOG("Failed to create " << _filename);
			return false;
		}

		char text[cpu68k::dasmTextCapacity];
		char address[16];
		const uint64_t end = uint64_t{_first} + _bytes;
		for (uint64_t a = _first; a < end;)
		{
			const auto addr = static_cast<uint32_t>(a);
			const uint32_t length = disassemble(addr, text);
			std::snprintf(address, sizeof(address), "%06x", addr);
			out << address << ": " << text << '\n';
			a += length ? length : 1;
		}
		return true;
	}

	uint16_t Mc68k::DasmView::dasmRead16(uint32_t _addr) const
	{
		// Peripheral reads have side effects (an SCDR read pops a received byte): not here.
		return isPeripheralAddress(_addr) ? 0 : m_mc.readImm16(_addr);
	}

	uint32_t Mc68k::DasmView::dasmRead32(uint32_t _addr) const
	{
		const uint32_t hi = dasmRead16(_addr);
		return (hi << 16) | dasmRead16(_addr + 2);
	}
} // namespace mc68k
