/*
 * Drives an ESAI through register writes and single clock ticks, and checks the status bits,
 * interrupts, DMA requests and frames that result. A typical test enables transmitters or
 * receivers, queues input frames or fills the transmit registers, calls tick() and drains the
 * pending interrupts with takeInterrupts(). The drain matters: with the transmit interrupt
 * enabled, the output frame waits in the same queue behind it. The last tests cover the release of
 * blocked threads, the symbol names and a second ESAI in Y space.
 */
#include "peripheralsTestFixture.h"
#include "../../support/rateLimitedLog.h"

#include "dsp/core/disassembler.h"

#include <chrono>
#include <thread>

namespace dsp56k::test
{
	namespace
	{
		// Gives each test its own machine, with shortcuts to the two audio rings: push() feeds the
		// receivers, pop() takes the oldest frame sent. Tests pop a frame once a tick or a drain
		// has produced it.
		class EsaiTest : public ::testing::Test
		{
		protected:
			Esai& esai() { return d->esai(); }
			TWord saisr() { return d->periph->read(M_SAISR, 0); }
			void push(const InputFrame& _frame) { esai().getAudioInputs().push_back(_frame); }
			OutputFrame pop() { return esai().getAudioOutputs().pop_front(); }
			size_t outputs() { return esai().getAudioOutputs().size(); }

			std::unique_ptr<PeripheralsDsp> d = std::make_unique<PeripheralsDsp>();
		};
	} // namespace

	TEST_F(EsaiTest, UnderrunIsLoggedAndFlaggedWhenAnEnabledTransmitterWasNotWritten)
	{
		d->periph->write(M_TCR, 0x3);
		d->periph->write(M_TCCR, 1 << 9);
		CapturedLog log;

		for (int slot = 0; slot < 4; ++slot)
		{
			// Both enabled transmitters get a new word before each tick, so the written mask
			// equals the enabled mask 3 and no underrun is due.
			d->periph->write(M_TX0, 0x100 + slot);
			d->periph->write(M_TX0 + 1, 0x200 + slot);
			d->tick();
		}
		EXPECT_EQ(log.count("underrun"), 0u);
		EXPECT_FALSE(saisr() & Esai::M_TUE);

		// Only TX0 is written, so the written mask is 1 against an enabled mask of 3.
		d->periph->write(M_TX0, 0x555);
		d->tick();
		ASSERT_EQ(log.count("ESAI transmit underrun, written is 000001, enabled is 000003"), 1u);
		EXPECT_NE(log.lines.back().find("dsp56k::Esai::writeAudioOutput@"), std::string::npos);
		EXPECT_TRUE(saisr() & Esai::M_TUE);

		// Drops the four complete frames to reach the fifth. TX1 still holds 0x200 + 3 = 0x203
		// from the last slot in which it was written.
		for (int i = 0; i < 4; ++i)
			pop();
		EXPECT_EQ(pop(), (OutputFrame{0x555, 0x203, 0, 0, 0, 0})) << "the stale word is sent again";
	}

	TEST_F(EsaiTest, UnderrunRepeatsAreRateLimitedAndCounted)
	{
		d->periph->write(M_TCR, 0x1);
		CapturedLog log;
		// Started before the first tick, so that the window covers all 50 underruns.
		const orvekTest::RateLimitWindow window;
		for (int i = 0; i < 50; ++i)
			d->tick();
		EXPECT_GE(log.count("ESAI transmit underrun"), 1u);
		EXPECT_LE(log.count("ESAI transmit underrun"), window.allowedLines()) << "one line per second at most";
		EXPECT_EQ(outputs(), 50u) << "every frame is sent all the same";
	}

	// The reset mask with a host interrupt waiting at the head of the pending ring: the serial
	// port keeps its clock, and with no service routine to wait for, every frame goes out.
	TEST_F(EsaiTest, AtTheFullMaskBehindAWaitingInterruptTheFramesStillGoOut)
	{
		d->clock().setPredefinedCyclesPerSample(64);
		d->periph->write(M_TCR, 0x1 | Esai::M_TIE);
		d->dsp.reg.sr |= SR_I0 | SR_I1;
		ASSERT_TRUE(d->dsp.injectInterrupt(HDI08::VecReceiveData));

		// 6400 instructions at 64 per tick make 100 ticks; the check accepts one frame less, for a
		// last tick that has not been carried out when the loop ends.
		while (d->dsp.reg.ictr < 64 * 100)
			d->dsp.exec();
		EXPECT_GE(outputs(), 99u);
		EXPECT_EQ(d->dsp.getRefusedInjectionCount(), 0u);
	}

