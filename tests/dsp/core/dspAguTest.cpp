#include "dspTestFixture.h"

#include <random>

namespace dsp56k::test
{
	namespace
	{
		// --- An independent model of the address generation, written from the chip's rules
		// rather than from the implementation's formulas.

		// Reverse-carry: add with the carry running from bit 23 towards bit 0.
		TWord refReverseAdd(TWord _r, TWord _n, bool _sub)
		{
			TWord result = 0;
			int carry = 0;
			for (int bit = 23; bit >= 0; --bit)
			{
				const int a = (_r >> bit) & 1;
				const int b = (_n >> bit) & 1;
				int s = _sub ? a - b - carry : a + b + carry;
				carry = _sub ? (s < 0) : (s > 1);
				s &= 1;
				result |= static_cast<TWord>(s) << bit;
			}
			return result;
		}

		// Modulo with buffer size M + 1 at base R with the low k bits cleared: an address inside
		// the buffer stays inside when |n| is at most the size; an offset that is a multiple of
		// 2^k moves to another buffer unchanged.
		TWord refModulo(TWord _r, int32_t _n, TWord _m)
		{
			uint32_t k = 0;
			while ((1u << k) <= _m)
				++k;
			const int64_t blockSize = int64_t(1) << k;
			const int64_t size = int64_t(_m) + 1;
			if (_n % blockSize == 0)
				return static_cast<TWord>(int64_t(_r) + _n) & 0xffffff;
			const int64_t base = int64_t(_r) & ~(blockSize - 1);
			const int64_t offset = ((int64_t(_r) - base + _n) % size + size) % size;
			return static_cast<TWord>(base + offset) & 0xffffff;
		}

		// Multiple wrap-around: the buffer is a power of two; bits above it never change.
		TWord refWrap(TWord _r, int32_t _n, TWord _mask)
		{
			const int64_t size = int64_t(_mask) + 1;
			const int64_t base = int64_t(_r) & ~int64_t(_mask);
			const int64_t offset = ((int64_t(_r) - base + _n) % size + size) % size;
			return static_cast<TWord>(base + offset);
		}

		using Agu = DspTest;

		struct AguCase
		{
			TWord m;
			TWord r;
			TWord n;
			bool sub;
			TWord expected;
		};

		TEST_F(Agu, KnownCasesOfAllFourModes)
		{
			const AguCase cases[] = {
				// linear
				{0xffffff, 0xffffff, 1, false, 0},
				{0xffffff, 0, 1, true, 0xffffff},
				{0xffffff, 0x10, 0xfffff0, false, 0}, // a negative N
				// modulo 10 (mask 15)
				{9, 9, 1, false, 0},
				{9, 0, 1, true, 9},
				{9, 4, 16, false, 20}, // N a multiple of the block: no correction
				{9, 0x25, 3, false, 0x28},
				{9, 0x28, 0xfffffd, false, 0x25}, // -3 wraps back across the base
				{9, 0x27, 5, false, 0x22},
				{9, 0, 0xffffff, false, 9}, // R + (-1) below the base: signed compare
				// modulo 0x800000-sized buffers near zero: a result below zero counts as below
				{0x3ff, 2, 5, true, 0x3fd},
				// multiple wrap-around, mask 0x3f
				{0x803f, 0x17f, 1, false, 0x140},
				{0x803f, 0x140, 1, true, 0x17f},
				{0x803f, 0x150, 0x40, false, 0x150}, // only the bits under the mask change
				// reverse-carry
				{0, 0, 0x400000, false, 0x400000},
				{0, 0x400000, 0x400000, false, 0x200000},
				{0, 0x200000, 0x400000, false, 0x600000},
				{0, 0x600000, 0x400000, true, 0x200000},
			};
			for (const auto& c : cases)
			{
				dsp.set_m(0, c.m);
				TWord r = c.r;
				if (c.sub)
					DSP::aguSub(r, c.n, dsp.reg.m[0], dsp.reg.mMask[0], dsp.reg.mModulo[0]);
				else
					DSP::aguAdd(r, c.n, dsp.reg.m[0], dsp.reg.mMask[0], dsp.reg.mModulo[0]);
				EXPECT_EQ(r, c.expected) << "M=" << std::hex << c.m << " R=" << c.r << " N=" << c.n << (c.sub ? " sub" : " add");
			}
		}

