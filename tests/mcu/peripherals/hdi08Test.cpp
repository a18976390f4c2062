// The microcontroller's side of the host port: word assembly in both byte orders, the receive
// presentation and its time-out, host commands, ISR filtering and the callbacks.

#include "testBoard.h"

#include <gtest/gtest.h>

using mc68k::Hdi08;
using mc68kTest::LogCapture;
using mc68kTest::TestBoard;

namespace
{
	struct Hdi08Fixture : ::testing::Test
	{
		TestBoard mc;
		Hdi08& hdi = mc.getHdi08();
		std::vector<uint32_t> sent;
		std::vector<bool> rxEmptyCalls;
		std::vector<uint8_t> hostCommands;

		Hdi08Fixture()
		{
			mc.prepare(0x1000, 7);
			mc.cpu().stopped = 1; // one cycle per step
			hdi.setWriteTxCallback([this](uint32_t _w) { sent.push_back(_w); });
			hdi.setRxEmptyCallback([this](bool _b) { rxEmptyCalls.push_back(_b); });
			hdi.setHostCommandCallback([this](uint8_t _v) { hostCommands.push_back(_v); });
		}

		void setHlend(bool _on) { mc.write8(Hdi08::ICR, _on ? Hdi08::HLEND : 0); }
		bool rxdf() { return mc.read8(Hdi08::ISR) & Hdi08::RXDF; }
	};

	struct Access
	{
		bool word;
		uint32_t addr;
		uint16_t value;
	};

	struct TxCase
	{
		bool hlend;
		std::vector<Access> writes;
		std::vector<uint32_t> sent;
	};
} // namespace

TEST_F(Hdi08Fixture, TransmitBytesBecomeOneWordInEitherOrder)
{
	const TxCase cases[] = {
		{false, {{false, 0xFD007, 0x56}, {false, 0xFD005, 0x12}, {false, 0xFD006, 0x34}}, {0x123456}},
		{true, {{false, 0xFD007, 0x56}, {false, 0xFD005, 0x12}, {false, 0xFD006, 0x34}}, {0x563412}},
		{false, {{true, 0xFD006, 0x1234}, {false, 0xFD005, 0xAB}}, {0xAB1234}},
		{true, {{true, 0xFD006, 0x1234}, {false, 0xFD005, 0xAB}}, {0x3412AB}},
		{false, {{true, 0xFD004, 0x7799}, {true, 0xFD006, 0x1234}}, {0x991234}},
		// A byte written twice counts once; the later value wins.
		{false, {{false, 0xFD005, 0x11}, {false, 0xFD005, 0x22}, {false, 0xFD006, 0x33}, {false, 0xFD007, 0x44}}, {0x223344}},
		// Two words back to back; an incomplete third sends nothing.
		{false,
		 {{false, 0xFD005, 1}, {false, 0xFD006, 2}, {false, 0xFD007, 3}, {true, 0xFD006, 0x0506}, {false, 0xFD005, 4}, {false, 0xFD005, 9}},
		 {0x010203, 0x040506}},
	};
	for (const auto& c : cases)
	{
		sent.clear();
		setHlend(c.hlend);
		for (const auto& a : c.writes)
			a.word ? mc.write16(a.addr, a.value) : mc.write8(a.addr, static_cast<uint8_t>(a.value));
		EXPECT_EQ(sent, c.sent) << "first write " << std::hex << c.writes[0].addr << " hlend " << c.hlend;
		// Complete any leftover so that the next case starts clean.
		if (c.sent.size() == 2)
		{
			mc.write8(0xFD006, 0);
			mc.write8(0xFD007, 0);
		}
	}
}

