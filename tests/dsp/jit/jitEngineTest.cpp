#include "../a56Output.h"
#include "jitDspFixture.h"

namespace dsp56k::test
{
	TEST(JitEngine, runsAProgramThroughTheStep)
	{
		JitDsp d;
		CapturedLog log;
		const auto symbols = readA56(ORVEK_A56_JIT_SMOKE, [&](TWord _a, TWord _w) { d.memory->p()[_a] = _w; });
		d.dsp->reg.pc = symbols.at("start");
		d.dsp->exec();
		const auto& r = d.dsp->reg;
		EXPECT_EQ(symbols.at("start"), r.pc);
		EXPECT_EQ(0x120000u, r.x & 0xffffff);
		EXPECT_EQ(0x0000120000000000ull, r.a);
		EXPECT_EQ(0x34u, r.r[0]);
		EXPECT_EQ(0x34u, r.n[0]);
		EXPECT_EQ(7u, r.ictr);
		EXPECT_EQ(0u, r.sr & (SR_Z | SR_N | SR_V | SR_E)) << std::hex << r.sr;
		EXPECT_TRUE(log.lines.empty()) << log.lines.front();
	}
} // namespace dsp56k::test

#include "dsp/jitops/jitOpEmitter.h"
#include "jitTestSupport.h"

namespace dsp56k::test
{
	namespace
	{
		TWord jmp(TWord _target)
		{
			return encode(Jmp_xxx, {{Field_aaaaaaaaaaaa, _target}});
		}
		// MOVE #_imm,<code>: the five-bit register code and the eight-bit immediate.
		TWord moveImm(TWord _code, TWord _imm)
		{
			return encode(Move_xx, {{Field_ddddd, _code}, {Field_iiiiiiii, _imm}});
		}
		constexpr TWord CodeR0 = 16, CodeR1 = 17, CodeR2 = 18;
	} // namespace

	// Below $100 only a block that serves an interrupt is held to the vector's two words; reached
	// by a jump in normal processing the same code runs like any other.
	TEST(JitEngine, codeBelowTheVectorTableRunsLikeAnyCodeOutsideAnInterrupt)
	{
		JitDsp d;
		d.put(0x40, {moveImm(CodeR0, 1), moveImm(CodeR1, 2), moveImm(CodeR2, 3), jmp(0x50)});
		d.put(0x200, {jmp(0x200)});
		d.jit().getVolatileP().insert(0x50);
		auto& r = d.dsp->reg;

		// An interrupt runs the vector's two words and leaves PC at the interrupted program.
		r.pc = 0x200;
		r.sr &= ~(SR_I0 | SR_I1);
		ASSERT_TRUE(d.dsp->execInterruptNow(0x40));
		EXPECT_EQ(1u, r.r[0]);
		EXPECT_EQ(2u, r.r[1]);
		EXPECT_EQ(0u, r.r[2]);
		EXPECT_EQ(0x200u, r.pc);

		r.pc = 0x40;
		r.r[0] = r.r[1] = 0;
		r.ictr = 0;
		EXPECT_TRUE(d.runUntil(0x50, 4));
		EXPECT_EQ(3u, r.r[2]);
		EXPECT_EQ(4u, r.ictr);
		EXPECT_EQ(1u, r.r[0]);
	}

	// A branch out of P memory links nothing and the DSP goes on outside P as it always does.
	TEST(JitEngine, aBranchOutOfProgramMemoryIsNotLinked)
	{
		JitDsp d;
		CapturedLog log;
		d.put(0x800, {moveImm(CodeR0, 7), encode(Bra_xxxx), 0x3000 - 0x801});
		d.dsp->reg.pc = 0x800;
		d.dsp->exec();
		EXPECT_EQ(0x3000u, d.dsp->reg.pc);
		EXPECT_EQ(-1, d.chain().getBlock(0x800)->firstChild);
		d.dsp->exec();
		d.dsp->exec();
		EXPECT_EQ(1u, log.count("PC outside P memory"));
	}

	namespace
	{
		// The real emitters, except that the compile of any block holding TFR fails.
		class FailingTfr final : public JitForwardingInstructionSet
		{
		public:
			JitInstructionResult emitInstruction(JitBlockBuilder& _b, JitBlockInfo& _block, TWord _pc, TWord _op,
												 TWord _next) const override
			{
				Instruction first, second;
				_b.dsp().getOpcodes().getInstructionTypes(_op, first, second);
				if (first == Tfr)
					throw JitCompileError("no TFR today");
				return JitForwardingInstructionSet::emitInstruction(_b, _block, _pc, _op, _next);
			}
		};

