/*
 * Drives three timers by register writes and a hand-moved instruction counter, with no DSP program
 * behind the counting. A test sets registers through the map's timers, lets runInstructions
 * advance them, then reads counters and flags back or collects the interrupt vectors taken. Setup
 * order matters throughout: enabling a stopped timer loads its counter from TLR, so a chosen start
 * value has to be written to TCR after TCSR.
 */
#include "peripheralTestFixture.h"

#include "dsp/peripherals/timers.h"

namespace dsp56k::test
{
	namespace
	{
		class TimersMap final : public IPeripherals
		{
		public:
			TWord read(TWord, uint32_t) override { return 0; }
			TWord* getRegisterPointer(TWord _address) override { return timers.getRegisterPointer(_address); }
			void write(TWord, TWord) override {}
			// Empty, so ticking the map never moves a counter; the tests call the timers' own
			// exec() instead.
			void exec() override {}
			void reset() override {}
			void setSymbols(Disassembler&) override {}
			void terminate() override {}

			Timers timers{*this};
		};

		class TimersTest : public PeripheralTest<TimersMap>
		{
		protected:
			Timers& timers() { return map->timers; }
			TWord tcr(uint32_t _n) { return timers().get(_n, Timers::RegTCR); }
			TWord tcsr(uint32_t _n) { return timers().get(_n, Timers::RegTCSR); }
			// Elapsed time is the change in ictr, so raising it first makes exec() see _count
			// instructions at once. Two make one count.
			void runInstructions(uint32_t _count)
			{
				dsp->reg.ictr += _count;
				timers().exec();
			}
		};

		TEST_F(TimersTest, OverflowSetsTOFAndRaisesItsVector)
		{
			timers().writeTCSR(0, Timers::TE | Timers::TOIE);
			timers().writeTCR(0, 0xffffff);
			runInstructions(1);
			EXPECT_EQ(tcr(0), 0xffffffu); // less than one count
			runInstructions(2);
			EXPECT_EQ(tcr(0), 0u);
			EXPECT_NE(tcsr(0) & Timers::TOF, 0u);
			EXPECT_EQ(takeInterrupts(), std::vector<TWord>{86});
		}

		TEST_F(TimersTest, CompareWithReloadRaisesItsVectorAndReloads)
		{
			timers().writeTLR(1, 0x10);
			timers().writeTCPR(1, 0x20);
			timers().writeTCSR(1, Timers::TE | Timers::TCIE | Timers::TRM);
			// Enabling has just loaded 0x10 from TLR; this puts the counter two counts short of
			// the compare value.
			timers().writeTCR(1, 0x1e);
			runInstructions(2);
			EXPECT_EQ(tcr(1), 0x1fu);
			EXPECT_EQ(takeInterrupts(), std::vector<TWord>{});
			// The count to 0x20 matches and reloads at once, so TCR reads 0x10 and never shows
			// 0x20.
			runInstructions(2);
			EXPECT_EQ(tcr(1), 0x10u);
			EXPECT_NE(tcsr(1) & Timers::TCF, 0u);
			EXPECT_EQ(takeInterrupts(), std::vector<TWord>{88});
		}

		TEST_F(TimersTest, ReloadOnOverflowModeChecksTheCompareAfterTheReload)
		{
			// Reload and compare values are equal so that the reload itself lands on a match.
			timers().writeTLR(2, 0x5);
			timers().writeTCPR(2, 0x5);
			timers().writeTCSR(2, Timers::TE | Timers::TCIE | Timers::TOIE | Timers::TRM | Timers::TC_ReloadOnOverflow);
			timers().writeTCR(2, 0x4);
			runInstructions(2); // compare match at 5, no reload in this mode
			EXPECT_EQ(tcr(2), 0x5u);
			EXPECT_EQ(takeInterrupts(), std::vector<TWord>{92});

			timers().writeTCR(2, 0xffffff);
			runInstructions(2); // overflow reloads 5, which matches the compare in the same count
			EXPECT_EQ(tcr(2), 0x5u);
			EXPECT_EQ(takeInterrupts(), (std::vector<TWord>{94, 92}));
		}

