#include "dsp/interpreter/interpreterJit.h"
#include "jitDspFixture.h"

#include <gtest/gtest.h>

#include <vector>

// Data-ALU results computed by hand from the instruction rules, on both engines: carries, V and L
// (a 56-bit overflow, the saturation mode's 48 bits, a pending V that must reach the sticky L
// whatever comes next), E of the scaling modes, the limited read.

namespace dsp56k::test
{
	namespace
	{
		// The word of _id; an ALU word of a parallel instruction without a data move.
		TWord alu(Instruction _id, std::initializer_list<std::pair<Field, TWord>> _fields = {})
		{
			const TWord w = encode(_id, _fields);
			return Opcodes::isNonParallel(_id) ? w : 0x200000 | (w & 0xff);
		}

		struct Start
		{
			TReg56 a = 0;
			TReg56 b = 0;
			TReg56 x = 0;
			TReg56 y = 0;
			TWord sr = 0x300; // interrupts masked, no scaling, convergent rounding
		};

		struct Engine
		{
			const char* name;
			JitFactory factory;
		};
		const Engine g_translator{"translator", &createJit};
		const Engine g_interpreter{"interpreter", &InterpreterJit::create};
		const Engine g_engines[] = {g_translator, g_interpreter};

		// Runs _words (one block on the translator, unless they jump) and returns the registers
		// after them, SR with every pending bit settled.
		DspRegs run(const std::vector<TWord>& _words, const Start& _start, const Engine& _engine = g_translator)
		{
			JitDsp d(false, _engine.factory);
			TWord at = 0x100;
			for (const TWord w : _words)
				d.put(at++, {w});
			d.put(at, {encode(Jmp_xxx, {{Field_aaaaaaaaaaaa, at}})});
			auto& r = d.dsp->reg;
			r.a = _start.a;
			r.b = _start.b;
			r.x = _start.x;
			r.y = _start.y;
			d.dsp->setSR(_start.sr);
			d.dsp->getJit().selectChain();
			r.pc = 0x100;
			d.runUntil(at, 64);
			EXPECT_EQ(at, r.pc);
			d.dsp->updateDirtyCCR();
			return r;
		}

		constexpr TReg56 RoundsOutOfRange = 0x007fffffff800000ull; // RND overflows 56 bits
	}															   // namespace