	// A transmit interrupt that takes the last free entry of the pending ring leaves none for
	// the deferred output: the frame goes out at once rather than being lost.
	TEST_F(EsaiTest, AFrameWhoseDeferralIsRefusedGoesOutAtOnce)
	{
		d->periph->write(M_TCR, 0x1 | Esai::M_TIE);
		// Stops one short of the ring size, so exactly one entry is free. The transmit interrupt
		// takes it, and the deferral that follows is the one refused injection counted below.
		for (uint32_t i = 0; i + 1 < PendingInterruptRingSize; ++i)
			ASSERT_TRUE(d->dsp.injectInterrupt(0x20));
		d->tick();
		EXPECT_EQ(outputs(), 1u);
		EXPECT_EQ(d->dsp.getRefusedInjectionCount(), 1u);
	}

	TEST_F(EsaiTest, UnderrunFlagIsClearedByTcrWriteByAReadThenCompleteWriteAndWithoutTeie)
	{
		auto underrun = [&]
		{
			d->periph->write(M_TCR, 0x3 | Esai::M_TEIE);
			d->tick(); // nothing written: TUE
			ASSERT_TRUE(esai().readStatusRegister() & Esai::M_TUE);
		};

		underrun();
		// The same value is written again: the write itself clears TUE, no bit has to change.
		d->periph->write(M_TCR, 0x3 | Esai::M_TEIE);
		EXPECT_FALSE(saisr() & Esai::M_TUE) << "TCR write";

		// Completing the writes clears TUE only when SAISR was read since the interrupt step.
		underrun();
		d->tick(); // the interrupt step clears the read mark
		d->takeInterrupts();
		d->periph->write(M_TX0, 1);
		d->periph->write(M_TX0 + 1, 1);
		// This check is itself a status read and sets the read mark. That is why the next pair of
		// writes, with the same registers, clears TUE while the first pair did not; another status
		// read placed before the first pair would change the result.
		EXPECT_TRUE(esai().readStatusRegister() & Esai::M_TUE) << "no read before the writes";
		d->periph->write(M_TX0, 1);
		d->periph->write(M_TX0 + 1, 2);
		EXPECT_FALSE(saisr() & Esai::M_TUE) << "read, then the last enabled transmitter";

		// With TEIE clear the next interrupt step clears it.
		esai().writeTransmitControlRegister(0x3);
		// TUE is set by hand after the TCR write, because that write would have cleared it.
		esai().writeStatusRegister(esai().readStatusRegister() | Esai::M_TUE);
		esai().execInterrupts();
		EXPECT_FALSE(saisr() & Esai::M_TUE);
	}

	TEST_F(EsaiTest, NoTransmitterEnabledSendsNothing)
	{
		d->periph->write(M_RCR, 0x1);
		// With a receiver on, the tick takes this frame and asks for a receive DMA transfer, which
		// shows that the tick ran although nothing was sent.
		push({1, 2, 3, 4});
		d->tick();
		EXPECT_EQ(outputs(), 0u);
		EXPECT_FALSE(saisr() & Esai::M_TDE);
		EXPECT_EQ(d->periph->dma.requests, std::vector<uint32_t>{DmaRequests::EsaiReceive});
	}

	TEST_F(EsaiTest, NoReceiverEnabledConsumesNothingButFrameSyncFollowsTheSlot)
	{
		d->periph->write(M_TCCR, 2 << 9); // three slots
		push({1, 2, 3, 4});
		std::vector<bool> sync;
		for (int i = 0; i < 6; ++i)
		{
			d->tick();
			// Frame sync is set in slot 0 alone, so with three slots it shows on ticks 1 and 4.
			sync.push_back(saisr() & Esai::M_TFS);
		}
		EXPECT_EQ(sync, (std::vector<bool>{true, false, false, true, false, false}));
		EXPECT_EQ(esai().getAudioInputs().size(), 1u);
		EXPECT_TRUE(d->periph->dma.requests.empty());
	}

