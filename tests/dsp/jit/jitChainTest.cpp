#include "jitDspFixture.h"

// Chains by mode key, links between blocks, invalidation by program-memory writes, jumps into a
// block's middle and the opcode cache, on the program of programs/jitChains.asm.

namespace dsp56k::test
{
	namespace
	{
		class JitChainTest : public ::testing::Test
		{
		protected:
			JitChainTest()
			{
				d.load(ORVEK_A56_JIT_CHAINS);
				// Where a test's code ends: nothing links past it.
				for (const char* done : {"belowDone", "linksDone", "writerDone", "runDone", "singleDone", "modeWriterDone", "patchedDone",
										 "overlapDone", "innerDone", "loopyDone"})
					d.jit().getVolatileP().insert(d.at(done));
			}

			// One DSP step from _label.
			void stepAt(const std::string& _label, TWord _offset = 0)
			{
				d.dsp->reg.pc = d.at(_label) + _offset;
				d.dsp->exec();
			}
			JitBlockInfo* block(const std::string& _label, TWord _offset = 0) { return d.chain().getBlock(d.at(_label) + _offset); }

			JitDsp d;
		};
	} // namespace

	TEST_F(JitChainTest, switchingModesBackReusesTheChainsBlocks)
	{
		stepAt("first");
		auto* chainA = &d.chain();
		auto* firstBlock = block("first");
		ASSERT_NE(nullptr, firstBlock);
		const auto bytesA = chainA->getTotalCodeSize();

		d.dsp->set_m(0, 0x1f);
		d.jit().selectChain();
		EXPECT_NE(chainA, &d.chain());
		stepAt("first");
		EXPECT_NE(nullptr, block("first"));

		d.dsp->set_m(0, 0xffffff);
		d.jit().selectChain();
		EXPECT_EQ(chainA, &d.chain());
		stepAt("first");
		EXPECT_EQ(firstBlock, block("first"));
		EXPECT_EQ(bytesA, chainA->getTotalCodeSize());
		EXPECT_EQ(2u, d.jit().getChains().size());
	}

	// One step runs a block and the finished blocks it links; without linking it runs one block.
	TEST_F(JitChainTest, aBlockCallsTheSuccessorsItLinks)
	{
		for (const bool link : {true, false})
		{
			SCOPED_TRACE(link);
			JitOptions o;
			o.linkBlocks = link;
			d.jit().setOptions(o);
			d.dsp->reg = DspRegs{};
			d.dsp->set_m(0, 0xffffff);
			stepAt("first");
			const auto& r = d.dsp->reg;
			EXPECT_EQ(link ? d.at("linksDone") : d.at("second"), r.pc);
			EXPECT_EQ(link ? 6u : 2u, r.ictr);
			EXPECT_EQ(link ? 3u : 0u, r.r[2]);
			EXPECT_EQ(link ? static_cast<int32_t>(d.at("second")) : -1, block("first")->firstChild);
		}
	}

	TEST_F(JitChainTest, aWriterBlockIsNeverLinked)
	{
		stepAt("writer");
		stepAt("jumper");
		EXPECT_EQ(-1, block("jumper")->firstChild);
		EXPECT_EQ(d.at("writer"), d.dsp->reg.pc);
	}

	// A word written by generated code destroys the block covering it, every block linking to it and
	// the decode-cache entry, and becomes volatile; the next run there compiles the new word.
	TEST_F(JitChainTest, writesFromGeneratedCodeDestroyTheCoveringBlockAndItsParents)
	{
		stepAt("first");
		ASSERT_NE(nullptr, block("second"));
		const TWord written = d.at("second") + 1;
		d.dsp->reg.x = 0; // X0: a NOP over the jump
		stepAt("writer");

		EXPECT_EQ(0u, d.memory->p()[written]);
		EXPECT_EQ(nullptr, block("second"));
		EXPECT_EQ(nullptr, block("first"));
		EXPECT_NE(nullptr, block("third"));
		EXPECT_TRUE(d.jit().getVolatileP().count(written));
		EXPECT_EQ(&DSP::op_ResolveCache, d.dsp->getOpCacheEntry(written).op);
		EXPECT_EQ(-1, d.jit().getRuntimeData().pendingProgramWrite);

		d.dsp->reg.r[2] = 0;
		d.dsp->reg.pc = d.at("first");
		EXPECT_TRUE(d.runUntil(d.at("linksDone"), 64));
		EXPECT_EQ(3u, d.dsp->reg.r[2]);
	}

	TEST_F(JitChainTest, writesFromTheCoreDestroyWithoutMakingTheWordVolatile)
	{
		stepAt("first");
		const TWord written = d.at("second") + 1;
		auto* thirdBlock = block("third");
		d.dsp->memWriteP(d.at("third"), d.memory->p()[d.at("third")]); // the same word: nothing changes
		EXPECT_EQ(thirdBlock, block("third"));

		d.dsp->memWriteP(written, 0);
		EXPECT_EQ(nullptr, block("second"));
		EXPECT_EQ(nullptr, block("first"));
		EXPECT_FALSE(d.jit().getVolatileP().count(written));
	}

