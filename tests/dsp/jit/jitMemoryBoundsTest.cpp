#include "jitDspFixture.h"
#include "jitTestSupport.h"

#include "dsp/jit/jitInstructionSet.h"

#include <cstdlib>
#include <new>
#include <utility>

// The translator's own counts (live blocks, chains, bytes of code) stay bounded on programs that
// would make it keep ever more code (programs/memoryBounds.asm), and it keeps translating when its
// code memory is short.

namespace dsp56k::test
{
	namespace
	{
		// Steps of a long run: _default, or ORVEK_JIT_MEMORY_STEPS.
		uint64_t stepsFromEnvironment(uint64_t _default)
		{
			const char* s = std::getenv("ORVEK_JIT_MEMORY_STEPS");
			return s ? std::strtoull(s, nullptr, 10) : _default;
		}

		struct Bounds
		{
			size_t liveBlocks;
			size_t chains;
			uint64_t codeBytes;
		};

		// Runs _steps steps and checks the counts after each.
		void runBounded(JitDsp& _d, uint64_t _steps, const Bounds& _bounds)
		{
			auto& jit = _d.jit();
			for (uint64_t i = 0; i < _steps; ++i)
			{
				_d.dsp->exec();
				if (jit.getLiveBlockCount() > _bounds.liveBlocks || jit.getChains().size() > _bounds.chains ||
					jit.getCodeBytes() > _bounds.codeBytes)
				{
					FAIL() << "step " << i << ": " << jit.getLiveBlockCount() << " live blocks, " << jit.getChains().size() << " chains, "
						   << jit.getCodeBytes() << " code bytes";
				}
			}
		}
	} // namespace

	// A new extension word on every pass: the blocks of the words written before go (the opcode
	// cache keeps a few per address), where one was kept per value (about 380 bytes a pass).
	TEST(JitMemoryBounds, rewritingAnInstructionOnEveryPassKeepsFewBlocks)
	{
		JitDsp d;
		d.load(ORVEK_A56_MEMORY_BOUNDS);
		d.dsp->reg.pc = d.at("smc");
		runBounded(d, stepsFromEnvironment(1000000), {64, 1, 64 * 1024});
		ASSERT_TRUE(d.runUntil(d.at("smc"), 8));
		EXPECT_EQ(d.dsp->reg.r[4], d.dsp->reg.r[0] + 1);
		EXPECT_GT(d.dsp->reg.r[4], 1000u);
	}

	// M0-M3 walk through dozens of mode combinations, one chain each: the least recently used
	// chains go with their code, where every chain lived as long as the DSP (about 200 KB each).
	TEST(JitMemoryBounds, walkingTheAddressingModesKeepsABoundedSetOfChains)
	{
		JitDsp d;
		d.load(ORVEK_A56_MEMORY_BOUNDS);
		JitOptions o;
		o.maxChains = 8;
		d.jit().setOptions(o);
		auto& r = d.dsp->reg;
		const TWord steps[4] = {0x4000, 0x2000, 0x0800, 0x0400}; // 26 mode keys, 64 passes round
		for (uint32_t i = 0; i < 4; ++i)
			r.n[4 + i] = steps[i];
		r.pc = d.at("mwalk");
		const auto maxChains = o.maxChains;
		// Every step makes a chain and compiles in it: the bound is reached within 26 steps, a run
		// of 10^6 takes about 20 s.
		const uint64_t n = stepsFromEnvironment(20000);
		runBounded(d, n, {16 * maxChains, maxChains, 1024 * 1024});
		for (uint32_t i = 0; i < 4; ++i)
		{
			EXPECT_EQ((steps[i] * n) & 0xffffff, r.r[4 + i]);
			EXPECT_EQ(r.r[4 + i], r.m[i]);
		}
	}