		std::unique_ptr<IJit> createFailingJit(DSP& _dsp)
		{
			static const FailingTfr failing;
			return std::make_unique<Jit>(_dsp, failing);
		}
	} // namespace

	// A block that cannot be compiled is logged, not installed, and its instruction runs on the
	// interpreter, without compiling again at every step, until program memory changes there.
	TEST(JitEngine, anAddressThatCannotBeCompiledRunsOnTheInterpreter)
	{
		JitDsp d(false, &createFailingJit);
		CapturedLog log;
		const TWord tfrX0A = encode(Tfr, {{Field_JJJ, 4}, {Field_d, 0}}) | 0x200000; // TFR X0,A with no move
		d.put(0x100, {tfrX0A, jmp(0x100)});
		auto& r = d.dsp->reg;
		r.x = 0x400000;
		r.pc = 0x100;
		d.dsp->exec();
		EXPECT_EQ(0x0000400000000000ull, r.a);
		EXPECT_EQ(0x101u, r.pc);
		EXPECT_EQ(1u, log.count("code generation failed for PC 000100"));
		EXPECT_EQ(nullptr, d.chain().getBlock(0x100));

		for (int i = 0; i < 4; ++i)
			d.dsp->exec();
		EXPECT_EQ(1u, log.count("code generation failed"));

		// A new word there is compiled again.
		d.dsp->memWriteP(0x100, moveImm(CodeR0, 9));
		r.pc = 0x100;
		d.dsp->exec();
		EXPECT_EQ(9u, r.r[0]);
		EXPECT_NE(nullptr, d.chain().getBlock(0x100));
	}

	// Compiling a block compiles the children it links, but only so deep: beyond that they are
	// reached through the entry table when the program gets there.
	TEST(JitEngine, nestedCompilesOfChildrenStopAtAFixedDepth)
	{
		JitDsp d;
		constexpr TWord count = 40;
		for (TWord i = 0; i < count; ++i)
			d.put(0x100 + 8 * i, {moveImm(CodeR0, i), jmp(0x100 + 8 * (i + 1))});
		const TWord end = 0x100 + 8 * count;
		d.jit().getVolatileP().insert(end);

		d.dsp->reg.pc = 0x100;
		d.dsp->exec();
		size_t blocks = 0;
		d.jit().visitBlocks([&](uint32_t, const JitBlockInfo*) { ++blocks; });
		EXPECT_LE(blocks, JitBlockChain::MaxCompileDepth + 1);
		EXPECT_GT(blocks, 1u);

		EXPECT_TRUE(d.runUntil(end, count));
		EXPECT_EQ(count - 1, d.dsp->reg.r[0]);
		EXPECT_EQ(2 * count, d.dsp->reg.ictr);

		// No run of linked calls grows past the bound either.
		d.jit().visitBlocks([&](uint32_t, const JitBlockInfo* _b) { EXPECT_LE(_b->callDepth, JitBlockChain::MaxCallDepth); });
	}

	// MOVE #xx places its byte by the destination: bits 16-23 of a data ALU register, the low byte
	// elsewhere, and a full 56-bit constant into an accumulator.
	TEST(JitEngine, shortImmediatesLandWhereTheDestinationWantsThem)
	{
		struct Case
		{
			TWord code;
			TWord imm;
			uint64_t DspRegs::*wide;
			uint64_t expected;
		};
		const Case cases[] = {
			{14, 0x80, &DspRegs::a, 0x00ff800000000000ull},
			{15, 0x12, &DspRegs::b, 0x0000120000000000ull},
			{4, 0x12, &DspRegs::x, 0x0000000000120000ull},
			{5, 0x7f, &DspRegs::x, 0x00007f0000000000ull},
		};
		for (const auto& c : cases)
		{
			JitDsp d;
			d.put(0x100, {moveImm(c.code, c.imm), jmp(0x100)});
			d.dsp->reg.pc = 0x100;
			d.dsp->exec();
			EXPECT_EQ(c.expected, d.dsp->reg.*c.wide) << "code " << c.code;
		}
		JitDsp d;
		d.put(0x100, {moveImm(CodeR0, 0x12), jmp(0x100)});
		d.dsp->reg.pc = 0x100;
		d.dsp->exec();
		EXPECT_EQ(0x12u, d.dsp->reg.r[0]);
	}
} // namespace dsp56k::test