	// Carries, transfers and rounding.
	TEST(JitAlu, resultsAndCarries)
	{
		struct Case
		{
			const char* what;
			std::vector<TWord> words;
			Start start;
			TReg56 a;
			TReg56 b;
			TWord ccrMask;
			TWord ccr;
		};
		const TWord c = SR_C, v = SR_V, z = SR_Z;
		const Case cases[] = {
			{"ADD carries out of bit 55",
			 {alu(Add_SD, {{Field_JJJ, 1}, {Field_d, 0}})},
			 {0x00ffffffffffffffull, 1},
			 0,
			 1,
			 c | v | z,
			 c | z},
			{"SUB borrows", {alu(Sub_SD, {{Field_JJJ, 1}, {Field_d, 0}})}, {0, 1}, 0x00ffffffffffffffull, 1, c | v, c},
			{"INC into bit 55 carries nothing", {alu(Inc, {{Field_d, 0}})}, {0x007fffffffffffffull}, 0x0080000000000000ull, 0, c | v, 0},
			{"INC into bit 48 carries nothing", {alu(Inc, {{Field_d, 0}})}, {0x00007fffffffffffull}, 0x0000800000000000ull, 0, c | v, 0},
			{"DEC out of bit 47 borrows nothing", {alu(Dec, {{Field_d, 0}})}, {0x0000800000000000ull}, 0x00007fffffffffffull, 0, c | v, 0},
			{"INC out of bit 55 carries", {alu(Inc, {{Field_d, 0}})}, {0x00ffffffffffffffull}, 0, 0, c | z, c | z},
			{"DEC of 0 borrows", {alu(Dec, {{Field_d, 1}})}, {0, 0}, 0, 0x00ffffffffffffffull, c, c},
			{"ABS of -1.0 stays",
			 {alu(Abs, {{Field_d, 0}})},
			 {0x0080000000000000ull, 0, 0, 0, 0x303},
			 0x0080000000000000ull,
			 0,
			 c | v,
			 c | v},
			{"MAX of equals transfers", {alu(Max)}, {5, 5, 0, 0, 0x301}, 5, 5, c, 0},
			{"MAXM: |A| below |B| keeps B", {alu(Maxm)}, {1, 0x00fffffffffffffeull}, 1, 0x00fffffffffffffeull, c, c},
			{"MAXM: |-1.0| is the largest magnitude",
			 {alu(Maxm)},
			 {0x0080000000000000ull, 0x007fffffffffffffull},
			 0x0080000000000000ull,
			 0x0080000000000000ull,
			 c,
			 0},
			{"RND convergent: half-way to even", {alu(Rnd, {{Field_d, 0}})}, {0x0000000000800000ull}, 0, 0, 0, 0},
			{"RND convergent: odd rounds up", {alu(Rnd, {{Field_d, 0}})}, {0x0000000001800000ull}, 0x0000000002000000ull, 0, 0, 0},
			{"RND two's complement",
			 {alu(Rnd, {{Field_d, 0}})},
			 {0x0000000000800000ull, 0, 0, 0, 0x200300},
			 0x0000000001000000ull,
			 0,
			 0,
			 0},
			{"RND scaled down rounds at bit 24", {alu(Rnd, {{Field_d, 0}})}, {0x0000000001000000ull, 0, 0, 0, 0x700}, 0, 0, 0, 0},
			{"ADDL: 2A + B", {alu(Addl, {{Field_d, 0}})}, {3, 5}, 11, 5, c | v, 0},
			// ADDL and SUBL carry and borrow out of bit 55 of 2A (cut to 56 bits) and B, as ADD and SUB do.
			{"ADDL: a shift into bit 55 carries nothing",
			 {alu(Addl, {{Field_d, 0}})},
			 {0x0040000000000000ull, 0},
			 0x0080000000000000ull,
			 0,
			 c | v,
			 0},
			{"ADDL: the bit shifted out of 55 carries nothing",
			 {alu(Addl, {{Field_d, 0}})},
			 {0x0080000000000000ull, 0x0080000000000000ull},
			 0x0080000000000000ull,
			 0x0080000000000000ull,
			 c | v,
			 0},
			{"ADDL carries out of bit 55",
			 {alu(Addl, {{Field_d, 0}})},
			 {0x0040000000000000ull, 0x0080000000000000ull},
			 0,
			 0x0080000000000000ull,
			 c | v | z,
			 c | z},
			{"SUBL of a zero result: Z, no borrow", {alu(Subl, {{Field_d, 0}})}, {3, 6, 0, 0, 0x301}, 0, 6, c | z, z},
			{"SUBL borrows", {alu(Subl, {{Field_d, 0}})}, {1, 3}, 0x00ffffffffffffffull, 3, c | v | z, c | v},
			{"SUBL: V from the shift into bit 55, no borrow",
			 {alu(Subl, {{Field_d, 0}})},
			 {0x0040000000000000ull, 0},
			 0x0080000000000000ull,
			 0,
			 c | v,
			 v},
			{"NEG keeps V, L follows it", {alu(Neg, {{Field_d, 0}})}, {1, 0, 0, 0, 0x302}, 0x00ffffffffffffffull, 0, v | SR_L, v | SR_L},
			{"NEG without V sets no L", {alu(Neg, {{Field_d, 0}})}, {1}, 0x00ffffffffffffffull, 0, v | SR_L, 0},
			// NEG reads the V that the RND of the block before left, which a later AND clears.
			{"NEG in the block after a RND without overflow",
			 {alu(Rnd, {{Field_d, 1}}), encode(Jmp_xxx, {{Field_aaaaaaaaaaaa, 0x102}}), alu(Neg, {{Field_d, 0}}),
			  alu(And_SD, {{Field_JJ, 0}, {Field_d, 1}})},
			 {1, 0, 0, 0, 0x302},
			 0x00ffffffffffffffull,
			 0,
			 v | SR_L,
			 0},
			{"CMPM compares magnitudes, leaves both",
			 {alu(Cmpm, {{Field_JJJ, 0}, {Field_d, 1}})},
			 {1, 0x00fffffffffffffeull},
			 1,
			 0x00fffffffffffffeull,
			 c,
			 0},
			{"CMPM: |S1| above |S2| borrows",
			 {alu(Cmpm, {{Field_JJJ, 0}, {Field_d, 1}})},
			 {0x00fffffffffffffdull, 2},
			 0x00fffffffffffffdull,
			 2,
			 c,
			 c},
		};
		for (const auto& engine : g_engines)
		{
			for (const auto& k : cases)
			{
				SCOPED_TRACE(std::string(engine.name) + ": " + k.what);
				const auto r = run(k.words, k.start, engine);
				EXPECT_EQ(k.a, r.a) << std::hex << r.a;
				EXPECT_EQ(k.b, r.b) << std::hex << r.b;
				EXPECT_EQ(k.ccr, r.sr & k.ccrMask) << std::hex << r.sr;
			}
		}
	}