		TEST_F(Agu, AllModesAgreeWithTheReferenceOnRandomOperands)
		{
			std::mt19937 rng(1234);
			const TWord modulos[] = {1, 2, 9, 15, 16, 0x63, 0x3ff, 0x7fff};
			const TWord wraps[] = {0x8001, 0x8003, 0x800f, 0x83ff, 0xbfff};
			auto run = [&](TWord _m, TWord _r, TWord _n, bool _sub)
			{
				dsp.set_m(3, _m);
				TWord r = _r;
				if (_sub)
					DSP::aguSub(r, _n, dsp.reg.m[3], dsp.reg.mMask[3], dsp.reg.mModulo[3]);
				else
					DSP::aguAdd(r, _n, dsp.reg.m[3], dsp.reg.mMask[3], dsp.reg.mModulo[3]);
				return r;
			};

			for (int i = 0; i < 4000; ++i)
			{
				const bool sub = rng() & 1;
				const TWord m = modulos[rng() % std::size(modulos)];
				// R inside a buffer, N within +- the buffer size.
				dsp.set_m(3, m);
				const TWord base = (rng() & 0xffff) & ~dsp.reg.mMask[3];
				const TWord r = base + rng() % (m + 1);
				const int32_t n = static_cast<int32_t>(rng() % (2 * (m + 1) + 1)) - static_cast<int32_t>(m + 1);
				const TWord nWord = static_cast<TWord>(n) & 0xffffff;
				const TWord expected = refModulo(r, sub ? -n : n, m);
				ASSERT_EQ(run(m, r, nWord, sub), expected)
					<< std::hex << "modulo M=" << m << " R=" << r << " N=" << n << (sub ? " sub" : "");

				const TWord w = wraps[rng() % std::size(wraps)];
				const TWord rw = rng() & 0xffffff;
				const TWord nw = rng() & 0xffffff;
				const int32_t ns = signextend24(nw);
				ASSERT_EQ(run(w, rw, nw, sub), refWrap(rw, sub ? -ns : ns, w & 0x3fff))
					<< std::hex << "wrap M=" << w << " R=" << rw << " N=" << nw;

				const TWord rr = rng() & 0xffffff;
				const TWord nr = rng() & 0xffffff;
				ASSERT_EQ(run(0, rr, nr, sub), refReverseAdd(rr, nr, sub)) << std::hex << "reverse R=" << rr << " N=" << nr;

				const TWord rl = rng() & 0xffffff;
				const TWord nl = rng() & 0xffffff;
				ASSERT_EQ(run(0xffffff, rl, nl, sub), (sub ? rl - nl : rl + nl) & 0xffffff);
			}
		}

		TEST_F(Agu, EffectiveAddressModesUpdateTheRegisterAsTheModeDemands)
		{
			struct Case
			{
				TWord mmm;
				TWord expectedAddress;
				TWord expectedR;
			};
			// R = 0x10, N = 4, linear.
			const Case cases[] = {
				{0, 0x10, 0x0c}, // (R)-N
				{1, 0x10, 0x14}, // (R)+N
				{2, 0x10, 0x0f}, // (R)-
				{3, 0x10, 0x11}, // (R)+
				{4, 0x10, 0x10}, // (R)
				{5, 0x14, 0x10}, // (R+N)
				{7, 0x0f, 0x0f}, // -(R)
			};
			for (const auto& c : cases)
			{
				dsp.reg.r[2] = 0x10;
				dsp.reg.n[2] = 4;
				EXPECT_EQ(dsp.decode_MMMRRR_read(c.mmm, 2), c.expectedAddress) << "MMM " << c.mmm;
				EXPECT_EQ(dsp.reg.r[2], c.expectedR) << "MMM " << c.mmm;
			}
			EXPECT_EQ(dsp.decode_MMMRRR_read(6, 1), 0xbadbadu);

			// (Rn+Nn) and calcRnPlusOffset use R's mode and leave R alone.
			dsp.set_m(2, 9);
			dsp.reg.r[2] = 0x28;
			dsp.reg.n[2] = 0xfffffd;
			EXPECT_EQ(dsp.decode_MMMRRR_read(5, 2), 0x25u);
			EXPECT_EQ(dsp.calcRnPlusOffset(2, 12), 0x2au);
			EXPECT_EQ(dsp.calcRnPlusOffset(2, -3), 0x25u);
			EXPECT_EQ(dsp.calcRnPlusOffset(2, 0), 0x28u);
			EXPECT_EQ(dsp.reg.r[2], 0x28u);

			// X:Y forms: address first, then the update.
			dsp.set_m(4, 0xffffff);
			dsp.reg.r[4] = 5;
			dsp.reg.n[4] = 3;
			EXPECT_EQ(dsp.decode_MMRRR_read(1, 4), 5u);
			EXPECT_EQ(dsp.decode_MMRRR_read(2, 4), 8u);
			EXPECT_EQ(dsp.decode_MMRRR_read(3, 4), 7u);
			EXPECT_EQ(dsp.decode_MMRRR_read(0, 4), 8u);
			EXPECT_EQ(dsp.reg.r[4], 8u);
		}