	TEST_F(EsaiTest, ReceivedWordsAreReadOncePerEnabledReceiver)
	{
		// Bit n of the mask enables receiver n, and receiver n gets word n of the input frame: 0x5
		// selects words 0x11 and 0x33. RDF drops once the last enabled receiver has been read.
		d->periph->write(M_RCR, 0x5); // RX0 and RX2
		push({0x11, 0x22, 0x33, 0x44});
		d->tick();
		EXPECT_TRUE(saisr() & Esai::M_RDF);
		EXPECT_EQ(d->periph->read(M_RX0 + 1, 0), 0u) << "disabled receiver";
		EXPECT_EQ(d->periph->read(M_RX0, 0), 0x11u);
		EXPECT_TRUE(saisr() & Esai::M_RDF) << "RX2 still unread";
		EXPECT_EQ(d->periph->read(M_RX0 + 2, 0), 0x33u);
		EXPECT_FALSE(saisr() & (Esai::M_RDF | Esai::M_ROE));
	}

	TEST_F(EsaiTest, OverrunInjectsTheExceptionThenTheDataInterrupt)
	{
		d->periph->write(M_RCR, 0x1 | Esai::M_REIE | Esai::M_RIE);
		push({1, 0, 0, 0});
		push({2, 0, 0, 0});
		d->tick();
		// The interrupt is taken but RX0 is left unread, which makes the next frame an overrun.
		EXPECT_EQ(d->takeInterrupts(), std::vector<uint32_t>{Esai::VecReceiveData});
		d->tick();
		EXPECT_TRUE(saisr() & Esai::M_ROE);
		EXPECT_EQ(d->takeInterrupts(), (std::vector<uint32_t>{Esai::VecReceiveDataException, Esai::VecReceiveData}));
		EXPECT_EQ(d->periph->read(M_RX0, 0), 2u) << "the new frame replaced the unread one";
		EXPECT_FALSE(saisr() & Esai::M_ROE);
	}

	TEST_F(EsaiTest, OverrunWithoutReieOnlyFlagsUntilTheOutputStep)
	{
		d->periph->write(M_RCR, 0x1);
		push({1, 0, 0, 0});
		push({2, 0, 0, 0});
		d->tick();
		// The receive and output steps are called one by one, so that ROE can be seen between
		// them: execRX raises it and execTX takes it back.
		esai().execRX();
		EXPECT_TRUE(saisr() & Esai::M_ROE);
		esai().execTX(false);
		EXPECT_FALSE(saisr() & Esai::M_ROE);
		EXPECT_EQ(d->dsp.getPendingInterruptCount(), 0u);
	}

	TEST_F(EsaiTest, TransmitInterruptDefersTheFrameUntilTheServiceRoutineRan)
	{
		d->periph->write(M_TCR, 0x1 | Esai::M_TIE);
		d->periph->write(M_TX0, 0x111);
		d->tick();
		EXPECT_EQ(outputs(), 0u) << "queued behind the transmit interrupt";
		// The two entries are the transmit interrupt and, after it, the deferred output of the
		// frame.
		EXPECT_EQ(d->dsp.getPendingInterruptCount(), 2u);

		// The service routine of vector 0x38 runs first; what it writes goes out in this frame.
		EXPECT_EQ(d->step(), static_cast<int>(Esai::VecTransmitData));
		// Replaces 0x111 before the deferred output has run, so 0x222 is the word that leaves.
		d->periph->write(M_TX0, 0x222);
		EXPECT_EQ(outputs(), 0u);
		d->takeInterrupts();
		ASSERT_EQ(outputs(), 1u);
		EXPECT_EQ(pop()[0], 0x222u);
		EXPECT_EQ(d->periph->dma.requests, std::vector<uint32_t>{DmaRequests::EsaiTransmit});
	}

