/*
 * Exercises the host port from both of its ends: the DSP end through peripheral registers or
 * direct calls, the host end through writeRX, readTX and the flag functions. The first tests run
 * on one thread, where execAfter() moves the instruction counter, runs one interrupt step and
 * returns the vectors raised. The later ones put host and DSP on separate threads and check that
 * words, flags and commands arrive. Transmit interrupts have two modes, one that counts what is
 * owed per word and one that follows the state of the ring, and tests pick the second with
 * setTxInterruptByHostRead(false).
 */
#include "peripheralsTestFixture.h"
#include "../../support/rateLimitedLog.h"
#include "../../support/slowMachine.h"

#include "dsp/core/opcodeTypes.h"

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

namespace dsp56k::test
{
	namespace
	{
		using namespace std::chrono_literals;

		// Starts each test with a new machine and the port enabled, since a disabled port raises
		// no interrupts.
		class HDI08Test : public ::testing::Test
		{
		protected:
			HDI08Test() { hdi().writePortControlRegister(HDI08::HPCR_HEN); }

			HDI08& hdi() { return d->hdi08(); }
			// One interrupt step of the host port, _instructions after the previous one.
			std::vector<uint32_t> execAfter(uint32_t _instructions)
			{
				// The counter has to move before exec(), because the port measures the gap between
				// receive interrupts in instructions. The drain afterwards leaves nothing pending
				// for the next call.
				d->dsp.reg.ictr += _instructions;
				hdi().exec();
				return d->takeInterrupts();
			}
			TWord hsr() { return d->periph->read(M_HSR, 0); }

			std::unique_ptr<PeripheralsDsp> d = std::make_unique<PeripheralsDsp>();
		};

		// Expected results of one interrupt step: no vector, one receive vector or one transmit
		// vector.
		const std::vector<uint32_t> None;
		const std::vector<uint32_t> Rx{HDI08::VecReceiveData};
		const std::vector<uint32_t> Tx{HDI08::VecTransmitData};
	} // namespace

	TEST_F(HDI08Test, EmptyReadReturnsZeroAndLogsWhereTheProgramWas)
	{
		CapturedLog log;
		const orvekTest::RateLimitWindow window;
		// A known program counter, so that the logged position can be compared.
		d->dsp.reg.pc = 0x1234;
		EXPECT_EQ(d->periph->read(M_HORX, Move_ea), 0u);
		EXPECT_EQ(log.count("dsp56k::HDI08::readRX@"), 1u);
		EXPECT_EQ(log.count("Empty read, PC=001234, processingMode=0"), 1u);
		for (int i = 0; i < 100; ++i)
			d->periph->read(M_HORX, Move_ea);
		EXPECT_LE(log.count("Empty read"), window.allowedLines()) << "repeats are held back";
	}

	TEST_F(HDI08Test, BitTestPeeksAndTheNextMoveConsumes)
	{
		hdi().writeRX(0x1abcdef); // 24 bits reach the DSP
		hdi().writeRX(0x2);
		// The second argument is the opcode doing the read, and it decides whether the word stays.
		// Both bit tests see the first word and the ring still holds two; the moves then take them
		// in order.
		EXPECT_EQ(d->periph->read(M_HORX, Btst_pp), 0xabcdefu);
		EXPECT_EQ(d->periph->read(M_HORX, Btst_qq), 0xabcdefu);
		EXPECT_EQ(hdi().rxSize(), 2u);
		EXPECT_EQ(d->periph->read(M_HORX, Movep_Xqqea), 0xabcdefu);
		EXPECT_EQ(d->periph->read(M_HORX, Move_ea), 0x2u);
		EXPECT_TRUE(hdi().rxEmpty());
	}

