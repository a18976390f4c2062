#include "dsp/interpreter/interpreterJit.h"
#include "dsp/jitops/jitOpEmitter.h"
#include "jitDspFixture.h"
#include "jitHarness.h"
#include "jitTestSupport.h"

// Directed tests of the data moves where the differential harness cannot reach: the limiter's
// bounds, the address arithmetic of each modifier, program-memory patches that the next pass must
// run, repeated moves, and absolute addresses outside memory.

namespace dsp56k::test
{
	namespace
	{
		constexpr TWord CodeX0 = 4, CodeX1 = 5, CodeA = 14, CodeR0 = 16, CodeR1 = 17;
		constexpr TWord End = 0x180;

		TWord jmp(TWord _target)
		{
			return encode(Jmp_xxx, {{Field_aaaaaaaaaaaa, _target}});
		}

		// Runs the words at $100 to End on a fresh chain (the SR modes as they are now).
		void runAt100(JitDsp& _d, std::initializer_list<TWord> _words)
		{
			_d.put(0x100, _words);
			_d.put(0x100 + static_cast<TWord>(_words.size()), {jmp(End)});
			_d.jit().getVolatileP().insert(End);
			_d.jit().resetChains();
			_d.jit().selectChain();
			_d.dsp->reg.pc = 0x100;
			ASSERT_TRUE(_d.runUntil(End));
		}

		TWord moveXea(TWord _code, bool _load, TWord _mmm, TWord _rrr)
		{
			return encode(
				Move_Xea,
				{{Field_dd, _code >> 3}, {Field_ddd, _code & 7}, {Field_W, _load ? 1u : 0u}, {Field_MMM, _mmm}, {Field_RRR, _rrr}});
		}
	} // namespace

	// The accumulator as a 24-bit and as a 48-bit source: scaled, limited at the bounds, L set
	// only when limiting changed the value and never cleared.
	TEST(JitMove, theLimiterScalesAndLimitsAtItsBounds)
	{
		struct Row
		{
			TReg56 a;
			TWord scaling;
			TWord word;	   // MOVE A,X0
			uint64_t pair; // MOVE A,L:$10 (X word above Y word)
			bool limited24;
			bool limited48;
		};
		const Row rows[] = {
			{0x00400000000000, 0, 0x400000, 0x400000000000, false, false},
			{0x01000000000000, 0, 0x7fffff, 0x7fffffffffff, true, true},
			{0xfeffffff000000, 0, 0x800000, 0x800000000000, true, true},
			{0xffffffff000000, 0, 0xffffff, 0xffffff000000, false, false},
			{0x007fffffffffff, 0, 0x7fffff, 0x7fffffffffff, false, false},
			{0xffffffff000000, SR_S0, 0xffffff, 0xffffff800000, false, false},
			{0x00800000000000, SR_S0, 0x400000, 0x400000000000, false, false},
			{0x00400000000000, SR_S1, 0x7fffff, 0x7fffffffffff, true, true},
			{0x003fffff800000, SR_S1, 0x7fffff, 0x7fffff000000, false, false},
			{0xff800000000000, SR_S1, 0x800000, 0x800000000000, true, true},
		};
		const TWord moveAX0 = encode(Move_SD, {{Field_eeeee, CodeA}, {Field_ddddd, CodeX0}});
		const TWord moveAL = encode(Move_Laa, {{Field_L, 1}, {Field_LL, 0}, {Field_W, 0}, {Field_aaaaaa, 0x10}});
		for (const auto& row : rows)
		{
			SCOPED_TRACE(testing::Message() << std::hex << "a " << row.a << " scaling " << row.scaling);
			JitDsp d;
			auto& r = d.dsp->reg;
			r.a = row.a;
			d.dsp->setSR((r.sr & ~(SR_S0 | SR_S1 | SR_L)) | row.scaling);
			runAt100(d, {moveAX0});
			EXPECT_EQ(row.word, r.x & 0xffffff);
			EXPECT_EQ(row.limited24, (r.sr & SR_L) != 0);

			d.dsp->setSR(r.sr & ~SR_L);
			runAt100(d, {moveAL});
			const uint64_t pair = (static_cast<uint64_t>(d.memory->get(MemArea_X, 0x10)) << 24) | d.memory->get(MemArea_Y, 0x10);
			EXPECT_EQ(row.pair, pair);
			EXPECT_EQ(row.limited48, (r.sr & SR_L) != 0);

			// L is sticky: a move that limits nothing leaves it set.
			d.dsp->setSR(r.sr | SR_L);
			r.a = 0;
			runAt100(d, {moveAX0, moveAL});
			EXPECT_NE(0u, r.sr & SR_L);
		}
	}

