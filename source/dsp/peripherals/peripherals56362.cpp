/*
 * Routes X peripheral accesses to the timers, the serial audio interface, its clock, the host port
 * and the DMA channels, with a word array behind addresses that have no block. read and write
 * first make up for skipped ticks, then decode: repeated register blocks by arithmetic, single
 * registers by a switch. exec steps the blocks, getQuietInstructions says how long those steps may
 * be skipped, and catchUpQuietTicks replays their effect on the clock and timers. A change that
 * could cut such a span short has to end it, as write and disableTimers do.
 */
#include "dsp/peripherals/peripherals56362.h"

#include "dsp/core/disassembler.h"
#include "dsp/core/dsp.h"
#include "dsp/core/logging.h"

namespace dsp56k
{
	namespace
	{
		// Timer n's block of four starts at $FFFF8C - 4n: TCR, TCPR, TLR, TCSR.
		uint32_t timerOf(TWord _address)
		{
			// Valid only for 0xffff84 to 0xffff8f; a lower address would wrap the unsigned
			// subtraction. 0xffff8f gives 2 - 11 / 4 = 0 and 0xffff84 gives 2 - 0 = 2.
			return 2 - (_address - 0xffff84) / 4;
		}
		// DMA channel n's block of four starts at $FFFFEC - 4n: DCR, DCO, DDR, DSR.
		uint32_t dmaChannelOf(TWord _address)
		{
			// Valid only for 0xffffd8 to 0xffffef. 0xffffec gives 5 - 20 / 4 = 0, and 0xffffdb
			// gives 5 - 3 / 4 = 5.
			return 5 - (_address - 0xffffd8) / 4;
		}
	} // namespace

	Peripherals56362::Peripherals56362()
		: m_dma(*this), m_esaiClock(*this), m_esai(*this, MemArea_X, &m_dma), m_hdi08(*this), m_timers(*this)
	{
		// The clock is a member declared before m_esai and so is constructed first; the two are
		// linked here, once both exist.
		m_esaiClock.setEsaiDivider(&m_esai, 0);
	}

	TWord Peripherals56362::read(TWord _address, uint32_t _instructionId)
	{
		// A register a skipped tick would have changed (the clock's frame-sync answers) reads as
		// if it had run.
		DSP* dsp = getDSP();
		// Without a DSP there are no skipped ticks to make up for, so the register is read
		// directly.
		if (dsp)
			dsp->catchUpQuietTicks();
		return readRegister(_address, _instructionId);
	}

	void Peripherals56362::write(TWord _address, TWord _value)
	{
		// The catch-up has to come before the write: the skipped ticks belong to the time when the
		// old register values still held.
		DSP* dsp = getDSP();
		if (dsp)
			dsp->catchUpQuietTicks();
		writeRegister(_address, _value);
		// Whatever the write changed, the next tick is an ordinary one.
		if (dsp)
			dsp->endQuietTicks();
	}

	void Peripherals56362::disableTimers()
	{
		// exec stops stepping the timers and getQuietInstructions stops asking them. The running
		// quiet span was worked out with the timers included, so it is ended for a new one to be
		// computed.
		m_timersDisabled = true;
		if (DSP* dsp = getDSP())
			dsp->endQuietTicks();
	}

