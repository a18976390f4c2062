// The queued serial module: SCI receive pacing and transmit, the QSPI queue, port QS, and the
// board's MIDI queues used from another thread.

#include "testBoard.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using mc68k::Qsm;
using mc68kTest::LogCapture;
using mc68kTest::TestBoard;

namespace
{
	// A stopped CPU under mask 7: every step is one tick and interrupts stay queued for the
	// test to see.
	struct QsmFixture : ::testing::Test
	{
		TestBoard mc;
		Qsm& qsm = mc.getQsm();

		QsmFixture()
		{
			mc.prepare(0x1000, 7);
			mc.cpu().stopped = 1;
		}

		uint16_t scsr() const { return qsm.storedWord(Qsm::SCSR); }
		uint8_t spsr() const { return qsm.storedByte(Qsm::SPSR); }
		uint16_t spcr1() const { return qsm.storedWord(Qsm::SPCR1); }

		// Vectors queued at the level, oldest first (taken from the queue).
		std::vector<uint32_t> drain(uint8_t _level)
		{
			std::vector<uint32_t> v;
			for (uint32_t x; (x = mc.acknowledgeInterrupt(_level)) != 0xFFFFFFFFu;)
				v.push_back(x);
			return v;
		}

		// Steps until RDRF is set, at most _limit; returns the number of steps taken.
		uint32_t stepsUntilRdrf(uint32_t _limit)
		{
			for (uint32_t s = 1; s <= _limit; ++s)
			{
				mc.exec();
				if (scsr() & Qsm::RDRF)
					return s;
			}
			return 0;
		}

		std::vector<uint16_t> transmitted()
		{
			std::vector<uint16_t> out;
			qsm.readSciTxData(out);
			return out;
		}
	};
} // namespace

TEST_F(QsmFixture, ResetValues)
{
	EXPECT_EQ(mc.read8(0xFFC05), 0x0F);
	EXPECT_EQ(mc.read8(0xFFC04), 0x00);
	EXPECT_EQ(scsr(), 0x0180);
	EXPECT_EQ(spcr1(), 0x0404);
	EXPECT_EQ(spsr(), 0x80);
	EXPECT_EQ(qsm.getQspiQueueIndex(), Qsm::qspiIdle);
}

TEST_F(QsmFixture, ReceivedBytesArePacedTwoHundredStepsApart)
{
	mc.write16(Qsm::SCCR1, Qsm::RE | Qsm::RIE);
	mc.write8(Qsm::QILR, 0x04);
	mc.write8(Qsm::QIVR, 0x40);
	for (const uint16_t b : {0x90, 0x3C, 0x7F})
		qsm.writeSciRxData(b);

	EXPECT_EQ(stepsUntilRdrf(10), 1u); // at the first tick
	EXPECT_EQ(drain(4), (std::vector<uint32_t>{0x40}));

	EXPECT_EQ(mc.read16(Qsm::SCDR), 0x90);
	EXPECT_FALSE(scsr() & Qsm::RDRF);
	// The read counts as part of the next step; the second byte is flagged at the end of the
	// 200th step after it.
	EXPECT_EQ(stepsUntilRdrf(500), 201u);
	EXPECT_EQ(drain(4), (std::vector<uint32_t>{0x40}));

	mc.run(37); // RDRF stays set while the firmware does not read: no new interrupt
	EXPECT_TRUE(drain(4).empty());
	EXPECT_EQ(mc.read8(Qsm::SCDR + 1), 0x3C);
	EXPECT_EQ(stepsUntilRdrf(500), 201u);
	EXPECT_EQ(mc.read16(Qsm::SCDR), 0x7F);
	EXPECT_EQ(stepsUntilRdrf(500), 0u); // nothing left
	EXPECT_EQ(drain(4), (std::vector<uint32_t>{0x40}));
}

TEST_F(QsmFixture, EverySerialDataReadTakesItsOwnEntry)
{
	for (const uint16_t v : {0x1234, 0x0056, 0x0078})
		qsm.writeSciRxData(v);
	EXPECT_EQ(mc.read8(Qsm::SCDR), 0x12);	  // high byte of the first entry
	EXPECT_EQ(mc.read8(Qsm::SCDR + 1), 0x56); // low byte of the second
	EXPECT_EQ(mc.read16(Qsm::SCDR), 0x78);
	EXPECT_EQ(mc.read16(Qsm::SCDR), 0x00); // empty: 0 and no change
}