	TEST_F(HDI08Test, ReceiveInterruptsComeAtLeast200InstructionsApartAndAfterARead)
	{
		d->periph->write(M_HCR, HDI08::HCR_HRIE);
		hdi().writeRX(1);
		hdi().writeRX(2);
		EXPECT_EQ(execAfter(200), Rx);
		// 300 instructions are more than the required gap, so the unread word alone holds the
		// interrupt back.
		EXPECT_EQ(execAfter(300), None) << "HORX not read yet";
		d->periph->read(M_HORX, Move_ea);

		auto d2 = std::make_unique<PeripheralsDsp>(); // the same from a fresh start, reading early
		auto& h = d2->hdi08();
		h.writePortControlRegister(HDI08::HPCR_HEN);
		h.writeControlRegister(HDI08::HCR_HRIE);
		h.writeRX(1);
		h.writeRX(2);
		d2->dsp.reg.ictr = 1000;
		h.exec();
		EXPECT_EQ(d2->takeInterrupts(), Rx);
		// Reading at once removes that condition and leaves the distance as the only thing that
		// holds back the next interrupt.
		h.readRX(Move_ea);
		std::vector<uint32_t> spacing;
		// Steps of 32 instructions: 192 is still under 200, so 224 is the first that qualifies.
		// The step at 256 adds nothing, as the second word is unread and the last interrupt only
		// 32 instructions old.
		for (uint32_t t = 32; t <= 256; t += 32)
		{
			d2->dsp.reg.ictr = 1000 + t;
			h.exec();
			if (!d2->takeInterrupts().empty())
				spacing.push_back(t);
		}
		EXPECT_EQ(spacing, std::vector<uint32_t>{224}) << "the first step at least 200 instructions later";
	}

	TEST_F(HDI08Test, AnEmptyReadAlsoAllowsTheNextReceiveInterrupt)
	{
		d->periph->write(M_HCR, HDI08::HCR_HRIE);
		hdi().writeRX(1);
		EXPECT_EQ(execAfter(200), Rx);
		d->periph->read(M_HORX, Move_ea);
		CapturedLog quiet;
		// Finds the ring empty. The port must still raise the interrupt for the word written next.
		d->periph->read(M_HORX, Move_ea); // empty
		hdi().writeRX(2);
		EXPECT_EQ(execAfter(200), Rx);
	}

	TEST_F(HDI08Test, EveryWordWrittenOrReadOwesOneTransmitInterruptPaidOnePerStep)
	{
		d->periph->write(M_HOTX, 0x111);
		d->periph->write(M_HOTX, 0x222);
		EXPECT_FALSE(hsr() & HDI08::HSR_HTDE);
		// The two interrupts owed are kept while HTIE is clear, and paid one per step once it is
		// set.
		EXPECT_EQ(execAfter(32), None) << "HTIE clear";
		d->periph->write(M_HCR, HDI08::HCR_HTIE);
		EXPECT_EQ(execAfter(32), Tx);
		EXPECT_TRUE(hsr() & HDI08::HSR_HTDE);
		EXPECT_EQ(execAfter(32), Tx);
		EXPECT_EQ(execAfter(32), None);

		ASSERT_TRUE(hdi().hasTX());
		EXPECT_EQ(hdi().readTX(), 0x111u);
		// The host reports its read separately. readTX() alone owes nothing, as the second read
		// below shows: the only interrupt after it comes from the rising HTIE.
		hdi().addPendingTxInterrupt();
		EXPECT_EQ(execAfter(32), Tx);
		EXPECT_EQ(hdi().readTX(), 0x222u);
		EXPECT_FALSE(hdi().hasTX());

		// A rising HTIE while HTDE is set owes one more.
		d->periph->write(M_HCR, 0);
		d->periph->write(M_HCR, HDI08::HCR_HTIE);
		EXPECT_EQ(execAfter(32), Tx);
		EXPECT_EQ(execAfter(32), None);
	}

	TEST_F(HDI08Test, TransmitByRingStateReplacesAWaitingWordAndInterruptsOnceWhenEmpty)
	{
		hdi().setTxInterruptByHostRead(false);
		d->periph->write(M_HSR, HDI08::HSR_HTDE);
		d->periph->write(M_HCR, HDI08::HCR_HTIE);
		EXPECT_FALSE(d->periph->read(M_HSR, 0) & HDI08::HSR_HTDE) << "rising HTIE makes the empty side a fresh transition";
		// The ring is empty, so the first step raises one interrupt. The second raises none,
		// because the ring has not gone from full to empty since.
		EXPECT_EQ(execAfter(32), Tx);
		EXPECT_EQ(execAfter(32), None);

		CapturedLog log;
		// In this mode one word waits at most: the second write puts 0x222 in place of 0x111 and
		// reports the loss. The interrupt is held until the host has taken the word.
		d->periph->write(M_HOTX, 0x111);
		d->periph->write(M_HOTX, 0x222);
		EXPECT_EQ(log.count("Write HDI08 HOTX: Discarding 000111, HOTX is full, replacing with 000222"), 1u);
		EXPECT_EQ(hdi().txSize(), 1u);
		EXPECT_EQ(execAfter(32), None) << "a word is waiting";
		EXPECT_EQ(hdi().readTX(), 0x222u);
		EXPECT_EQ(execAfter(32), Tx);
		EXPECT_EQ(execAfter(32), None);
		// The count of owed interrupts plays no part when the state of the ring decides.
		EXPECT_EQ(hdi().getPendingTxInterrupts(), 0u);
	}

