/*
 * Checks Dma against the DSP's memory, with a minimal X map in place of full peripherals. A test
 * fills memory, sets a channel's addresses and counter, and only then writes its control word,
 * which arms the channel with those values. From there two paths lead to a transfer: block copies
 * run from exec() once enough instructions have passed, while request-driven channels move their
 * data inside trigger(). The outcome is read back from memory, the map's registers, the channel
 * and status registers, and the interrupts raised.
 */
#include "peripheralTestFixture.h"

#include "dsp/peripherals/dma.h"

namespace dsp56k::test
{
	namespace
	{
		// An X map with only the DMA controller and one register, X:$FFFF90, that counts its reads
		// (a stand-in for a receive register that a transfer consumes).
		class DmaMap final : public IPeripherals
		{
		public:
			// The count is returned after the increment, so the first read yields 1 and each
			// transferred word tells which read produced it.
			TWord read(TWord _address, uint32_t) override { return _address == 0xffff90 ? ++reads : regs[_address]; }
			TWord* getRegisterPointer(TWord _address) override { return dma.getRegisterPointer(_address); }
			void write(TWord _address, TWord _value) override { regs[_address] = _value; }
			void exec() override {}
			void reset() override {}
			void setSymbols(Disassembler&) override {}
			void terminate() override {}

			// Receives the map before reads and regs are constructed, so its constructor must not
			// call back into read() or write().
			Dma dma{*this};
			TWord reads = 0;
			std::map<TWord, TWord> regs;
		};

		constexpr TWord SpaceX = 0, SpaceY = 1, SpaceP = 2, SpaceNone = 3;
		constexpr TWord Linear = 5, Fixed = 4;

		// Composes a control word with the source space in bits 0-1, the destination space in bits
		// 2-3, the source mode from bit 4 and the destination mode from bit 7. DE is set in every
		// result. Fields are ORed without masking, so _extra can also supply mode bits that were
		// passed as 0.
		TWord dcr(uint32_t _dtm, TWord _srcMode, TWord _dstMode, TWord _src, TWord _dst, TWord _extra = 0)
		{
			return DmaChannel::DE | (_dtm << DmaChannel::DTM_Shift) | (_dstMode << 7) | (_srcMode << 4) | (_dst << 2) | _src | _extra;
		}

		class DmaTest : public PeripheralTest<DmaMap>
		{
		protected:
			Dma& dma() { return map->dma; }
			DmaChannel& channel(uint32_t _n) { return map->dma.getChannel(_n); }

			// For a block copy _dco is the word count minus one: 9 moves ten words and 0 moves
			// one.
			void setup(uint32_t _n, TWord _dsr, TWord _ddr, TWord _dco)
			{
				channel(_n).dsr() = _dsr;
				channel(_n).ddr() = _ddr;
				channel(_n).dco() = _dco;
			}
			void fillX(TWord _from, TWord _count, TWord _base)
			{
				for (TWord i = 0; i < _count; ++i)
					memory.x()[_from + i] = _base + i;
			}
			// Lets DSP time pass and ticks the controller as the map would.
			void runInstructions(uint32_t _count)
			{
				// The whole jump is followed by a single exec(), so a channel has to work from the
				// elapsed instruction count and not from the number of ticks.
				dsp->reg.ictr += _count;
				dma().exec();
			}
		};

		TEST_F(DmaTest, SoftwareBlockCopyWaitsForItsTimeThenMovesEverythingAtOnce)
		{
			fillX(0x100, 10, 0x1000);
			setup(2, 0x100, 0x200, 9);
			// A start other than 0 shows that the wait counts from the control write: measured
			// from 0, it would already be over.
			dsp->reg.ictr = 1000;
			channel(2).writeControl(dcr(3, Linear, Linear, SpaceX, SpaceX, DmaChannel::DIE));

			// Ten words at two instructions each.
			EXPECT_EQ(channel(2).getCountdown(), 20);
			EXPECT_EQ(dma().getDSTR() & Dma::DSTR_DACT, Dma::DSTR_DACT);
			EXPECT_EQ((dma().getDSTR() >> Dma::DSTR_DCH_Shift) & 7, 2u);

			// One instruction short of the countdown, not even the first word may have moved.
			runInstructions(19);
			EXPECT_EQ(memory.x()[0x200], 0u);
			EXPECT_NE(channel(2).getDCR() & DmaChannel::DE, 0u);

			runInstructions(1);
			for (TWord i = 0; i < 10; ++i)
				EXPECT_EQ(memory.x()[0x200 + i], 0x1000 + i) << i;
			EXPECT_EQ(memory.x()[0x20a], 0u);
			EXPECT_EQ(channel(2).getDCR() & DmaChannel::DE, 0u);
			EXPECT_EQ(dma().getDSTR() & Dma::DSTR_DACT, 0u);
			EXPECT_EQ(dma().getDSTR() & 0x3f, 0x3fu); // DTD flags untouched
			// The address registers still hold the start of the block, not its end.
			EXPECT_EQ(channel(2).dsr(), 0x100u);
			EXPECT_EQ(channel(2).ddr(), 0x200u);
			// Channel n raises vector 24 + 2 * n when DIE is set, here 28.
			EXPECT_EQ(takeInterrupts(), std::vector<TWord>{24 + 2 * 2});

			// Idle again: nothing happens any more.
			memory.x()[0x200] = 0;
			runInstructions(100);
			EXPECT_EQ(memory.x()[0x200], 0u);
		}