// The board refills the receive queue when the firmware has taken its last entry: it hears of
// that once per emptying (not for reads of an empty queue), outside the lock, and what it puts in
// then is paced as an entry that had been waiting.
TEST_F(QsmFixture, TakingTheLastReceivedEntryLetsTheBoardRefill)
{
	mc.write16(Qsm::SCCR1, Qsm::RE);
	std::vector<bool> emptyAtCall;
	qsm.setSciRxDrainedCallback(
		[&]
		{
			emptyAtCall.push_back(qsm.isSciRxQueueEmpty());
			if (emptyAtCall.size() == 1)
				qsm.writeSciRxData(0x33);
		});
	qsm.writeSciRxData(0x11);
	qsm.writeSciRxData(0x22);
	EXPECT_EQ(mc.read16(Qsm::SCDR), 0x11);
	EXPECT_TRUE(emptyAtCall.empty());
	EXPECT_EQ(mc.read8(Qsm::SCDR + 1), 0x22);
	EXPECT_EQ(emptyAtCall, std::vector<bool>{true});
	EXPECT_FALSE(qsm.isSciRxQueueEmpty());
	EXPECT_EQ(stepsUntilRdrf(500), 201u);
	EXPECT_EQ(mc.read16(Qsm::SCDR), 0x33);
	EXPECT_EQ(mc.read16(Qsm::SCDR), 0x00);
	EXPECT_EQ(emptyAtCall, (std::vector<bool>{true, true}));
}

// A firmware that never reads must not let the queue grow without bound: past the limit the
// oldest bytes go, counted and logged, and the newest wait in order.
// A firmware that does not read, or a board that does not collect: each queue keeps its newest
// bytes within its limit, counts the rest and says so once.
TEST_F(QsmFixture, FullSerialQueuesDropTheirOldestBytes)
{
	LogCapture log;
	const size_t extra = 5;
	for (size_t i = 0; i < Qsm::sciRxQueueLimit + extra; ++i)
		qsm.writeSciRxData(static_cast<uint16_t>(i & 0xFF));
	EXPECT_EQ(qsm.getSciRxDropped(), extra);
	EXPECT_EQ(log.count("Serial receive queue full"), 1u);
	EXPECT_EQ(mc.read16(Qsm::SCDR), extra & 0xFF) << "the oldest kept byte comes first";

	mc.write16(Qsm::SCCR1, Qsm::TE);
	for (size_t i = 0; i < Qsm::sciTxQueueLimit + extra; ++i)
		mc.write16(Qsm::SCDR, static_cast<uint16_t>(i & 0xFF));
	EXPECT_EQ(qsm.getSciTxDropped(), extra);
	EXPECT_EQ(log.count("Serial transmit queue full"), 1u);
	const auto out = transmitted();
	ASSERT_EQ(out.size(), Qsm::sciTxQueueLimit);
	EXPECT_EQ(out.front(), extra & 0xFF) << "the oldest kept byte comes first";
	EXPECT_EQ(out.back(), (Qsm::sciTxQueueLimit + extra - 1) & 0xFF);
}

TEST_F(QsmFixture, ReceptionWaitsForTheReceiverToBeEnabled)
{
	qsm.writeSciRxData(0xF8);
	mc.run(300);
	EXPECT_FALSE(scsr() & Qsm::RDRF);
	mc.write16(Qsm::SCCR1, Qsm::RE);
	EXPECT_EQ(stepsUntilRdrf(10), 1u);
	EXPECT_TRUE(drain(0).empty()); // ILSCI 0: never queued
}

TEST_F(QsmFixture, AnEmptyReadDoesNotStartThePacing)
{
	mc.write16(Qsm::SCCR1, Qsm::RE);
	EXPECT_EQ(mc.read16(Qsm::SCDR), 0);
	mc.exec();
	qsm.writeSciRxData(0x01);
	EXPECT_EQ(stepsUntilRdrf(10), 1u);
}

TEST_F(QsmFixture, TransmitCompletesWithinTwoSteps)
{
	mc.write16(Qsm::SCCR1, Qsm::TE | Qsm::TCIE);
	mc.write8(Qsm::QILR, 0x03);
	mc.write8(Qsm::QIVR, 0x51); // the SCI uses the vector with bit 0 clear
	mc.write16(Qsm::SCSR, 0x0000);
	qsm.writeSciRxData(0x66);

	mc.write16(Qsm::SCDR, 0x00F7);
	EXPECT_EQ(transmitted(), (std::vector<uint16_t>{0x00F7}));
	mc.exec();
	EXPECT_EQ(scsr() & (Qsm::TDRE | Qsm::TC), Qsm::TDRE);
	EXPECT_TRUE(drain(3).empty()); // TIE clear
	mc.exec();
	EXPECT_EQ(scsr() & (Qsm::TDRE | Qsm::TC), Qsm::TDRE | Qsm::TC);
	EXPECT_EQ(drain(3), (std::vector<uint32_t>{0x50}));

	EXPECT_EQ(mc.read16(Qsm::SCDR), 0x66); // the transmit took no received byte
}

