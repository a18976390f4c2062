/*
 * Checks the DSP object apart from stepping: what construction and the hardware reset set or keep,
 * register reads by id, program writes and the decode cache, peripheral access, debugger callbacks
 * and saved state. The fixture's fake engine and recording peripherals turn these effects into
 * lists of events, writes, notified addresses and chain selections that can be compared. The state
 * tests go through real FILE streams; small helpers turn an image into bytes and back, so a test
 * can damage one and check that a failed load changes nothing. The last test covers the mode key
 * without a DSP.
 */
#include "dspTestFixture.h"

#include <algorithm>
#include <cstdio>

namespace dsp56k::test
{
	namespace
	{
		using DspObject = DspTest;

		// Stands for a resolved handler in the decode cache; never run.
		void resolvedMarker(DSP&, TWord) {}

		TEST_F(DspObject, ConstructionEndsInTheHardwareReset)
		{
			EXPECT_EQ(dsp.reg.sr, 0xc00300u);
			EXPECT_EQ(dsp.reg.sz, 0xbadbadu);
			EXPECT_EQ(dsp.reg.pc, 0u);
			EXPECT_EQ(dsp.reg.sp, 0);
			EXPECT_EQ(dsp.pcCurrentInstruction, 0xffffffu);
			EXPECT_EQ(dsp.processingMode, DSP::ProcessingNormal);
			EXPECT_EQ(dsp.getExecHook(), &DSP::execPeripheralsIfDue);
			for (int i = 0; i < 8; ++i)
			{
				EXPECT_EQ(dsp.reg.m[i], 0xffffffu);
				// With m at 0xffffff, linear addressing, the derived mask is all ones and the
				// modulo is 0. These two fields must follow m whenever it changes.
				EXPECT_EQ(dsp.reg.mMask[i], 0xffffffu);
				EXPECT_EQ(dsp.reg.mModulo[i], 0u);
			}

			// Maps told their DSP and asked for their names X first, then reset; IPRC and IPRP
			// cleared through the X map.
			EXPECT_EQ(periphX.getDSP(), &dsp);
			EXPECT_EQ(periphY.getDSP(), &dsp);
			EXPECT_EQ(events, (std::vector<std::string>{"X:setSymbols", "Y:setSymbols", "X:reset", "Y:reset"}));
			EXPECT_EQ(periphX.writes, (std::vector<std::pair<TWord, TWord>>{{0xffffff, 0}, {0xfffffe, 0}}));
			EXPECT_TRUE(periphY.writes.empty());

			// The engine has a chain, and every decode-cache entry is unresolved.
			EXPECT_EQ(jit().selects, 1);
			ASSERT_NE(jit().getEntries(), nullptr);
			ASSERT_EQ(dsp.getOpCacheSize(), memory.areaSize(MemArea_P));
			// The stride of 0x3ff samples entries spread across the whole area instead of visiting
			// each one.
			for (TWord a = 0; a < dsp.getOpCacheSize(); a += 0x3ff)
				EXPECT_EQ(dsp.getOpCacheEntry(a).op, &DSP::op_ResolveCache);
		}