	// A V left pending by a rounding (or multiply) reaches the sticky L whatever comes next: an
	// instruction that clears V, one that replaces the pending value, one that writes V itself.
	TEST(JitAlu, aPendingVAlwaysReachesL)
	{
		const TWord rndA = alu(Rnd, {{Field_d, 0}});
		const TWord rndB = alu(Rnd, {{Field_d, 1}});
		struct Case
		{
			const char* what;
			std::vector<TWord> words;
			TWord l; // L afterwards
			TWord v; // V afterwards
		};
		const Case cases[] = {
			{"read at the block end", {rndA}, SR_L, SR_V},
			{"TST", {rndA, alu(Tst, {{Field_d, 1}})}, SR_L, 0},
			{"NEG keeps V", {rndA, alu(Neg, {{Field_d, 1}})}, SR_L, SR_V},
			{"ADD clears V in its scope", {rndA, alu(Add_SD, {{Field_JJJ, 4}, {Field_d, 1}})}, SR_L, 0},
			{"CMP", {rndA, alu(Cmp_S1S2, {{Field_JJJ, 4}, {Field_d, 1}})}, SR_L, 0},
			{"CLR", {rndA, alu(Clr, {{Field_d, 1}})}, SR_L, 0},
			{"AND(I) clearing V", {rndA, encode(Andi, {{Field_EE, 1}, {Field_iiiiiiii, 0xfd}})}, SR_L, 0},
			// L comes from V before the write that clears it, and not again afterwards.
			{"AND(I) clearing L, keeping V", {rndA, encode(Andi, {{Field_EE, 1}, {Field_iiiiiiii, 0xbf}})}, 0, SR_V},
			{"LSL clears V in its scope", {rndA, alu(Lsl_D, {{Field_D, 1}})}, SR_L, 0},
			{"a second RND without overflow", {rndA, rndB}, SR_L, 0},
			// The RND block links to the TST block, which writes V before it reads it.
			{"a successor block that clears V", {rndA, encode(Jmp_xxx, {{Field_aaaaaaaaaaaa, 0x102}}), alu(Tst, {{Field_d, 1}})}, SR_L, 0},
			{"no overflow: no L", {rndB, alu(Tst, {{Field_d, 1}})}, 0, 0},
		};
		for (const auto& engine : g_engines)
		{
			for (const auto& k : cases)
			{
				SCOPED_TRACE(std::string(engine.name) + ": " + k.what);
				Start s;
				s.a = RoundsOutOfRange;
				s.b = 0x0000001234000000ull;
				const auto r = run(k.words, s, engine);
				EXPECT_EQ(k.l, r.sr & SR_L) << std::hex << r.sr;
				EXPECT_EQ(k.v, r.sr & SR_V) << std::hex << r.sr;
			}
		}
	}