	// A receive interrupt that the full pending ring refused is raised again once there is room;
	// taken as raised, it would block every later one.
	TEST_F(HDI08Test, AReceiveInterruptTheRingRefusedIsRaisedAgain)
	{
		d->periph->write(M_HCR, HDI08::HCR_HRIE);
		hdi().writeRX(0x42);
		for (uint32_t i = 0; i < PendingInterruptRingSize; ++i)
			ASSERT_TRUE(d->dsp.injectInterrupt(0x20));
		d->dsp.reg.ictr += 200;
		hdi().exec();
		EXPECT_EQ(d->dsp.getRefusedInjectionCount(), 1u);

		// The number drained equals the number of fillers, so the refused interrupt is not among
		// them. It has to come from the next step of the port.
		EXPECT_EQ(d->takeInterrupts(10 * PendingInterruptRingSize).size(), PendingInterruptRingSize);
		EXPECT_EQ(execAfter(200), Rx);
	}

	TEST_F(HDI08Test, DeferredHostFlagsAreSeenAtTheNextStatusReadOnce)
	{
		hdi().setHostFlagsDeferred(HDI08::HSR_HF1);
		// HCR is a different register from the one that holds HF0 and HF1, so reading it does not
		// use up the deferred change.
		EXPECT_EQ(hdi().readHostControlRegister(), 0u);
		EXPECT_EQ(hsr() & (HDI08::HSR_HF0 | HDI08::HSR_HF1), HDI08::HSR_HF1);
		// Overwrites the flags from the DSP end. Were the deferred change still waiting, HF1 would
		// come back at the next read.
		d->periph->write(M_HSR, HDI08::HSR_HF0);
		EXPECT_EQ(hsr() & (HDI08::HSR_HF0 | HDI08::HSR_HF1), HDI08::HSR_HF0) << "applied once only";

		hdi().setHostFlagsDeferred(HDI08::HSR_HF1);
		hdi().setHostFlags(true, true); // cancels the deferred change
		// With the earlier deferred change still in force, HF0 would be missing here.
		EXPECT_EQ(hsr() & (HDI08::HSR_HF0 | HDI08::HSR_HF1), HDI08::HSR_HF0 | HDI08::HSR_HF1);

		// The DSP's flags for the host.
		d->periph->write(M_HCR, HDI08::HCR_HF2 | HDI08::HCR_HF3);
		EXPECT_EQ(hdi().readHostControlRegister() & (HDI08::HCR_HF2 | HDI08::HCR_HF3), HDI08::HCR_HF2 | HDI08::HCR_HF3);
	}

	TEST_F(HDI08Test, ReceiveDataFullFollowsTheRingWhateverWasWritten)
	{
		// Tried in both directions: set by hand with no word queued, then cleared by hand with one
		// queued. The ring decides both times.
		d->periph->write(M_HSR, HDI08::HSR_HRDF);
		EXPECT_FALSE(hsr() & HDI08::HSR_HRDF);
		hdi().writeRX(5);
		d->periph->write(M_HSR, 0);
		EXPECT_TRUE(hsr() & HDI08::HSR_HRDF);
	}

	TEST_F(HDI08Test, NothingIsRaisedWhileThePortIsDisabled)
	{
		d->periph->write(M_HPCR, 0);
		d->periph->write(M_HCR, HDI08::HCR_HRIE | HDI08::HCR_HTIE);
		// Both enables are set and a word waits in each direction, so the disabled port is the one
		// thing that keeps interrupts away.
		hdi().writeRX(1);
		d->periph->write(M_HOTX, 2);
		EXPECT_EQ(execAfter(1000), None);
	}

	TEST_F(HDI08Test, ResetClearsRegistersButKeepsQueuedWords)
	{
		d->periph->write(M_HCR, 0x1f);
		hdi().writeRX(0x42);
		d->dsp.resetHW();
		// HTDE is the reset state. HRDF is set because the word queued before the reset is still
		// there. HPCR reads 0 as well, so the port has to be enabled again before it raises
		// interrupts.
		EXPECT_EQ(hsr(), HDI08::HSR_HTDE | HDI08::HSR_HRDF);
		EXPECT_EQ(d->periph->read(M_HCR, 0), 0u);
		EXPECT_EQ(d->periph->read(M_HPCR, 0), 0u);
		EXPECT_EQ(d->periph->read(M_HORX, Move_ea), 0x42u);
	}

