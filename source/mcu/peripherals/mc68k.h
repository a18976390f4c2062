#pragma once

// The MC68331 microcontroller around the 68k core: it embeds the core's record, is the memory
// interface of every bus access the core makes, decodes the on-chip modules' address windows,
// runs one instruction per exec call and clocks the modules with that instruction's cycles, and
// keeps a first-in first-out queue of interrupt vectors per level.
//
// Peripheral windows, decided by the low 20 bits of the address:
//   0xFF900-0xFF93F general-purpose timer (Gpt)     0xFFA00-0xFFA7F system integration (Sim)
//   0xFFC00-0xFFDFF queued serial module (Qsm)       0xFD000-0xFD007 DSP host port (Hdi08)
// Outside them the base class reads 0 and ignores writes; the board derives from it, maps its
// RAM and flash there and supplies the instruction fetch. Where that memory is plain bytes the
// board declares memory windows, and the core's accesses there skip the virtual calls.
//
// Everything runs on the microcontroller's thread and nothing here locks, except the serial
// module's two MIDI byte queues, which other threads use through their own locks.

#include "mcu/cpu/cpuState.h"
#include "mcu/cpu/disasm/disassembler.h"
#include "mcu/peripherals/gpt.h"
#include "mcu/peripherals/hdi08.h"
#include "mcu/peripherals/qsm.h"
#include "mcu/peripherals/sim.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <string>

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
		// CPU clock cycles it took, adds them to getCycles() and clocks the periodic timer, the
		// serial module and the host port with them (the last two only when a tick has work).
		// The timer counter is derived from getCycles() when read.
		virtual uint32_t exec();
		// What up to _budget cycles of exec calls would do, one call after the other, in one go:
		// the instructions and the modules' clocking, with the same cycles, registers, memory,
		// timer and interrupts at its end. Returns the cycles, which reach _budget unless the
		// run ended early: after an instruction that reached past the memory windows (a module,
		// an unmapped address, a write the board watches) or left an interrupt to take, or that
		// stopped the CPU; a stopped CPU spends the budget at once. Where exec would differ from
		// a plain instruction (reset cycles or an interrupt due, a module whose tick has work,
		// the periodic timer due within two cycles) it is one exec call. Not virtual: the
		// derived board's exec adds its own per-step work, and a caller that runs this instead
		// must do that work itself after the run.
		uint32_t run(int32_t _budget);
		// The firmware executed RESET in supervisor state.
		virtual void onReset();
		// Called before the illegal-instruction exception; non-zero suppresses it.
		virtual int32_t onIllegalInstruction(uint32_t _opcode);
		// Data accesses of the core; addresses arrive masked by the core's address mask. The base
		// serves the peripheral windows; an address outside them reads 0 and ignores writes.
		// read32 and write32 are two word accesses through the virtual read16/write16, the word
		// at the address first.
		virtual uint8_t read8(uint32_t _addr);
		virtual uint16_t read16(uint32_t _addr);
		virtual uint32_t read32(uint32_t _addr);
		virtual void write8(uint32_t _addr, uint8_t _val);
		virtual void write16(uint32_t _addr, uint16_t _val);
		virtual void write32(uint32_t _addr, uint32_t _val);
		// Instruction and immediate fetch; must not change the processor state.
		virtual uint16_t readImm16(uint32_t _addr) = 0;

		// What the core calls for its fetches and data accesses: an access lying wholly inside a
		// memory window of its kind is made on the window's bytes (big-endian), any other through
		// the virtual operations above. The answer is the same either way (setMemoryWindow).
		uint16_t fetch16(uint32_t _addr)
		{
			if (const uint8_t* p = inWindow<2>(m_fetchWindows, _addr))
				return load16(p);
			return readImm16(_addr);
		}
		uint8_t busRead8(uint32_t _addr)
		{
			if (const uint8_t* p = inWindow<1>(m_readWindows, _addr))
				return *p;
			leaveRun();
			return read8(_addr);
		}
		uint16_t busRead16(uint32_t _addr)
		{
			if (const uint8_t* p = inWindow<2>(m_readWindows, _addr))
				return load16(p);
			leaveRun();
			return read16(_addr);
		}
		uint32_t busRead32(uint32_t _addr)
		{
			if (const uint8_t* p = inWindow<4>(m_readWindows, _addr))
				return (uint32_t{load16(p)} << 16) | load16(p + 2);
			leaveRun();
			return read32(_addr);
		}
		void busWrite8(uint32_t _addr, uint8_t _val)
		{
			if (uint8_t* p = inWindow<1>(m_writeWindows, _addr))
				*p = _val;
			else
			{
				leaveRun();
				write8(_addr, _val);
			}
		}
		void busWrite16(uint32_t _addr, uint16_t _val)
		{
			if (uint8_t* p = inWindow<2>(m_writeWindows, _addr))
				store16(p, _val);
			else
			{
				leaveRun();
				write16(_addr, _val);
			}
		}
		void busWrite32(uint32_t _addr, uint32_t _val)
		{
			if (uint8_t* p = inWindow<4>(m_writeWindows, _addr))
			{
				store16(p, static_cast<uint16_t>(_val >> 16));
				store16(p + 2, static_cast<uint16_t>(_val));
			}
			else
			{
				leaveRun();
				write32(_addr, _val);
			}
		}

		enum class WindowKind
		{
			Fetch, // readImm16
			Read,  // read8, read16, read32
			Write, // write8, write16, write32
		};
		static constexpr uint32_t windowsPerKind = 2;

		// Queues the vector at the level (1-7) and presents the highest level with queued
		// vectors to the CPU, raising the NMI flag on a new level 7. Returns the level now
		// presented, 0 if none. Level 0 is never presented, so nothing is queued for it; a level
		// already holding maxPendingPerLevel vectors drops the injection (logged once per
		// overflow).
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

		// Vectors a level may hold: far beyond what any source raises while the firmware serves
		// its interrupts, small enough that a source firing under a high mask cannot exhaust memory.
		static constexpr size_t maxPendingPerLevel = 1024;

		// The low 20 bits of the address lie in one of the four peripheral windows.
		static bool isPeripheralAddress(uint32_t _addr);

		// One instruction's text into _text (room for cpu68k::dasmTextCapacity bytes; the empty
		// string when nothing could be disassembled); returns its length in bytes, 0 for a CPU
		// type the disassembler has no model for. Reads memory without side effects: through
		// readImm16, and as 0 inside the peripheral windows.
		uint32_t disassemble(uint32_t _addr, char* _text);
		// One line "aaaaaa: text" per instruction of [_first, _first + _bytes), advancing by the
		// instruction's length (1 when it has none). False when the file cannot be opened.
		bool dumpAssembly(const std::string& _filename, uint32_t _first, uint32_t _bytes);
		// Side-effect-free memory of this microcontroller for the disassembler.
		const cpu68k::DasmMemory& dasmMemory() const { return m_dasmMemory; }

		uint32_t getPC() const { return m_cpuState.pc; }
		void setPC(uint32_t _pc) { m_cpuState.pc = _pc; }
		cpu68k::CpuState& getCpuState() { return *m_cpu; }
		const cpu68k::CpuState& getCpuState() const { return *m_cpu; }
		// CPU clock cycles executed since construction.
		uint64_t getCycles() const { return m_cycles; }

		Gpt& getGpt() { return m_gpt; }
		Sim& getSim() { return m_sim; }
		Qsm& getQsm() { return m_qsm; }
		Hdi08& getHdi08() { return m_hdi08; }

		// The most recently constructed microcontroller of the process, or nullptr before the
		// first one and after the newest one was destroyed. Readers load it once and must cope
		// with nullptr.
		static inline std::atomic<Mc68k*> newestInstance{nullptr};

	protected:
		// Declares that the operations of _kind act on every access lying wholly inside
		// [_base, _base + _size) exactly as on these bytes (big-endian, the high byte first,
		// without side effects), for as long as the window stays: the core's accesses there are
		// then made on the bytes directly, and an override of those operations is not called for
		// them. _index below windowsPerKind; _size 0 removes the window.
		void setMemoryWindow(WindowKind _kind, uint32_t _index, uint8_t* _data, uint32_t _base, uint32_t _size);

	private:
		struct MemoryWindow
		{
			uint8_t* data = nullptr;
			uint32_t base = 0;
			uint32_t size = 0;
		};

		template <uint32_t Bytes> static uint8_t* inWindow(const MemoryWindow (&_windows)[windowsPerKind], uint32_t _addr)
		{
			for (const auto& w : _windows)
			{
				const uint32_t offset = _addr - w.base;
				if (uint64_t{offset} + Bytes <= w.size)
					return w.data + offset;
			}
			return nullptr;
		}
		static uint16_t load16(const uint8_t* _p) { return static_cast<uint16_t>((_p[0] << 8) | _p[1]); }
		static void store16(uint8_t* _p, uint16_t _v)
		{
			_p[0] = static_cast<uint8_t>(_v >> 8);
			_p[1] = static_cast<uint8_t>(_v);
		}

		class DasmView final : public cpu68k::DasmMemory
		{
		public:
			explicit DasmView(Mc68k& _mc) : m_mc(_mc) {}
			uint16_t dasmRead16(uint32_t _addr) const override;
			uint32_t dasmRead32(uint32_t _addr) const override;

		private:
			Mc68k& m_mc;
		};

		bool presentHighestLevel();

		// An access outside the windows may look at the cycle count or the timer, or change what
		// a run relies on: the instructions before it are accounted as exec would have, and the
		// run ends after this instruction.
		void leaveRun()
		{
			if (m_inRun)
				settleRun();
		}
		void settleRun();

		cpu68k::CpuState m_cpuState;
		cpu68k::CpuState* m_cpu;
		Gpt m_gpt;
		Sim m_sim;
		Qsm m_qsm;
		Hdi08 m_hdi08;
		std::deque<uint8_t> m_pendingInterrupts[8];
		uint8_t m_overflowLogged = 0; // bit n: level n is dropping injections
		uint64_t m_cycles = 0;
		// The running run: its cycles before the current instruction, how many of them the
		// cycle count and the timer have seen, and whether it ends after this instruction.
		bool m_inRun = false;
		bool m_runEnds = false;
		int64_t m_runCycles = 0;
		int64_t m_runSettled = 0;
		MemoryWindow m_fetchWindows[windowsPerKind];
		MemoryWindow m_readWindows[windowsPerKind];
		MemoryWindow m_writeWindows[windowsPerKind];
		DasmView m_dasmMemory{*this};
	};
} // namespace mc68k
