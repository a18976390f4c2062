#pragma once

// The queued serial module. Its serial communication interface (SCI) carries the instrument's
// MIDI: the board queues received bytes with writeSciRxData, the firmware reads them one per
// SCDR read, and what the firmware transmits waits in the transmit queue until the board takes
// it with readSciTxData. Baud rates are not modelled: a received entry is flagged (RDRF) no
// sooner than 200 execution steps after the previous one was taken, and a transmission completes
// within two steps. The queued SPI runs its queue, sets its flags and raises its end-of-queue
// interrupt; the words it shifts reach no device. Port QS is read by the board.
//
// Threads: register accesses and exec run on the microcontroller thread. writeSciRxData and
// readSciTxData may be called from any thread; each takes one of the two queue locks for one
// queue operation and never blocks otherwise.

#include "dsp/core/growingRing.h"
#include "dsp/core/logRateLimiter.h"
#include "mcu/peripherals/peripheralBase.h"
#include "mcu/peripherals/port.h"

#include <atomic>
#include <vector>
#include <functional>
#include <mutex>

namespace mc68k
{
	class Mc68k;

	class Qsm final : public PeripheralBase<0xFFC00, 0x200>
	{
	public:
		static constexpr uint32_t QILR = 0xFFC04;
		static constexpr uint32_t QIVR = 0xFFC05;
		static constexpr uint32_t SCCR0 = 0xFFC08;
		static constexpr uint32_t SCCR1 = 0xFFC0A;
		static constexpr uint32_t SCSR = 0xFFC0C;
		static constexpr uint32_t SCDR = 0xFFC0E;
		static constexpr uint32_t PORTQS = 0xFFC15;
		static constexpr uint32_t PQSPAR = 0xFFC16;
		static constexpr uint32_t DDRQS = 0xFFC17;
		static constexpr uint32_t SPCR0 = 0xFFC18;
		static constexpr uint32_t SPCR1 = 0xFFC1A;
		static constexpr uint32_t SPCR2 = 0xFFC1C;
		static constexpr uint32_t SPCR3 = 0xFFC1E;
		static constexpr uint32_t SPSR = 0xFFC1F;
		static constexpr uint32_t transmitRam = 0xFFD20;

		// SCCR1 bits
		static constexpr uint16_t TIE = 1 << 7, TCIE = 1 << 6, RIE = 1 << 5, TE = 1 << 3, RE = 1 << 2;
		// SCSR bits
		static constexpr uint16_t TDRE = 1 << 8, TC = 1 << 7, RDRF = 1 << 6;
		// SPSR bits (byte register)
		static constexpr uint8_t SPIF = 1 << 7, HALTA = 1 << 5;

		// Execution steps between taking a received entry and flagging the next one.
		static constexpr uint32_t sciRxPacingSteps = 200;
		static constexpr uint8_t qspiIdle = 0xFF;

		explicit Qsm(Mc68k& _owner);

		uint8_t read8(uint32_t _addr) override;
		uint16_t read16(uint32_t _addr) override;
		void write8(uint32_t _addr, uint8_t _val) override;
		void write16(uint32_t _addr, uint16_t _val) override;
		// One tick per execution step, whatever the cycle count: QSPI, SCI transmit, SCI receive.
		void exec(uint32_t _cycles) override;
		// exec, without the call when a tick would change nothing: the queued SPI idle, no
		// transmission under way, no receive pacing and nothing received.
		void tick(uint32_t _cycles)
		{
			if (m_qspiQueueIndex == qspiIdle && m_sciTxState == 0 && m_sciRxPacing == 0 &&
				m_sciRxQueueEmpty.load(std::memory_order_acquire))
				return;
			exec(_cycles);
		}