	TWord Peripherals56362::readRegister(TWord _address, uint32_t _instructionId)
	{
		if (!isInPeripheralSpace(_address))
		{
			logOutside("read", _address);
			return 0;
		}
		// The low two bits of the offset pick the register within the block. 0xffff8a has offset
		// 6: timer 2 - 6 / 4 = 1, register 6 & 3 = 2, which is TLR.
		if (_address >= 0xffff84 && _address <= 0xffff8f)
			return m_timers.get(timerOf(_address), static_cast<Timers::Register>((_address - 0xffff84) & 3));
		if (_address >= 0xffffa8 && _address <= 0xffffab)
			return m_esai.readRX(_address - 0xffffa8);
		if (_address >= 0xffffd8 && _address <= 0xffffef)
		{
			// Same scheme as the timers, with the channels also descending as addresses rise:
			// 0xffffe5 has offset 13, so channel 5 - 3 = 2 and register 1, DCO.
			auto& c = m_dma.getChannel(dmaChannelOf(_address));
			switch ((_address - 0xffffd8) & 3)
			{
			case 0:
				return c.getDCR();
			case 1:
				return c.dco();
			case 2:
				return c.ddr();
			default:
				return c.dsr();
			}
		}
		// The offset registers lie in reverse order: 0xfffff0 is number 3 and 0xfffff3 is number
		// 0.
		if (_address >= 0xfffff0 && _address <= 0xfffff3)
			return m_dma.dor(0xfffff3 - _address);

		switch (_address)
		{
		case 0xffff82:
			return m_timers.getTPCR();
		case 0xffff83:
			return m_timers.getTPLR();
		// These read as 0 without a log line, whatever a program wrote to them before.
		case 0xffff93:
		case 0xffff94:
		case 0xffffbe:
			return 0;
		case 0xffffac:
			return m_esaiClock.getRemainingInstructionsForFrameSync(0);
		case 0xffffad:
			return m_esaiClock.getRemainingInstructionsForFrameSync(1);
		case 0xffffb3:
			return m_esai.readStatusRegister();
		case 0xffffb5:
			return m_esai.readTransmitControlRegister();
		case 0xffffb6:
			return m_esai.readTransmitClockControlRegister();
		case 0xffffb7:
			return m_esai.readReceiveControlRegister();
		case 0xffffb8:
			return m_esai.readReceiveClockControlRegister();
		case 0xffffb9:
			return m_esai.readTSMA();
		case 0xffffba:
			return m_esai.readTSMB();
		case 0xffffc2:
			return m_hdi08.readControlRegister();
		case 0xffffc3:
			return m_hdi08.readStatusRegister();
		case 0xffffc4:
			return m_hdi08.readPortControlRegister();
		case 0xffffc6:
			return m_hdi08.readRX(_instructionId);
		case 0xffffc8:
			return m_hdi08.readHDDR();
		case 0xffffc9:
			return m_hdi08.readHDR();
		case 0xfffff4:
			return m_dma.getDSTR();
		case 0xfffff5:
			// A constant, so a write to this address, which lands in the word array, never changes
			// what is read.
			return IdentificationWord;
		// Address attributes, interrupt priorities and one register the firmware polls: plain
		// words, read back silently.
		case 0xffffd5:
		case 0xfffff6:
		case 0xfffff7:
		case 0xfffff8:
		case 0xfffff9:
		case 0xfffffe:
		case 0xffffff:
			return mem(_address);
		default:
			return readUnmodelled(_address);
		}
	}

	TWord* Peripherals56362::getRegisterPointer(TWord _address)
	{
		// The range starts at 0xffff82 so that TPCR and TPLR, which belong to no single timer, are
		// covered too. Any other address is left to the DMA controller to answer.
		if (_address >= 0xffff82 && _address <= 0xffff8f)
			return m_timers.getRegisterPointer(_address);
		return m_dma.getRegisterPointer(_address);
	}

	IPeripherals::DirectRead Peripherals56362::getDirectRead(TWord _address)
	{
		// A direct read bypasses readStatusRegister, so the flag goes along with the storage;
		// without it the status would be read but not marked as read.
		if (_address == 0xffffb3)
			return {m_esai.statusRegisterStorage(), m_esai.statusReadFlag()};
		return IPeripherals::getDirectRead(_address);
	}