	// L: loads: A10 keeps A2, A takes A2 from the X word's sign, AB and BA write each as a word.
	TEST(JitMove, longLoadsFillTheAccumulatorsByTheirCode)
	{
		struct Row
		{
			TWord lll;
			TReg56 a, b;
		};
		const Row rows[] = {
			{0, 0x12876543123456, 0x00000000000000},
			{4, 0xff876543123456, 0x00000000000000},
			{6, 0xff876543000000, 0x00123456000000},
			{7, 0x00123456000000, 0xff876543000000},
		};
		for (const auto& row : rows)
		{
			SCOPED_TRACE(row.lll);
			JitDsp d;
			EMemArea x = MemArea_X, y = MemArea_Y;
			d.memory->set(x, 0x20, 0x876543);
			d.memory->set(y, 0x20, 0x123456);
			d.dsp->reg.a = 0x12000000000000;
			d.dsp->reg.b = 0;
			runAt100(d, {encode(Move_Laa, {{Field_L, row.lll >> 2}, {Field_LL, row.lll & 3}, {Field_W, 1}, {Field_aaaaaa, 0x20}})});
			EXPECT_EQ(row.a, d.dsp->reg.a);
			EXPECT_EQ(row.b, d.dsp->reg.b);
		}
	}

	// Rn after one update in each modifier's arithmetic.
	TEST(JitMove, addressRegistersMoveByTheirModifier)
	{
		struct Row
		{
			const char* what;
			TWord m, r, n;
			TWord mm; // 0 (Rn)-Nn, 1 (Rn)+Nn, 2 (Rn)-, 3 (Rn)+
			bool bitReverse;
			TWord expected;
		};
		const Row rows[] = {
			{"linear +1 wraps at 24 bits", 0xffffff, 0xffffff, 0, 3, false, 0x000000},
			{"linear -1 wraps at 24 bits", 0xffffff, 0x000000, 0, 2, false, 0xffffff},
			{"modulo 10 +1 at the last word", 9, 0x29, 0, 3, false, 0x20},
			{"modulo 10 -1 at the base", 9, 0x20, 0, 2, false, 0x29},
			{"modulo 10 +5 past the end", 9, 0x27, 5, 1, false, 0x22},
			{"modulo 10 -5 below the base", 9, 0x22, 5, 0, false, 0x27},
			{"modulo 10 +(-5)", 9, 0x22, 0xfffffb, 1, false, 0x27},
			{"modulo by the block size moves linearly", 9, 0x23, 16, 1, false, 0x33},
			{"multiple wrap +1", 0x80ff, 0x1ff, 0, 3, false, 0x100},
			{"multiple wrap -1", 0x80ff, 0x100, 0, 2, false, 0x1ff},
			{"bit reverse off: unchanged", 0, 0x123, 0x400000, 1, false, 0x123},
			{"bit reverse 0 + $400000", 0, 0, 0x400000, 1, true, 0x400000},
			{"bit reverse $400000 + $400000", 0, 0x400000, 0x400000, 1, true, 0x200000},
			{"bit reverse $200000 + $400000", 0, 0x200000, 0x400000, 1, true, 0x600000},
			{"bit reverse 0 + 1", 0, 0, 0, 3, true, 1},
			{"bit reverse 1 + 1", 0, 1, 0, 3, true, 0},
		};
		for (const auto& row : rows)
		{
			SCOPED_TRACE(row.what);
			JitDsp d;
			JitOptions options;
			options.bitReverseAddressing = row.bitReverse;
			d.jit().setOptions(options);
			d.dsp->set_m(2, row.m);
			d.dsp->reg.r[2] = row.r;
			d.dsp->reg.n[2] = row.n;
			runAt100(d, {encode(Move_ea, {{Field_MM, row.mm}, {Field_RRR, 2}})});
			EXPECT_EQ(row.expected, d.dsp->reg.r[2]);
			EXPECT_EQ(row.n, d.dsp->reg.n[2]);
		}
	}