		// A tick would change nothing, now and in every further tick until a register access or
		// a newly received entry: the tick's condition, and also a receiver that has nothing new
		// to report (off, or its byte already flagged with the transmitter found ready).
		bool ticksChangeNothing() const
		{
			if (m_qspiQueueIndex != qspiIdle || m_sciTxState != 0 || m_sciRxPacing != 0)
				return false;
			constexpr uint16_t flagged = RDRF | TDRE | TC;
			return m_sciRxQueueEmpty.load(std::memory_order_acquire) || !sccr1(RE) || (storedWord(SCSR) & flagged) == flagged;
		}

		// Board side, any thread: one received entry (a MIDI byte) for the firmware. A firmware
		// that does not read lets at most sciRxQueueLimit entries wait: the oldest then make room,
		// counted and logged (once a second at most).
		void writeSciRxData(uint16_t _value);
		static constexpr size_t sciRxQueueLimit = size_t{1} << 20;
		uint64_t getSciRxDropped() const { return m_sciRxDropped.load(std::memory_order_relaxed); }
		// Board side, any thread: nothing received is waiting for the firmware.
		bool isSciRxQueueEmpty() const { return m_sciRxQueueEmpty.load(std::memory_order_acquire); }
		// Called on the microcontroller thread whenever the firmware has taken the last waiting
		// received entry, outside the queue's lock, so that the board can put the next message on
		// the line. Install before the microcontroller runs; none installed: nothing is called.
		void setSciRxDrainedCallback(std::function<void()> _callback) { m_sciRxDrained = std::move(_callback); }
		// Board side, any thread: everything transmitted since the previous call, oldest first;
		// what _out held before is discarded, its capacity kept. While nobody collects, at most
		// sciTxQueueLimit entries wait: the oldest then make room, counted and logged (once a
		// second at most).
		void readSciTxData(std::vector<uint16_t>& _out);
		static constexpr size_t sciTxQueueLimit = size_t{1} << 20;
		uint64_t getSciTxDropped() const { return m_sciTxDropped.load(std::memory_order_relaxed); }

		Port& getPortQS() { return m_portQS; }
		const Port& getPortQS() const { return m_portQS; }

		uint8_t getQspiQueueIndex() const { return m_qspiQueueIndex; }

	private:
		uint16_t popSciRxData();
		void writeSciTxData(uint16_t _value);
		void injectSciInterrupt();
		void injectQspiInterrupt();
		uint8_t qspiInterruptVector() const { return static_cast<uint8_t>(storedByte(QIVR) | 1); }
		uint8_t qspiInterruptLevel() const { return static_cast<uint8_t>((storedByte(QILR) >> 3) & 7); }

		bool sccr1(uint16_t _bit) const { return storedWord(SCCR1) & _bit; }
		bool mstr() const { return storedWord(SPCR0) & 0x8000; }
		bool halt() const { return storedByte(SPCR3) & 1; }
		void setSpsrBits(uint8_t _bits) { storeByte(SPSR, static_cast<uint8_t>(storedByte(SPSR) | _bits)); }

		void startQspi(bool _fromEntryZero);
		void stopQspi();
		void execQspi();
		void qspiQueueEnd();

		Mc68k& m_owner;
		Port m_portQS;
		uint8_t m_qspiQueueIndex = qspiIdle;
		int32_t m_qspiDelay = 0;
		std::mutex m_sciTxMutex;
		dsp56k::GrowingRing<uint16_t> m_sciTxQueue;
		std::atomic<uint64_t> m_sciTxDropped{0};
		dsp56k::LogRateLimiter m_sciTxDroppedLog; // under m_sciTxMutex
		std::mutex m_sciRxMutex;
		// Written by the audio side: keeps its capacity, so that steady traffic allocates nothing.
		dsp56k::GrowingRing<uint16_t> m_sciRxQueue;
		std::atomic<uint64_t> m_sciRxDropped{0};
		dsp56k::LogRateLimiter m_sciRxDroppedLog; // under m_sciRxMutex
		std::atomic<bool> m_sciRxQueueEmpty{true};
		std::function<void()> m_sciRxDrained;
		uint32_t m_sciRxPacing = 0;
		uint16_t m_sciTxState = 0; // 2 data just written, 1 shifting, 0 idle
	};
} // namespace mc68k