	void Peripherals56362::writeRegister(TWord _address, TWord _value)
	{
		if (!isInPeripheralSpace(_address))
		{
			logOutside("write", _address);
			return;
		}
		if (_address >= 0xffff84 && _address <= 0xffff8f)
		{
			const uint32_t n = timerOf(_address);
			switch ((_address - 0xffff84) & 3)
			{
			case Timers::RegTCR:
				return m_timers.writeTCR(n, _value);
			case Timers::RegTCPR:
				return m_timers.writeTCPR(n, _value);
			case Timers::RegTLR:
				return m_timers.writeTLR(n, _value);
			default:
				return m_timers.writeTCSR(n, _value);
			}
		}
		// Six transmit registers take writes here, while the receive side in readRegister has
		// four, at 0xffffa8 to 0xffffab.
		if (_address >= 0xffffa0 && _address <= 0xffffa5)
			return m_esai.writeTX(_address - 0xffffa0, _value);
		if (_address >= 0xffffd8 && _address <= 0xffffef)
		{
			auto& c = m_dma.getChannel(dmaChannelOf(_address));
			switch ((_address - 0xffffd8) & 3)
			{
			case 0:
				// Only the control register goes through a method, as the channel has to act on
				// it; the other three are plain storage written by reference.
				return c.writeControl(_value);
			case 1:
				c.dco() = _value;
				return;
			case 2:
				c.ddr() = _value;
				return;
			default:
				c.dsr() = _value;
				return;
			}
		}
		if (_address >= 0xfffff0 && _address <= 0xfffff3)
		{
			m_dma.dor(0xfffff3 - _address) = _value;
			return;
		}

		switch (_address)
		{
		case 0xffff82:
			return m_timers.writeTPCR(_value);
		case 0xffff83:
			return m_timers.writeTPLR(_value);
		case 0xffff91:
			// The serial host interface is not modelled; the firmware's clearing of it is taken
			// as the sign that it wants no timers.
			if (_value == 0)
			{
				LOG_LIMITED(m_shiLog, "Periph write @ SHI HCSR = " << HEXN(_value, 6) << ", timers disabled");
				// Unlike disableTimers, this needs no endQuietTicks of its own, because write
				// calls it after every register write.
				m_timersDisabled = true;
			}
			return;
		// Writes to these three are dropped without a log line and without being stored.
		case 0xffff93:
		case 0xffff94:
		case 0xffffd2:
			return;
		case 0xffffb3:
			return m_esai.writeStatusRegister(_value);
		case 0xffffb4:
			return m_esai.writeControlRegister(_value);
		case 0xffffb5:
			return m_esai.writeTransmitControlRegister(_value);
		case 0xffffb6:
			return m_esai.writeTransmitClockControlRegister(_value);
		case 0xffffb7:
			return m_esai.writeReceiveControlRegister(_value);
		case 0xffffb8:
			return m_esai.writeReceiveClockControlRegister(_value);
		case 0xffffb9:
			return m_esai.writeTSMA(_value);
		case 0xffffba:
			return m_esai.writeTSMB(_value);
		case 0xffffc2:
			return m_hdi08.writeControlRegister(_value);
		case 0xffffc3:
			return m_hdi08.writeStatusRegister(_value);
		case 0xffffc4:
			return m_hdi08.writePortControlRegister(_value);
		case 0xffffc7:
			return m_hdi08.writeTX(_value);
		case 0xffffc8:
			return m_hdi08.writeHDDR(_value);
		case 0xffffc9:
			return m_hdi08.writeHDR(_value);
		case 0xffffd5:
		// The interrupt priorities, which every hardware reset writes: plain words, as they read.
		case 0xfffffe:
		case 0xffffff:
			mem(_address) = _value;
			return;
		case 0xfffffd:
			// Writing the value already set is skipped, so a program repeating it does not make
			// the clock apply it again.
			if (_value != m_esaiClock.getPCTL())
				m_esaiClock.setPCTL(_value);
			return;
		default:
			return writeUnmodelled(_address, _value);
		}
	}

	void Peripherals56362::logOutside(const char* _access, TWord _address)
	{
		// One limiter serves all such addresses, since an address outside the space has no slot in
		// the per-register arrays.
		uint64_t more = 0;
		if (m_outsideLog.allow(more))
			LOG("Periph " << _access << " @ " << HEX(_address) << ": outside the peripheral space, ignored" << LOG_REPEATS(more));
	}