	// A jump into a block's middle starts a block of its own there; the entered block keeps its
	// code and its first entry, so code entered at both places settles after one compile each.
	TEST_F(JitChainTest, aJumpIntoABlocksMiddleStartsANewBlockThere)
	{
		stepAt("run");
		auto* runBlock = block("run");
		ASSERT_NE(nullptr, runBlock);
		auto& r = d.dsp->reg;
		r.r[0] = r.r[1] = r.r[2] = r.r[3] = 0;
		stepAt("run", 2);
		EXPECT_EQ(d.at("runDone"), r.pc);
		EXPECT_EQ(0u, r.r[0]);
		EXPECT_EQ(0u, r.r[1]);
		EXPECT_EQ(3u, r.r[2]);
		EXPECT_EQ(4u, r.r[3]);
		EXPECT_EQ(runBlock, block("run"));
		ASSERT_NE(nullptr, block("run", 2));
		EXPECT_EQ(d.at("run") + 2, block("run", 2)->pc);

		const auto compiles = d.jit().getCompileStats().blocks;
		for (int i = 0; i < 3; ++i)
		{
			r.r[0] = r.r[2] = 0;
			stepAt("run");
			EXPECT_EQ(d.at("runDone"), r.pc);
			EXPECT_EQ(1u, r.r[0]);
			EXPECT_EQ(3u, r.r[2]);
			stepAt("run", 2);
			EXPECT_EQ(d.at("runDone"), r.pc);
		}
		EXPECT_EQ(compiles, d.jit().getCompileStats().blocks);

		// A word of both goes with both.
		d.dsp->memWriteP(d.at("run") + 3, d.memory->p()[d.at("run") + 3]);
		EXPECT_EQ(runBlock, block("run"));
		d.dsp->memWriteP(d.at("run") + 3, 0);
		EXPECT_EQ(nullptr, block("run"));
		EXPECT_EQ(nullptr, block("run", 2));
		EXPECT_EQ(0u, d.chain().getDisplacedCount());
	}

	// A block compiled over a two-word instruction takes the first entry of a block that starts at
	// its second word. With nothing jumping into that block it can no longer be reached and goes at
	// once; the records come back to the pool however often this happens.
	TEST_F(JitChainTest, aBlockThatLostItsFirstEntryToAnotherGoesWhenNothingReachesIt)
	{
		JitOptions o;
		o.linkBlocks = false;
		d.jit().setOptions(o);
		stepAt("overlap", 1);
		ASSERT_NE(nullptr, block("overlap", 1));
		stepAt("overlap");
		ASSERT_NE(nullptr, block("overlap"));
		EXPECT_EQ(block("overlap"), block("overlap", 1));
		EXPECT_EQ(nullptr, block("overlap", 2));
		EXPECT_EQ(0u, d.chain().getDisplacedCount());

		const auto records = d.jit().getBlockInfoCount();
		for (int i = 0; i < 100; ++i)
		{
			stepAt("overlap", 1);
			EXPECT_EQ(d.at("overlapDone"), d.dsp->reg.pc);
			stepAt("overlap");
		}
		EXPECT_LE(d.jit().getBlockInfoCount(), records + 2);
	}

	// The reduced crash of random program words: a block (inner) that a block jumps into (caller)
	// and that jumps into a third (innerChild) loses its first entry to a block compiled over a
	// two-word instruction (cover). When innerChild's word changes, the blocks jumping into it go
	// with it wherever they are kept: parents were found by address, which now named cover's
	// block, so inner and caller stayed and jumped into innerChild's released code.
	TEST_F(JitChainTest, aBlockThatLostItsFirstEntryGoesWithTheChildItJumpsInto)
	{
		auto& r = d.dsp->reg;
		stepAt("caller");
		ASSERT_EQ(d.at("innerDone"), r.pc);
		EXPECT_EQ(2u, r.r[2]);
		stepAt("cover");
		ASSERT_EQ(block("cover"), block("cover", 1));
		EXPECT_EQ(1u, d.chain().getDisplacedCount());

		// move #5,r2 over move #2,r2.
		const TWord child = d.at("innerChild");
		d.dsp->memWriteP(child, (d.memory->p()[child] & ~0xff00u) | 0x0500);
		EXPECT_EQ(0u, d.chain().getDisplacedCount());
		r.r[1] = r.r[2] = 0;
		stepAt("caller");
		EXPECT_EQ(d.at("innerDone"), r.pc);
		EXPECT_EQ(1u, r.r[1]);
		EXPECT_EQ(5u, r.r[2]);
	}