	TEST_F(HDI08Test, GeneralPurposeRegistersAndPortControlAreLogged)
	{
		CapturedLog log;
		hdi().writeHDR(0x12);
		hdi().writeHDDR(0x34);
		EXPECT_EQ(hdi().readHDR(), 0x12u);
		EXPECT_EQ(hdi().readHDDR(), 0x34u);
		d->periph->write(M_HPCR, 0x41);
		for (const char* line : {"Write HDR: 000012", "Write HDDR: 000034", "Read HDDR: 000034", "Write HDI08 HPCR 000041"})
			EXPECT_EQ(log.count(line), 1u) << line;
	}

	TEST_F(HDI08Test, NamesRegistersAndBits)
	{
		std::string name;
		ASSERT_TRUE(d->dsp.getDisassembler().getSymbol(MemArea_X, 0xffffc6, name));
		EXPECT_EQ(name, "M_HORX");
		const auto& eq = d->dsp.getDisassembler().getEquates(Disassembler::SymbolX);
		// The inner keys are bit masks written in decimal: 16 is bit 4 and 64 is bit 6.
		EXPECT_EQ(eq.at(0xffffc3).at(16), "HSR_HF1");
		EXPECT_EQ(eq.at(0xffffc4).at(64), "HPCR_HEN");
		EXPECT_EQ(eq.at(0xffffc2).size(), 8u);
	}

	TEST_F(HDI08Test, HostFlagsChangedWhileTheDspUpdatesTheStatusAreNeverLost)
	{
		constexpr int Rounds = 20000;
		std::atomic<bool> done{false};
		std::thread host(
			[&]
			{
				for (int i = 0; i < Rounds; ++i)
					hdi().setHostFlags(i & 1, i & 2);
				// A fixed last state to compare with. If a status update on the other thread wrote
				// back an old copy over it, HF0 or HF1 would be wrong at the end.
				hdi().setHostFlags(true, false);
				done = true;
			});
		// The DSP side keeps changing HTDE and HRDF meanwhile.
		while (!done)
		{
			// The word is taken again in the same pass, so the transmit ring does not fill up and
			// block this thread.
			hdi().writeTX(1);
			hdi().readStatusRegister();
			hdi().readTX();
		}
		host.join();
		EXPECT_EQ(hsr() & (HDI08::HSR_HF0 | HDI08::HSR_HF1), HDI08::HSR_HF0);
	}

	TEST_F(HDI08Test, HostWaitsForTheDspToDrainBeforeChangingFlags)
	{
		hdi().writeRX(1);
		// Waiting is needed when a word is unread and the flags would change. Asking for the
		// present state, false and false, needs no wait even with the word queued.
		EXPECT_TRUE(hdi().needsToWaitForHostFlags(true, false));
		EXPECT_FALSE(hdi().needsToWaitForHostFlags(false, false));
		auto set = std::async(std::launch::async, [&] { hdi().setHostFlagsWhenIdle(true, false); });
		// The timeout shows that the call is held by the unread word; readRX() below releases it.
		EXPECT_EQ(set.wait_for(50ms), std::future_status::timeout);
		EXPECT_FALSE(hdi().readStatusRegister() & HDI08::HSR_HF0);
		hdi().readRX(Move_ea);
		ASSERT_EQ(set.wait_for(orvekTest::slowMachineLimit), std::future_status::ready);
		EXPECT_TRUE(hdi().readStatusRegister() & HDI08::HSR_HF0);
		hdi().waitUntilBufferEmpty(); // returns at once
	}