	TEST_F(EsaiTest, TransmitExceptionTakesPrecedenceOverTheDataInterrupt)
	{
		d->periph->write(M_TCR, 0x1 | Esai::M_TIE | Esai::M_TEIE);
		d->tick(); // TX0 not written: underrun
		d->takeInterrupts();
		// Removes the frame of the first tick, so that the count at the end shows the second frame
		// alone.
		pop();
		ASSERT_TRUE(esai().readStatusRegister() & Esai::M_TUE);
		d->tick();
		// The list holds the exception vector without the data vector, although TIE is set too.
		// The deferred output is drained by the same call but adds no vector of its own.
		EXPECT_EQ(d->takeInterrupts(), std::vector<uint32_t>{Esai::VecTransmitDataException});
		EXPECT_EQ(outputs(), 1u) << "deferred frame sent after the exception routine";
	}

	TEST_F(EsaiTest, LastSlotInterruptComesAtTheEndOfTheFrame)
	{
		struct Case
		{
			uint32_t tdc;
			std::vector<bool> lastSlot;
		};
		// The field at bit 9 holds the number of slots less one. TDC 0 makes each slot the last
		// one; TDC 1 gives two slots, so ticks 2 and 4 end a frame.
		for (const auto& c : {Case{0, {true, true, true}}, Case{1, {false, true, false, true}}})
		{
			auto dsp = std::make_unique<PeripheralsDsp>();
			dsp->periph->write(M_TCCR, c.tdc << 9);
			// No transmitter is enabled: the last slot interrupt depends on the slot counter and
			// not on data being sent.
			dsp->periph->write(M_TCR, Esai::M_TLIE);
			std::vector<bool> got;
			for (size_t i = 0; i < c.lastSlot.size(); ++i)
			{
				dsp->tick();
				got.push_back(dsp->takeInterrupts() == std::vector<uint32_t>{Esai::VecTransmitLastSlot});
			}
			EXPECT_EQ(got, c.lastSlot) << "TDC " << c.tdc;
		}
	}

	TEST_F(EsaiTest, WritingATransmitterTwiceIsLoggedWithTheSpace)
	{
		d->periph->write(M_TCR, 0x3);
		CapturedLog log;
		d->periph->write(M_TX0 + 1, 1);
		d->periph->write(M_TX0 + 1, 2);
		EXPECT_EQ(log.count(" ESAI X TX 1 written twice"), 1u);
		// TX2 is outside the enabled mask 0x3, so its word stays 0 in the frame. For TX1 the later
		// write wins, which gives {3, 2, 0, ...}.
		d->periph->write(M_TX0 + 2, 7); // disabled: ignored
		d->periph->write(M_TX0, 3);
		d->tick();
		EXPECT_EQ(pop(), (OutputFrame{3, 2, 0, 0, 0, 0}));
	}

	TEST_F(EsaiTest, ControlWritesAreLoggedWithTheirValue)
	{
		// The capture starts before the writes, and each value must appear once as six hex digits.
		CapturedLog log;
		d->periph->write(M_SAICR, 0x1);
		d->periph->write(M_RCR, 0xabc);
		d->periph->write(M_RCCR, 0x12);
		d->periph->write(M_TCR, 0x400003);
		d->periph->write(M_TCCR, 0x200);
		EXPECT_EQ(log.count("Esai::writeControlRegister@"), 1u);
		for (const char* line :
			 {"Write ESAI CR 000001", "Write ESAI RCR 000abc", "Write ESAI RCCR 000012", "Write ESAI TCR 400003", "Write ESAI TCCR 000200"})
			EXPECT_EQ(log.count(line), 1u) << line;
		EXPECT_EQ(d->periph->read(M_RCCR, 0), 0x12u);
	}

	TEST_F(EsaiTest, TerminateReleasesADspThreadBlockedOnEitherRing)
	{
		// Blocked on the empty input ring.
		d->periph->write(M_RCR, 0x1);
		std::thread rx([&] { d->tick(); });
		// Gives the thread time to reach the wait inside tick(). Without a release the join below
		// would hang.
		std::this_thread::sleep_for(std::chrono::milliseconds(50));
		esai().terminate();
		rx.join();
		// terminate() fills the input ring. The released tick may then take one frame, which
		// leaves the ring one short of full.
		EXPECT_TRUE(esai().getAudioInputs().full() || esai().getAudioInputs().size() == RingBuffer<InputFrame>::Capacity - 1);

		// Blocked on the full output ring.
		auto e = std::make_unique<PeripheralsDsp>();
		e->periph->write(M_TCR, 0x1);
		// One frame more than the ring holds is needed to block, and the tick on the other thread
		// brings it.
		for (uint32_t i = 0; i < RingBuffer<OutputFrame>::Capacity; ++i)
			e->esai().getAudioOutputs().push_back({});
		std::thread tx([&] { e->tick(); });
		std::this_thread::sleep_for(std::chrono::milliseconds(50));
		e->esai().terminate();
		tx.join();
	}