TEST_F(QsmFixture, ByteWritesTransmitAtTheHighAddressOnly)
{
	mc.write16(Qsm::SCCR1, Qsm::TE);
	mc.write8(Qsm::SCDR, 0xC3);
	mc.write8(Qsm::SCDR + 1, 0x5A); // stored, not sent
	EXPECT_EQ(qsm.storedByte(Qsm::SCDR + 1), 0x5A);
	EXPECT_EQ(transmitted(), (std::vector<uint16_t>{0xC3}));

	mc.write16(Qsm::SCCR1, 0); // transmitter off: dropped
	mc.write16(Qsm::SCDR, 0x0011);
	mc.write8(Qsm::SCDR, 0x22);
	EXPECT_TRUE(transmitted().empty());
}

TEST_F(QsmFixture, CollectingTheTransmitQueueReplacesTheCallersQueue)
{
	mc.write16(Qsm::SCCR1, Qsm::TE);
	for (const uint16_t v : {1, 2, 3})
		mc.write16(Qsm::SCDR, v);
	std::vector<uint16_t> out{9, 9};
	qsm.readSciTxData(out);
	EXPECT_EQ(out, (std::vector<uint16_t>{1, 2, 3}));
	qsm.readSciTxData(out);
	EXPECT_TRUE(out.empty());
}

TEST_F(QsmFixture, RaisingTieInterruptsAtOnce)
{
	mc.write8(Qsm::QILR, 0x02);
	mc.write8(Qsm::QIVR, 0x60);
	mc.write16(Qsm::SCCR1, Qsm::TIE);
	EXPECT_EQ(drain(2), (std::vector<uint32_t>{0x60}));
	mc.write16(Qsm::SCCR1, Qsm::TIE | Qsm::TE); // still set: nothing
	EXPECT_TRUE(drain(2).empty());
	mc.write8(Qsm::SCCR1 + 1, 0x00);
	mc.write8(Qsm::SCCR1 + 1, Qsm::TIE); // the byte form too
	EXPECT_EQ(drain(2), (std::vector<uint32_t>{0x60}));
	EXPECT_EQ(qsm.storedWord(Qsm::SCCR1), Qsm::TIE);

	mc.write16(Qsm::SCCR1, Qsm::TIE | Qsm::TE); // with TIE a finished write interrupts
	mc.write16(Qsm::SCDR, 0x0001);
	mc.run(2);
	EXPECT_EQ(drain(2), (std::vector<uint32_t>{0x60}));
}

TEST_F(QsmFixture, StatusReadsAlwaysShowTheTransmitterReady)
{
	mc.write16(Qsm::SCSR, 0x0000);
	EXPECT_EQ(mc.read8(Qsm::SCSR), 0x01);
	EXPECT_EQ(scsr(), 0x0180);
	mc.write16(Qsm::SCSR, 0x0000);
	EXPECT_EQ(mc.read16(Qsm::SCSR), 0x0180);
}

TEST_F(QsmFixture, PortQs)
{
	LogCapture log;
	auto& qs = qsm.getPortQS();
	mc.write8(Qsm::DDRQS, 0xF0);
	mc.write8(Qsm::PORTQS, 0xAA);
	qs.setInputPins(0x05);
	EXPECT_EQ(mc.read8(Qsm::PORTQS), 0xA5);
	mc.write8(Qsm::PQSPAR, 0x0F);
	EXPECT_EQ(qs.getGpioMask(), 0xF0);
	mc.write16(Qsm::PQSPAR, 0x8003); // pin assignment from the high byte, direction from the low
	EXPECT_EQ(qs.getGpioMask(), 0x7F);
	EXPECT_EQ(qs.getDirection(), 0x03);
	EXPECT_EQ(log.lines(), (std::vector<std::string>{"Set DDRQS to f0", "Set PortQS to aa", "Set PQSPAR to 0f", "Set PQSPAR to 8003"}));
}

