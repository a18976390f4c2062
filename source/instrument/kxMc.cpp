#include "instrument/kxMc.h"

#include "dsp/core/logging.h"
#include "instrument/rom.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>

namespace kxLib
{
	namespace
	{
		constexpr uint8_t dspResetPin = 1 << 3; // port QS
		constexpr uint8_t qsPin6 = 1 << 6;

		void writeBinary(const std::string& _filename, const std::vector<uint8_t>& _bytes)
		{
			std::ofstream out(_filename, std::ios::binary);
			if (!out.is_open())
				return;
			out.write(reinterpret_cast<const char*>(_bytes.data()), static_cast<std::streamsize>(_bytes.size()));
		}

		std::string printable(uint8_t _c)
		{
			if (_c >= 33 && _c <= 126)
				return std::string(1, static_cast<char>(_c));
			char buf[8];
			std::snprintf(buf, sizeof(buf), "[%02x]", _c);
			return buf;
		}
	} // namespace

	KxMc::KxMc(const Rom& _rom) : rom(_rom)
	{
		if (!rom.isValid())
			return;

		flash.assign(rom.getData(), rom.getData() + std::min<size_t>(flashSize, rom.getSize()));
		flash.resize(flashSize, 0xFF);
		am29f = std::make_unique<Am29f>(flash.data(), static_cast<uint32_t>(flash.size()));
		ram.assign(ramSize, 0);
		// Fetches and reads of RAM and flash, and writes to RAM but for the self test's error
		// word, are plain memory; neither vector changes its size from here on.
		using Kind = WindowKind;
		setMemoryWindow(Kind::Fetch, 0, flash.data(), flashBase, flashSize); // the firmware runs from the flash
		setMemoryWindow(Kind::Fetch, 1, ram.data(), 0, ramSize);
		setMemoryWindow(Kind::Read, 0, ram.data(), 0, ramSize);
		setMemoryWindow(Kind::Read, 1, flash.data(), flashBase, flashSize);
		setMemoryWindow(Kind::Write, 0, ram.data(), 0, dspTestErrorAddress);
		setMemoryWindow(Kind::Write, 1, ram.data() + dspTestErrorAddress + 1, dspTestErrorAddress + 1, ramSize - dspTestErrorAddress - 1);

		// The reset vectors lie in the zeroed RAM; the firmware's entry point is fixed.
		reset();
		setPC(entryPoint);
	}

	KxMc::~KxMc() = default;

	uint32_t KxMc::exec()
	{
		const uint32_t cycles = Mc68k::exec();
		if (panelDue || panelPortChanges() != seenPanelPortChanges || buttons.hasChanges())
			updatePanel();
		if (watchingStart.load(std::memory_order_relaxed))
			watchStart();
		return cycles;
	}

	void KxMc::watchStart()
	{
		if (dspResetAsserted && !dspDriven.load(std::memory_order_relaxed))
			dspDriven.store(true, std::memory_order_release);
		if (startFault.load(std::memory_order_relaxed) != StartFault::None)
			return;

		// Nothing of this can happen to a firmware on its way up; all of it happens within a few
		// instructions to an image that is no firmware.
		auto fault = StartFault::None;
		const uint32_t pc = getPC();
		if (getCpuState().stopped & 2)
			fault = StartFault::Halted;
		else if (isRam(pc, 2))
			fault = pc < vectorTableSize ? StartFault::InVectorTable : StartFault::None;
		else if (!isFlash(pc, 2))
			fault = StartFault::OutsideMemory;
		if (fault == StartFault::None)
			return;
		startFaultPc.store(pc, std::memory_order_relaxed);
		startFault.store(fault, std::memory_order_release);
	}

	void KxMc::onPeripheralAccess(const uint32_t _addr)
	{
		if (watchingStart.load(std::memory_order_relaxed) && mc68k::Hdi08::contains(_addr & 0xFFFFF))
			dspDriven.store(true, std::memory_order_release);
	}

	KxMc::StartReport KxMc::getStartReport() const
	{
		StartReport r;
		r.fault = startFault.load(std::memory_order_acquire);
		r.faultPc = startFaultPc.load(std::memory_order_relaxed);
		r.dspDriven = dspDriven.load(std::memory_order_acquire);
		return r;
	}

	const char* KxMc::describe(const StartFault _fault)
	{
		switch (_fault)
		{
		case StartFault::None:
			return "none";
		case StartFault::Halted:
			return "the microcontroller halted on a double fault";
		case StartFault::OutsideMemory:
			return "the program left the RAM and the flash";
		case StartFault::InVectorTable:
			return "the program runs the exception vectors (an exception through a vector nobody set)";
		}
		return "unknown";
	}

	uint32_t KxMc::panelPortChanges()
	{
		return getPortGP().getChangeCount() + getPortE().getChangeCount() + getPortF().getChangeCount() + getPortQS().getChangeCount();
	}

	void KxMc::updatePanel()
	{
		buttons.takeChanges();

		updateDspResetLine();

		auto& qs = getPortQS();
		if (qs.getDirection() & qsPin6)
			portQsPin6 = (qs.getData() & qsPin6) != 0;

		buttons.processButtons(getPortGP(), getPortE());

		const bool lcdActed = lcd.exec(getPortGP(), getPortF());
		if (!lcdActed)
			leds.exec(getPortF(), getPortGP(), getPortE());

		// What this look changed itself needs no second one, but after the LCD acted the LEDs
		// have not looked and a display read has put its value on port GP.
		panelDue = lcdActed;
		seenPanelPortChanges = panelPortChanges();
	}