	// (Rn+xxx) at both ends of the seven-bit displacement, in Rn's arithmetic, Rn unchanged.
	TEST(JitMove, displacementsUseTheModifierAndLeaveRnAlone)
	{
		const auto moveRnxxx = [](int32_t _offset)
		{
			const TWord raw = static_cast<TWord>(_offset) & 0x7f;
			return encode(Move_XRnxxx, {{Field_aaaaaa, raw >> 1}, {Field_a, raw & 1}, {Field_RRR, 1}, {Field_W, 1}, {Field_DDDD, CodeX0}});
		};
		JitDsp d;
		EMemArea x = MemArea_X;
		for (TWord a = 0; a < 0x200; ++a)
			d.memory->set(x, a, 0x1000 + a);
		d.dsp->reg.r[1] = 0x100;
		runAt100(d, {moveRnxxx(-64)});
		EXPECT_EQ(0x10c0u, d.dsp->reg.x & 0xffffff);
		runAt100(d, {moveRnxxx(63)});
		EXPECT_EQ(0x113fu, d.dsp->reg.x & 0xffffff);
		EXPECT_EQ(0x100u, d.dsp->reg.r[1]);

		// Modulo 64 at $100: from $101, +63 and -63 wrap inside the buffer; -64, a multiple of the
		// block size, moves linearly into the buffer below.
		d.dsp->set_m(1, 63);
		d.dsp->reg.r[1] = 0x101;
		runAt100(d, {moveRnxxx(63)});
		EXPECT_EQ(0x1100u, d.dsp->reg.x & 0xffffff);
		runAt100(d, {moveRnxxx(-63)});
		EXPECT_EQ(0x1102u, d.dsp->reg.x & 0xffffff);
		runAt100(d, {moveRnxxx(-64)});
		EXPECT_EQ(0x10c1u, d.dsp->reg.x & 0xffffff);
		EXPECT_EQ(0x101u, d.dsp->reg.r[1]);
	}

	// MOVE(M) into program memory: the same word changes nothing, a new word replaces the
	// compiled code of its block and the next pass runs the new instruction; a register address
	// beyond P stores and reports nothing.
	TEST(JitMove, programMemoryPatchesRunOnTheNextPass)
	{
		const TWord setR1To1 = encode(Move_xx, {{Field_ddddd, CodeR1}, {Field_iiiiiiii, 1}});
		const TWord setR1To2 = encode(Move_xx, {{Field_ddddd, CodeR1}, {Field_iiiiiiii, 2}});
		const TWord patchAbs = encode(Movem_ea, {{Field_W, 0}, {Field_MMM, 6}, {Field_RRR, 0}, {Field_dddddd, CodeX0}});
		const TWord patchByR0 = encode(Movem_ea, {{Field_W, 0}, {Field_MMM, 4}, {Field_RRR, 0}, {Field_dddddd, CodeX0}});

		JitDsp d;
		auto& r = d.dsp->reg;
		d.put(0x100, {patchAbs, 0x110, jmp(0x110)});
		d.put(0x103, {patchByR0, jmp(0x110)});
		d.put(0x110, {setR1To1, jmp(End)});
		d.jit().getVolatileP().insert(End);

		const auto runFrom = [&](TWord _pc)
		{
			r.pc = _pc;
			r.r[1] = 0;
			EXPECT_TRUE(d.runUntil(End));
		};

		r.x = setR1To1;
		runFrom(0x100);
		EXPECT_EQ(1u, r.r[1]);
		ASSERT_TRUE(d.chain().isBlockEntry(0x110));
		runFrom(0x100);
		EXPECT_TRUE(d.chain().isBlockEntry(0x110)) << "an unchanged word must not drop the code";
		EXPECT_EQ(-1, d.jit().getRuntimeData().pendingProgramWrite);

		r.x = setR1To2;
		runFrom(0x100);
		EXPECT_EQ(setR1To2, d.memory->p()[0x110]);
		EXPECT_EQ(2u, r.r[1]);
		runFrom(0x110);
		EXPECT_EQ(2u, r.r[1]);

		// Beyond P the register address stores nothing, wrapped or not, and reports nothing.
		const TWord pSize = d.dsp->getPSize();
		for (const TWord address : {pSize, pSize + 0x110})
		{
			SCOPED_TRACE(address);
			r.r[0] = address;
			r.x = setR1To1;
			runFrom(0x103);
			EXPECT_EQ(setR1To2, d.memory->p()[0x110]);
			EXPECT_EQ(2u, r.r[1]);
			EXPECT_TRUE(d.chain().isBlockEntry(0x110));
		}
	}