	// The host side on its own thread, the DSP on another: host words are echoed by the receive
	// service routine, flags go both ways, and a host command runs its handler.
	TEST(HDI08Echo, WordsFlagsAndCommandsBetweenHostAndDspThreads)
	{
		auto d = std::make_unique<PeripheralsDsp>();
		auto& p = *d->periph;
		p.write(M_HPCR, HDI08::HPCR_HEN);
		p.write(M_HCR, HDI08::HCR_HRIE);

		constexpr uint32_t HostCommand = 0x24;
		std::atomic<uint32_t> commands{0};
		std::atomic<uint32_t> flagsSeen{0};
		// The handler runs on the DSP thread for each vector taken. What the test thread reads
		// from it afterwards is kept in atomics.
		DspRunner runner(*d,
						 [&](uint32_t _v)
						 {
							 if (_v == HDI08::VecReceiveData)
							 {
								 const TWord w = p.read(M_HORX, Move_ea);
								 p.write(M_HOTX, w ^ 0x5a5a5a);
								 flagsSeen = p.read(M_HSR, Move_ea) & (HDI08::HSR_HF0 | HDI08::HSR_HF1);
							 }
							 else if (_v == HostCommand)
							 {
								 ++commands;
								 // HRIE is written again with HF2, because the write replaces the
								 // register: without it the receive interrupts would stop, and the
								 // echo with them.
								 p.write(M_HCR, HDI08::HCR_HRIE | HDI08::HCR_HF2);
							 }
						 });

		auto host = std::async(std::launch::async,
							   [&]
							   {
								   std::vector<TWord> echoed;
								   for (TWord i = 0; i < 300; ++i)
								   {
									   if (i == 150)
									   {
										   // The flags are set before word 150 goes out, so the
										   // status reads from then on see HF0, including the one
										   // for the last word, which flagsSeen keeps.
										   d->hdi08().setHostFlagsDeferred(HDI08::HSR_HF0);
										   d->dsp.injectInterrupt(HostCommand);
									   }
									   d->hdi08().writeRX(i * 0x1001);
									   // One word is under way at a time: the next is sent after
									   // the echo of this one is back, so echoed[i] belongs to
									   // word i.
									   while (!d->hdi08().hasTX())
										   std::this_thread::yield();
									   echoed.push_back(d->hdi08().readTX());
									   d->hdi08().addPendingTxInterrupt();
								   }
								   // HF2 is set by the command handler, so waiting for it makes
								   // sure the command has run before the DSP thread is stopped.
								   while (!(d->hdi08().readHostControlRegister() & HDI08::HCR_HF2))
									   std::this_thread::yield();
								   return echoed;
							   });
		const bool finished = host.wait_for(60s) == std::future_status::ready;
		runner.stop();
		ASSERT_TRUE(finished) << "the host port stopped answering";
		const auto echoed = host.get();
		for (TWord i = 0; i < echoed.size(); ++i)
			ASSERT_EQ(echoed[i], (i * 0x1001) ^ 0x5a5a5a) << i;
		EXPECT_EQ(commands.load(), 1u);
		EXPECT_EQ(flagsSeen.load(), HDI08::HSR_HF0);
	}

	// The board's mode (a receive interrupt at once, one waiting transmit word), with the DSP's
	// side of the port on a thread of its own as on the DSP thread.
	class HDI08BoardMode : public ::testing::Test
	{
	protected:
		HDI08BoardMode()
		{
			hdi().setRxInterruptInterval(0);
			hdi().setTxInterruptByHostRead(false);
			hdi().writePortControlRegister(HDI08::HPCR_HEN);
		}
		HDI08& hdi() { return d->hdi08(); }

		std::unique_ptr<PeripheralsDsp> d = std::make_unique<PeripheralsDsp>();
	};