namespace dsp56k::test
{
	// The move half of a parallel word reads A and B as they were before its ALU half, and the
	// results of both halves remain.
	TEST(JitEngine, theMoveHalfSeesTheAccumulatorsBeforeTheAluHalf)
	{
		const auto parallel = [](TWord _alu, TWord _move) { return (_move & 0xffff00) | (_alu & 0xff); };
		const TWord clrA = encode(Clr, {{Field_d, 0}});
		const TWord aToX0 = encode(Move_SD, {{Field_eeeee, 14}, {Field_ddddd, 4}});
		const TWord x0ToB = encode(Move_SD, {{Field_eeeee, 4}, {Field_ddddd, 15}});

		JitDsp d;
		d.put(0x100, {parallel(clrA, aToX0), parallel(clrA, x0ToB), encode(Jmp_xxx, {{Field_aaaaaaaaaaaa, 0x100}})});
		auto& r = d.dsp->reg;
		r.a = 0x0000123456abcdefull;
		r.pc = 0x100;
		d.dsp->exec();
		EXPECT_EQ(0u, r.a);
		EXPECT_EQ(0x123456u, r.x & 0xffffff);
		EXPECT_EQ(0x0000123456000000ull, r.b);
	}
} // namespace dsp56k::test

namespace dsp56k::test
{
	// An instruction without code (empty by design, or not built yet) still takes all its words:
	// its extension word never runs as an instruction of its own.
	TEST(JitEngine, instructionsWithoutCodeTakeAllTheirWords)
	{
		const TWord moveR0 = encode(Move_xx, {{Field_ddddd, 16}, {Field_iiiiiiii, 5}});
		const TWord maci = encode(Maci);						// empty by design
		const TWord addxxxx = encode(Add_xxxx, {{Field_d, 1}}); // built: the same rule with code
		for (const TWord op : {maci, addxxxx})
		{
			JitDsp d;
			d.put(0x100, {op, moveR0, encode(Jmp_xxx, {{Field_aaaaaaaaaaaa, 0x100}})});
			d.dsp->reg.pc = 0x100;
			d.dsp->exec();
			EXPECT_EQ(0u, d.dsp->reg.r[0]) << std::hex << op;
			EXPECT_EQ(2u, d.dsp->reg.ictr);
			EXPECT_EQ(3u, d.chain().getBlock(0x100)->words);
		}
	}
	// With dispatchWhileIdle a block goes on to the next PC's block itself for as long as the step
	// would do nothing between them: one step then runs until a peripheral tick falls due, and
	// ICTR reaches the tick exactly where a block ends, as stepping block by block would have it.
	// Another hook than the plain peripheral one, or an address still to compile, hands control
	// back to the step.
	TEST(JitEngine, dispatchWhileIdleRunsBlocksUntilTheStepHasWork)
	{
		struct Case
		{
			const char* name;
			bool dispatch, link;
			uint32_t ictrAfterFirstStep; // from 0, the first tick taken by the first step
		};
		const Case cases[] = {
			{"dispatch, linked", true, true, DSP::PeripheralTickInstructions},
			{"dispatch, not linked", true, false, DSP::PeripheralTickInstructions},
			{"one block per step", false, true, 2}, // $100 enters its linked child $200
		};
		for (const auto& c : cases)
		{
			SCOPED_TRACE(c.name);
			JitDsp d;
			auto o = d.jit().getOptions();
			o.dispatchWhileIdle = c.dispatch;
			o.linkBlocks = c.link;
			d.jit().setOptions(o);
			// Two blocks that jump to each other, one instruction each.
			d.put(0x100, {jmp(0x200)});
			d.put(0x200, {jmp(0x100)});
			auto& r = d.dsp->reg;
			r.pc = 0x100;
			r.ictr = 0;
			// Both blocks compiled first: a step never compiles in the middle of a run.
			d.dsp->exec();
			d.dsp->exec();
			r.pc = 0x100;
			r.ictr = 0;
			d.dsp->nextPeripheralTick = 0;
			d.dsp->exec();
			EXPECT_EQ(c.ictrAfterFirstStep, r.ictr);
			if (c.dispatch)
			{
				EXPECT_EQ(d.dsp->nextPeripheralTick, r.ictr);
				d.dsp->exec();
				EXPECT_EQ(2 * DSP::PeripheralTickInstructions, r.ictr);
			}

			// Any other hook: one block, though no tick is due.
			const uint32_t before = r.ictr;
			d.dsp->nextPeripheralTick = before + 20;
			d.dsp->setExecHook(&DSP::execIdle);
			d.dsp->exec();
			EXPECT_EQ(before + (c.link ? 2u : 1u), r.ictr);
			d.dsp->setExecHook(&DSP::execPeripheralsIfDue);
		}
	}