	// With room for a fraction of a program's code, the code of the other blocks is dropped and
	// compiled again when the program gets there: the program runs translated all the time.
	TEST(JitMemoryBounds, aSmallCodeMemoryLimitKeepsTheProgramTranslated)
	{
		JitDsp d;
		CapturedLog log;
		constexpr TWord count = 200;
		const auto moveImm = [](TWord _code, TWord _imm) { return encode(Move_xx, {{Field_ddddd, _code}, {Field_iiiiiiii, _imm}}); };
		for (TWord i = 0; i < count; ++i)
		{
			const TWord next = 0x100 + 4 * ((i + 1) % count);
			d.put(0x100 + 4 * i, {moveImm(16, i & 0xff), moveImm(17, i >> 8), encode(Jmp_xxx, {{Field_aaaaaaaaaaaa, next}})});
		}
		JitOptions o;
		o.codeMemoryLimit = 4096;
		d.jit().setOptions(o);
		d.dsp->reg.pc = 0x100;

		const auto interpreted = [&]
		{
			size_t n = 0;
			const auto* f = d.chain().getEntryFunctions();
			for (TWord a = 0; a < d.dsp->getPSize(); ++a)
				n += f[a] == &Jit::entryInterpret<false>;
			return n;
		};
		for (TWord round = 0; round < 5; ++round)
		{
			for (TWord i = 0; i < count; ++i)
			{
				d.dsp->exec();
				ASSERT_LE(d.jit().getCodeBytes(), o.codeMemoryLimit + 2048) << "round " << round << " block " << i;
			}
			EXPECT_EQ(0x100u, d.dsp->reg.pc);
			EXPECT_EQ(count - 1, d.dsp->reg.r[0] + (d.dsp->reg.r[1] << 8));
			EXPECT_EQ(0u, interpreted());
		}
		EXPECT_GT(d.jit().getCompileStats().blocks, 2 * count);
		EXPECT_EQ(0u, log.count("code generation failed"));
	}

	namespace
	{
		// The real emitters, except that the first compile of TFR finds no room for its code, as
		// a compile does when the runtime cannot place it.
		class TfrFindsNoRoomOnce final : public JitForwardingInstructionSet
		{
		public:
			mutable bool full = true;

			JitInstructionResult emitInstruction(JitBlockBuilder& _b, JitBlockInfo& _block, TWord _pc, TWord _op,
												 TWord _next) const override
			{
				Instruction first, second;
				_b.dsp().getOpcodes().getInstructionTypes(_op, first, second);
				if (first == Tfr && std::exchange(full, false))
				{
					static_cast<Jit&>(_b.dsp().getJit()).noteCodeMemoryFailure();
					throw JitCompileError("no room for the code");
				}
				return JitForwardingInstructionSet::emitInstruction(_b, _block, _pc, _op, _next);
			}
		};
		TfrFindsNoRoomOnce g_tfrFindsNoRoom;

		std::unique_ptr<IJit> createTfrFindsNoRoomJit(DSP& _dsp)
		{
			return std::make_unique<Jit>(_dsp, g_tfrFindsNoRoom);
		}

		const TWord tfrX0A = encode(Tfr, {{Field_JJJ, 4}, {Field_d, 0}}) | 0x200000; // TFR X0,A with no move

		// p:$100 move #7,r0 / jmp $110, p:$110 tfr x0,a / jmp $100, with X0 = 0.5.
		void putTfrLoop(JitDsp& _d)
		{
			_d.put(0x100, {encode(Move_xx, {{Field_ddddd, 16}, {Field_iiiiiiii, 7}}), encode(Jmp_xxx, {{Field_aaaaaaaaaaaa, 0x110}})});
			_d.put(0x110, {tfrX0A, encode(Jmp_xxx, {{Field_aaaaaaaaaaaa, 0x100}})});
			_d.dsp->reg.x = 0x400000;
			_d.dsp->reg.pc = 0x100;
		}

		bool interpretedAt(JitDsp& _d, TWord _pc)
		{
			return _d.chain().getEntryFunctions()[_pc] == &Jit::entryInterpret<false>;
		}
	} // namespace

