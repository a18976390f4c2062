/*
 * Exercises the Peripherals56362 map as the X space of a DSP, mostly by writing and reading
 * register addresses and comparing the values, the captured log lines and the state of the timers,
 * clock, DMA, host port and ESAI behind them. Nothing advances by itself: a test adds cycles to
 * reg.ictr and then calls map->exec(), which lets the timers and DMA act on the elapsed time. Many
 * tests open a CapturedLog first, because the unmodelled registers show themselves through their
 * log lines. Each test gets a fresh map and DSP from the fixture, so register state doesn't carry
 * over.
 */
#include "peripheralTestFixture.h"
#include "../../support/rateLimitedLog.h"

#include "dsp/peripherals/peripherals56362.h"

#include <sstream>

namespace dsp56k::test
{
	namespace
	{
		using Map = PeripheralTest<Peripherals56362>;

		// Both ends are inclusive, so a single address is written with first equal to last.
		struct Range
		{
			TWord first, last;
		};

		// The addresses whose accesses take the unmodelled, logged path.
		constexpr Range LoggedReads[] = {{0xffff80, 0xffff81}, {0xffff90, 0xffff92}, {0xffff95, 0xffffa7}, {0xffffae, 0xffffb2},
										 {0xffffb4, 0xffffb4}, {0xffffbb, 0xffffbd}, {0xffffbf, 0xffffc1}, {0xffffc5, 0xffffc5},
										 {0xffffc7, 0xffffc7}, {0xffffca, 0xffffd4}, {0xffffd6, 0xffffd7}, {0xfffffa, 0xfffffd}};
		// Differs from the read table because a register can be modelled in one direction only:
		// 0xffffb4 logs its reads but not its writes, 0xfffff5 the reverse.
		constexpr Range LoggedWrites[] = {{0xffff80, 0xffff81}, {0xffff90, 0xffff90}, {0xffff92, 0xffff92}, {0xffff95, 0xffff9f},
										  {0xffffa6, 0xffffb2}, {0xffffbb, 0xffffc1}, {0xffffc5, 0xffffc6}, {0xffffca, 0xffffd1},
										  {0xffffd3, 0xffffd4}, {0xffffd6, 0xffffd7}, {0xfffff4, 0xfffffc}};

		bool in(const Range* _begin, const Range* _end, TWord _address)
		{
			for (auto* r = _begin; r != _end; ++r)
			{
				if (_address >= r->first && _address <= r->last)
					return true;
			}
			return false;
		}

		// Lower case with no prefix or padding, as the log prints addresses: 0xffff90 gives
		// "ffff90".
		std::string hex(TWord _v)
		{
			std::stringstream s;
			s << std::hex << _v;
			return s.str();
		}

		TEST_F(Map, EveryAddressTakesTheLoggedPathExactlyWhereTheRegisterTableSaysSo)
		{
			CapturedLog log;
			for (TWord a = 0xffff80; a <= 0xffffff; ++a)
			{
				// Cleared before each access so that the count belongs to this address and
				// direction alone.
				log.clear();
				map->read(a, Nop);
				EXPECT_EQ(log.count("Periph read @ " + hex(a) + ":"), in(std::begin(LoggedReads), std::end(LoggedReads), a) ? 1u : 0u)
					<< "read " << hex(a);

				log.clear();
				// One rather than zero, because a zero written to 0xffff91 would disable the
				// timers halfway through the sweep.
				map->write(a, 0x000001);
				EXPECT_EQ(log.count("Periph write @ " + hex(a) + ":"), in(std::begin(LoggedWrites), std::end(LoggedWrites), a) ? 1u : 0u)
					<< "write " << hex(a);
			}
		}

		// A program polling an unmodelled register logs it once a second, with the count of the
		// accesses held back, not once per access.
		TEST_F(Map, UnmodelledAccessesAreLoggedOnceASecondPerRegister)
		{
			CapturedLog log;
			// The upper bound comes from a window opened before the loop instead of a fixed 1,
			// since a slow run may last beyond a second and rightly log again.
			const orvekTest::RateLimitWindow window;
			for (int i = 0; i < 1000; ++i)
			{
				map->read(0xffff90, Nop);
				map->write(0xffff90, static_cast<TWord>(i));
				map->read(0xffff92, Nop);
			}
			for (const char* line : {"Periph read @ ffff90:", "Periph write @ ffff90:", "Periph read @ ffff92:"})
			{
				EXPECT_GE(log.count(line), 1u) << line;
				EXPECT_LE(log.count(line), window.allowedLines()) << line;
			}
			EXPECT_EQ(map->read(0xffff90, Nop), 999u) << "every write is stored all the same";
		}