	// Millions of words each way at once. The DSP looks at every host word with a bit test
	// before it takes it, and writes HOTX without waiting for HTDE, so its words replace each
	// other: each word it wrote is then either taken by the host or reported replaced, exactly
	// one of the two, and each host word arrives once, whole, in order.
	TEST_F(HDI08BoardMode, BothDirectionsAtFullSpeedLoseNothingUnreported)
	{
		constexpr uint32_t Words = 2000000;
		// Read by the test thread after the join, so it needs no lock.
		std::vector<TWord> replaced;
		hdi().setOnTxReplaced([&](TWord _w) { replaced.push_back(_w); });
		uint32_t badPeeks = 0, badReads = 0;
		std::atomic<bool> dspDone{false};
		std::thread dspSide(
			[&]
			{
				// Words are numbered from 1, so the value is also the position and the 0 of an
				// empty read cannot pass for a word.
				TWord nextTx = 1, nextRx = 1;
				while (nextRx <= Words || nextTx <= Words)
				{
					if (nextTx <= Words)
						hdi().writeTX(nextTx++);
					// Looks for a host word without waiting, so that writing goes on at full speed
					// while none is there.
					if (nextRx <= Words && (hdi().readStatusRegister() & HDI08::HSR_HRDF))
					{
						// The peek must already show the word that the read then takes; each
						// mismatch adds one to its counter.
						badPeeks += hdi().readRX(Btst_pp) != nextRx;
						badReads += hdi().readRX(Movep_Xqqea) != nextRx;
						++nextRx;
					}
				}
				dspDone = true;
			});

		std::vector<TWord> taken;
		taken.reserve(Words);
		TWord sent = 0;
		// The order of the two conditions matters. Once dspDone is seen, nothing more is written,
		// so an empty ring is then final; asked the other way round, a last word could slip in
		// between.
		while (!dspDone.load() || hdi().hasTX())
		{
			if (sent < Words && !hdi().rxFull())
				hdi().writeRX(++sent);
			if (hdi().hasTX())
				taken.push_back(hdi().readTX());
		}
		dspSide.join();

		EXPECT_EQ(badPeeks, 0u) << "a bit test saw a word not yet stored";
		EXPECT_EQ(badReads, 0u);
		// Indexed by word value, hence one entry more than there are words; entry 0 stays unused.
		std::vector<uint8_t> seen(Words + 1, 0);
		uint32_t twice = 0, outOfOrder = 0;
		for (size_t i = 0; i < taken.size(); ++i)
		{
			outOfOrder += i && taken[i] <= taken[i - 1];
			// Counts a word already seen. If the host took 1, 2 and 5 while 3 and 4 were replaced,
			// no entry is hit twice and 3 + 2 = 5 accounts for all of them.
			twice += seen[taken[i]]++ != 0;
		}
		for (const TWord w : replaced)
			twice += seen[w]++ != 0;
		EXPECT_EQ(twice, 0u) << "taken and also reported replaced";
		EXPECT_EQ(outOfOrder, 0u);
		EXPECT_EQ(taken.size() + replaced.size(), Words) << "lost without a report";
		EXPECT_EQ(hdi().getReplacedTxWords(), replaced.size());
		// Stops here if nothing was taken, since back() needs at least one element.
		ASSERT_FALSE(taken.empty());
		EXPECT_EQ(taken.back(), Words) << "the last word is never replaced";
	}

	// A program that waits for HTDE before each write loses nothing: every host word comes
	// back, once and in order, and nothing is replaced.
	TEST_F(HDI08BoardMode, AnEchoWithTheHandshakeReplacesNothing)
	{
		constexpr uint32_t Words = 20000;
		std::thread dspSide(
			[&]
			{
				for (uint32_t i = 0; i < Words; ++i)
				{
					while (!(hdi().readStatusRegister() & HDI08::HSR_HRDF))
						std::this_thread::yield();
					const TWord w = hdi().readRX(Move_ea);
					// exec() runs before each look at HTDE, so that the port can notice that the
					// host has emptied the ring.
					for (hdi().exec(); !(hdi().readStatusRegister() & HDI08::HSR_HTDE); hdi().exec())
						std::this_thread::yield();
					hdi().writeTX(w ^ 0x5a5a5a);
				}
			});

		uint32_t sent = 0, received = 0, wrong = 0;
		while (received < Words)
		{
			// The host may queue several words ahead, up to the size of the ring, and still takes
			// echoes in the same loop.
			if (sent < Words && !hdi().rxFull())
				hdi().writeRX(++sent);
			if (hdi().hasTX())
				wrong += hdi().readTX() != ((++received) ^ 0x5a5a5a);
			else
				std::this_thread::yield();
		}
		dspSide.join();
		EXPECT_EQ(wrong, 0u);
		EXPECT_EQ(hdi().getReplacedTxWords(), 0u);
		EXPECT_FALSE(hdi().hasTX());
	}

	TEST(HDI08Echo, TerminateReleasesADspThreadBlockedOnAFullTransmitRing)
	{
		auto d = std::make_unique<PeripheralsDsp>();
		// In the default mode words queue up, so this fills the ring and the next write has to
		// wait for the host.
		for (uint32_t i = 0; i < RingBuffer<TWord>::Capacity; ++i)
			d->periph->write(M_HOTX, i);
		auto writer = std::async(std::launch::async, [&] { d->periph->write(M_HOTX, 0xffff); });
		EXPECT_EQ(writer.wait_for(50ms), std::future_status::timeout) << "the host takes nothing";

		d->periph->terminate();
		EXPECT_EQ(writer.wait_for(orvekTest::slowMachineLimit), std::future_status::ready);
		// terminate() also fills the receive ring, and the word read from it is 0.
		EXPECT_TRUE(d->hdi08().rxFull());
		EXPECT_EQ(d->periph->read(M_HORX, Move_ea), 0u);
	}
} // namespace dsp56k::test
