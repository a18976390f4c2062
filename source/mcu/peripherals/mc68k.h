#pragma once

// The microcontroller around the 68k core: it embeds the core's record, is the memory interface
// of every bus access the core makes, runs one instruction per exec call and keeps a first-in
// first-out queue of interrupt vectors per level.
//
// This is the part the core needs; the on-chip modules (timer, SIM, QSM, host port) and their
// address windows join it with the microcontroller's own work. Everything runs on the
// microcontroller's thread; nothing here locks.

#include "mcu/cpu/cpuState.h"

#include <atomic>
#include <cstdint>
#include <deque>

namespace mc68k
{
	class Mc68k
	{
	public:
		// Clears and configures the embedded record as a 68020, builds the core's dispatch tables
		// once per process and installs the acknowledge, RESET and illegal-instruction hooks.
		// The CPU is not reset: call reset() once the memory behind readImm16 is in place.
		Mc68k();
		Mc68k(const Mc68k&) = delete;
		Mc68k& operator=(const Mc68k&) = delete;

		// Virtual operations, in the order of their slots.
		virtual ~Mc68k();
		// One instruction (or the pending reset cycles, or one cycle while stopped); returns the
		// CPU clock cycles it took and adds them to getCycles().
		virtual uint32_t exec();
		// The firmware executed RESET in supervisor state.
		virtual void onReset();
		// Called before the illegal-instruction exception; non-zero suppresses it.
		virtual int32_t onIllegalInstruction(uint32_t _opcode);
		// Data accesses of the core; addresses arrive masked by the core's address mask. An
		// address nothing serves reads 0 and ignores writes.
		virtual uint8_t read8(uint32_t _addr);
		virtual uint16_t read16(uint32_t _addr);
		virtual uint32_t read32(uint32_t _addr);
		virtual void write8(uint32_t _addr, uint8_t _val);
		virtual void write16(uint32_t _addr, uint16_t _val);
		virtual void write32(uint32_t _addr, uint32_t _val);
		// Instruction and immediate fetch; must not change the processor state.
		virtual uint16_t readImm16(uint32_t _addr) = 0;

		// Queues the vector at the level (1-7) and presents the highest level with queued
		// vectors to the CPU, raising the NMI flag on a new level 7. Returns the level now
		// presented, 0 if none. Level 0 is never presented, so nothing is queued for it.
		uint32_t injectInterrupt(uint8_t _vector, uint8_t _level);
		bool hasPendingInterrupt(uint8_t _vector, uint8_t _level) const;
		// The vector the CPU takes for the level: the oldest queued one, or 0xFFFFFFFF
		// (autovector) when the level's queue is empty, in which case nothing changes.
		uint32_t acknowledgeInterrupt(uint32_t _level);
		// Presents the highest non-empty level (7 down to 1) to the CPU.
		void updateInterruptLevel();

		// Processor reset from the vectors at 0 and 4; the next exec returns the reset cycles.
		void reset();
		uint32_t readImm32(uint32_t _addr);

		uint32_t getPC() const { return m_cpuState.pc; }
		void setPC(uint32_t _pc) { m_cpuState.pc = _pc; }
		cpu68k::CpuState& getCpuState() { return *m_cpu; }
		const cpu68k::CpuState& getCpuState() const { return *m_cpu; }
		uint64_t getCycles() const { return m_cycles; }

		// The most recently constructed microcontroller of the process, or nullptr before the
		// first one and after the newest one was destroyed. Readers load it once and must cope
		// with nullptr.
		static inline std::atomic<Mc68k*> newestInstance{nullptr};

	private:
		cpu68k::CpuState m_cpuState;
		cpu68k::CpuState* m_cpu;
		std::deque<uint8_t> m_pendingInterrupts[8];
		uint64_t m_cycles = 0;
	};
} // namespace mc68k