	TWord Peripherals56362::readUnmodelled(TWord _address)
	{
		// The array index is the address minus Base, 0 to 127, which relies on the range check at
		// the top of readRegister. The word is returned whether or not the line is logged.
		const TWord value = mem(_address);
		uint64_t more = 0;
		if (m_unmodelledReadLog[_address - Base].allow(more))
			LOG("Periph read @ " << HEX(_address) << ": returning (0x" << HEXN(value, 6) << ")" << LOG_REPEATS(more));
		return value;
	}

	void Peripherals56362::writeUnmodelled(TWord _address, TWord _value)
	{
		uint64_t more = 0;
		if (m_unmodelledWriteLog[_address - Base].allow(more))
			LOG("Periph write @ " << HEX(_address) << ": 0x" << HEXN(_value, 6) << LOG_REPEATS(more));
		// Stored even when the limiter holds the log line back, so that a later read gives the
		// value.
		mem(_address) = _value;
	}

	uint32_t Peripherals56362::getQuietInstructions()
	{
		// One busy block is enough to forbid skipping. Disabled timers are not asked, because exec
		// would not step them anyway.
		if (!m_dma.isIdle() || !m_hdi08.isQuiet() || (!m_timersDisabled && !m_timers.isQuiet()))
			return 0;
		// With the other blocks idle, only the clock limits how many instructions may pass before
		// the next tick that counts.
		return m_esaiClock.getQuietInstructions();
	}

	void Peripherals56362::catchUpQuietTicks(const uint32_t _lastTickIctr)
	{
		// Clock before timers, the same order as in exec.
		m_esaiClock.catchUp(_lastTickIctr);
		m_timers.catchUp(_lastTickIctr);
	}

	void Peripherals56362::exec()
	{
		m_esaiClock.exec();
		m_hdi08.exec();
		if (!m_timersDisabled)
			m_timers.exec();
		// The DMA comes last, after the other blocks have taken their step of this tick.
		m_dma.exec();
	}

	void Peripherals56362::reset()
	{
		m_hdi08.reset();
	}

	void Peripherals56362::terminate()
	{
		m_hdi08.terminate();
		m_esai.terminate();
	}

