/*
 * Keeps the module's registers in byte storage and turns writes to some of them into live state. A
 * write is stored first and then dispatched by address: SYNCR recomputes the system clock and with
 * it the timer period, PICR and PITR recompute the period alone, and byte writes to the port
 * registers drive the two Port objects. Chip-select words are only decoded into the log. When the
 * countdown in exec runs out, expirePeriodicTimer raises the interrupt through the owning Mc68k.
 */
#include "mcu/peripherals/sim.h"

#include "dsp/core/logging.h"
#include "mcu/peripherals/mc68k.h"

#include <string>

namespace mc68k
{
	namespace
	{
		constexpr uint16_t SLOCK = 1 << 3;

		struct ChipSelectPin
		{
			const char* name;
			const char* functions[3]; // field 0 discrete output, 1 alternate function, 2 and 3 chip select
		};

		// clang-format off
		constexpr ChipSelectPin g_chipSelectPins[12] = {
			{"CSBOOT", {"-", "-", "CSBOOT"}},
			{"CSPA0[1]", {"-", "BR", "CS0"}},
			{"CSPA0[2]", {"-", "BG", "CS1"}},
			{"CSPA0[3]", {"-", "BGACK", "CS2"}},
			{"CSPA0[4]", {"PC0", "FC0", "CS3"}},
			{"CSPA0[5]", {"PC1", "FC1", "CS4"}},
			{"CSPA0[6]", {"PC2", "FC2", "CS5"}},
			{"CSPA1[0]", {"PC3", "ADDR19", "CS6"}},
			{"CSPA1[1]", {"PC4", "ADDR20", "CS7"}},
			{"CSPA1[2]", {"PC5", "ADDR21", "CS8"}},
			{"CSPA1[3]", {"PC6", "ADDR22", "CS9"}},
			{"CSPA1[4]", {"ECLK", "ADDR23", "CS10"}},
		};
		// clang-format on

		constexpr uint32_t g_blockSizes[8] = {2048, 8192, 16384, 65536, 131072, 262144, 524288, 1048576};
		constexpr const char* g_spaces[4] = {"CPU SP", "User SP", "Supv SP", "S/U SP"};
		constexpr const char* g_readWrite[4] = {"Reserved", "Read", "Write", "R&W"};
		constexpr const char* g_byteModes[4] = {"Disable", "Lower", "Upper", "Both"};

		std::string chipSelectName(uint32_t _n)
		{
			// Register 0 is the boot select, so the numbered selects sit one higher: _n = 3 gives
			// "2".
			return _n == 0 ? std::string("BT") : std::to_string(_n - 1);
		}

		std::string dsackText(uint32_t _dsack)
		{
			if (_dsack == 14)
				return "F term";
			if (_dsack == 15)
				return "External";
			return std::to_string(_dsack) + " Wait";
		}
	} // namespace

	Sim::Sim(Mc68k& _owner) : m_owner(_owner)
	{
		// Going through write16 instead of storing directly makes updateClock derive m_fsys, which
		// is 0 until then.
		write16(SYNCR, 0x3F00);
		write16(PICR, 0x000F);
	}

	uint8_t Sim::read8(uint32_t _addr)
	{
		switch (_addr)
		{
		case PORTE0:
		case PORTE1:
			return m_portE.read();
		case PORTF0:
		case PORTF1:
			return m_portF.read();
		default:
			LOG("read8 addr=" << hexAddr(_addr));
			return storedByte(_addr);
		}
	}

	uint16_t Sim::read16(uint32_t _addr)
	{
		if (_addr == SYNCR)
			return static_cast<uint16_t>(storedWord(SYNCR) | SLOCK); // the synthesizer is always locked
		LOG("read16 addr=" << hexAddr(_addr));
		return storedWord(_addr);
	}

	void Sim::write8(uint32_t _addr, uint8_t _val)
	{
		// Stored before the dispatch because updateClock and updatePeriodicTimer read the
		// registers back from storage.
		storeByte(_addr, _val);
		switch (_addr)
		{
		// W, X and Y all lie in the high byte, so a byte write to SYNCR + 1 needs no clock update.
		case SYNCR:
			updateClock();
			break;
		case PORTE0:
		case PORTE1:
			m_portE.write(_val);
			break;
		case DDRE:
			LOG("Port E direction set to " << hex8(_val));
			m_portE.setDirection(_val);
			break;
		case PEPAR:
			LOG("Port E Pin assignment set to " << hex8(_val));
			// A set bit takes the pin away from the port, hence the complement: 0xF0 leaves 0x0F
			// as the GPIO mask.
			m_portE.setGpioMask(static_cast<uint8_t>(~_val));
			break;
		case PORTF0:
		case PORTF1:
			m_portF.write(_val);
			break;
		case DDRF:
			LOG("Port F direction set to " << hex8(_val));
			m_portF.setDirection(_val);
			break;
		case PFPAR:
			LOG("Port F Pin assignment set to " << hex8(_val));
			m_portF.setGpioMask(static_cast<uint8_t>(~_val));
			break;
		// The level is in the high byte of PICR; its low byte is the vector, read only on expiry.
		// Both bytes of PITR affect the period.
		case PICR:
		case PITR:
		case PITR + 1:
			updatePeriodicTimer();
			break;
		default:
			LOG("write8 addr=" << hexAddr(_addr) << ", val=" << hex8(_val));
			break;
		}
	}

