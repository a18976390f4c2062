#include "peripheralTestFixture.h"

#include "dsp/peripherals/peripherals56367.h"

#include <sstream>

namespace dsp56k::test
{
	namespace
	{
		using Map56367 = PeripheralTest<Peripherals56367, true>;

		constexpr TWord M_TX0_1 = 0xffff80, M_RX0_1 = 0xffff88, M_SAISR_1 = 0xffff93, M_SAICR_1 = 0xffff94, M_TCR_1 = 0xffff95,
						M_RCR_1 = 0xffff97;

		bool between(TWord _a, TWord _first, TWord _last)
		{
			return _a >= _first && _a <= _last;
		}

		std::string hex(TWord _v)
		{
			std::stringstream s;
			s << std::hex << _v;
			return s.str();
		}

		// Addresses a caller formed beyond 24 bits, or below the space, never reach the array.
		TEST_F(Map56367, AddressesOutsideThePeripheralSpaceReadZeroAndWriteNothing)
		{
			for (const TWord a : {0x1000000u, 0x2000000u, 0xffff7fu, 0u})
			{
				map->write(a, 0xabcdef);
				EXPECT_EQ(map->read(a, Nop), 0u) << std::hex << a;
			}
		}

		TEST_F(Map56367, EveryAddressIsRoutedOrLoggedWhereTheRegisterTableSaysSo)
		{
			// Through the DSP's Y space, as a program reaches it. Transmit words and SAICR are not
			// readable back and the receivers (still disabled) read 0; the other registers and
			// every plain word read back what was written. Reads never log.
			auto value = [](TWord _a) { return 0x5a0000 | (_a & 0xffff); };
			CapturedLog log;
			for (TWord a = 0xffff80; a <= 0xffffff; ++a)
			{
				log.clear();
				dsp->memWritePeriph(1, a, value(a));
				const bool routed = between(a, M_TX0_1, M_TX0_1 + 5) || between(a, M_SAISR_1, 0xffff9a) || a == 0xffffd5;
				EXPECT_EQ(log.count("Periph write @ " + hex(a) + ": 0x" + hex(value(a))), routed ? 0u : 1u) << hex(a);

				log.clear();
				const bool notReadBack = between(a, M_TX0_1, M_TX0_1 + 5) || between(a, M_RX0_1, M_RX0_1 + 3) || a == M_SAICR_1;
				EXPECT_EQ(dsp->memReadPeriph(1, a, Nop), notReadBack ? 0 : value(a)) << hex(a);
				EXPECT_TRUE(log.lines.empty());
				EXPECT_EQ(map->getRegisterPointer(a), nullptr);
			}
			EXPECT_EQ(dsp->memReadPeriph(0, M_SAISR_1, Nop), 0u); // X space stays empty
		}

		TEST_F(Map56367, TheEsaiIsReachedThroughItsRegistersButNeverTicks)
		{
			CapturedLog log;
			map->write(M_TCR_1, 0x1);
			EXPECT_EQ(log.count("Write ESAI TCR 000001"), 1u);
			map->write(M_RCR_1, 0x1);
			map->write(M_TX0_1, 0x123456);
			auto& esai = map->getEsai();
			esai.getAudioInputs().push_back({0x654321, 0, 0, 0});

			for (int i = 0; i < 1000; ++i)
			{
				dsp->reg.ictr += 32;
				map->exec();
			}
			EXPECT_EQ(map->read(M_RX0_1, Nop), 0u);
			EXPECT_EQ(esai.getAudioInputs().size(), 1u);
			EXPECT_TRUE(esai.getAudioOutputs().empty());
			EXPECT_TRUE(takeInterrupts().empty());

			// Reset leaves the registers alone; terminate releases the rings.
			dsp->resetHW();
			EXPECT_EQ(map->read(M_TCR_1, Nop), 1u);
			esai.getAudioOutputs().push_back({});
			dsp->terminate();
			EXPECT_TRUE(esai.getAudioOutputs().empty());
			EXPECT_TRUE(esai.getAudioInputs().full());
		}

		TEST_F(Map56367, SymbolsAreTheSecondInterfacesInY)
		{
			auto& d = dsp->getDisassembler();
			std::string name;
			ASSERT_TRUE(d.getSymbol(MemArea_Y, M_SAISR_1, name));
			EXPECT_EQ(name, "M_SAISR_1");
			ASSERT_TRUE(d.getSymbol(MemArea_Y, M_TX0_1, name));
			EXPECT_EQ(name, "M_TX0_1");
			ASSERT_TRUE(d.getSymbol(MemArea_P, 0x70, name));
			EXPECT_EQ(name, "int_ESAI1_ReceiveData");
			EXPECT_FALSE(d.getSymbol(MemArea_X, 0xffffb3, name));
		}
	} // namespace
} // namespace dsp56k::test