	namespace
	{
		// The real emitters, but every instruction is emitted three times over as the first,
		// middle and last copy of a repeat (without the loop counter a REP adds).
		class ThreeCopies final : public JitForwardingInstructionSet
		{
		public:
			JitInstructionResult emitInstruction(JitBlockBuilder& _builder, JitBlockInfo& _block, TWord _pc, TWord _op,
												 TWord _next) const override
			{
				JitOpEmitter e(_builder, _block);
				for (const auto phase : {JitRepeatCopy::First, JitRepeatCopy::Middle, JitRepeatCopy::Last})
				{
					e.setRepetitionPhase(phase);
					e.emitOpcode(_pc, _op, _next);
				}
				e.setRepetitionPhase(JitRepeatCopy::None);
				e.repetitionValues().clear();
				return e.result();
			}
		};

		std::unique_ptr<IJit> createThreeCopies(DSP& _dsp)
		{
			static const ThreeCopies set;
			return std::make_unique<Jit>(_dsp, set);
		}
	} // namespace

	// A repeated pure move keeps its source from the first copy unless the copies change it:
	// MOVE R0,X:(R0)+ stores each copy's R0.
	TEST(JitMove, repeatedStoresReadASourceTheAddressUpdateChangesEachTime)
	{
		JitDsp d(false, &createThreeCopies);
		auto& r = d.dsp->reg;
		r.r[0] = 0x10;
		r.r[1] = 0x20;
		r.x = 0x000000abcdef;
		runAt100(d, {moveXea(CodeR0, false, 3, 0), moveXea(CodeX0, false, 3, 1)});
		EXPECT_EQ(0x13u, r.r[0]);
		for (TWord i = 0; i < 3; ++i)
		{
			EXPECT_EQ(0x10 + i, d.memory->get(MemArea_X, 0x10 + i)) << i;
			EXPECT_EQ(0xabcdefu, d.memory->get(MemArea_X, 0x20 + i)) << i;
		}
		EXPECT_EQ(0x23u, r.r[1]);
	}

	// An absolute X: operand beyond every memory area reads 0 and takes no write, in both layouts
	// and with the write helper: the constant never indexes host memory unchecked.
	TEST(JitMove, absoluteAddressesOutsideMemoryReadZeroAndTakeNoWrite)
	{
		for (const bool shared : {false, true})
		{
			for (const bool helper : {false, true})
			{
				SCOPED_TRACE(testing::Message() << "shared " << shared << " helper " << helper);
				JitDsp d(shared);
				JitOptions options;
				options.memWritesViaHelper = helper;
				d.jit().setOptions(options);
				auto& r = d.dsp->reg;
				r.x = 0x000000123456;
				for (const TWord address : {0x800000u, 0xa00000u, 0xffff7fu})
				{
					runAt100(d, {moveXea(CodeX0, false, 6, 0), address, moveXea(CodeX1, true, 6, 0), address});
					EXPECT_EQ(0u, r.x >> 24) << std::hex << address;
					r.x = 0x000000123456;
				}
			}
		}
	}