	// LSL and LSR count modulo 32; from 24 on every bit of A1 is shifted out and C is clear.
	// A0 and A2 keep their values.
	TEST(JitAlu, logicalShiftsByTwentyFourAndMore)
	{
		struct Case
		{
			Instruction id;
			TWord count;
			TWord a1;
			TWord c;
		};
		const Case cases[] = {
			{Lsl_SD, 1, 0x000002, SR_C},  {Lsl_SD, 23, 0x800000, 0},	{Lsl_SD, 24, 0x000000, SR_C}, {Lsl_SD, 25, 0x000000, 0},
			{Lsl_SD, 31, 0x000000, 0},	  {Lsl_SD, 33, 0x000002, SR_C}, {Lsl_SD, 0, 0x800001, 0},	  {Lsr_SD, 1, 0x400000, SR_C},
			{Lsr_SD, 24, 0x000000, SR_C}, {Lsr_SD, 25, 0x000000, 0},	{Lsr_SD, 31, 0x000000, 0},	  {Lsr_SD, 34, 0x200000, 0},
		};
		for (const auto& k : cases)
		{
			SCOPED_TRACE(std::string(k.id == Lsl_SD ? "LSL by " : "LSR by ") + std::to_string(k.count));
			Start s;
			s.a = 0x0012800001345678ull; // A2 $12, A1 $800001, A0 $345678
			s.x = k.count;				 // X0
			const auto r = run({alu(k.id, {{Field_sss, 4}, {Field_D, 0}})}, s);
			EXPECT_EQ(0x0012000000345678ull | (static_cast<uint64_t>(k.a1) << 24), r.a) << std::hex << r.a;
			EXPECT_EQ(k.c, r.sr & SR_C);
		}
	}
} // namespace dsp56k::test