		TEST_F(DspObject, HardwareResetKeepsDataRegistersStackAndInterruptState)
		{
			dsp.reg.x = 0x111111222222;
			dsp.reg.a = 0x33444444555555;
			dsp.reg.la = 0x100;
			dsp.reg.lc = 5;
			dsp.reg.ep = 7;
			dsp.reg.ss[3] = 0x123456abcdef;
			dsp.reg.r[2] = 0x40;
			// Goes through set_m and not the plain field, so that the derived mask and modulo
			// leave their reset values too and the reset has something to restore.
			dsp.set_m(2, 9);
			dsp.reg.sp = 3;
			dsp.reg.pc = 0x200;
			dsp.reg.ictr = 99;
			dsp.reg.vba = 0x100;
			// With all bits set, each bit that the reset clears becomes visible.
			dsp.reg.sr = 0xffffff;
			dsp.processingMode = DSP::ProcessingLongInterrupt;
			dsp.setExecHook(&DSP::execIdle);
			dsp.nextPeripheralTick = 64;
			ASSERT_TRUE(dsp.getInstructionCache().lock(0x100));

			events.clear();
			dsp.resetHW();

			EXPECT_EQ(dsp.reg.x, 0x111111222222u);
			EXPECT_EQ(dsp.reg.a, 0x33444444555555u);
			EXPECT_EQ(dsp.reg.la, 0x100u);
			EXPECT_EQ(dsp.reg.lc, 5u);
			EXPECT_EQ(dsp.reg.ep, 7u);
			// Only SP goes back to 0; the stack's contents stay where they are.
			EXPECT_EQ(dsp.reg.ss[3], 0x123456abcdefu);
			EXPECT_EQ(dsp.processingMode, DSP::ProcessingLongInterrupt);
			EXPECT_EQ(dsp.getExecHook(), &DSP::execIdle);
			EXPECT_EQ(dsp.nextPeripheralTick, 64u);

			EXPECT_EQ(dsp.reg.r[2], 0u);
			EXPECT_EQ(dsp.reg.m[2], 0xffffffu);
			EXPECT_EQ(dsp.reg.mMask[2], 0xffffffu);
			EXPECT_EQ(dsp.reg.sp, 0);
			EXPECT_EQ(dsp.reg.pc, 0u);
			EXPECT_EQ(dsp.reg.ictr, 0u);
			EXPECT_EQ(dsp.reg.vba, 0u);
			// U E L S and bits 12, 18 kept; CE cleared after the cache reset.
			EXPECT_EQ(dsp.reg.sr, (0xffffffu & 0xffc413f0u & ~SR_CE) | 0xc00300u);
			EXPECT_EQ(events, (std::vector<std::string>{"X:reset", "Y:reset"}));
			// The first selection came from construction, the second from this reset.
			EXPECT_EQ(jit().selects, 2);
			for (uint32_t s = 0; s < InstructionCache::SectorCount; ++s)
			{
				EXPECT_FALSE(dsp.getInstructionCache().isLocked(s));
				// The reset order runs backwards: position 0 holds sector 7 and position 7 holds
				// sector 0.
				EXPECT_EQ(dsp.getInstructionCache().getLru(s), 7 - s);
			}
		}

		TEST(DspObjectShared, OneMapForBothSpacesIsResetOnceAndTerminatedTwice)
		{
			std::vector<std::string> events;
			Memory memory(nullptr, false);
			RecordingPeripherals periph(events, 'P');
			// The same map serves as X and as Y. The reset notices this and runs once, while
			// terminate is called for each space, so a map must accept a second terminate.
			DSP dsp(memory, &periph, &periph, &FakeJit::create);
			EXPECT_EQ(std::count(events.begin(), events.end(), "P:reset"), 1);
			events.clear();
			dsp.terminate();
			EXPECT_EQ(events, (std::vector<std::string>{"P:terminate", "P:terminate"}));
		}