		TEST_F(Map, UnmodelledWordsAreStoredAndReadBackWithTheirLogLines)
		{
			CapturedLog log;
			map->write(0xffff90, 0x123456);
			EXPECT_EQ(log.count("Periph write @ ffff90: 0x123456"), 1u);
			EXPECT_EQ(map->read(0xffff90, Nop), 0x123456u);
			EXPECT_EQ(log.count("Periph read @ ffff90: returning (0x123456)"), 1u);

			log.clear();
			// 0xffffd5 lies in the gap between the ranges ending at 0xffffd4 and starting at
			// 0xffffd6 in both tables, so it is stored without a log line.
			map->write(0xffffd5, 0xabcdef);
			EXPECT_EQ(map->read(0xffffd5, Nop), 0xabcdefu);
			EXPECT_TRUE(log.lines.empty());

			// Routed registers never reach the array: SAICR and PCTL read back as 0.
			map->write(0xffffb4, 0x000100);
			EXPECT_EQ(map->read(0xffffb4, Nop), 0u);
			map->write(0xffff93, 0x5);
			EXPECT_EQ(map->read(0xffff93, Nop), 0u);
		}

		TEST_F(Map, TheIdentificationWordIsConstant)
		{
			CapturedLog log;
			// The write is logged like other unmodelled ones, yet the value never shows up in a
			// read.
			map->write(0xfffff5, 0x111111);
			EXPECT_EQ(log.count("Periph write @ fffff5: 0x111111"), 1u);
			EXPECT_EQ(map->read(0xfffff5, Nop), 0x000362u);
		}

		TEST_F(Map, ClearingHCSRStopsTheTimersForGood)
		{
			CapturedLog log;
			map->write(0xffff8f, Timers::TE); // timer 0 runs
			dsp->reg.ictr += 64;
			map->exec();
			// Baseline for the stopped case: the same 64 cycles are added again below, and an
			// unchanged count then proves that the timer no longer runs.
			const TWord counted = map->read(0xffff8c, Nop);
			EXPECT_GT(counted, 0u);

			map->write(0xffff91, 1); // no effect at all
			EXPECT_TRUE(log.lines.empty());
			EXPECT_FALSE(map->timersDisabled());

			map->write(0xffff91, 0);
			EXPECT_EQ(log.count("Periph write @ SHI HCSR = 000000, timers disabled"), 1u);
			dsp->reg.ictr += 64;
			map->exec();
			EXPECT_EQ(map->read(0xffff8c, Nop), counted);
		}

		TEST_F(Map, PCTLRecomputesTheClockOnlyOnChange)
		{
			CapturedLog log;
			map->getEsaiClock().setExternalClockFrequency(33868800);
			map->getEsaiClock().setSamplerate(44100);
			map->write(0xfffffd, 0x000002);
			map->write(0xfffffd, 0x000002);
			EXPECT_EQ(log.count("Clock speed changed to: "), 1u);
			// The external clock gives 33868800 / 44100 = 768 periods per sample; with this PCTL
			// value the result is one and a half times that, 1152.
			EXPECT_EQ(map->getEsaiClock().getCyclesPerSample(), 1152u);
			EXPECT_EQ(map->read(0xfffffd, Nop), 0u);
		}

