#pragma once

// The instrument's microcontroller with what sits on its bus: 256 KB of RAM at 0, the 512 KB
// flash holding the firmware at 0x80000 (writes there are flash commands), the on-chip module
// windows repeating every 1 MB, and the front panel on its ports. exec is one step of the board:
// one instruction, then, when anything they look at has changed, the DSP reset line on port QS,
// the buttons and encoders, the LCD and the LEDs (updatePanel). The board adds the DSP on top: it
// watches isDspResetAsserted() and calls notifyDSPBooted.
//
// Threads: everything runs on the microcontroller thread. The panel's state (buttons, LCD text,
// LEDs) may be read from other threads through getButtons, getLcd and getLeds.
//
// The memory dumps written on firmware events are opt-in diagnostics: into the per-user
// diagnostics folder while it is switched on (dsp56k::getDiagnosticsFolder), at most one file of
// a kind a second, never into the host's working directory. dumpROM and dumpAssembly write where
// their caller says; a file that cannot be opened is skipped.

#include "instrument/am29f.h"
#include "instrument/buttons.h"
#include "instrument/lcd.h"
#include "instrument/leds.h"
#include "dsp/core/logRateLimiter.h"
#include "mcu/peripherals/mc68k.h"

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kxLib
{
	class Rom;

	class KxMc : public mc68k::Mc68k
	{
	public:
		static constexpr uint32_t ramSize = 0x40000;
		static constexpr uint32_t flashBase = 0x80000;
		static constexpr uint32_t flashSize = 0x80000;
		static constexpr uint32_t entryPoint = 0x80130;
		// The firmware's self test writes its error code here.
		static constexpr uint32_t dspTestErrorAddress = 0x384A8;
		// The exception vectors at the bottom of the RAM: data, never code.
		static constexpr uint32_t vectorTableSize = 0x400;

		// What the firmware has shown of its start-up, watched after every instruction from
		// construction until stopWatchingStart: whether it has touched the DSP (driven its reset
		// line, read or written the host port), and the first sign that it has crashed.
		enum class StartFault : uint8_t
		{
			None,
			Halted,		   // a double fault stopped the CPU
			OutsideMemory, // the program counter left the RAM and the flash
			InVectorTable, // it runs the exception vectors, as an exception through an unset vector does
		};
		struct StartReport
		{
			bool dspDriven = false;
			StartFault fault = StartFault::None;
			uint32_t faultPc = 0; // where the fault was seen
		};
		// Any thread.
		StartReport getStartReport() const;
		void stopWatchingStart() { watchingStart.store(false, std::memory_order_relaxed); }
		static const char* describe(StartFault _fault);

		// Without an image in _rom there is no RAM and no flash, and the CPU is not reset: such a
		// board must not be stepped.
		explicit KxMc(const Rom& _rom);
		~KxMc() override;

		// One step of the board; returns the instruction's CPU cycles.
		uint32_t exec() override;
		// The panel's look at the pins after an instruction: the DSP reset line, port QS pin 6,
		// one scan of the button matrix, the LCD and, when the LCD did not act, the LEDs. exec
		// runs it only after an instruction that changed a port of the panel (GP, E, F, QS), when
		// a button or an encoder was set, after notifyDSPBooted, and in the step after the LCD
		// acted (the LEDs waited, and the matrix must take port GP back from a display read):
		// in every other step it would change nothing.
		void updatePanel();
		// RESET instruction: dumps the RAM as "dump_reset".
		void onReset() override;
		// Dumps the RAM, then lets the CPU take the exception.
		int32_t onIllegalInstruction(uint32_t _opcode) override;

		uint8_t read8(uint32_t _addr) override;
		uint16_t read16(uint32_t _addr) override;
		void write8(uint32_t _addr, uint8_t _val) override;
		void write16(uint32_t _addr, uint16_t _val) override;
		// RAM and flash only (anything else fetches 0); no side effects.
		uint16_t readImm16(uint32_t _addr) override;

		// Logs "DSP has booted" once per assertion of the DSP reset line.
		void notifyDSPBooted();
		bool isDspResetAsserted() const { return dspResetAsserted; }
		// The last level the firmware drove on port QS pin 6.
		bool getPortQsPin6() const { return portQsPin6; }

		// The RAM as _kind + _detail + ".bin" in the diagnostics folder, while diagnostics are on
		// and no dump of this kind was written within the last second.
		void dumpMemory(const std::string& _kind, const std::string& _detail = {}) const;
		// The flash as _name + ".bin".
		void dumpROM(const char* _name) const;
		// "kx_68k_<start>-<start + count>.asm": one disassembled instruction per line.
		void dumpAssembly(uint32_t _start, uint32_t _count);

		Buttons& getButtons() { return buttons; }
		const Buttons& getButtons() const { return buttons; }
		LCD& getLcd() { return lcd; }
		const LCD& getLcd() const { return lcd; }
		Leds& getLeds() { return leds; }
		const Leds& getLeds() const { return leds; }

		mc68k::Port& getPortGP() { return getGpt().getPortGP(); }
		mc68k::Port& getPortE() { return getSim().getPortE(); }
		mc68k::Port& getPortF() { return getSim().getPortF(); }
		mc68k::Port& getPortQS() { return getQsm().getPortQS(); }

		const std::vector<uint8_t>& getRam() const { return ram; }
		const std::vector<uint8_t>& getFlash() const { return flash; }

	private:
		bool isRam(uint32_t _addr, uint32_t _bytes) const { return uint64_t{_addr} + _bytes <= ram.size(); }
		bool isFlash(uint32_t _addr, uint32_t _bytes) const
		{
			return _addr >= flashBase && uint64_t{_addr} - flashBase + _bytes <= flash.size();
		}
		void checkDspTestError(uint32_t _addr, uint32_t _value) const;
		void updateDspResetLine();
		uint32_t panelPortChanges();
		void watchStart();
		void onPeripheralAccess(uint32_t _addr);

		const Rom& rom;
		std::vector<uint8_t> flash;
		std::unique_ptr<Am29f> am29f;
		LCD lcd;
		Buttons buttons;
		Leds leds;
		std::vector<uint8_t> ram;
		bool dspResetAsserted = false;
		bool dspBooted = false;
		bool portQsPin6 = false;
		bool panelDue = true;			   // the panel must look at the pins after the next instruction
		uint32_t seenPanelPortChanges = 0; // the ports' change counts at the last look, summed
		mutable std::map<std::string, dsp56k::LogRateLimiter> dumpLimiters;

		// Written by the microcontroller thread only, read by any.
		std::atomic<bool> watchingStart{true};
		std::atomic<bool> dspDriven{false};
		std::atomic<StartFault> startFault{StartFault::None};
		std::atomic<uint32_t> startFaultPc{0};
	};
} // namespace kxLib