		TEST_F(DspObject, RegistersByIdReadPeripheralRegistersThroughTheXMap)
		{
			periphX.values[0xffffff] = 0x123; // IPRC
			periphX.values[0xfffff6] = 0x456; // AAR3
			TWord v = 0;
			periphX.reads.clear();
			ASSERT_TRUE(dsp.readReg(Reg_IPRC, v));
			EXPECT_EQ(v, 0x123u);
			ASSERT_TRUE(dsp.readReg(Reg_AAR3, v));
			EXPECT_EQ(v, 0x456u);
			// Each read by id reaches the map exactly once and carries Nop as its instruction id,
			// since no instruction causes it.
			EXPECT_EQ(periphX.reads, (std::vector<std::pair<TWord, uint32_t>>{{0xffffff, Nop}, {0xfffff6, Nop}}));

			// SC only through the wide read.
			dsp.reg.sc = 3;
			EXPECT_FALSE(dsp.readReg(Reg_SC, v));
			uint64_t w = 0;
			ASSERT_TRUE(dsp.readRegister(Reg_SC, w));
			EXPECT_EQ(w, 3u);

			DspRegisterSnapshot snap;
			// Only bit 55 is set. A2 is the top byte, 0x80, and the snapshot widens it with its
			// sign to 0xffff80, while the full accumulator is stored without sign extension.
			dsp.reg.a = 0x80000000000000;
			dsp.readAllRegisters(snap);
			EXPECT_EQ(snap.a, 0x80000000000000u);
			EXPECT_EQ(snap.values[Reg_A2 - Reg_X0], 0xffff80u);
			EXPECT_EQ(snap.values[Reg_SR - Reg_X0], 0xc00300u);
			EXPECT_EQ(snap.values[Reg_IPRC - Reg_X0], 0x123u);
		}

		TEST_F(DspObject, ProgramWritesInvalidateExactlyTheChangedWord)
		{
			const TInstructionFunc resolved = &resolvedMarker;
			// Marks the neighbours on both sides as well, so that invalidating too much would be
			// noticed.
			for (TWord a = 0x40; a <= 0x42; ++a)
				dsp.getOpCacheEntry(a).op = resolved;
			memory.p()[0x41] = 0x123456;

			// The same value: nothing happens.
			EXPECT_TRUE(dsp.memWriteP(0x41, 0x123456));
			EXPECT_EQ(dsp.getOpCacheEntry(0x41).op, resolved);
			EXPECT_TRUE(jit().notified.empty());

			// A new value: that entry alone, and the engine told about that address alone.
			EXPECT_TRUE(dsp.memWriteP(0x41, 0x1654321));
			// Stored words are cut to 24 bits: 0x1654321 becomes 0x654321.
			EXPECT_EQ(memory.p()[0x41], 0x654321u);
			EXPECT_EQ(dsp.getOpCacheEntry(0x40).op, resolved);
			EXPECT_EQ(dsp.getOpCacheEntry(0x41).op, &DSP::op_ResolveCache);
			EXPECT_EQ(dsp.getOpCacheEntry(0x42).op, resolved);
			EXPECT_EQ(jit().notified, std::vector<TWord>{0x41});

			// Beyond internal P memory: nothing invalidated; below the bridge nothing is stored and
			// the read of the old word reports the address, from the bridge upward the word lands
			// in the shared external memory.
			const auto pSize = memory.areaSize(MemArea_P);
			CapturedLog log;
			EXPECT_TRUE(dsp.memWriteP(pSize, 5));
			EXPECT_TRUE(dsp.memWriteP(Memory::BridgeAddress - 1, 6));
			EXPECT_EQ(log.lines.size(), 2u);
			EXPECT_EQ(log.count("dsp56k::Memory::get@"), 2u);
			EXPECT_EQ(log.count(": DSP 56300 ERROR: Memory Read: 002000"), 1u);
			EXPECT_EQ(log.count(": DSP 56300 ERROR: Memory Read: 07ffff"), 1u);
			log.clear();
			EXPECT_TRUE(dsp.memWriteP(Memory::BridgeAddress + 0x10, 0x1abcdef));
			EXPECT_TRUE(log.lines.empty());
			EXPECT_EQ(jit().notified.size(), 1u);
			EXPECT_EQ(memory.get(MemArea_X, Memory::BridgeAddress + 0x10), 0xabcdefu);
			EXPECT_EQ(memory.get(MemArea_P, Memory::BridgeAddress + 0x10), 0xabcdefu);

			// Explicit invalidation does not compare, and does not write memory.
			dsp.invalidateOpCache(0x40);
			EXPECT_EQ(dsp.getOpCacheEntry(0x40).op, &DSP::op_ResolveCache);
			EXPECT_EQ(jit().notified, (std::vector<TWord>{0x41, 0x40}));
		}

