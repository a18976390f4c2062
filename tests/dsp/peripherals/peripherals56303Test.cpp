#include "peripheralTestFixture.h"

#include "dsp/peripherals/peripherals56303.h"

#include <map>

namespace dsp56k::test
{
	namespace
	{
		using Map56303 = PeripheralTest<Peripherals56303>;

		constexpr TWord M_CRB = 0xffffb6, M_SSISR = 0xffffb7, M_RX = 0xffffb8, M_HSR = 0xffffc3, M_HRX = 0xffffc6;
		constexpr TWord FrameSync = Essi::StatusFrameSync, TransmitEmpty = Essi::StatusTransmitEmpty, ReceiveFull = Essi::StatusReceiveFull;

		// Addresses a caller formed beyond 24 bits, or below the space, never reach the array.
		TEST_F(Map56303, AddressesOutsideThePeripheralSpaceReadZeroAndWriteNothing)
		{
			for (const TWord a : {0x1000000u, 0x2000000u, 0xffff7fu, 0u})
			{
				map->write(a, 0xabcdef);
				EXPECT_EQ(map->read(a, Nop), 0u) << std::hex << a;
			}
		}

		TEST_F(Map56303, EveryAddressReadsBackWhatWasWrittenExceptTheSerialAndHostWords)
		{
			EXPECT_EQ(map->read(0xfffff5, Nop), 0x001362u);

			// A word with none of the status bits the map sets, different at every address.
			auto value = [](TWord _a) { return 0x100000 | ((_a & 0xff) << 8); };
			const std::map<TWord, TWord> special = {
				{M_SSISR, value(M_SSISR) | TransmitEmpty | FrameSync}, // output ring has room; toggle A starts at 1
				{M_RX, 0},
				{0xffffba, 0},
				{0xffffbb, 0},
				{0xffffbc, 0},
				{M_HSR, value(M_HSR)}, // kept apart from the memory words; no host word waits
				{M_HRX, 0},			   // the host queue is empty
			};
			CapturedLog log;
			for (TWord a = 0xffff80; a <= 0xffffff; ++a)
			{
				map->write(a, value(a));
				const auto it = special.find(a);
				EXPECT_EQ(map->read(a, Nop), it == special.end() ? value(a) : it->second) << std::hex << a;
				EXPECT_EQ(map->getRegisterPointer(a), nullptr);
			}
			EXPECT_TRUE(log.lines.empty());
			EXPECT_TRUE(takeInterrupts().empty()); // nothing ticks without exec
		}

		TEST_F(Map56303, TheStatusWordFollowsTheRingsAndTheReceiveToggles)
		{
			auto& essi = map->getEssi();
			// Toggle A flips on every status read; the ring flags are set, never cleared, by a read.
			EXPECT_EQ(map->read(M_SSISR, Nop), TransmitEmpty | FrameSync);
			EXPECT_EQ(map->read(M_SSISR, Nop), TransmitEmpty);
			essi.getAudioInputs().push_back({});
			EXPECT_EQ(map->read(M_SSISR, Nop), ReceiveFull | TransmitEmpty | FrameSync);
			essi.getAudioInputs().pop_front();
			EXPECT_EQ(map->read(M_SSISR, Nop), ReceiveFull | TransmitEmpty);

			// A full output ring leaves the transmit flag clear once the program has cleared it.
			while (!essi.getAudioOutputs().full())
				essi.getAudioOutputs().push_back({});
			map->write(M_SSISR, 0);
			EXPECT_EQ(map->read(M_SSISR, Nop), FrameSync);

			// Reading the receive word copies toggle B into the frame bit only while CRB bit 17 is set.
			map->write(M_SSISR, 0);
			EXPECT_EQ(map->read(M_RX, Nop), 0u);
			EXPECT_EQ(essi.getStatus(), 0u);
			map->write(M_CRB, 1 << 17);
			EXPECT_EQ(map->read(M_RX, Nop), 0u);
			EXPECT_EQ(essi.getStatus(), FrameSync);
			// No frame was consumed or produced.
			EXPECT_TRUE(essi.getAudioInputs().empty());
			EXPECT_TRUE(essi.getAudioOutputs().full());
		}

		TEST_F(Map56303, TheHostQueueIsReadInOrderAndFlaggedInTheHostStatus)
		{
			map->write(M_HSR, 0x10);
			EXPECT_EQ(map->read(M_HSR, Nop), 0x10u);
			for (TWord i = 0; i < Peripherals56303::HostQueueSize; ++i)
				ASSERT_TRUE(map->writeHostRX(0x100 + i));
			EXPECT_FALSE(map->writeHostRX(0xbad));
			EXPECT_EQ(map->read(M_HSR, Nop), 0x11u);
			for (TWord i = 0; i < Peripherals56303::HostQueueSize; ++i)
				ASSERT_EQ(map->read(M_HRX, Nop), 0x100 + i);
			EXPECT_EQ(map->read(M_HSR, Nop), 0x10u);
			EXPECT_EQ(map->read(M_HRX, Nop), 0u);
			// The indexes wrap: the queue keeps working past its size.
			ASSERT_TRUE(map->writeHostRX(0x42));
			EXPECT_EQ(map->read(M_HRX, Nop), 0x42u);
		}

		TEST_F(Map56303, ExecRaisesTheReceiveInterruptOnEveryTickWhileEnabledAndResetClearsFourWords)
		{
			map->exec();
			EXPECT_TRUE(takeInterrupts().empty());
			map->write(M_CRB, 1 << 19);
			map->exec();
			map->exec();
			EXPECT_EQ(takeInterrupts(), (std::vector<TWord>{0x30, 0x30}));

			for (TWord a : {0xffffae, 0xffffaf, 0xffffbd, 0xffffbe, 0xffffbf})
				map->write(a, 0x777);
			dsp->resetHW();
			for (TWord a : {0xffffae, 0xffffaf, 0xffffbe, 0xffffbf})
				EXPECT_EQ(map->read(a, Nop), 0u) << std::hex << a;
			EXPECT_EQ(map->read(0xffffbd, Nop), 0x777u);
			EXPECT_EQ(map->read(M_CRB, Nop), 1u << 19);
			EXPECT_EQ(map->read(0xfffff5, Nop), 0x001362u);
		}
	} // namespace
} // namespace dsp56k::test