	// A polling loop (a block that branches to itself) goes round inside its block while the step
	// would start it again at once, and leaves when its bit changes. Polling a peripheral, it
	// calls out on every pass and still keeps what the Win64 convention preserves for its caller
	// (the fixture enters every block through the convention checker).
	TEST(JitEngine, dispatchWhileIdleKeepsAPollingLoopInItsBlock)
	{
		JitDsp d;
		auto o = d.jit().getOptions();
		o.dispatchWhileIdle = true;
		d.jit().setOptions(o);
		auto& r = d.dsp->reg;

		// JCLR #0,X:$FFFFB4,$300 on peripherals that read 0: waits for good.
		d.put(0x300, {encode(Jclr_qq, {{Field_qqqqqq, 0x34}, {Field_S, 0}, {Field_bbbbb, 0}}), 0x300});
		r.pc = 0x300;
		r.ictr = 0;
		d.dsp->exec();
		EXPECT_EQ(0x300u, r.pc);
		EXPECT_EQ(DSP::PeripheralTickInstructions, r.ictr);

		// JCLR #0,X:$10,$100: waits while bit 0 of X:$10 is clear.
		d.put(0x100, {encode(Jclr_aa, {{Field_aaaaaa, 0x10}, {Field_S, 0}, {Field_bbbbb, 0}}), 0x100});
		r.pc = 0x100;
		r.ictr = 0;
		d.dsp->nextPeripheralTick = 0;
		d.dsp->exec();
		EXPECT_EQ(0x100u, r.pc);
		EXPECT_EQ(DSP::PeripheralTickInstructions, r.ictr);

		d.dsp->setExecHook(&DSP::execIdle);
		d.dsp->nextPeripheralTick = r.ictr + 20;
		d.dsp->exec();
		EXPECT_EQ(DSP::PeripheralTickInstructions + 1, r.ictr);
		d.dsp->setExecHook(&DSP::execPeripheralsIfDue);

		d.memory->x()[0x10] = 1;
		d.dsp->exec();
		EXPECT_EQ(0x102u, r.pc);

		// JCLR #0,X:(R1),$380 with R1 = $FFFFB4: the peripheral at a run-time address is read by a
		// call that saves the caller's registers around itself, not at the block's entry.
		auto o2 = d.jit().getOptions();
		o2.dynamicPeripheralAccess = true;
		d.jit().setOptions(o2);
		d.put(0x380, {encode(Jclr_ea, {{Field_MMM, 4}, {Field_RRR, 1}, {Field_S, 0}, {Field_bbbbb, 0}}), 0x380});
		r.r[1] = 0xffffb4;
		r.pc = 0x380;
		r.ictr = 0;
		d.dsp->nextPeripheralTick = 0;
		d.dsp->exec();
		EXPECT_EQ(0x380u, r.pc);
		EXPECT_EQ(DSP::PeripheralTickInstructions, r.ictr);
	}

	TEST(JitEngine, dispatchWhileIdleLeavesCompilingToTheStep)
	{
		JitDsp d;
		auto o = d.jit().getOptions();
		o.dispatchWhileIdle = true;
		o.linkBlocks = false;
		d.jit().setOptions(o);
		d.put(0x100, {0, jmp(0x300)});
		d.put(0x300, {jmp(0x300)});
		d.dsp->reg.pc = 0x100;
		d.dsp->exec();
		EXPECT_EQ(0x300u, d.dsp->reg.pc);
		EXPECT_EQ(2u, d.dsp->reg.ictr);
		EXPECT_EQ(nullptr, d.chain().getBlock(0x300));
		d.dsp->exec();
		EXPECT_NE(nullptr, d.chain().getBlock(0x300));
	}
} // namespace dsp56k::test