	// A destroyed one-instruction block comes back without a compile when its word does; with the
	// cache off, or for a longer block, the code is released.
	TEST_F(JitChainTest, oneInstructionBlocksWaitInTheOpcodeCache)
	{
		for (const bool cache : {true, false})
		{
			SCOPED_TRACE(cache);
			JitOptions o;
			o.cacheSingleOpBlocks = cache;
			d.jit().setOptions(o);

			stepAt("single");
			auto* singleBlock = block("single");
			ASSERT_NE(nullptr, singleBlock);
			const auto bytes = d.chain().getTotalCodeSize();
			const TWord word = d.memory->p()[d.at("single")];

			d.dsp->memWriteP(d.at("single"), 0);
			EXPECT_EQ(nullptr, block("single"));
			EXPECT_EQ(cache ? bytes : bytes - singleBlock->codeBytes, d.chain().getTotalCodeSize());

			d.dsp->memWriteP(d.at("single"), word);
			stepAt("single");
			EXPECT_EQ(d.at("singleDone"), d.dsp->reg.pc);
			if (cache)
			{
				EXPECT_EQ(singleBlock, block("single"));
				EXPECT_EQ(bytes, d.chain().getTotalCodeSize());
			}
		}
	}

	// The combined wrapper of a block that writes P and changes modes reports each write once: a
	// later run that writes the same word destroys nothing.
	TEST_F(JitChainTest, aModeChangingWriterReportsEachWriteOnce)
	{
		d.dsp->reg.x = 0;
		stepAt("modeWriter");
		EXPECT_EQ(0u, d.memory->p()[d.at("patched")]);
		EXPECT_EQ(0xffu, d.dsp->reg.m[0]);
		EXPECT_EQ(-1, d.jit().getRuntimeData().pendingProgramWrite);

		d.dsp->reg.pc = d.at("patched");
		EXPECT_TRUE(d.runUntil(d.at("patchedDone"), 8));
		auto* patchedBlock = block("patched");
		ASSERT_NE(nullptr, patchedBlock);

		stepAt("modeWriter");
		EXPECT_EQ(patchedBlock, block("patched"));
		EXPECT_FALSE(d.jit().getVolatileP().count(d.at("patched")));
	}

	// A loop is known by its DO's words, not by the chains that hold blocks of it: dropping the
	// least recently used chain left the loop unknown to the other chains, and a body compiled
	// there again ran once, without its loop's end.
	TEST_F(JitChainTest, aLoopOutlivesAChainThatIsDropped)
	{
		JitOptions o;
		o.maxChains = 2;
		d.jit().setOptions(o);
		auto& r = d.dsp->reg;
		const auto runLoop = [&](TWord _m0)
		{
			d.dsp->set_m(0, _m0);
			d.jit().selectChain();
			r.r[2] = r.r[3] = 0;
			r.pc = d.at("loopy");
			EXPECT_TRUE(d.runUntil(d.at("loopyDone"), 16));
		};
		runLoop(0x1f);
		runLoop(0xffffff);
		EXPECT_EQ(3u, r.r[3]);
		// A third chain: the one of M0 = $1f goes.
		d.dsp->set_m(0, 0);
		d.jit().selectChain();
		EXPECT_EQ(2u, d.jit().getChains().size());

		// move (r2)+ over move (r3)+: the body compiles again in the linear chain.
		const TWord body = d.at("loopy") + 2;
		d.dsp->memWriteP(body, d.memory->p()[body] - 0x100);
		runLoop(0xffffff);
		EXPECT_EQ(3u, r.r[2]);
	}

	TEST_F(JitChainTest, aReportedWriteOutsideProgramMemoryIndexesNothing)
	{
		CapturedLog log;
		d.jit().getRuntimeData().pendingProgramWrite = 0x3000;
		d.jit().handleProgramWrite();
		EXPECT_TRUE(log.contains("outside P memory"));
		EXPECT_EQ(-1, d.jit().getRuntimeData().pendingProgramWrite);
	}
} // namespace dsp56k::test

namespace dsp56k::test
{
	// Code whose two entries destroyed each other's blocks on every pass (5,001 compiles in 5,000
	// steps): p:0000 move #>$0c0000,x0 (two words), p:0002 jmp $0001, and the extension word at
	// p:0001 is jmp $0000, entered as well; where the block at p:0001 does not link the one at
	// p:0000 (links off, or a jump that cannot be linked) each entry destroyed the other's block.
	// It settles after a compile for each entry.
	TEST(JitChain, codeEnteredInsideABlockSettlesAfterAFewCompiles)
	{
		for (const bool link : {false, true})
			for (const bool dispatch : {false, true})
			{
				SCOPED_TRACE(testing::Message() << "link " << link << " dispatch " << dispatch);
				JitDsp d;
				JitOptions o;
				o.linkBlocks = link;
				o.dispatchWhileIdle = dispatch;
				d.jit().setOptions(o);
				d.put(0, {0x44f400, 0x0c0000, encode(Jmp_xxx, {{Field_aaaaaaaaaaaa, 1}})});
				d.dsp->reg.pc = 0;
				for (int i = 0; i < 5000; ++i)
					d.dsp->exec();
				EXPECT_LE(d.jit().getCompileStats().blocks, 4u);
				EXPECT_EQ(0x0c0000u, d.dsp->reg.x & 0xffffff);
				EXPECT_LE(d.dsp->reg.pc, 1u);
			}
	}
} // namespace dsp56k::test