		TEST_F(DmaTest, FillsWriteOneMemoryWordButReadAPeripheralEveryTime)
		{
			memory.y()[0x10] = 0xabcdef;
			setup(0, 0x10, 0x300, 3);
			channel(0).writeControl(dcr(3, Fixed, Linear, SpaceY, SpaceX));
			runInstructions(100);
			for (TWord i = 0; i < 4; ++i)
				EXPECT_EQ(memory.x()[0x300 + i], 0xabcdefu);

			// The source address is fixed, yet the words must come out as 1, 2, 3; a value read
			// once and repeated would give 1, 1, 1.
			setup(1, 0xffff90, 0x400, 2);
			channel(1).writeControl(dcr(3, Fixed, Linear, SpaceX, SpaceY));
			runInstructions(100);
			EXPECT_EQ(memory.y()[0x400], 1u);
			EXPECT_EQ(memory.y()[0x401], 2u);
			EXPECT_EQ(memory.y()[0x402], 3u);
			EXPECT_EQ(takeInterrupts(), std::vector<TWord>{}); // DIE clear
		}

		TEST_F(DmaTest, PWritesGoThroughTheProgramWriteAndPeripheralWritesThroughTheMap)
		{
			fillX(0x100, 2, 0x0c0000);
			setup(0, 0x100, 0x40, 1);
			channel(0).writeControl(dcr(3, Linear, Linear, SpaceX, SpaceP));
			runInstructions(10);
			EXPECT_EQ(memory.p()[0x40], 0x0c0000u);
			EXPECT_EQ(memory.p()[0x41], 0x0c0001u);
			// The decode cache forgot the old words.
			EXPECT_EQ(dsp->getOpCacheEntry(0x40).op, &DSP::op_ResolveCache);

			// X:$FFFFA0 belongs to the peripherals, so this single word has to arrive through the
			// map's write() and show up in regs.
			setup(1, 0x100, 0xffffa0, 0);
			channel(1).writeControl(dcr(3, Linear, Linear, SpaceX, SpaceX));
			runInstructions(10);
			EXPECT_EQ(map->regs[0xffffa0], 0x0c0000u);
		}

		TEST_F(DmaTest, ABlockAcrossTheBridgeLandsWordByWordInInternalThenExternalMemory)
		{
			fillX(0x100, 16, 0x2000);
			// Sixteen words from 0x7fff8 put eight on each side of 0x80000, where external memory
			// begins.
			setup(0, 0x100, 0x7fff8, 15);
			channel(0).writeControl(dcr(3, Linear, Linear, SpaceX, SpaceX));
			runInstructions(100);
			for (TWord i = 0; i < 8; ++i)
				EXPECT_EQ(memory.x()[0x7fff8 + i], 0x2000 + i);
			// The external words are the same in every space.
			for (TWord i = 8; i < 16; ++i)
			{
				EXPECT_EQ(memory.get(MemArea_Y, 0x7fff8 + i), 0x2000 + i);
				EXPECT_EQ(memory.get(MemArea_P, 0x7fff8 + i), 0x2000 + i);
			}
		}

		TEST_F(DmaTest, ABlockWhoseDestinationStartsInExternalMemoryIsNotDropped)
		{
			fillX(0x100, 4, 0x3000);
			setup(0, 0x100, 0x90000, 3);
			// The copy goes to Y and is read back through X, which works because external words
			// are shared between the spaces.
			channel(0).writeControl(dcr(3, Linear, Linear, SpaceX, SpaceY));
			runInstructions(100);
			for (TWord i = 0; i < 4; ++i)
				EXPECT_EQ(memory.get(MemArea_X, 0x90000 + i), 0x3000 + i);
		}

