#include "jitDspFixture.h"

#include <gtest/gtest.h>

#include <vector>

// Data-ALU results the differential harness cannot hold the translator to, because the
// interpreter is specified to differ there (carries, V, the rounding constant), and the rule that
// a pending V reaches the sticky L whatever comes next.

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

		// Runs _words as one block on the translator and returns the registers after it.
		DspRegs run(const std::vector<TWord>& _words, const Start& _start)
		{
			JitDsp d;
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
			d.jit().selectChain();
			r.pc = 0x100;
			d.dsp->exec();
			EXPECT_EQ(at, r.pc);
			return r;
		}

		constexpr TReg56 RoundsOutOfRange = 0x007fffffff800000ull; // RND overflows 56 bits
	}															   // namespace

	// Carries, transfers and rounding where the Parts define the translator's result.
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
			{"ADDL: 2A + B", {alu(Addl, {{Field_d, 0}})}, {3, 5}, 11, 5, v, 0},
			{"SUBL leaves C and sets Z of a zero result", {alu(Subl, {{Field_d, 0}})}, {3, 6, 0, 0, 0x301}, 0, 6, c | z, c | z},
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
		for (const auto& k : cases)
		{
			SCOPED_TRACE(k.what);
			const auto r = run(k.words, k.start);
			EXPECT_EQ(k.a, r.a);
			EXPECT_EQ(k.b, r.b);
			EXPECT_EQ(k.ccr, r.sr & k.ccrMask) << std::hex << r.sr;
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
			{"NEG clears V", {rndA, alu(Neg, {{Field_d, 1}})}, SR_L, 0},
			{"ADD clears V in its scope", {rndA, alu(Add_SD, {{Field_JJJ, 4}, {Field_d, 1}})}, SR_L, 0},
			{"CMP", {rndA, alu(Cmp_S1S2, {{Field_JJJ, 4}, {Field_d, 1}})}, SR_L, 0},
			{"CLR", {rndA, alu(Clr, {{Field_d, 1}})}, SR_L, 0},
			{"AND(I) clearing V", {rndA, encode(Andi, {{Field_EE, 1}, {Field_iiiiiiii, 0xfd}})}, SR_L, 0},
			{"LSL clears V in its scope", {rndA, alu(Lsl_D, {{Field_D, 1}})}, SR_L, 0},
			{"a second RND without overflow", {rndA, rndB}, SR_L, 0},
			{"no overflow: no L", {rndB, alu(Tst, {{Field_d, 1}})}, 0, 0},
		};
		for (const auto& k : cases)
		{
			SCOPED_TRACE(k.what);
			Start s;
			s.a = RoundsOutOfRange;
			s.b = 0x0000001234000000ull;
			const auto r = run(k.words, s);
			EXPECT_EQ(k.l, r.sr & SR_L) << std::hex << r.sr;
			EXPECT_EQ(k.v, r.sr & SR_V) << std::hex << r.sr;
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
	// Products the harness does not hold to the interpreter: V of the multiplies (the 56-bit
	// overflow, sticky in L), the #n constant taken as +2^-n, MPYR S,#n.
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
		const Case cases[] = {
			{"MPY -1.0 * -1.0 is +1.0 without overflow", {mpyX0X0}, {0, 0, 0x800000, 0, 0x302}, 0x0000800000000000ull, v | l, 0},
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
			{"MPY uu is unsigned and leaves V",
			 {alu(Mpysu, {{Field_s, 1}, {Field_QQQQ, 0}, {Field_d, 0}})},
			 {0, 0, 0xffffff, 0, 0x302},
			 0x0001fffffc000002ull,
			 v,
			 v},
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
		for (const auto& k : cases)
		{
			SCOPED_TRACE(k.what);
			const auto r = run(k.words, k.start);
			EXPECT_EQ(k.a, r.a) << std::hex << r.a;
			EXPECT_EQ(k.ccr, r.sr & k.ccrMask) << std::hex << r.sr;
		}
	}
} // namespace dsp56k::test