		TEST_F(DspObject, PeripheralAccessBySpaceAddsTheShortFormBases)
		{
			dsp.memWritePeriphFFFFC0(1, 0x3f, 7);
			dsp.memWritePeriphFFFF80(0, 0x01, 8);
			// The second argument is an offset from the base in the method's name: 0xffffc0 + 0x3f
			// is 0xffffff, and 0xffff80 + 1 is 0xffff81. Space 0 goes to the X map and 1 to the Y
			// map.
			EXPECT_EQ(periphY.writes.back(), (std::pair<TWord, TWord>{0xffffff, 7}));
			EXPECT_EQ(periphX.writes.back(), (std::pair<TWord, TWord>{0xffff81, 8}));
			periphX.values[0xffffc6] = 0x42;
			EXPECT_EQ(dsp.memReadPeriphFFFFC0(0, 6, Btst_pp), 0x42u);
			// The caller's instruction id is handed on to the map unchanged.
			EXPECT_EQ(periphX.reads.back(), (std::pair<TWord, uint32_t>{0xffffc6, Btst_pp}));
		}

		TEST(PeripheralsNopSpace, ReadsZeroAndDropsWrites)
		{
			std::vector<std::string> events;
			Memory memory(nullptr, false);
			RecordingPeripherals x(events, 'X');
			PeripheralsNop y;
			DSP dsp(memory, &x, &y, &FakeJit::create);
			EXPECT_EQ(y.getDSP(), &dsp);
			// Covers all 128 peripheral addresses. Each is written just before it is read, so a
			// zero shows that the value was dropped.
			for (TWord a = 0xffff80; a <= 0xffffff; ++a)
			{
				dsp.memWritePeriph(1, a, 0x5a5a5a);
				EXPECT_EQ(dsp.memReadPeriph(1, a, Nop), 0u);
				EXPECT_EQ(y.getRegisterPointer(a), nullptr);
			}
		}

		// Records attach and detach in order and each reported block with its key. The block
		// pointers are only stored and compared.
		struct CountingDebugger : DebuggerInterface
		{
			void onAttach() override { log.push_back("attach"); }
			void onDetach() override { log.push_back("detach"); }
			void onJitBlockCreated(uint32_t _key, const JitBlockInfo* _b) override { created.push_back({_key, _b}); }
			void onDebug() override {}
			std::vector<std::string> log;
			std::vector<std::pair<uint32_t, const JitBlockInfo*>> created;
		};

		TEST_F(DspObject, DebuggerAttachesOnceAndSeesEachBlockOnce)
		{
			// Made-up addresses that serve as identities; nothing may dereference them.
			const auto* b1 = reinterpret_cast<const JitBlockInfo*>(0x1000);
			const auto* b2 = reinterpret_cast<const JitBlockInfo*>(0x2000);
			// Per address: a block of two words, a gap, another block; then a second chain.
			jit().blocks = {{0, b1}, {0, b1}, {0, nullptr}, {0, b2}, {5, b2}};

			CountingDebugger d1, d2;
			dsp.setDebugger(&d1);
			// Setting the same debugger again is a no-op: no second attach, and the blocks are not
			// reported twice.
			dsp.setDebugger(&d1);
			EXPECT_EQ(d1.log, std::vector<std::string>{"attach"});
			// Attaching reports the blocks that already exist. The repeated b1 collapses into one
			// and the gap is skipped, but b2 appears again under key 5 because the chain differs.
			EXPECT_EQ(d1.created, (std::vector<std::pair<uint32_t, const JitBlockInfo*>>{{0, b1}, {0, b2}, {5, b2}}));

			dsp.setDebugger(&d2);
			EXPECT_EQ(d1.log, (std::vector<std::string>{"attach", "detach"}));
			EXPECT_EQ(d2.log, std::vector<std::string>{"attach"});
			dsp.setDebugger(nullptr);
			EXPECT_EQ(d2.log, (std::vector<std::string>{"attach", "detach"}));
			EXPECT_EQ(dsp.getDebugger(), nullptr);
		}