	// A constant address decides while translating: X:$FFFF7F is memory (none there: 0), X:$FFFF80
	// a peripheral read carrying the instruction's id, for the ea and the L: forms alike.
	TEST(JitMove, constantAddressesFromFFFF80AreThePeripherals)
	{
		JitCallChecker::Installed checker;
		Memory memory(nullptr, false);
		ScriptedPeripherals px(1), py(2);
		DSP dsp(memory, &px, &py, &createJit);
		auto& jit = static_cast<Jit&>(dsp.getJit());
		px.restart(3);
		py.restart(3);
		const TWord lea = encode(Move_Lea, {{Field_L, 0}, {Field_LL, 3}, {Field_W, 1}, {Field_MMM, 6}, {Field_RRR, 0}});
		dsp.reg.x = 0x123456123456;
		const TWord words[] = {moveXea(CodeX0, true, 6, 0), 0xffff7f, moveXea(CodeX1, true, 6, 0), 0xffff80, lea, 0xffff81, jmp(End)};
		TWord a = 0x100;
		for (const TWord w : words)
			memory.p()[a++] = w;
		jit.getVolatileP().insert(End);
		auto& r = dsp.reg;
		r.pc = 0x100;
		for (int i = 0; i < 16 && r.pc != End; ++i)
			dsp.exec();
		ASSERT_EQ(End, r.pc);

		ASSERT_EQ(2u, px.log().size());
		EXPECT_EQ(0xffff80u, px.log()[0].address);
		EXPECT_EQ(static_cast<uint32_t>(Move_Xea), px.log()[0].instructionId);
		EXPECT_EQ(0xffff81u, px.log()[1].address);
		EXPECT_EQ(static_cast<uint32_t>(Move_Lea), px.log()[1].instructionId);
		ASSERT_EQ(1u, py.log().size());
		EXPECT_EQ(0xffff81u, py.log()[0].address);
		EXPECT_EQ(static_cast<uint64_t>(px.log()[0].value) << 24, r.x) << "X1 from $FFFF80, X0 from $FFFF7F (no word: 0)";
		EXPECT_EQ((static_cast<uint64_t>(px.log()[1].value) << 24) | py.log()[0].value, r.y);
	}

	// With dynamicPeripheralAccess a register address from $FFFF80 on reaches the peripherals
	// (reads carrying the instruction's id); without it, and below $FFFF80, memory.
	TEST(JitMove, registerAddressesReachThePeripheralsOnlyWithTheOption)
	{
		for (const bool dynamic : {false, true})
		{
			SCOPED_TRACE(dynamic);
			JitCallChecker::Installed checker;
			Memory memory(nullptr, false);
			ScriptedPeripherals px(1), py(2);
			DSP dsp(memory, &px, &py, &createJit);
			auto& jit = static_cast<Jit&>(dsp.getJit());
			JitOptions options;
			options.dynamicPeripheralAccess = dynamic;
			jit.setOptions(options);
			px.restart(7);
			EMemArea x = MemArea_X;
			memory.set(x, 0x20, 0x654321);

			auto& r = dsp.reg;
			r.r[0] = 0xffff85;
			r.r[1] = 0xffff86;
			r.r[2] = 0x20;
			r.x = 0x000000abcdef;
			const TWord words[] = {moveXea(CodeX1, true, 4, 0), moveXea(CodeX0, false, 4, 1), moveXea(CodeR1, true, 4, 2), jmp(End)};
			TWord a = 0x100;
			for (const TWord w : words)
				memory.p()[a++] = w;
			jit.getVolatileP().insert(End);
			r.pc = 0x100;
			for (int i = 0; i < 16 && r.pc != End; ++i)
				dsp.exec();
			ASSERT_EQ(End, r.pc);

			EXPECT_EQ(0x654321u, r.r[1]);
			if (!dynamic)
			{
				EXPECT_TRUE(px.log().empty());
				continue;
			}
			ASSERT_EQ(2u, px.log().size());
			EXPECT_EQ('r', px.log()[0].kind);
			EXPECT_EQ(0xffff85u, px.log()[0].address);
			EXPECT_EQ(static_cast<uint32_t>(Move_Xea), px.log()[0].instructionId);
			EXPECT_EQ(px.log()[0].value, r.x >> 24);
			EXPECT_EQ((ScriptedPeripherals::Access{'w', 0xffff86, 0xabcdef, 0}), px.log()[1]);
		}
	}

	// MOVEC into M: the value lands in M as a word (#xx unsigned in the low bits, A limited) and
	// the code after it updates Rn in the new mode; MOVEC M0,A puts M0 into A1 sign-extended.
	TEST(JitMove, movecIntoAnMRegisterSwitchesTheModeOfLaterCode)
	{
		const TWord movecImmM1 = encode(Movec_xx, {{Field_iiiiiiii, 0xff}, {Field_DDDDD, 1}});
		const TWord movecAToM0 = encode(Movec_S1D2, {{Field_W, 1}, {Field_eeeeee, CodeA}, {Field_DDDDD, 0}});
		const TWord movecM0ToB = encode(Movec_S1D2, {{Field_W, 0}, {Field_eeeeee, CodeA + 1}, {Field_DDDDD, 0}});
		const TWord postIncrementR1 = encode(Move_ea, {{Field_MM, 3}, {Field_RRR, 1}});

		JitDsp d;
		auto& r = d.dsp->reg;
		r.r[1] = 0x1ff;
		r.a = 0x01000000000000; // limited to $7FFFFF
		runAt100(d, {movecImmM1, postIncrementR1, movecAToM0, movecM0ToB});
		EXPECT_EQ(0xffu, r.m[1]);
		EXPECT_EQ(0x100u, r.r[1]) << "R1 must wrap in modulo 256 after the MOVEC";
		EXPECT_EQ(0x7fffffu, r.m[0]);
		EXPECT_NE(0u, r.sr & SR_L);
		EXPECT_EQ(0x007fffff000000u, r.b);
	}