		TEST_F(Agu, ExtensionWordsAdvancePCExceptDuringAFastInterrupt)
		{
			for (const TWord rrr : {0u, 4u})
			{
				dsp.reg.pc = 0x41;
				dsp.opWordB = 0x123456;
				dsp.opWordCount = 1;
				dsp.processingMode = DSP::ProcessingNormal;
				EXPECT_EQ(dsp.decode_MMMRRR_read(6, rrr), 0x123456u);
				EXPECT_EQ(dsp.reg.pc, 0x42u);
				EXPECT_EQ(dsp.opWordCount, 2u);

				dsp.processingMode = DSP::ProcessingFastInterrupt;
				EXPECT_EQ(dsp.decode_MMMRRR_read(6, rrr), 0x123456u);
				EXPECT_EQ(dsp.reg.pc, 0x42u);
				EXPECT_EQ(dsp.opWordCount, 3u);
			}
		}

		using Conditions = DspTest;

		TEST_F(Conditions, EachConditionAndItsComplementOverEveryCCR)
		{
			for (TWord ccr = 0; ccr < 256; ++ccr)
			{
				dsp.setCCR(ccr);
				const bool c = ccr & SR_C, v = ccr & SR_V, z = ccr & SR_Z, n = ccr & SR_N;
				const bool u = ccr & SR_U, e = ccr & SR_E, l = ccr & SR_L;
				const bool expected[8] = {!c, n == v, !z, !n, !(z || (!u && !e)), !e, !l, !(z || n != v)};
				for (TWord cc = 0; cc < 8; ++cc)
				{
					EXPECT_EQ(dsp.decode_cccc(cc) != 0, expected[cc]) << "cc " << cc << " ccr " << ccr;
					EXPECT_EQ(dsp.decode_cccc(cc + 8) != 0, !expected[cc]) << "cc " << cc + 8 << " ccr " << ccr;
				}
			}
			EXPECT_EQ(dsp.decode_cccc(16), 0);
		}

		TEST_F(Conditions, PendingBitsAreSettledBeforeTheTest)
		{
			dsp.setCCR(0);
			dsp.setCcrDirty(0, 0x00800000000000); // positive, N clear, but U/E from the value
			EXPECT_NE(dsp.decode_cccc(3), 0);	  // PL
			dsp.setCcrDirty(0, 0xff800000000000); // negative
			EXPECT_NE(dsp.decode_cccc(11), 0);	  // MI
			EXPECT_EQ(dsp.ccrDirty, 0u);
		}

		using Limited = DspTest;

		TEST_F(Limited, ScalingAndLimitingOfAccumulatorReads)
		{
			struct Case
			{
				TReg56 a;
				TWord scaling;
				TWord expected;
				bool limited;
			};
			const Case cases[] = {
				{0x00123456789abc, 0, 0x123456, false},		{0x007fffff000000, 0, 0x7fffff, false},
				{0x007fffffffffff, 0, 0x7fffff, false},		{0x00800000000000, 0, 0x7fffff, true},
				{0x00ffffff000001, SR_S0, 0x7fffff, false}, {0x01000000000000, SR_S0, 0x7fffff, true},
				{0xff800000000000, 0, 0x800000, false},		{0xff7fffffffffff, 0, 0x800000, true},
				{0xffffffffffffff, SR_S0, 0xffffff, false}, {0x80000000000000, SR_S1, 0x800000, true},
				{0x00400000000000, SR_S1, 0x7fffff, true},	{0x00400000000000, SR_S0, 0x200000, false},
			};
			for (const auto& c : cases)
			{
				dsp.reg.sr = (dsp.reg.sr & ~(SR_S0 | SR_S1 | SR_L)) | c.scaling;
				dsp.reg.a = c.a;
				dsp.reg.b = c.a;
				EXPECT_EQ(dsp.readAccumulatorLimitedA(), c.expected) << std::hex << c.a;
				EXPECT_EQ((dsp.reg.sr & SR_L) != 0, c.limited) << std::hex << c.a;
				dsp.sr_clear(SR_L);
				EXPECT_EQ(dsp.readAccumulatorLimitedB(), c.expected);
			}
			// L is only ever set here.
			dsp.sr_set(SR_L);
			dsp.reg.a = 0;
			dsp.readAccumulatorLimitedA();
			EXPECT_TRUE(dsp.reg.sr & SR_L);
		}