		// The saved image as bytes.
		std::vector<char> saveImage(DSP& _dsp)
		{
			FILE* f = std::tmpfile();
			EXPECT_NE(f, nullptr);
			EXPECT_TRUE(_dsp.saveState(f));
			// The temporary file starts empty, so the position after saving is the image's size.
			// It has to be taken before the rewind.
			std::vector<char> bytes(static_cast<size_t>(std::ftell(f)));
			std::rewind(f);
			EXPECT_EQ(std::fread(bytes.data(), 1, bytes.size(), f), bytes.size());
			std::fclose(f);
			return bytes;
		}

		// Takes the bytes by value because fmemopen wants a writable buffer; the copy must outlive
		// the stream, which reads straight from it. A shortened image simply ends early, as a
		// truncated file would.
		bool loadImage(DSP& _dsp, std::vector<char> _bytes)
		{
			FILE* f = fmemopen(_bytes.data(), _bytes.size(), "rb");
			EXPECT_NE(f, nullptr);
			const bool loaded = _dsp.loadState(f);
			std::fclose(f);
			return loaded;
		}

		// Sector numbers in list position order, so that two states of the cache can be compared
		// as a whole.
		std::vector<uint32_t> lruOrder(DSP& _dsp)
		{
			std::vector<uint32_t> order;
			for (uint32_t i = 0; i < InstructionCache::SectorCount; ++i)
				order.push_back(_dsp.getInstructionCache().getLru(i));
			return order;
		}

		TEST_F(DspObject, StateRoundTripsRegistersAndTheInstructionCache)
		{
			dsp.reg.a = 0x12345678abcdef;
			dsp.reg.r[5] = 0x777;
			dsp.set_m(3, 9);
			dsp.reg.ep = 0x55;
			dsp.pcCurrentInstruction = 0x1234;
			dsp.setCCR(0);
			// The value is chosen so that N is the only flag it yields: bits 55 to 47 are all
			// ones, which leaves E clear, and bit 46 differs from bit 47, which leaves U clear.
			dsp.setCcrDirty(1, 0xff800000000000); // N pending: the image holds it settled
			auto& cache = dsp.getInstructionCache();
			// The three addresses take sectors 0, 1 and 2 in turn, the first one locked. The tags
			// checked after the load depend on this order.
			ASSERT_TRUE(cache.lock(0x000100));
			cache.lookup(0x000480);
			cache.lookup(0x001000);
			const auto lru = lruOrder(dsp);
			const auto image = saveImage(dsp);

			// Wipes what the image should bring back, so that values left in place cannot pass for
			// loaded ones.
			dsp.resetHW();
			dsp.reg.a = 0;
			dsp.reg.ep = 0;
			dsp.setCcrDirty(0, 0); // a pending result from before the load must not survive it
			const int selects = jit().selects;
			ASSERT_TRUE(loadImage(dsp, image));

			EXPECT_EQ(dsp.reg.a, 0x12345678abcdefu);
			EXPECT_EQ(dsp.reg.r[5], 0x777u);
			EXPECT_EQ(dsp.reg.m[3], 9u);
			// The modulo is derived from m as m + 1, so it has to be right again after the load.
			EXPECT_EQ(dsp.reg.mModulo[3], 10u);
			EXPECT_EQ(dsp.reg.ep, 0x55u);
			// This field comes back as its low byte only: 0x1234 is restored as 0x34.
			EXPECT_EQ(dsp.pcCurrentInstruction, 0x34u);
			// The pending zero set before the load would have evaluated to Z, so N alone shows
			// that it was discarded.
			EXPECT_EQ(dsp.getCCR(), SR_N);
			EXPECT_EQ(lruOrder(dsp), lru);
			EXPECT_TRUE(cache.isLocked(0));
			EXPECT_EQ(cache.getTag(0), 0x000100u);
			EXPECT_EQ(cache.getTag(1), 0x000480u);
			EXPECT_EQ(cache.getTag(2), 0x001000u);
			EXPECT_FALSE(cache.isLocked(1));
			// The loaded modulo mode gets its own chain.
			EXPECT_EQ(jit().selects, selects + 1);
		}

