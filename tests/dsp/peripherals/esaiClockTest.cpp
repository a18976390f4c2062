/*
 * Checks how the ESAI clock turns PCTL, the external frequency and the sample rate into a count of
 * instructions between ticks, and how it spends that count. The rate tests set the frequencies
 * first and write PCTL last, because that write starts the calculation. The tick tests move the
 * instruction counter or call tick(), then read progress from the ESAI's slot counter.
 */
#include "peripheralsTestFixture.h"

namespace dsp56k::test
{
	namespace
	{
		// One row of inputs and the expected count. First row: PCTL 2 gives mf 3, so 3 x 33868800
		// = 101606400; divided by 44100 that is 2304 per sample period, and half of it, 1152, per
		// tick.
		struct RateCase
		{
			uint32_t extal;
			uint32_t sampleRate;
			uint32_t pctl;
			uint32_t cyclesPerSample;
		};

		// mf = PCTL[11:0] + 1, df = 2^PCTL[13:12], pd = PCTL[23:20] + 1; two ticks per sample period.
		constexpr RateCase RateCases[] = {
			{33868800, 44100, 0x000002, 1152},						  // 3 x 33.8688 MHz
			{33868800, 44100, 0x000000, 2133},						  // PCTL 0: the initial rate stays
			{33868800, 48000, 0x000002, 1058},						  // 101606400 / 48000 = 2116
			{33868800, 44100, 0x001005, (6 * 33868800u / 2 / 44100) >> 1}, // df 2
			{33868800, 44100, 0x303005, (6 * 33868800u / 32 / 44100) >> 1}, // df 8, pd 4
			{12000000, 0, 0x000002, 3 * 128},						  // no sample rate: mf x 128 / pd
			{12000000, 0, 0x100002, 3 * 128 / 2},
		};
	}

	TEST(EsaiClock, CyclesPerSampleFollowPctlExtalAndSampleRate)
	{
		for (const auto& c : RateCases)
		{
			// A new machine per row, since the check before the PCTL write needs a clock that has
			// not calculated yet.
			PeripheralsDsp d;
			d.clock().setExternalClockFrequency(c.extal);
			d.clock().setSamplerate(c.sampleRate);
			EXPECT_EQ(d.clock().getCyclesPerSample(), EsaiClock::InitialCyclesPerSample) << "nothing before PCTL";
			d.periph->write(M_PCTL, c.pctl);
			EXPECT_EQ(d.clock().getCyclesPerSample(), c.cyclesPerSample) << std::hex << "PCTL " << c.pctl << " EXTAL " << std::dec << c.extal;
		}
	}

	TEST(EsaiClock, RecomputesOnlyOnChangeAndLogsTheNewRate)
	{
		PeripheralsDsp d;
		d.clock().setExternalClockFrequency(33868800);
		d.clock().setSamplerate(44100);

		CapturedLog log;
		d.periph->write(M_PCTL, 2);
		d.periph->write(M_PCTL, 2);
		ASSERT_EQ(log.count("Clock speed changed to: "), 1u);
		EXPECT_NE(log.lines[0].find("dsp56k::EsaiClock::updateCyclesPerSample@"), std::string::npos);
		EXPECT_NE(log.lines[0].find(": Clock speed changed to: 101.606 Mhz, EXTAL=33868800 Hz, PCTL=000002, mf=000003, pd=000001, "
									"df=000001 => cycles per sample=1152, predefined samplerate=44100"),
				  std::string::npos)
			<< log.lines[0];

		// A predefined count overrides silently; taking it back recomputes from PCTL.
		log.clear();
		d.clock().setPredefinedCyclesPerSample(500);
		EXPECT_EQ(d.clock().getCyclesPerSample(), 500u);
		EXPECT_EQ(log.count("Clock speed"), 0u);
		d.clock().setPredefinedCyclesPerSample(0);
		EXPECT_EQ(d.clock().getCyclesPerSample(), 1152u);
		EXPECT_EQ(log.count("Clock speed"), 1u);
	}