	// No room for a block's code: the code of the other chains goes and the block is compiled
	// once more, so it runs translated; it was left to the interpreter before (and with the code
	// memory exhausted, every block after it).
	TEST(JitMemoryBounds, noRoomForABlocksCodeEvictsAndCompilesAgain)
	{
		g_tfrFindsNoRoom.full = true;
		JitDsp d(false, &createTfrFindsNoRoomJit);
		CapturedLog log;
		JitOptions o;
		o.linkBlocks = false; // every block is compiled by the step that reaches it
		d.jit().setOptions(o);
		putTfrLoop(d);
		// The block at p:$100 in the chain of M0 = 3, then p:$110 in the linear chain.
		d.dsp->set_m(0, 3);
		d.jit().selectChain();
		d.dsp->exec();
		d.dsp->set_m(0, 0xffffff);
		d.jit().selectChain();
		ASSERT_EQ(2u, d.jit().getChains().size());
		d.dsp->exec();

		EXPECT_EQ(0x0000400000000000ull, d.dsp->reg.a);
		EXPECT_EQ(1u, d.jit().getChains().size());
		EXPECT_NE(nullptr, d.chain().getBlock(0x110));
		EXPECT_FALSE(interpretedAt(d, 0x110));
		EXPECT_EQ(1u, log.count("no room for the code"));
		for (int i = 0; i < 4; ++i)
			d.dsp->exec();
		EXPECT_EQ(3u, d.jit().getCompileStats().blocks);
		EXPECT_FALSE(interpretedAt(d, 0x100));
	}

	// A block linking a child that finds no room is compiled without the link; the child is
	// compiled (translated) by the step that reaches it, and nothing else is evicted.
	TEST(JitMemoryBounds, aChildThatFindsNoRoomIsCompiledWhenTheProgramGetsThere)
	{
		g_tfrFindsNoRoom.full = true;
		JitDsp d(false, &createTfrFindsNoRoomJit);
		CapturedLog log;
		putTfrLoop(d);
		d.dsp->exec(); // p:$100, and p:$110 as its child
		EXPECT_EQ(0x110u, d.dsp->reg.pc);
		EXPECT_FALSE(interpretedAt(d, 0x110));
		d.dsp->exec();
		EXPECT_EQ(0x0000400000000000ull, d.dsp->reg.a);
		EXPECT_NE(nullptr, d.chain().getBlock(0x110));
		EXPECT_FALSE(interpretedAt(d, 0x110));
		EXPECT_NE(nullptr, d.chain().getBlock(0x100));
		EXPECT_EQ(2u, d.jit().getCompileStats().blocks);
	}

	namespace
	{
		// The real emitters, except that the host runs out of memory while TFR is compiled.
		class TfrOutOfMemory final : public JitForwardingInstructionSet
		{
		public:
			JitInstructionResult emitInstruction(JitBlockBuilder& _b, JitBlockInfo& _block, TWord _pc, TWord _op,
												 TWord _next) const override
			{
				Instruction first, second;
				_b.dsp().getOpcodes().getInstructionTypes(_op, first, second);
				if (first == Tfr)
					throw std::bad_alloc();
				return JitForwardingInstructionSet::emitInstruction(_b, _block, _pc, _op, _next);
			}
		};

		std::unique_ptr<IJit> createTfrOutOfMemoryJit(DSP& _dsp)
		{
			static const TfrOutOfMemory instructions;
			return std::make_unique<Jit>(_dsp, instructions);
		}
	} // namespace

	// An allocation that fails while a block is compiled leaves that block to the interpreter;
	// it ended the host before.
	TEST(JitMemoryBounds, anAllocationFailureInACompileLeavesTheBlockToTheInterpreter)
	{
		JitDsp d(false, &createTfrOutOfMemoryJit);
		CapturedLog log;
		d.put(0x100, {encode(Move_xx, {{Field_ddddd, 16}, {Field_iiiiiiii, 7}}), encode(Jmp_xxx, {{Field_aaaaaaaaaaaa, 0x110}})});
		d.put(0x110, {tfrX0A, encode(Jmp_xxx, {{Field_aaaaaaaaaaaa, 0x100}})});
		auto& r = d.dsp->reg;
		r.x = 0x400000;
		r.pc = 0x100;
		for (int i = 0; i < 8; ++i)
			d.dsp->exec();
		EXPECT_EQ(0x0000400000000000ull, r.a);
		EXPECT_EQ(7u, r.r[0]);
		EXPECT_EQ(1u, log.count("out of memory"));
		EXPECT_NE(nullptr, d.chain().getBlock(0x100));
	}
} // namespace dsp56k::test