	// M from a register takes the words the mode derives as an immediate M does, on both engines:
	// mask and modulo for linear, modulo and multiple wrap-around; reverse-carry a mask of 0 and the
	// modulo word it had.
	TEST(JitMove, mFromARegisterDerivesTheModeWordsAsTheInterpreter)
	{
		const TWord movecX0ToM2 = encode(Movec_S1D2, {{Field_W, 1}, {Field_eeeeee, 4}, {Field_DDDDD, 2}});
		for (const TWord m : {0xffffffu, 0x00001fu, 0x00801fu, 0x000000u})
		{
			SCOPED_TRACE(::testing::Message() << std::hex << "M2 = " << m);
			DspRegs result[2];
			int i = 0;
			for (const auto engine : {&createJit, &InterpreterJit::create})
			{
				JitDsp d(false, engine);
				d.put(0x100, {movecX0ToM2, jmp(End)});
				d.dsp->set_m(2, 6); // modulo 7 before
				d.dsp->getJit().selectChain();
				d.dsp->reg.x = m;
				d.dsp->reg.pc = 0x100;
				EXPECT_TRUE(d.runUntil(End));
				result[i++] = d.dsp->reg;
			}
			EXPECT_EQ(m, result[0].m[2]);
			EXPECT_EQ(result[1].mMask[2], result[0].mMask[2]);
			EXPECT_EQ(result[1].mModulo[2], result[0].mModulo[2]);
		}
	}
} // namespace dsp56k::test

#include "dsp/interpreter/interpreterJit.h"

namespace dsp56k::test
{
	// (Rn)+ and (Rn)- in modulo mode on both engines, at the buffer's base, inside it, at its last
	// address, for a buffer of a power of two and two others; (Rn)+ also beyond it (Rn & mask
	// above M, which the instruction set leaves undefined: the translator corrects by one modulus
	// there as the interpreter does, at no cost; (Rn)- assumes Rn inside its buffer).
	TEST(JitMove, moduloUpdatesByOneAgreeWithTheInterpreter)
	{
		struct Case
		{
			TWord m;
			TWord r;
		};
		const Case cases[] = {{63, 0x100}, {63, 0x11f}, {63, 0x13f}, {62, 0x13e},	{62, 0x13f},
							  {5, 0x200},  {5, 0x205},	{5, 0x207},	 {5, 0xfffff8}, {5, 0xfffffd}};
		for (const TWord mm : {3u, 2u}) // (R0)+, (R0)-
		{
			for (const auto& c : cases)
			{
				TWord mask = 1;
				while (mask < c.m)
					mask = (mask << 1) | 1;
				if (mm == 2 && (c.r & mask) > c.m)
					continue;
				TWord results[2] = {};
				for (int side = 0; side < 2; ++side)
				{
					JitDsp d(false, side ? &InterpreterJit::create : &createJit);
					d.put(0x100, {encode(Move_ea, {{Field_MM, mm}, {Field_RRR, 0}}), 0});
					d.dsp->set_m(0, c.m);
					d.dsp->getJit().selectChain();
					d.dsp->reg.r[0] = c.r;
					d.dsp->reg.pc = 0x100;
					if (!side)
						d.jit().getVolatileP().insert(0x101);
					d.dsp->exec();
					EXPECT_EQ(0x101u, d.dsp->reg.pc);
					results[side] = d.dsp->reg.r[0];
				}
				EXPECT_EQ(results[1], results[0]) << std::hex << "M " << c.m << " R " << c.r << (mm == 3 ? " (R0)+" : " (R0)-");
			}
		}
	}
} // namespace dsp56k::test