	TEST(EsaiClock, PredefinedCountStaysWhenTakenBackWithoutPctl)
	{
		PeripheralsDsp d;
		d.clock().setPredefinedCyclesPerSample(700);
		// No PCTL value was written, so there is nothing to recompute from.
		d.clock().setPredefinedCyclesPerSample(0);
		EXPECT_EQ(d.clock().getCyclesPerSample(), 700u);
	}

	TEST(EsaiClock, TicksOnThe36thPeripheralStepAt1152AndAtMostOncePerStep)
	{
		PeripheralsDsp d;
		d.clock().setPredefinedCyclesPerSample(1152);
		auto& esai = d.esai();
		esai.writeTransmitClockControlRegister(31 << 9); // 32 slots: the slot counter counts ticks

		auto stepsUntilTick = [&]
		{
			const uint32_t before = esai.getSlotCounter();
			// The bound ends the search if no tick comes, and the 0 returned then fails the
			// comparison with 36. 36 steps x 32 instructions = 1152.
			for (uint32_t n = 1; n < 100; ++n)
			{
				d.dsp.reg.ictr += 32;
				d.clock().exec();
				if (esai.getSlotCounter() != before)
					return n;
			}
			return 0u;
		};
		EXPECT_EQ(stepsUntilTick(), 36u);
		EXPECT_EQ(stepsUntilTick(), 36u);

		// Below 32 instructions per tick the ESAI falls behind: still one tick per step.
		d.clock().setPredefinedCyclesPerSample(10);
		const uint32_t before = esai.getSlotCounter();
		for (int i = 0; i < 4; ++i)
		{
			d.dsp.reg.ictr += 32;
			d.clock().exec();
		}
		EXPECT_EQ(esai.getSlotCounter(), before + 4);
	}

	TEST(EsaiClock, DividerClocksAnEsaiOnEveryNthTick)
	{
		PeripheralsDsp d;
		auto& esai = d.esai();
		esai.writeTransmitClockControlRegister(31 << 9);
		// Divider 1 leaves out every second tick, so 6 ticks give 3 slots; divider 0 then adds one
		// slot per tick, 3 + 4 = 7.
		d.clock().setEsaiDivider(&esai, 1);
		for (int i = 0; i < 6; ++i)
			d.tick();
		EXPECT_EQ(esai.getSlotCounter(), 3u);
		d.clock().setEsaiDivider(&esai, 0);
		for (int i = 0; i < 4; ++i)
			d.tick();
		EXPECT_EQ(esai.getSlotCounter(), 7u);
	}

	TEST(EsaiClock, FrameSyncQueryAnswersOnlyInTheStateAskedForAndWithinTheNextStep)
	{
		PeripheralsDsp d;
		d.esai().writeTransmitClockControlRegister(1 << 9); // two slots
		d.tick();											// slot 0: frame sync set
		ASSERT_TRUE(d.esai().readStatusRegister() & Esai::M_TFS);

		EXPECT_EQ(d.periph->read(M_FSCLEAR, 0), 0u) << "asked for the clear state while the bit is set";

		// The answer is the nearer of the next peripheral step and the next ESAI tick, less one: a
		// step 20 away gives 19, one 5000 away leaves the tick as the limit. With the step due now
		// the answer is 0 and does not wrap below zero.
		d.dsp.nextPeripheralTick = d.dsp.reg.ictr + 20;
		EXPECT_EQ(d.periph->read(M_FSSET, 0), 19u) << "the next peripheral step comes first";
		d.dsp.nextPeripheralTick = d.dsp.reg.ictr + 5000;
		EXPECT_EQ(d.periph->read(M_FSSET, 0), EsaiClock::InitialCyclesPerSample - 1);
		d.dsp.nextPeripheralTick = d.dsp.reg.ictr;
		EXPECT_EQ(d.periph->read(M_FSSET, 0), 0u);

		d.tick(); // slot 1: clear
		d.dsp.nextPeripheralTick = d.dsp.reg.ictr + 5000;
		EXPECT_EQ(d.periph->read(M_FSSET, 0), 0u);
		EXPECT_EQ(d.periph->read(M_FSCLEAR, 0), EsaiClock::InitialCyclesPerSample - 1);
	}
}