TEST_F(QsmFixture, QspiRunsItsQueueAndInterruptsOnce)
{
	mc.write8(Qsm::QILR, 0x28); // QSPI level 5
	mc.write8(Qsm::QIVR, 0x70);
	mc.write16(Qsm::SPCR0, 0x8003);				 // MSTR, SPBR 3
	mc.write16(Qsm::SPCR2, 0x8000 | 0x0400 | 2); // SPIFIE, ENDQP 4, NEWQP 2
	mc.write8(Qsm::SPSR, 0x00);
	mc.write8(Qsm::SPCR1, 0x84); // SPE

	std::vector<uint32_t> transferTicks, cptqp;
	uint8_t lastIndex = qsm.getQspiQueueIndex();
	EXPECT_EQ(lastIndex, 2);
	for (uint32_t t = 1; t <= 40; ++t)
	{
		mc.exec();
		if (qsm.getQspiQueueIndex() != lastIndex)
		{
			transferTicks.push_back(t);
			cptqp.push_back(spsr() & 0x0F);
			lastIndex = qsm.getQspiQueueIndex();
		}
	}
	EXPECT_EQ(transferTicks, (std::vector<uint32_t>{1, 8, 15}));
	EXPECT_EQ(cptqp, (std::vector<uint32_t>{2, 3, 4}));
	EXPECT_EQ(qsm.getQspiQueueIndex(), Qsm::qspiIdle);
	EXPECT_TRUE(spsr() & Qsm::SPIF);
	EXPECT_FALSE(spcr1() & 0x8000);
	EXPECT_EQ(drain(5), (std::vector<uint32_t>{0x71}));
}

TEST_F(QsmFixture, QspiWrapsAroundWithoutQueueingASecondPendingInterrupt)
{
	mc.write8(Qsm::QILR, 0x28);
	mc.write8(Qsm::QIVR, 0x70);
	mc.write16(Qsm::SPCR0, 0x8000);						  // MSTR, no spacing
	mc.write16(Qsm::SPCR2, 0x8000 | 0x4000 | 0x0100 | 1); // SPIFIE, WREN, ENDQP 1, NEWQP 1
	mc.write8(Qsm::SPCR1, 0x80);
	std::vector<uint32_t> entries;
	for (int t = 0; t < 5; ++t)
	{
		mc.exec();
		entries.push_back(spsr() & 0x0F);
	}
	// NEWQP at the start, then from entry 0 on every wrap (WRTO clear).
	EXPECT_EQ(entries, (std::vector<uint32_t>{1, 0, 1, 0, 1}));
	EXPECT_TRUE(spcr1() & 0x8000);
	EXPECT_EQ(drain(5), (std::vector<uint32_t>{0x71})); // three ends, one pending interrupt

	mc.write16(Qsm::SPCR2, 0x8000 | 0x4000 | 0x2000 | 0x0300 | 2); // WRTO: wrap to NEWQP
	mc.run(8);
	EXPECT_EQ(spsr() & 0x0F, 3);
	EXPECT_EQ(qsm.getQspiQueueIndex(), 2);
}

TEST_F(QsmFixture, HaltStopsTheQueue)
{
	mc.write16(Qsm::SPCR0, 0x8001);
	mc.write16(Qsm::SPCR2, 0x0F00);
	mc.write8(Qsm::SPSR, 0x00);
	mc.write8(Qsm::SPCR1, 0x80);
	mc.run(3);
	EXPECT_NE(qsm.getQspiQueueIndex(), Qsm::qspiIdle);
	mc.write8(Qsm::SPCR3, 0x01);
	EXPECT_EQ(qsm.getQspiQueueIndex(), Qsm::qspiIdle);
	EXPECT_EQ(spsr() & (Qsm::SPIF | Qsm::HALTA), Qsm::SPIF | Qsm::HALTA);
	EXPECT_FALSE(spcr1() & 0x8000);
	mc.write8(Qsm::SPCR1, 0x80); // no start while halted
	EXPECT_EQ(qsm.getQspiQueueIndex(), Qsm::qspiIdle);
}

TEST_F(QsmFixture, MidiQueuesAreSafeAcrossThreads)
{
	// The board's audio thread feeds and collects MIDI while the firmware thread reads and echoes.
	constexpr int count = 2000;
	mc.write16(Qsm::SCCR1, Qsm::RE | Qsm::TE);
	std::atomic<bool> done{false};
	std::vector<uint16_t> collected;
	std::thread board(
		[&]
		{
			for (int i = 0; i < count; ++i)
				qsm.writeSciRxData(static_cast<uint16_t>(i & 0xFF));
			std::vector<uint16_t> out;
			while (collected.size() < count)
			{
				qsm.readSciTxData(out);
				collected.insert(collected.end(), out.begin(), out.end());
				std::this_thread::yield();
			}
			done = true;
		});
	int echoed = 0;
	while (!done)
	{
		mc.exec();
		if (echoed < count && (mc.read16(Qsm::SCSR) & Qsm::RDRF))
		{
			mc.write16(Qsm::SCDR, mc.read16(Qsm::SCDR));
			++echoed;
		}
	}
	board.join();
	ASSERT_EQ(collected.size(), static_cast<size_t>(count));
	for (int i = 0; i < count; ++i)
		ASSERT_EQ(collected[i], i & 0xFF) << i;
}