	void KxMc::updateDspResetLine()
	{
		auto& qs = getPortQS();
		if (qs.getDirection() & dspResetPin)
		{
			if (!(qs.getData() & dspResetPin) && !dspResetAsserted)
			{
				dspResetAsserted = true;
				dspBooted = false;
			}
		}
		else if (dspBooted)
		{
			// The DSP has come out of reset: its line reads high, the other inputs low.
			dspResetAsserted = false;
			qs.setInputPins(dspResetPin);
		}
	}

	void KxMc::notifyDSPBooted()
	{
		if (dspBooted)
			return;
		LOG("DSP has booted");
		dspBooted = true;
		panelDue = true; // the reset line is let go at the next look
	}

	void KxMc::onReset()
	{
		dumpMemory("dump_reset");
	}

	int32_t KxMc::onIllegalInstruction(uint32_t _opcode)
	{
		char detail[32];
		std::snprintf(detail, sizeof(detail), "%08x_op%08x", getCpuState().prevPc, _opcode);
		dumpMemory("illegalInstruction_", detail);
		return 0;
	}

	uint8_t KxMc::read8(uint32_t _addr)
	{
		if (isRam(_addr, 1))
			return ram[_addr];
		if (isFlash(_addr, 1))
			return flash[_addr - flashBase];
		onPeripheralAccess(_addr);
		return Mc68k::read8(_addr);
	}

	uint16_t KxMc::read16(uint32_t _addr)
	{
		if (isRam(_addr, 2))
			return static_cast<uint16_t>((ram[_addr] << 8) | ram[_addr + 1]);
		if (isFlash(_addr, 2))
		{
			const uint32_t o = _addr - flashBase;
			return static_cast<uint16_t>((flash[o] << 8) | flash[o + 1]);
		}
		// A word at the last byte of RAM or flash lies outside the map. Flash and RAM addresses
		// never reach the module windows, so only the windows are left to decide.
		if (_addr < flashBase + flashSize)
			return 0;
		onPeripheralAccess(_addr);
		return Mc68k::read16(_addr);
	}

	void KxMc::write8(uint32_t _addr, uint8_t _val)
	{
		if (isRam(_addr, 1))
		{
			if (_addr == dspTestErrorAddress && _val)
				checkDspTestError(_addr, _val);
			ram[_addr] = _val;
			return;
		}
		if (isFlash(_addr, 1))
		{
			LOG("write8 TO ROM addr=" << HEXN(_addr, 8) << ", value=" << HEXN(static_cast<uint32_t>(_val), 2) << " char=" << printable(_val)
									  << ", pc=" << HEXN(getCpuState().prevPc, 8));
			am29f->write(_addr - flashBase, _val);
			return;
		}
		if (_addr < flashBase + flashSize)
			return;
		onPeripheralAccess(_addr);
		Mc68k::write8(_addr, _val);
	}

	void KxMc::write16(uint32_t _addr, uint16_t _val)
	{
		if (isRam(_addr, 2))
		{
			if (_addr == dspTestErrorAddress && _val >= 1 && _val <= 255)
				checkDspTestError(_addr, _val);
			ram[_addr] = static_cast<uint8_t>(_val >> 8);
			ram[_addr + 1] = static_cast<uint8_t>(_val);
			return;
		}
		if (isFlash(_addr, 2))
		{
			LOG("write16 TO ROM addr=" << HEXN(_addr, 8) << ", value=" << HEXN(_val, 4) << ", pc=" << HEXN(getCpuState().prevPc, 8));
			am29f->write(_addr - flashBase, _val);
			return;
		}
		if (_addr < flashBase + flashSize)
			return;
		onPeripheralAccess(_addr);
		Mc68k::write16(_addr, _val);
	}

	uint16_t KxMc::readImm16(uint32_t _addr)
	{
		if (isRam(_addr, 2))
			return static_cast<uint16_t>((ram[_addr] << 8) | ram[_addr + 1]);
		if (isFlash(_addr, 2))
		{
			const uint32_t o = _addr - flashBase;
			return static_cast<uint16_t>((flash[o] << 8) | flash[o + 1]);
		}
		return 0;
	}

	void KxMc::checkDspTestError(uint32_t, uint32_t _value) const
	{
		// Each error code is a kind of its own: there are at most 255 of them.
		dumpMemory("DSPTest_Error_" + std::to_string(_value));
	}

	void KxMc::dumpMemory(const std::string& _kind, const std::string& _detail) const
	{
		// A firmware that repeats the event (holds the DSP in reset, loops over an illegal
		// opcode) would otherwise write the whole RAM at its step rate.
		if (!dsp56k::isDiagnosticsEnabled())
			return;
		uint64_t skipped = 0;
		if (!dumpLimiters[_kind].allow(skipped))
			return;
		const std::string folder = dsp56k::getDiagnosticsFolder();
		if (folder.empty())
			return;
		const std::string path = folder + "/" + _kind + _detail + ".bin";
		writeBinary(path, ram);
		LOG("Memory dump written: " << path << LOG_REPEATS(skipped));
	}

	void KxMc::dumpROM(const char* _name) const
	{
		writeBinary(std::string(_name) + ".bin", flash);
	}

	void KxMc::dumpAssembly(uint32_t _start, uint32_t _count)
	{
		const uint64_t end = uint64_t{_start} + _count;
		std::ofstream out("kx_68k_" + std::to_string(_start) + "-" + std::to_string(end) + ".asm");
		if (!out.is_open())
			return;

		char text[cpu68k::dasmTextCapacity];
		char address[16];
		for (uint64_t a = _start; a < end;)
		{
			const auto addr = static_cast<uint32_t>(a);
			const uint32_t length = disassemble(addr, text);
			std::snprintf(address, sizeof(address), "%05x", addr);
			out << address << ": " << text << '\n';
			a += length ? length : 1;
		}
	}
} // namespace kxLib