		using AccumulatorOps = DspTest;

		// The members the interpreter's handlers and the translator's reference share, on the
		// cases whose flags are easy to get wrong: the numbered accumulator alone changes, and
		// SR is read settled.
		TEST_F(AccumulatorOps, AbsNegNotTstOnTheNumberedAccumulator)
		{
			struct Case
			{
				const char* name;
				void (DSP::*op)(uint32_t);
				uint32_t ab;
				TReg56 a, b;
				TWord ccr;		// before
				TReg56 pending; // an earlier result of A whose N U E are still pending (0: none)
				TReg56 expA, expB;
				TWord expCcr;
			};
			const Case cases[] = {
				// The most negative value stays itself: N and E from it, U too; C, V and L kept.
				{"ABS B", &DSP::aluAbs, 1, 5, 0x80000000000000, SR_C, 0, 5, 0x80000000000000, SR_C | SR_N | SR_U | SR_E},
				{"ABS A", &DSP::aluAbs, 0, 0xfffffffffffffe, 7, SR_V, 0, 2, 7, SR_V | SR_U},
				// NEG keeps the V it had, and L follows it.
				{"NEG A", &DSP::aluNeg, 0, 1, 9, SR_V, 0, 0xffffffffffffff, 9, SR_V | SR_L | SR_N | SR_U},
				{"NEG B of 0", &DSP::aluNeg, 1, 3, 0, 0, 0, 3, 0, SR_Z | SR_U},
				// NOT settles the earlier result first (E set, U cleared by it), then N and Z of
				// the new D1; D2 and D0 kept, V cleared, C kept.
				{"NOT B", &DSP::aluNot, 1, 4, 0xff123456abcdef, SR_C | SR_V | SR_U, 0x01400000000000, 4, 0xffedcba9abcdef,
				 SR_C | SR_N | SR_E},
				{"NOT A to zero", &DSP::aluNot, 0, 0x00ffffff000000, 6, SR_N, 0, 0x00000000000000, 6, SR_Z},
				// TST leaves D alone, clears V without touching L, keeps C.
				{"TST A", &DSP::aluTst, 0, 0, 1, SR_C | SR_V, 0x80000000000000, 0, 1, SR_C | SR_Z | SR_U},
				{"TST B", &DSP::aluTst, 1, 0, 0x01400000000000, SR_U, 0, 0, 0x01400000000000, SR_E},
			};
			for (const auto& c : cases)
			{
				dsp.reg.a = c.a;
				dsp.reg.b = c.b;
				dsp.setCCR(c.ccr);
				if (c.pending)
					dsp.setCcrDirty(0, c.pending);
				(dsp.*c.op)(c.ab);
				EXPECT_EQ(dsp.reg.a, c.expA) << c.name;
				EXPECT_EQ(dsp.reg.b, c.expB) << c.name;
				EXPECT_EQ(dsp.getCCR(), c.expCcr) << c.name;
			}
		}

		using Stack = DspTest;

		TEST_F(Stack, PushesPopsAndTheStackRegisterCodes)
		{
			dsp.reg.pc = 0x123;
			dsp.setCcrDirty(0, 0xff800000000000);
			dsp.pushPCSR();
			EXPECT_EQ(dsp.reg.sp, 1);
			EXPECT_EQ(dsp.reg.sc, 1);
			EXPECT_EQ(dsp.reg.ss[1] >> 24, 0x123u);
			EXPECT_TRUE((dsp.reg.ss[1] & 0xffffff) & SR_N); // settled before SSL was written

			// SSL reads and writes keep the stack; SSH reads pop and SSH writes push.
			EXPECT_EQ(dsp.decode_dddddd_read(61), dsp.reg.ss[1] & 0xffffff);
			EXPECT_EQ(dsp.reg.sp, 1);
			dsp.decode_dddddd_write(60, 0x456);
			EXPECT_EQ(dsp.reg.sp, 2);
			EXPECT_EQ(dsp.decode_dddddd_read(60), 0x456u);
			EXPECT_EQ(dsp.reg.sp, 1);

			dsp.reg.sr = 0;
			dsp.setCcrDirty(0, 1);
			dsp.popPCSR();
			EXPECT_EQ(dsp.reg.pc, 0x123u);
			EXPECT_EQ(dsp.ccrDirty, 0u);
			EXPECT_EQ(dsp.reg.sp, 0);

			// No underflow check: a pop at SP 0 leaves -1 and the next push writes entry 0.
			dsp.popPC();
			EXPECT_EQ(dsp.reg.sp, -1);
			dsp.reg.pc = 0x77;
			dsp.jsr(0x200);
			EXPECT_EQ(dsp.reg.pc, 0x200u);
			EXPECT_EQ(dsp.reg.ss[0] >> 24, 0x77u);
		}