		TEST_F(Map, RegisterPointersReachTimersDmaAndDSTROnly)
		{
			EXPECT_EQ(map->getRegisterPointer(0xfffff4), map->getDma().dstrPointer());
			EXPECT_EQ(map->getRegisterPointer(0xfffff0), nullptr);
			EXPECT_EQ(map->getRegisterPointer(0xffffb3), nullptr);
			EXPECT_EQ(map->getRegisterPointer(0xffff80), nullptr);
			for (TWord a = 0xffff82; a <= 0xffff8f; ++a)
			{
				// The three control registers get 0, because their low address byte, such as 0x8f,
				// would set mode bits and could start a timer.
				map->write(a, a == 0xffff8f || a == 0xffff8b || a == 0xffff87 ? 0 : a & 0xff);
				ASSERT_NE(map->getRegisterPointer(a), nullptr);
				EXPECT_EQ(*map->getRegisterPointer(a), map->read(a, Nop)) << hex(a);
			}
			for (TWord a = 0xffffd8; a <= 0xffffef; ++a)
			{
				if ((a - 0xffffd8) % 4 != 0) // DCR is written through its control path
					map->write(a, a & 0xfff);
				ASSERT_NE(map->getRegisterPointer(a), nullptr);
				EXPECT_EQ(*map->getRegisterPointer(a), map->read(a, Nop)) << hex(a);
			}
			map->write(0xfffff3, 0x10);
			EXPECT_EQ(map->getDma().dor(0), 0x10u);
		}

		// A block copy that runs off the top of X: the first words reach the registers at the top
		// of the map, the rest wrap to X:$000000 as the chip's 24-bit addresses do, and no access
		// leaves the map's own storage (the DMA controller lies next to it).
		TEST_F(Map, ADmaBlockPastTheTopOfXWrapsToAddressZero)
		{
			for (TWord i = 0; i < 32; ++i)
				memory.x()[0x100 + i] = 0x1000 + i;
			map->write(0xffffef, 0x100);	// DSR0
			map->write(0xffffee, 0xfffff8); // DDR0
			map->write(0xffffed, 31);		// DCO0: 32 words
			// Both address fields hold 5, which steps source and destination by one word per
			// transfer.
			const TWord softwareBlockXtoX = DmaChannel::DE | (DmaChannel::DTM_SoftwareBlock << DmaChannel::DTM_Shift) | (5 << 7) | (5 << 4);
			map->write(0xffffec, softwareBlockXtoX);
			dsp->reg.ictr += 64;
			map->exec();

			// Words 0 to 7 land on 0xfffff8 to 0xffffff. Word 8, holding 0x1008, is the first at
			// X:$000000, and the remaining 24 end at X:$000017, so X:$000018 must still be 0.
			EXPECT_EQ(map->read(0xfffff8, Nop), 0x1000u); // AAR1
			EXPECT_EQ(map->read(0xffffff, Nop), 0x1007u); // IPRC
			for (TWord j = 0; j < 24; ++j)
				EXPECT_EQ(memory.x()[j], 0x1008 + j) << j;
			EXPECT_EQ(memory.x()[24], 0u);
			// A copy running on past the map's storage would show up here as a changed control
			// register.
			for (uint32_t n = 1; n < Dma::ChannelCount; ++n)
				EXPECT_EQ(map->getDma().getChannel(n).getDCR(), 0u) << n;
			EXPECT_EQ(map->getDma().getChannel(0).dsr(), 0x100u);
		}

		TEST_F(Map, AddressesOutsideTheMapReadZeroAndWriteNothing)
		{
			CapturedLog log;
			map->write(0xffffe8, 0x123); // DCR1 and DSR0 as witnesses
			map->write(0xffffef, 0x456);
			// Measured from 0xffff80, the first three are at offsets 0x80, 0x97 and 0x17f, beyond
			// the last register at 0x7f; 0xffff7f is one below the first.
			for (const TWord a : {0x1000000u, 0x1000017u, 0x10000ffu, 0xffff7fu, 0u})
			{
				map->write(a, 0xabcdef);
				EXPECT_EQ(map->read(a, Nop), 0u) << hex(a);
			}
			EXPECT_EQ(map->read(0xffffef, Nop), 0x456u);
			EXPECT_EQ(map->getDma().getChannel(1).getDCR(), 0x123u);
			EXPECT_TRUE(log.contains("outside the peripheral space"));
		}