TEST_F(Hdi08Fixture, ReceivedWordIsPresentedAsThreeBytes)
{
	hdi.writeRx(0x123456);
	EXPECT_EQ(mc.read8(Hdi08::ISR) & (Hdi08::RXDF | Hdi08::TXDE), Hdi08::RXDF | Hdi08::TXDE);
	EXPECT_EQ(mc.read8(Hdi08::RXH), 0x12);
	EXPECT_EQ(mc.read8(Hdi08::RXM), 0x34);
	EXPECT_EQ(mc.read8(Hdi08::RXH), 0x12); // any number of times before the completing byte
	EXPECT_TRUE(rxdf());
	EXPECT_EQ(mc.read8(Hdi08::RXL), 0x56);
	EXPECT_FALSE(rxdf());
	EXPECT_EQ(rxEmptyCalls, (std::vector<bool>{false}));
	EXPECT_TRUE(hdi.canReceiveData());
}

TEST_F(Hdi08Fixture, WithHlendTheHighAddressCompletesTheWord)
{
	setHlend(true);
	hdi.writeRx(0x123456);
	EXPECT_EQ(mc.read8(Hdi08::RXL), 0x12);
	EXPECT_EQ(mc.read8(Hdi08::RXM), 0x34);
	EXPECT_TRUE(rxdf());
	EXPECT_EQ(mc.read8(Hdi08::RXH), 0x56);
	EXPECT_FALSE(rxdf());
}

TEST_F(Hdi08Fixture, WordReadsOfTheDataRegisters)
{
	hdi.writeRx(0x123456);
	EXPECT_EQ(mc.read16(0xFD004), 0x0012);
	EXPECT_EQ(mc.read16(0xFD006), 0x3456);
	EXPECT_FALSE(rxdf());
	EXPECT_EQ(rxEmptyCalls, (std::vector<bool>{false}));
}

TEST_F(Hdi08Fixture, ReadingWithNothingPresentAsksTheBoard)
{
	EXPECT_EQ(mc.read8(Hdi08::RXH), 0);
	EXPECT_EQ(rxEmptyCalls, (std::vector<bool>{true}));

	// A board that delivers a word from inside the callback serves the same read.
	hdi.setRxEmptyCallback(
		[this](bool _needWord)
		{
			rxEmptyCalls.push_back(_needWord);
			if (_needWord)
				hdi.writeRx(0xABCDEF);
		});
	rxEmptyCalls.clear();
	EXPECT_EQ(mc.read8(Hdi08::RXM), 0xCD);
	EXPECT_EQ(mc.read8(Hdi08::RXL), 0xEF);
	EXPECT_EQ(rxEmptyCalls, (std::vector<bool>{true, false}));
}

TEST_F(Hdi08Fixture, TheDefaultRxEmptyCallbackIsSafe)
{
	TestBoard fresh; // no callbacks installed
	EXPECT_EQ(fresh.read8(Hdi08::RXH), 0);
	fresh.getHdi08().writeRx(0x000102);
	EXPECT_EQ(fresh.read16(0xFD006), 0x0102);
	fresh.getHdi08().setRxEmptyCallback({});
	EXPECT_EQ(fresh.read8(Hdi08::RXL), 0);
}

TEST_F(Hdi08Fixture, QueuedWordsWaitUntilTheCurrentOneIsRead)
{
	for (const uint32_t w : {0x010203u, 0x040506u, 0x1070809u}) // bits above 23 are not kept
		hdi.writeRx(w);
	std::vector<uint32_t> got;
	for (int i = 0; i < 3; ++i)
	{
		ASSERT_TRUE(rxdf());
		const uint32_t hi = mc.read8(Hdi08::RXH);
		got.push_back((hi << 16) | mc.read16(0xFD006));
		hdi.pollRx();
	}
	EXPECT_EQ(got, (std::vector<uint32_t>{0x010203, 0x040506, 0x070809}));
	EXPECT_FALSE(hdi.pollRx());
}