	void Peripherals56362::setSymbols(Disassembler& _d)
	{
		struct Name
		{
			TWord address;
			const char* name;
		};

		// The names get the prefix int_ below, so 0x18 appears as int_dma0 in program space.
		static constexpr Name vectors[] = {
			{0x00, "reset"},	  {0x02, "stackerror"}, {0x04, "illegal"},	  {0x06, "debug"},		{0x08, "trap"},
			{0x0a, "nmi"},		  {0x0c, "reserved0C"}, {0x0e, "reserved0E"}, {0x10, "irqA"},		{0x12, "irqB"},
			{0x14, "irqC"},		  {0x16, "irqD"},		{0x18, "dma0"},		  {0x1a, "dma1"},		{0x1c, "dma2"},
			{0x1e, "dma3"},		  {0x20, "dma4"},		{0x22, "dma5"},		  {0x24, "reserved24"}, {0x26, "reserved26"},
			{0x4c, "reserved4c"}, {0x4e, "reserved4e"}, {0x50, "reserved50"}, {0x52, "reserved52"}, {0x66, "reserved66"},
		};
		for (const auto& v : vectors)
			_d.addSymbol(Disassembler::SymbolP, v.address, std::string("int_") + v.name);

		m_esai.setSymbols(_d);
		m_hdi08.setSymbols(_d);

		// Some of these registers have no block behind them and are plain words, M_BCR at 0xfffffb
		// for one; they are named all the same so that listings stay readable.
		static constexpr Name registers[] = {
			{0xffff8f, "M_TCSR0"}, {0xffff8e, "M_TLR0"},  {0xffff8d, "M_TCPR0"}, {0xffff8c, "M_TCR0"},	{0xffff8b, "M_TCSR1"},
			{0xffff8a, "M_TLR1"},  {0xffff89, "M_TCPR1"}, {0xffff88, "M_TCR1"},	 {0xffff87, "M_TCSR2"}, {0xffff86, "M_TLR2"},
			{0xffff85, "M_TCPR2"}, {0xffff84, "M_TCR2"},  {0xffff83, "M_TPLR"},	 {0xffff82, "M_TPCR"},	{0xfffff9, "M_AAR0"},
			{0xfffff8, "M_AAR1"},  {0xfffff7, "M_AAR2"},  {0xfffff6, "M_AAR3"},	 {0xffffd8, "M_DCR5"},	{0xffffd9, "M_DCO5"},
			{0xffffda, "M_DDR5"},  {0xffffdb, "M_DSR5"},  {0xffffdc, "M_DCR4"},	 {0xffffdd, "M_DCO4"},	{0xffffde, "M_DDR4"},
			{0xffffdf, "M_DSR4"},  {0xffffe0, "M_DCR3"},  {0xffffe1, "M_DCO3"},	 {0xffffe2, "M_DDR3"},	{0xffffe3, "M_DSR3"},
			{0xffffe4, "M_DCR2"},  {0xffffe5, "M_DCO2"},  {0xffffe6, "M_DDR2"},	 {0xffffe7, "M_DSR2"},	{0xffffe8, "M_DCR1"},
			{0xffffe9, "M_DCO1"},  {0xffffea, "M_DDR1"},  {0xffffeb, "M_DSR1"},	 {0xffffec, "M_DCR0"},	{0xffffed, "M_DCO0"},
			{0xffffee, "M_DDR0"},  {0xffffef, "M_DSR0"},  {0xfffff0, "M_DOR3"},	 {0xfffff1, "M_DOR2"},	{0xfffff2, "M_DOR1"},
			{0xfffff3, "M_DOR0"},  {0xfffff4, "M_DSTR"},  {0xfffff5, "M_IDR"},	 {0xfffffa, "M_DCR"},	{0xfffffb, "M_BCR"},
			{0xfffffc, "M_OGDB"},  {0xfffffd, "M_PCTL"},  {0xfffffe, "M_IPRP"},	 {0xffffff, "M_IPRC"},	{0xffff90, "M_HCKR"},
			{0xffff91, "M_HCSR"},
		};
		for (const auto& r : registers)
			_d.addSymbol(Disassembler::SymbolX, r.address, r.name);

		// The address member holds a bit mask here. Fields are listed next to their single bits:
		// M_BNC, 0xf00, is M_BNC0 to M_BNC3 together, 0x100 + 0x200 + 0x400 + 0x800.
		static constexpr Name attributeBits[] = {
			{0x3, "M_BAT"},		   {0x1, "M_BAT0"},		  {0x2, "M_BAT1"},	   {0x4, "M_BAAP"},		 {0x8, "M_BPEN"},
			{0x10, "M_BXEN"},	   {0x20, "M_BYEN"},	  {0x40, "M_BAM"},	   {0x80, "M_BPAC"},	 {0xf00, "M_BNC"},
			{0x100, "M_BNC0"},	   {0x200, "M_BNC1"},	  {0x400, "M_BNC2"},   {0x800, "M_BNC3"},	 {0xfff000, "M_BAC"},
			{0x1000, "M_BAC0"},	   {0x2000, "M_BAC1"},	  {0x4000, "M_BAC2"},  {0x8000, "M_BAC3"},	 {0x10000, "M_BAC4"},
			{0x20000, "M_BAC5"},   {0x40000, "M_BAC6"},	  {0x80000, "M_BAC7"}, {0x100000, "M_BAC8"}, {0x200000, "M_BAC9"},
			{0x400000, "M_BAC10"}, {0x800000, "M_BAC11"},
		};
		// The four attribute registers share one bit layout, so the whole table is added for each
		// address.
		for (TWord aar = 0xfffff6; aar <= 0xfffff9; ++aar)
		{
			for (const auto& b : attributeBits)
				_d.addEquate(Disassembler::SymbolX, aar, b.address, b.name);
		}
	}
} // namespace dsp56k