		TEST_F(DmaTest, ThreeDimensionalAddressingStepsOneAddressByCountersAndOffsets)
		{
			// Counters split 00 from DCO $000041: high 0, middle 1, low 1. Destination stepped,
			// DOR2 and DOR3 as offsets.
			dma().dor(2) = 0x10;
			dma().dor(3) = 0xffff00; // -256
			fillX(0x100, 1, 0x777);
			// 0x41 is 1 * 64 + 1: the low counter sits in the low six bits, the middle one
			// directly above.
			setup(3, 0x100, 0x1000, 0x41);
			channel(3).writeControl(
				dcr(5, 4 /* bit 6 set */, Fixed, SpaceX, SpaceY, DmaChannel::D3D | (Dma::RequestEsaiTransmit << DmaChannel::DRS_Shift)));
			EXPECT_EQ(channel(3).getDCOH(), 0);
			EXPECT_EQ(channel(3).getDCOM(), 1);
			EXPECT_EQ(channel(3).getDCOL(), 1);

			std::vector<TWord> ddr;
			for (int i = 0; i < 5; ++i)
			{
				// Each request writes one word and then steps the address, so ddr holds the place
				// of the next write. The five words go to 0x1000, 0x1001, 0x1011, 0x1012 and
				// 0x0f12.
				ASSERT_TRUE(dma().trigger(Dma::RequestEsaiTransmit));
				ddr.push_back(channel(3).ddr());
			}
			// +1, +DOR2 (middle 1 -> 0), +1, +DOR3 (all reloaded), +1
			EXPECT_EQ(ddr, (std::vector<TWord>{0x1001, 0x1011, 0x1012, 0x0f12, 0x0f13}));
			EXPECT_EQ(memory.y()[0x1000], 0x777u);
			EXPECT_EQ(memory.y()[0x1011], 0x777u);
			EXPECT_EQ(memory.y()[0x0f12], 0x777u);
			EXPECT_EQ(channel(3).dsr(), 0x100u); // the other address stays
			// A requested channel stays enabled.
			EXPECT_NE(channel(3).getDCR() & DmaChannel::DE, 0u);
		}

		TEST_F(DmaTest, ThreeDimensionalModeWithoutTheStepPatternCopiesInPlace)
		{
			fillX(0x100, 1, 0x55);
			setup(0, 0x100, 0x200, 0x41);
			// Source mode 0 leaves bit 6 clear, so neither address steps even though the counters
			// are the same 0x41 as above.
			channel(0).writeControl(
				dcr(5, 0, Linear, SpaceX, SpaceX, DmaChannel::D3D | (Dma::RequestEsaiReceive << DmaChannel::DRS_Shift)));
			dma().trigger(Dma::RequestEsaiReceive);
			dma().trigger(Dma::RequestEsaiReceive);
			EXPECT_EQ(memory.x()[0x200], 0x55u);
			EXPECT_EQ(channel(0).ddr(), 0x200u);
			EXPECT_EQ(channel(0).dsr(), 0x100u);
		}

		TEST_F(DmaTest, RequestSourcesRegisterOnlyTheEsaiEventsAndControlWritesUnregister)
		{
			memory.x()[0x100] = 0x42;
			setup(4, 0x100, 0x500, 0);
			setup(1, 0x100, 0x600, 0);
			const TWord d3d = DmaChannel::D3D | (4 << 7) | DmaChannel::DIE;
			// Channel 4 is armed before channel 1 on the same source, yet the interrupts below
			// come as 26, then 32: arming order does not decide.
			channel(4).writeControl(dcr(5, 0, 0, SpaceX, SpaceX, d3d | (12 << DmaChannel::DRS_Shift)));
			channel(1).writeControl(dcr(5, 0, 0, SpaceX, SpaceX, d3d | (12 << DmaChannel::DRS_Shift)));
			channel(0).writeControl(dcr(5, 0, 0, SpaceX, SpaceX, d3d | (13 << DmaChannel::DRS_Shift)));

			EXPECT_FALSE(dma().trigger(13));
			EXPECT_FALSE(dma().trigger(11));
			EXPECT_FALSE(dma().trigger(31));
			EXPECT_TRUE(dma().trigger(12));
			EXPECT_EQ(memory.x()[0x500], 0x42u);
			EXPECT_EQ(memory.x()[0x600], 0x42u);
			// Channel order within the source.
			EXPECT_EQ(takeInterrupts(), (std::vector<TWord>{24 + 2, 24 + 8}));

			// Rewriting the control word without DE takes channel 1 off source 12. The trigger
			// still reports true because channel 4 is left, and only its destination is refilled.
			channel(1).writeControl(channel(1).getDCR() & ~DmaChannel::DE);
			memory.x()[0x500] = 0;
			memory.x()[0x600] = 0;
			EXPECT_TRUE(dma().trigger(12));
			EXPECT_EQ(memory.x()[0x600], 0u);
			EXPECT_EQ(memory.x()[0x500], 0x42u);

			// With the last channel gone, the source has nobody to serve and trigger() reports
			// false.
			channel(4).writeControl(0);
			EXPECT_FALSE(dma().trigger(12));
		}