TEST_F(Hdi08Fixture, AnUnreadWordTimesOutOnlyWhileAnotherWaits)
{
	// Byte order x partial reads: the timed-out word is lost, the next is presented whole.
	for (const bool hlend : {false, true})
	{
		LogCapture log;
		setHlend(hlend);
		hdi.writeRx(0x123456);
		hdi.writeRx(0x654321);
		mc.read8(Hdi08::RXM); // a partial read does not complete the word
		mc.read8(hlend ? Hdi08::RXL : Hdi08::RXH);
		mc.run(Hdi08::rxTimeoutLimitCycles - 1);
		EXPECT_TRUE(rxdf());
		EXPECT_EQ(mc.read8(Hdi08::RXM), 0x34);
		mc.exec();
		EXPECT_TRUE(rxdf());
		EXPECT_EQ(log.lines(), (std::vector<std::string>{"HDI RX read timeout on byte 123456"}));
		EXPECT_EQ(mc.read8(hlend ? Hdi08::RXL : Hdi08::RXH), 0x65);
		EXPECT_EQ(mc.read8(Hdi08::RXM), 0x43);
		EXPECT_EQ(mc.read8(hlend ? Hdi08::RXH : Hdi08::RXL), 0x21);
		EXPECT_FALSE(rxdf());
	}

	// Alone, a word stays presented however long the firmware takes.
	setHlend(false);
	hdi.writeRx(0x000007);
	mc.run(10000);
	hdi.exec(1000000);
	EXPECT_TRUE(rxdf());
	EXPECT_EQ(mc.read8(Hdi08::RXL), 0x07);
}

TEST_F(Hdi08Fixture, TimeoutLogPadsSmallWords)
{
	LogCapture log;
	hdi.writeRx(0x5);
	hdi.writeRx(0x6);
	hdi.exec(50);
	EXPECT_EQ(log.lines(), (std::vector<std::string>{"HDI RX read timeout on byte 05"}));
}

TEST_F(Hdi08Fixture, HostCommandPassesTheVectorAddress)
{
	mc.write8(Hdi08::CVR, 0x92);
	EXPECT_EQ(hostCommands, (std::vector<uint8_t>{0x24}));
	EXPECT_EQ(mc.read8(Hdi08::CVR), 0x12);
	mc.write8(Hdi08::CVR, 0x12); // no HC: nothing
	mc.write8(Hdi08::CVR, 0xFF);
	EXPECT_EQ(hostCommands, (std::vector<uint8_t>{0x24, 0xFE}));
}

TEST_F(Hdi08Fixture, IsrReadsGoThroughTheBoardsFilter)
{
	hdi.setReadIsrCallback([](uint8_t _isr) { return static_cast<uint8_t>((_isr & ~0x18) | 0x10); });
	EXPECT_EQ(mc.read8(Hdi08::ISR), 0x12);
	// Word reads see the stored ISR and IVR, untouched by the filter and without TXDE forced.
	EXPECT_EQ(mc.read16(Hdi08::ISR), 0x000F);
	hdi.writeRx(0x010203);
	EXPECT_EQ(mc.read8(Hdi08::ISR), 0x13);
	// A filter that hides RXDF hides the word: the read asks the board and gives 0.
	hdi.setReadIsrCallback([](uint8_t _isr) { return static_cast<uint8_t>(_isr & ~Hdi08::RXDF); });
	EXPECT_EQ(mc.read8(Hdi08::RXL), 0);
	EXPECT_EQ(rxEmptyCalls, (std::vector<bool>{true}));
	hdi.setReadIsrCallback({});
	EXPECT_EQ(mc.read8(Hdi08::RXL), 0x03);
}

TEST_F(Hdi08Fixture, ControlRegistersAreStorageWithLogs)
{
	LogCapture log;
	mc.write8(Hdi08::ICR, 0x83);
	EXPECT_EQ(mc.read8(Hdi08::ICR), 0x83);
	mc.write8(Hdi08::ICR, 0x03); // INIT clear: no line
	mc.write8(0xFD004, 0x44);
	mc.write16(Hdi08::ICR, 0x0190);
	EXPECT_TRUE(hostCommands.empty()); // a word write of CVR only stores
	EXPECT_EQ(mc.read16(Hdi08::ICR), 0x0190);
	EXPECT_EQ(log.lines(), (std::vector<std::string>{"HDI08 Initialization, HREQ=1, TREQ=2", "write8 addr=000fd004, val=44",
													 "write16 addr=000fd000, val=0190", "read16 addr=000fd000"}));
}