	TEST(EsaiSymbols, NamesRegistersBitsAndVectorsPerSpace)
	{
		Memory memory{nullptr, false};
		auto periph = std::make_unique<TestPeripherals>();
		Opcodes opcodes;
		Disassembler disasm(opcodes);
		periph->esai.setSymbols(disasm);

		std::string name;
		ASSERT_TRUE(disasm.getSymbol(MemArea_X, 0xffffb5, name));
		EXPECT_EQ(name, "M_TCR");
		ASSERT_TRUE(disasm.getSymbol(MemArea_X, 0xffffa6, name));
		EXPECT_EQ(name, "M_TSR");
		ASSERT_TRUE(disasm.getSymbol(MemArea_P, 0x3c, name));
		EXPECT_EQ(name, "int_ESAI_TransmitDataException");
		const auto& eq = disasm.getEquates(Disassembler::SymbolX);
		// Equates are looked up by register address and then by bit mask. A field of several bits
		// has its whole mask as key: TDC is five bits from bit 9, 31 << 9 = 0x3e00.
		EXPECT_EQ(eq.at(0xffffb6).at(0x3e00), "M_TDC");
		EXPECT_EQ(eq.at(0xffffb8).at(0x800000), "M_RHCKD");
		EXPECT_EQ(eq.at(0xffffb3).at(0x4000), "M_TUE");
		EXPECT_EQ(eq.at(0xffffb7).size(), 23u);
		EXPECT_EQ(eq.at(0xffffb5).size(), 26u);
		EXPECT_EQ(eq.at(0xffffb8).size(), 27u);

		// ESAI_1 in Y space: "_1" names 0x20 lower, vectors + 64.
		auto y = std::make_unique<Esai>(*periph, MemArea_Y, nullptr);
		y->setSymbols(disasm);
		// 0xffffb5 - 0x20 = 0xffff95 for the register, and 0x30 + 64 = 0x70 for the receive vector
		// below.
		ASSERT_TRUE(disasm.getSymbol(MemArea_Y, 0xffff95, name));
		EXPECT_EQ(name, "M_TCR_1");
		ASSERT_TRUE(disasm.getSymbol(MemArea_P, 0x70, name));
		EXPECT_EQ(name, "int_ESAI1_ReceiveData");
		EXPECT_EQ(disasm.getEquates(Disassembler::SymbolY).at(0xffff93).at(0x2000), "M_TFS");
	}

	TEST(EsaiArea, Esai1InjectsItsVectorsSixtyFourHigher)
	{
		PeripheralsDsp d;
		auto y = std::make_unique<Esai>(*d.periph, MemArea_Y, nullptr);
		y->writeReceiveControlRegister(0x1 | Esai::M_REIE | Esai::M_RIE);
		y->writeTransmitControlRegister(0x1 | Esai::M_TIE | Esai::M_TLIE);
		y->getAudioInputs().push_back({});
		// Two frames for two ticks. RX0 is not read in between, so the second frame causes an
		// overrun.
		y->getAudioInputs().push_back({});
		d.clock().setEsaiDivider(y.get(), 0);
		d.clock().setEsaiDivider(&d.esai(), 1000); // keep the X ESAI quiet
		d.tick();
		d.tick();
		const auto taken = d.takeInterrupts(256);
		// The first tick gives transmit data, receive data and last slot. The second gives the
		// same with the receive exception 0x74 put in before receive data, because of the overrun.
		EXPECT_EQ(taken, (std::vector<uint32_t>{0x78, 0x70, 0x7e, 0x78, 0x74, 0x70, 0x7e}));
	}
} // namespace dsp56k::test