		TEST_F(DmaTest, NoSpaceMeansNoTransferButTheCompletionStepsStillRun)
		{
			setup(5, 0x100, 0x200, 0);
			memory.x()[0x100] = 9;
			// The destination space is the value for none, so the word at 0x200 stays 0 while DE
			// and DACT clear and vector 34 is raised as after a real copy.
			channel(5).writeControl(dcr(3, Linear, Linear, SpaceX, SpaceNone, DmaChannel::DIE));
			runInstructions(10);
			EXPECT_EQ(memory.x()[0x200], 0u);
			EXPECT_EQ(channel(5).getDCR() & DmaChannel::DE, 0u);
			EXPECT_EQ(dma().getDSTR() & Dma::DSTR_DACT, 0u);
			EXPECT_EQ(takeInterrupts(), std::vector<TWord>{24 + 10});
		}

		TEST_F(DmaTest, OtherTransferModesAreStoredButNeverTransfer)
		{
			memory.x()[0x100] = 9;
			setup(0, 0x100, 0x200, 0);
			// Mode 1 is neither of the two used elsewhere here: the control word reads back
			// unchanged, DE included, but the channel never becomes active.
			channel(0).writeControl(dcr(1, Linear, Linear, SpaceX, SpaceX));
			EXPECT_EQ(dma().getDSTR() & Dma::DSTR_DACT, 0u);
			runInstructions(100);
			EXPECT_EQ(memory.x()[0x200], 0u);
			EXPECT_EQ(channel(0).getDCR(), dcr(1, Linear, Linear, SpaceX, SpaceX));
		}

		TEST_F(DmaTest, TheFirstCompletionStopsTheOtherActiveChannel)
		{
			fillX(0x100, 1, 0x11);
			setup(0, 0x100, 0x200, 0);
			// 51 words against one, so channel 0 finishes long before channel 1. After that, even
			// 1000 more instructions leave channel 1 with time on its countdown and nothing
			// written.
			setup(1, 0x100, 0x300, 50);
			channel(1).writeControl(dcr(3, Fixed, Linear, SpaceX, SpaceX));
			channel(0).writeControl(dcr(3, Linear, Linear, SpaceX, SpaceX));
			runInstructions(10);
			EXPECT_EQ(memory.x()[0x200], 0x11u);
			EXPECT_EQ(dma().getDSTR() & Dma::DSTR_DACT, 0u);
			runInstructions(1000);
			EXPECT_EQ(memory.x()[0x300], 0u);
			EXPECT_GT(channel(1).getCountdown(), 0);
		}

		TEST_F(DmaTest, RegisterPointersCoverTheChannelsAndDSTR)
		{
			for (uint32_t n = 0; n < 6; ++n)
			{
				// Channels lie four registers apart, downwards from channel 0 at 0xffffec to
				// channel 5 at 0xffffd8, each in the order DCR, DCO, DDR, DSR.
				const TWord base = 0xffffec - 4 * n;
				EXPECT_EQ(dma().getRegisterPointer(base), channel(n).dcrPointer());
				EXPECT_EQ(dma().getRegisterPointer(base + 1), &channel(n).dco());
				EXPECT_EQ(dma().getRegisterPointer(base + 2), &channel(n).ddr());
				EXPECT_EQ(dma().getRegisterPointer(base + 3), &channel(n).dsr());
			}
			EXPECT_EQ(dma().getRegisterPointer(0xfffff4), dma().dstrPointer());
			EXPECT_EQ(*dma().dstrPointer(), 0x3fu);
			// The nearest addresses outside the channel block: one past channel 0's DSR, and one
			// below channel 5's DCR.
			EXPECT_EQ(dma().getRegisterPointer(0xfffff0), nullptr);
			EXPECT_EQ(dma().getRegisterPointer(0xffffd7), nullptr);
		}
	} // namespace
} // namespace dsp56k::test