		TEST_F(TimersTest, EventsOfOneCountComeInTimerOrder)
		{
			// Started in reverse, so the ascending vectors below cannot come from the order of
			// starting.
			for (uint32_t n : {2u, 1u, 0u})
			{
				timers().writeTCSR(n, Timers::TE | Timers::TOIE);
				timers().writeTCR(n, 0xffffff);
			}
			runInstructions(2);
			EXPECT_EQ(takeInterrupts(), (std::vector<TWord>{86, 90, 94}));
		}

		TEST_F(TimersTest, OneCountPerTwoInstructionsAndTheOddOneIsLost)
		{
			timers().writeTCSR(0, Timers::TE);
			runInstructions(33);
			EXPECT_EQ(tcr(0), 16u);
			// 66 instructions would give 33 counts in one run; each run of 33 drops its remainder,
			// leaving 16 + 16.
			runInstructions(33);
			EXPECT_EQ(tcr(0), 32u);
			// The prescaler does not change the rate.
			timers().writeTPLR(0xfffff);
			timers().writeTPCR(0);
			runInstructions(32);
			EXPECT_EQ(tcr(0), 48u);
			EXPECT_EQ(timers().getTPCR(), 0xfffffu); // reloaded from TPLR while 0
		}

		TEST_F(TimersTest, StartingLoadsTheCounterOnlyOnTheRisingEnable)
		{
			timers().writeTLR(0, 0x100);
			timers().writeTCSR(0, Timers::TE);
			EXPECT_EQ(tcr(0), 0x100u);
			runInstructions(20);
			EXPECT_EQ(tcr(0), 0x10au);
			// TE was already set, so this is no rising edge and TLR's 0x100 is not loaded again.
			timers().writeTCSR(0, Timers::TE | Timers::TOIE);
			EXPECT_EQ(tcr(0), 0x10au);
		}

		TEST_F(TimersTest, StatusFlagsClearByWritingOneAndWhenStopped)
		{
			struct Case
			{
				TWord before;
				TWord written;
				TWord flagsAfter;
			};
			const TWord flags = Timers::TOF | Timers::TCF;
			const Case cases[] = {
				{flags, Timers::TE | Timers::TOF, Timers::TCF}, // TOF cleared, TCF kept
				{flags, Timers::TE, flags},						// zeros keep both
				{0, Timers::TE | flags, 0},						// a clear flag stays clear
				{flags, 0, 0},									// stopping clears both
			};
			for (const auto& c : cases)
			{
				timers().writeTCSR(0, Timers::TE);
				// Produce the flags by events.
				if (c.before & Timers::TOF)
				{
					timers().writeTCR(0, 0xffffff);
					runInstructions(2);
				}
				if (c.before & Timers::TCF)
				{
					// One count ahead of the current value: after the overflow above the counter
					// is 0, so the compare becomes 1.
					timers().writeTCPR(0, tcr(0) + 1);
					runInstructions(2);
				}
				ASSERT_EQ(tcsr(0) & flags, c.before);
				timers().writeTCSR(0, c.written);
				EXPECT_EQ(tcsr(0) & flags, c.flagsAfter) << std::hex << c.written;
				// Stops the timer and clears its flags, so the next case starts from a fresh
				// enable.
				timers().writeTCSR(0, 0);
			}
		}

		TEST_F(TimersTest, StoppedTimersDoNotCount)
		{
			timers().writeTCR(1, 7);
			runInstructions(1000);
			EXPECT_EQ(tcr(1), 7u);
		}

		TEST_F(TimersTest, RegisterPointersFollowTheAddressLayout)
		{
			timers().writeTCSR(0, Timers::TE);
			timers().writeTCPR(2, 0x1234);
			timers().writeTLR(1, 0x55);
			// Each timer takes four addresses, going down from timer 0's TCSR at 0xffff8f: TLR is
			// one below TCSR and TCPR two below. Timer 2's TCPR is thus 0xffff8f - 8 - 2 =
			// 0xffff85.
			EXPECT_EQ(*timers().getRegisterPointer(0xffff8f), Timers::TE);
			EXPECT_EQ(*timers().getRegisterPointer(0xffff85), 0x1234u);
			EXPECT_EQ(*timers().getRegisterPointer(0xffff8a), 0x55u);
			EXPECT_EQ(timers().getRegisterPointer(0xffff90), nullptr);
			EXPECT_EQ(timers().getRegisterPointer(0xffff81), nullptr);
		}
	} // namespace
} // namespace dsp56k::test