namespace dsp56k::test
{
	// Products: V of the multiplies (the 56-bit overflow, sticky in L), the #n constant taken as
	// +2^-n (#0 is +1.0 in MPY as in MAC), DMAC.
	TEST(JitAlu, multiplies)
	{
		struct Case
		{
			const char* what;
			std::vector<TWord> words;
			Start start;
			TReg56 a;
			TWord ccrMask;
			TWord ccr;
		};
		const TWord v = SR_V, l = SR_L;
		const TWord mpyX0X0 = alu(Mpy_S1S2, {{Field_QQQ, 0}, {Field_d, 0}});
		const TWord macX0X0 = alu(Mac_S1S2, {{Field_QQQ, 0}, {Field_d, 0}});
		const TWord macrX0X0 = alu(Macr_S1S2, {{Field_QQQ, 0}, {Field_d, 0}});
		const Case cases[] = {
			{"MPY -1.0 * -1.0 is +1.0 without overflow", {mpyX0X0}, {0, 0, 0x800000, 0, 0x302}, 0x0000800000000000ull, v | l, 0},
			// $7F:FFFFFF:FFFFFF + 1.0 is 2^55 + 2^47 - 2^-48 in the 56-bit fraction: past the range.
			{"MAC past the 56-bit range sets V and L",
			 {macX0X0},
			 {0x007fffffffffffffull, 0, 0x800000},
			 0x00807fffffffffffull,
			 v | l,
			 v | l},
			{"MAC without overflow after one with it keeps L",
			 {macX0X0, macX0X0},
			 {0x007fffffffffffffull, 0, 0x800000},
			 0x0080ffffffffffffull,
			 v | l,
			 l},
			// The loop's first pass overflows, the others do not (a body the translator runs round
			// natively, whose next pass overwrites V before it reads it).
			{"DO #3 of a MAC whose first pass overflows",
			 {encode(Do_xxx, {{Field_iiiiiiii, 3}}), 0x102, macX0X0},
			 {0x007fffffffffffffull, 0, 0x800000},
			 0x00817fffffffffffull,
			 v | l,
			 l},
			// $7F:FFFFFF:800000 + 0.25 rounds to $80:200000:000000, 2^55 + 2^45: past the range.
			{"MACR past the range sets V and L", {macrX0X0}, {0x007fffffff800000ull, 0, 0x400000}, 0x0080200000000000ull, v | l, v | l},
			// -2^55 - 2^-48 rounds back into the range: V is that of the rounded result.
			{"MACR rounding back into the range",
			 {alu(Macr_S1S2, {{Field_QQQ, 0}, {Field_k, 1}, {Field_d, 0}})},
			 {0x0080000000000000ull, 0, 0x000001},
			 0x0080000000000000ull,
			 v | l,
			 0},
			{"MPY uu is unsigned and cannot overflow",
			 {alu(Mpysu, {{Field_s, 1}, {Field_QQQQ, 0}, {Field_d, 0}})},
			 {0, 0, 0xffffff, 0, 0x302},
			 0x0001fffffc000002ull,
			 v,
			 0},
			{"MAC uu past the range",
			 {alu(Macsu, {{Field_s, 1}, {Field_QQQQ, 0}, {Field_d, 0}})},
			 {0x007fffffffffffffull, 0, 0xffffff},
			 0x0081fffffc000001ull,
			 v | l,
			 v | l},
			{"MPY Y1,#0 multiplies by 1.0",
			 {alu(Mpy_Sn, {{Field_QQ, 0}, {Field_sssss, 0}, {Field_d, 0}})},
			 {0, 0, 0, 0x400000000000ull},
			 0x0000400000000000ull,
			 0,
			 0},
			{"MPY -Y1,#0 by -1.0",
			 {alu(Mpy_Sn, {{Field_QQ, 0}, {Field_sssss, 0}, {Field_k, 1}, {Field_d, 0}})},
			 {0, 0, 0, 0x400000000000ull},
			 0x00ffc00000000000ull,
			 0,
			 0},
			{"MPYI #$C00000,X0 is -0.5 * X0",
			 {alu(Mpyi, {{Field_qq, 0}, {Field_d, 0}}), 0xc00000},
			 {0, 0, 0x400000},
			 0x00ffe00000000000ull,
			 0,
			 0},
			{"MPYR X0,#1 rounds half-way to even",
			 {alu(Mpyr_Sn, {{Field_QQ, 1}, {Field_sssss, 1}, {Field_d, 0}})},
			 {0, 0, 0x400001},
			 0x0000200000000000ull,
			 v,
			 0},
			{"DMAC with a negative result that fits",
			 {alu(Dmac, {{Field_QQQQ, 0}, {Field_d, 0}})},
			 {0x00ff000000000000ull, 0, 0, 0, 0x302},
			 0x00ffffffff000000ull,
			 v,
			 0},
		};
		for (const auto& engine : g_engines)
		{
			for (const auto& k : cases)
			{
				SCOPED_TRACE(std::string(engine.name) + ": " + k.what);
				const auto r = run(k.words, k.start, engine);
				EXPECT_EQ(k.a, r.a) << std::hex << r.a;
				EXPECT_EQ(k.ccr, r.sr & k.ccrMask) << std::hex << r.sr;
			}
		}
	}