	void Sim::write16(uint32_t _addr, uint16_t _val)
	{
		storeWord(_addr, _val);
		LOG("write16 addr=" << hexAddr(_addr) << ", val=" << hex16(_val));

		switch (_addr)
		{
		case SYNCR:
			updateClock();
			return;
		case PICR:
		case PITR:
			updatePeriodicTimer();
			return;
		case CSPAR0:
			logChipSelectPinAssignments(_val, 0, 7);
			return;
		case CSPAR1:
			logChipSelectPinAssignments(_val, 7, 5);
			return;
		default:
			break;
		}

		if (_addr >= CSBARBT && _addr < CSBARBT + 4 * chipSelectCount)
		{
			// Each select owns four bytes, a base word and then an option word: 0xFFA4E gives n =
			// 1 and, with low bits 2, the option register of select 0.
			const uint32_t n = (_addr - CSBARBT) >> 2;
			if ((_addr & 3) == (CSBARBT & 3))
				logChipSelectBaseAddressRegister(n, _val);
			else if ((_addr & 3) == (CSORBT & 3))
				logChipSelectOptionRegister(n, _val);
		}
	}

	void Sim::updateClock()
	{
		const uint16_t syncr = storedWord(SYNCR);
		const uint32_t w = (syncr >> 15) & 1;
		const uint32_t x = (syncr >> 14) & 1;
		const uint32_t y = (syncr >> 8) & 0x3F;
		const uint32_t s = 2 * w + x;

		// This is (Y + 1) * 2^(2W + X) * 4 * fext: SYNCR = 0x7F00 gives 64 * 2 * 4 * 32768 =
		// 16,777,216 Hz. The largest setting, 67,108,864 Hz, still fits 32 bits.
		const uint32_t fsys = ((y << s) + (1u << s)) * fext * 4;

		LOG("Fsys=" << fsys << "Hz / " << static_cast<float>(fsys * 0.000001) << "MHz, Fext=" << fext << "Hz, SYNCR=$" << hex16(syncr)
					<< ", W=" << hexn(w, 0) << ", X=" << hexn(x, 0) << ", Y=" << hexn(y, 0));

		m_fsys = fsys;
		updatePeriodicTimer();
	}

	void Sim::updatePeriodicTimer()
	{
		const uint16_t picr = storedWord(PICR);
		const uint16_t pitr = storedWord(PITR);

		// Level 0 switches the timer off: a zero period makes exec return early and leaves the
		// countdown where it stands.
		if (((picr >> 8) & 7) == 0)
		{
			m_pitPeriod = 0;
			return;
		}

		// At 8,388,608 Hz the clock ratio is 256, so PITR = 0x0010 gives 256 * 1 * 16 * 4 = 16384
		// cycles. A modulus of 0 also stops the timer.
		const uint32_t prescaler = (pitr & 0x100) ? 512 : 1;
		const uint32_t pitm = pitr & 0xFF;
		// A new period takes effect once the running countdown has expired.
		m_pitPeriod = (m_fsys / fext) * prescaler * pitm * 4;
	}

	void Sim::expirePeriodicTimer()
	{
		const uint16_t picr = storedWord(PICR);
		m_owner.injectInterrupt(static_cast<uint8_t>(picr), static_cast<uint8_t>((picr >> 8) & 7));
		m_pitCountdown += static_cast<int32_t>(m_pitPeriod);
	}

	void Sim::logChipSelectPinAssignments(uint16_t _value, uint32_t _firstPin, uint32_t _count) const
	{
		const char* reg = _firstPin == 0 ? "0" : "1";
		for (uint32_t i = 0; i < _count; ++i)
		{
			const ChipSelectPin& pin = g_chipSelectPins[_firstPin + i];
			// Two bits per pin from bit 0 up: CSPAR1 = 0x0004 has field 1 for its second pin,
			// ADDR20.
			const uint32_t field = (_value >> (2 * i)) & 3;
			LOG("CSPAR" << reg << ": " << pin.name << " = " << pin.functions[field < 2 ? field : 2]);
		}
	}

	void Sim::logChipSelectBaseAddressRegister(uint32_t _n, uint16_t _value) const
	{
		const uint32_t blockSize = g_blockSizes[_value & 7];
		// The upper 13 bits count 2 KB units: 0x0803 is base 0x80000 with size code 3, 64 KB.
		const uint32_t baseAddr = static_cast<uint32_t>(_value >> 3) * 2048;
		LOG("CSBAR" << chipSelectName(_n) << ", baseAddr=$" << hexn(baseAddr, 0) << ", blockSize=$" << hexn(blockSize, 0));
	}

	void Sim::logChipSelectOptionRegister(uint32_t _n, uint16_t _value) const
	{
		const uint32_t ipl = (_value >> 1) & 7;
		const std::string iplText = ipl == 0 ? std::string("All") : "Priority " + std::to_string(ipl);

		LOG("CSOR" << chipSelectName(_n) << ": AVEC=" << ((_value & 1) ? "On" : "Off") << ", IPL=" << iplText
				   << ", SPACE=" << g_spaces[(_value >> 4) & 3] << ", DSACK=" << dsackText((_value >> 6) & 0xF)
				   << ", STRB=" << ((_value & (1 << 10)) ? "DS" : "AS") << ", R/W=" << g_readWrite[(_value >> 11) & 3]
				   << ", BYTE=" << g_byteModes[(_value >> 13) & 3] << ", MODE=" << ((_value & 0x8000) ? "Sync" : "Async"));
	}
} // namespace mc68k