		TEST_F(Stack, SixteenPushesWrapTheIndex)
		{
			for (TWord i = 1; i <= 17; ++i)
			{
				dsp.reg.pc = i;
				dsp.pushPCSR();
			}
			EXPECT_EQ(dsp.reg.sp, 17);
			EXPECT_EQ(dsp.reg.ss[1] >> 24, 17u);
		}

		using RegisterCodes = DspTest;

		TEST_F(RegisterCodes, SixBitCodesReadAndWriteTheirRegisters)
		{
			dsp.reg.x = 0x111111222222;
			dsp.reg.y = 0x333333444444;
			for (TWord code = 0; code < 4; ++code)
				EXPECT_EQ(dsp.decode_dddddd_read(code), dsp.decode_dddddd_read(code + 4));
			EXPECT_EQ(dsp.decode_dddddd_read(0), 0x222222u);
			EXPECT_EQ(dsp.decode_dddddd_read(3), 0x333333u);

			for (TWord code = 0; code < 4; ++code)
				dsp.decode_dddddd_write(code, 0);
			EXPECT_EQ(dsp.reg.x, 0x111111222222u);
			EXPECT_EQ(dsp.reg.y, 0x333333444444u);

			dsp.decode_dddddd_write(14, 0x800000);
			EXPECT_EQ(dsp.reg.a, 0xff800000000000u);
			dsp.decode_dddddd_write(10, 0x1ff);
			EXPECT_EQ(dsp.decode_dddddd_read(10), 0xffffffu);
			dsp.decode_dddddd_write(35, 9);
			EXPECT_EQ(dsp.reg.mMask[3], 15u);
			dsp.decode_dddddd_write(49, 0xff);
			EXPECT_EQ(dsp.reg.sc, 0x1f);
			EXPECT_EQ(dsp.decode_dddddd_read(40), 0xbadbadu);
			EXPECT_EQ(dsp.decode_ddddd_pcr_read(3), 9u);
			EXPECT_EQ(dsp.decode_ddddd_pcr_read(8), 0xbadbadu);
			EXPECT_EQ(dsp.decode_ddddd_pcr_read(10), dsp.reg.ep);
			EXPECT_EQ(dsp.decode_JJJ_read_56(8, false), 0xdbadbadbadbadbu);
			EXPECT_EQ(dsp.decode_JJJ_read_56(2, false), 0x00111111222222u);
			dsp.reg.b = 0x12;
			EXPECT_EQ(dsp.decode_JJJ_read_56(0, false), 0x12u);
		}

		TEST_F(RegisterCodes, PairTablesAndLongMoves)
		{
			dsp.reg.x = 0x000001000002; // X1 = 1, X0 = 2
			dsp.reg.y = 0x000003000004; // Y1 = 3, Y0 = 4
			const TWord expected[16][2] = {{2, 2}, {4, 4}, {1, 2}, {3, 4}, {2, 3}, {4, 2}, {1, 4}, {3, 1},
										   {1, 1}, {3, 3}, {2, 1}, {4, 3}, {3, 2}, {2, 4}, {4, 1}, {1, 3}};
			for (TWord q = 0; q < 16; ++q)
			{
				TWord s1, s2;
				dsp.decode_QQQQ_read(q, s1, s2);
				EXPECT_EQ(s1, expected[q][0]) << q;
				EXPECT_EQ(s2, expected[q][1]) << q;
			}

			dsp.decode_LLL_write(4, 0x800000, 0x000001);
			EXPECT_EQ(dsp.reg.a, 0xff800000000001u);
			dsp.decode_LLL_write(7, 0x000005, 0x000006);
			EXPECT_EQ(dsp.reg.b, 0x00000005000000u);
			EXPECT_EQ(dsp.reg.a, 0x00000006000000u);
			TWord h, l;
			dsp.decode_LLL_read(2, h, l);
			EXPECT_EQ(h, 1u);
			EXPECT_EQ(l, 2u);
		}
	} // namespace
} // namespace dsp56k::test