	// With the saturation mode (SR.SM) the instructions whose V the mode extends (ADDR, INC, DEC,
	// RND, the multiplies) also set V, and L from it, for a 56-bit result that leaves 48 bits: bits
	// 55, 48 and 47 not all equal. A result inside 48 bits clears V. Nothing is saturated.
	TEST(JitAlu, saturationModeSetsVForResultsBeyond48Bits)
	{
		constexpr TWord Sm = 0x100300;
		struct Case
		{
			const char* what;
			std::vector<TWord> words;
			Start start;
			TReg56 a;
			TWord vl; // V and L afterwards
		};
		const TWord vl = SR_V | SR_L;
		const TWord inc = alu(Inc, {{Field_d, 0}});
		const TWord mpyX0X0 = alu(Mpy_S1S2, {{Field_QQQ, 0}, {Field_d, 0}});
		const Case cases[] = {
			{"INC past 48 bits", {inc}, {0x00007fffffffffffull, 0, 0, 0, Sm}, 0x0000800000000000ull, vl},
			{"INC inside 48 bits clears V", {inc}, {1, 0, 0, 0, Sm | SR_V}, 2, 0},
			{"INC without the mode", {inc}, {0x00007fffffffffffull}, 0x0000800000000000ull, 0},
			{"DEC below 48 bits", {alu(Dec, {{Field_d, 0}})}, {0x00ff800000000000ull, 0, 0, 0, Sm}, 0x00ff7fffffffffffull, vl},
			{"ADDR past 48 bits", {alu(Addr, {{Field_d, 0}})}, {0, 0x0000800000000000ull, 0, 0, Sm}, 0x0000800000000000ull, vl},
			{"RND up to 1.0", {alu(Rnd, {{Field_d, 0}})}, {0x00007fffff800000ull, 0, 0, 0, Sm}, 0x0000800000000000ull, vl},
			{"MPY -1.0 * -1.0 leaves 48 bits", {mpyX0X0}, {0, 0, 0x800000, 0, Sm}, 0x0000800000000000ull, vl},
			{"MPY 0.5 * 0.5 inside 48 bits clears V", {mpyX0X0}, {0, 0, 0x400000, 0, Sm | SR_V}, 0x0000200000000000ull, 0},
			// A pass of a REP beyond 48 bits leaves L, though the last pass fits (unrolled, looped).
			{"REP #2 DEC from just past 48 bits",
			 {encode(Rep_xxx, {{Field_iiiiiiii, 2}}), alu(Dec, {{Field_d, 0}})},
			 {0x0000800000000001ull, 0, 0, 0, Sm},
			 0x00007fffffffffffull,
			 SR_L},
			{"REP #6 DEC from just past 48 bits",
			 {encode(Rep_xxx, {{Field_iiiiiiii, 6}}), alu(Dec, {{Field_d, 0}})},
			 {0x0000800000000001ull, 0, 0, 0, Sm},
			 0x00007ffffffffffbull,
			 SR_L},
			// Bit 51 alone: bits 55, 48 and 47 agree, the result is taken to fit.
			{"MAC onto extension bits that agree at 55, 48, 47",
			 {alu(Mac_S1S2, {{Field_QQQ, 0}, {Field_d, 0}})},
			 {0x0008000000000000ull, 0, 0x000001, 0, Sm},
			 0x0008000000000002ull,
			 0},
		};
		for (const auto& engine : g_engines)
		{
			for (const auto& k : cases)
			{
				SCOPED_TRACE(std::string(engine.name) + ": " + k.what);
				const auto r = run(k.words, k.start, engine);
				EXPECT_EQ(k.a, r.a) << std::hex << r.a;
				EXPECT_EQ(k.vl, r.sr & (SR_V | SR_L)) << std::hex << r.sr;
			}
		}
	}

	// E: the integer part in use, bits 55 down to 47, to 48 scaled down, to 46 scaled up; seen
	// through TST.
	TEST(JitAlu, extensionBitFollowsTheScalingMode)
	{
		struct Case
		{
			TReg56 a;
			TWord scaling;
			bool e;
		};
		const Case cases[] = {
			{0x0080000000000000ull, SR_S1, true},  {0x007fc00000000000ull, SR_S1, true}, {0x00ffc00000000000ull, SR_S1, false},
			{0x0000400000000000ull, SR_S1, true},  {0x0000400000000000ull, 0, false},	 {0x0000800000000000ull, 0, true},
			{0x0000800000000000ull, SR_S0, false}, {0x0080000000000000ull, SR_S0, true},
		};
		for (const auto& engine : g_engines)
		{
			for (const auto& k : cases)
			{
				SCOPED_TRACE(::testing::Message() << engine.name << std::hex << ": A " << k.a << " scaling " << k.scaling);
				const auto r = run({alu(Tst, {{Field_d, 0}})}, {k.a, 0, 0, 0, 0x300 | k.scaling}, engine);
				EXPECT_EQ(k.e, (r.sr & SR_E) != 0) << std::hex << r.sr;
			}
		}
	}