		TEST_F(Map, ResetClearsTheHostPortButKeepsTheSerialPort)
		{
			map->write(0xffffc2, 0x18);
			map->write(0xffffb5, 0x3);
			// Zeroed so that the 2 read after the reset must come from the reset itself. The later
			// 3 adds bit 0, set while a host word waits.
			map->write(0xffffc3, 0);
			dsp->resetHW();
			EXPECT_EQ(map->read(0xffffc3, Nop), 2u);
			EXPECT_EQ(map->read(0xffffc2, Nop), 0u);
			EXPECT_EQ(map->read(0xffffb5, Nop), 3u);
			map->getHDI08().writeRX(0x42);
			EXPECT_EQ(map->read(0xffffc3, Nop), 3u);
		}

		TEST_F(Map, TheEsaiReceiveRequestDrivesADmaChannelThroughTheMap)
		{
			// Channel 0 copies RX0 to X:$200, X:$201 ... on every received frame.
			map->write(0xffffef, 0xffffa8); // DSR0
			map->write(0xffffee, 0x200);	// DDR0
			// A count of 0 means one word per request, just as 31 means 32 words in the block
			// copy.
			map->write(0xffffed, 0);		// DCO0
			map->write(0xfffff1, 1);		// DOR2 = +1
			map->write(0xfffff0, 1);		// DOR3 = +1
			// Written once for all three frames, so the channel has to stay enabled after each
			// word.
			const TWord dcr = DmaChannel::DE | (5u << DmaChannel::DTM_Shift) | (11u << DmaChannel::DRS_Shift) | DmaChannel::D3D |
							  (4u << 7) | (1u << 6) | DmaChannel::DIE; // X to X, DDR stepped
			map->write(0xffffec, dcr);
			map->write(0xffffb7, 0x1); // receiver 0

			auto& inputs = map->getEsai().getAudioInputs();
			for (TWord i = 0; i < 3; ++i)
				inputs.push_back({0x100 + i, 0, 0, 0});

			// 206 passes of 32 cycles make 6592 cycles, close to 2200 for each of the three
			// frames.
			for (int i = 0; i < 3 * 2200 / 32; ++i)
			{
				dsp->reg.ictr += 32;
				map->exec();
			}
			EXPECT_EQ(memory.x()[0x200], 0x100u);
			EXPECT_EQ(memory.x()[0x201], 0x101u);
			EXPECT_EQ(memory.x()[0x202], 0x102u);
			// The transfer read RX0: the receive data flag is clear again.
			EXPECT_EQ(map->read(0xffffb3, Nop) & Esai::M_RDF, 0u);
			// Vector 24 is 0x18, the DMA channel 0 interrupt; DIE raises it once per finished
			// transfer, hence once per frame.
			EXPECT_EQ(takeInterrupts(), (std::vector<TWord>{24, 24, 24}));
		}

		TEST_F(Map, SymbolsNameVectorsAndRegisters)
		{
			auto& d = dsp->getDisassembler();
			std::string name;
			ASSERT_TRUE(d.getSymbol(MemArea_P, 0x18, name));
			EXPECT_EQ(name, "int_dma0");
			ASSERT_TRUE(d.getSymbol(MemArea_P, 0x30, name));
			EXPECT_EQ(name, "int_ESAI_ReceiveData");
			ASSERT_TRUE(d.getSymbol(MemArea_X, 0xfffff4, name));
			EXPECT_EQ(name, "M_DSTR");
			ASSERT_TRUE(d.getSymbol(MemArea_X, 0xffff8f, name));
			EXPECT_EQ(name, "M_TCSR0");
			ASSERT_TRUE(d.getSymbol(MemArea_X, 0xffffc6, name));
			EXPECT_EQ(name, "M_HORX");
			// Equates are keyed by register address and then by the mask of the bit field.
			EXPECT_EQ(d.getEquates(Disassembler::SymbolX).at(0xfffff6).at(0xfff000), "M_BAC");
		}

		TEST_F(Map, TheEmptyMapOfYReadsZeroAndDropsWrites)
		{
			for (TWord a = 0xffff80; a <= 0xffffff; ++a)
			{
				// The first argument selects Y, where this fixture places the empty
				// PeripheralsNop.
				dsp->memWritePeriph(1, a, 0x123456);
				EXPECT_EQ(dsp->memReadPeriph(1, a, Nop), 0u);
			}
		}
	} // namespace
} // namespace dsp56k::test