		TEST_F(DspObject, StateFilesThatFailAreReportedAndLoadNothing)
		{
			CapturedLog log;
			for (const char* path : {"/dev/null", "/dev/full"})
			{
				// A stream opened for reading refuses every byte; a full device refuses them once the
				// stream's buffer goes out.
				FILE* f = std::fopen(path, path == std::string("/dev/null") ? "r" : "w");
				ASSERT_NE(f, nullptr) << path;
				EXPECT_FALSE(dsp.saveState(f)) << path;
				std::fclose(f);
			}
			EXPECT_EQ(log.count("DSP state not written"), 2u);

			// The image holds 0x111111 and the live register gets 0x222222, so even a partial load
			// can be told from none.
			dsp.reg.a = 0x111111;
			auto image = saveImage(dsp);
			dsp.reg.a = 0x222222;
			dsp.pcCurrentInstruction = 0x1234;
			dsp.getInstructionCache().lookup(0x000200);
			const auto lru = lruOrder(dsp);

			ASSERT_GT(image.size(), 8u);
			// One byte short, so the last field cannot be read completely.
			std::vector<char> shortImage(image.begin(), image.end() - 1);
			auto badOrder = image;
			std::fill(badOrder.end() - 4, badOrder.end(), '\xff'); // the last LRU entry: sector 0xffffffff
			// The image ends with the LRU list in 32-bit entries. Copying the last but one over
			// the last names one sector twice and leaves another out, though each number by itself
			// is in range.
			auto twiceTheSame = image;
			std::copy(image.end() - 8, image.end() - 4, twiceTheSame.end() - 4);

			for (const auto* bad : {&shortImage, &badOrder, &twiceTheSame})
			{
				log.clear();
				EXPECT_FALSE(loadImage(dsp, *bad));
				EXPECT_EQ(log.lines.size(), 1u);
				// A load has to check the whole image before it changes anything, because the
				// damage sits at the very end, behind the registers.
				EXPECT_EQ(dsp.reg.a, 0x222222u);
				EXPECT_EQ(dsp.pcCurrentInstruction, 0x1234u);
				EXPECT_EQ(lruOrder(dsp), lru);
			}
			// The undamaged image still loads, so the refusals above came from the damage alone.
			EXPECT_TRUE(loadImage(dsp, image));
			EXPECT_EQ(dsp.reg.a, 0x111111u);
		}

		TEST(JitModeKey, TwoBitsPerModifierAndTheScalingBits)
		{
			DspRegs r{};
			for (auto& m : r.m)
				m = 0xffffff;
			// Linear addressing is mode 0 and SR is zero here, so the key is empty.
			EXPECT_EQ(IJit::computeModeKey(r), 0u);
			r.m[0] = 9;		   // modulo
			r.m[1] = 0x800f;   // multiple wrap-around
			r.m[2] = 0;		   // reverse-carry
			r.m[7] = 0x010000; // reverse-carry: low 16 bits zero
			r.sr = SR_S0 | SR_S1 | SR_SM | SR_RM | SR_C;
			// Register n takes the two bits at 2n: 1 for modulo, 2 for multiple wrap-around, 3 for
			// reverse-carry, so r7 lands at bit 14. The four SR mode bits appear eight places
			// higher than in SR, and C is left out. The result is 0x300cc039.
			EXPECT_EQ(IJit::computeModeKey(r), 1u | (2u << 2) | (3u << 4) | (3u << 14) | (1u << 18) | (1u << 19) | (1u << 28) | (1u << 29));
		}
	} // namespace
} // namespace dsp56k::test