	// A limited read sets L only when the scaled value leaves the 48 bits of a word pair: A1 =
	// $7FFFFF with any A0 fits; one more does not.
	TEST(JitAlu, limitedReadsSetLOnlyWhenTheyLimit)
	{
		const TWord moveAX0 = 0x21c400;
		struct Case
		{
			TReg56 a;
			TWord scaling;
			TWord x0;
			bool l;
		};
		const Case cases[] = {
			{0x00007fffff000001ull, 0, 0x7fffff, false},	 {0x00007fffffffffffull, 0, 0x7fffff, false},
			{0x0000800000000000ull, 0, 0x7fffff, true},		 {0x0000ffffff000001ull, SR_S0, 0x7fffff, false},
			{0x0001000000000000ull, SR_S0, 0x7fffff, true},	 {0x00ff7fffffffffffull, 0, 0x800000, true},
			{0x00003fffffffffffull, SR_S1, 0x7fffff, false}, {0x0000400000000000ull, SR_S1, 0x7fffff, true},
		};
		for (const auto& engine : g_engines)
		{
			for (const auto& k : cases)
			{
				SCOPED_TRACE(::testing::Message() << engine.name << std::hex << ": A " << k.a << " scaling " << k.scaling);
				const auto r = run({moveAX0}, {k.a, 0, 0, 0, 0x300 | k.scaling}, engine);
				EXPECT_EQ(k.x0, r.x & 0xffffff) << std::hex << r.x;
				EXPECT_EQ(k.l, (r.sr & SR_L) != 0) << std::hex << r.sr;
			}
		}
	}

	// MOVE A,L:(R0) stores A scaled and limited to 48 bits, X word first; A10 stores the words as
	// they are.
	TEST(JitAlu, longMovesOfAnAccumulatorAreLimitedTo48Bits)
	{
		const TWord moveAL = 0x486000, moveA10L = 0x406000; // move a,l:(r0); move a10,l:(r0)
		struct Case
		{
			TWord op;
			TReg56 a;
			TWord scaling;
			TWord x, y;
			bool l;
		};
		const Case cases[] = {
			{moveAL, 0x0000123456789abcull, 0, 0x123456, 0x789abc, false},
			{moveAL, 0x0001123456789abcull, 0, 0x7fffff, 0xffffff, true},
			{moveAL, 0x00fe123456789abcull, 0, 0x800000, 0x000000, true},
			{moveAL, 0x0000c00000000001ull, SR_S0, 0x600000, 0x000000, false},
			{moveAL, 0x0000400000000001ull, SR_S1, 0x7fffff, 0xffffff, true},
			{moveA10L, 0x0001123456789abcull, 0, 0x123456, 0x789abc, false},
		};
		for (const auto& engine : g_engines)
		{
			for (const auto& k : cases)
			{
				SCOPED_TRACE(::testing::Message()
							 << engine.name << std::hex << ": op " << k.op << " A " << k.a << " scaling " << k.scaling);
				JitDsp d(false, engine.factory);
				d.put(0x100, {k.op, encode(Jmp_xxx, {{Field_aaaaaaaaaaaa, 0x101}})});
				d.dsp->reg.a = k.a;
				d.dsp->reg.r[0] = 0x40;
				d.dsp->setSR(0x300 | k.scaling);
				d.dsp->getJit().selectChain();
				d.dsp->reg.pc = 0x100;
				ASSERT_TRUE(d.runUntil(0x101));
				EXPECT_EQ(k.x, d.memory->get(MemArea_X, 0x40)) << std::hex << d.memory->get(MemArea_X, 0x40);
				EXPECT_EQ(k.y, d.memory->get(MemArea_Y, 0x40)) << std::hex << d.memory->get(MemArea_Y, 0x40);
				EXPECT_EQ(k.l, (d.dsp->reg.sr & SR_L) != 0);
			}
		}
	}
} // namespace dsp56k::test
