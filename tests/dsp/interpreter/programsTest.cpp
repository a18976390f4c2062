#include "interpreterTestFixture.h"

// Programs assembled with a56 and run through the interpreter-backed engine, against results
// computed here.

namespace dsp56k::test
{
	namespace
	{
		class A56Programs : public InterpreterTest
		{
		protected:
			// Steps until PC reaches "done"; false when it does not within _limit steps.
			bool runToDone(std::map<std::string, TWord>& _sym, int _limit = 1000)
			{
				EXPECT_EQ(_sym.count("done"), 1u);
				dsp.reg.pc = _sym["start"];
				for (int i = 0; i < _limit; ++i)
				{
					if (dsp.reg.pc == _sym["done"])
						return true;
					dsp.exec();
				}
				return false;
			}
			void setX(TWord _a, TWord _v) { memory.set(*area(MemArea_X), _a, _v); }
			void setY(TWord _a, TWord _v) { memory.set(*area(MemArea_Y), _a, _v); }

		private:
			EMemArea* area(EMemArea _a)
			{
				m_area = _a;
				return &m_area;
			}
			EMemArea m_area = MemArea_X;
		};

		int64_t frac(TWord _w)
		{
			return signextend24(_w);
		}

		TEST_F(A56Programs, FirFilterWithModuloLinesAndParallelMoves)
		{
			auto sym = loadA56(ORVEK_A56_FIR);
			const TWord coeffs[4] = {0x100000, 0xe00000, 0x300000, 0x0a3d71};
			const TWord input[6] = {0x400000, 0x7fffff, 0x800000, 0x123456, 0xfedcba, 0x000001};
			for (TWord i = 0; i < 4; ++i)
			{
				setY(0x20 + i, coeffs[i]);
				setX(0x10 + i, 0);
			}
			for (TWord i = 0; i < 6; ++i)
				setX(0x100 + i, input[i]);

			ASSERT_TRUE(runToDone(sym));

			// The delay line holds the last four samples; taps run from the oldest to the newest.
			int64_t line[4] = {0, 0, 0, 0};
			for (int n = 0; n < 6; ++n)
			{
				line[n % 4] = frac(input[n]);
				int64_t acc = 0;
				for (int t = 0; t < 4; ++t)
					acc += 2 * line[(n + 1 + t) % 4] * frac(coeffs[t]);
				// Convergent rounding at bit 24, then the limited read of the output move.
				acc += 0x800000;
				if ((acc & 0xffffff) == 0)
					acc &= ~0x1000000ll;
				acc &= ~0xffffffll;
				TWord want;
				if (acc > 0x7fffff000000ll)
					want = 0x7fffff;
				else if (acc < -0x800000000000ll)
					want = 0x800000;
				else
					want = static_cast<TWord>(acc >> 24) & 0xffffff;
				EXPECT_EQ(memory.get(MemArea_Y, 0x200 + n), want) << "output " << n;
			}
			// Six samples moved the line by six (modulo 4); the coefficient pointer came round.
			EXPECT_EQ(dsp.reg.r[0], 0x12u);
			EXPECT_EQ(dsp.reg.r[4], 0x20u);
			EXPECT_EQ(dsp.reg.r[1], 0x106u);
			EXPECT_EQ(dsp.reg.r[5], 0x206u);
		}

		TEST_F(A56Programs, LongMovesCopyABlockThroughEveryRegisterForm)
		{
			auto sym = loadA56(ORVEK_A56_LMOVES);
			struct Pair
			{
				TWord x, y;
			};
			// a, x, y, ab, b10, ba, a10 at $30-$36; b at $3.
			const Pair src[7] = {{0x812345, 0x6789ab}, {0x111111, 0x222222}, {0x333333, 0x444444}, {0x400000, 0xc00000},
								 {0x555555, 0x666666}, {0x7fffff, 0x800000}, {0x777777, 0x888888}};
			for (TWord i = 0; i < 7; ++i)
			{
				setX(0x30 + i, src[i].x);
				setY(0x30 + i, src[i].y);
			}
			setX(3, 0x0badc0);
			setY(3, 0xffee00);

			ASSERT_TRUE(runToDone(sym));

			for (TWord i = 0; i < 7; ++i)
			{
				EXPECT_EQ(memory.get(MemArea_X, 0x60 + i), src[i].x) << i;
				EXPECT_EQ(memory.get(MemArea_Y, 0x60 + i), src[i].y) << i;
			}
			EXPECT_EQ(memory.get(MemArea_X, 4), 0x0badc0u);
			EXPECT_EQ(memory.get(MemArea_Y, 4), 0xffee00u);
			// A (from "a10" last) kept its extension from "ba"; B came whole from L:$3.
			EXPECT_EQ(dsp.reg.b, 0x000badc0ffee00u);
			EXPECT_EQ(dsp.reg.a, 0xff777777888888u);
			EXPECT_EQ(dsp.reg.x, 0x111111222222u);
			EXPECT_EQ(dsp.reg.y, 0x333333444444u);
			EXPECT_EQ(dsp.reg.r[0], 0x37u);
			EXPECT_EQ(dsp.reg.r[1], 0x67u);
		}

		TEST_F(A56Programs, MovemRewritesAnInstructionThatAlreadyRan)
		{
			auto sym = loadA56(ORVEK_A56_MOVEM);
			ASSERT_TRUE(runToDone(sym));
			// First call: add x0,a; the second call runs the new word, add y0,a.
			EXPECT_EQ(dsp.reg.a, 0x00300000000000u);
			EXPECT_EQ(memory.get(MemArea_P, sym["target"]), memory.get(MemArea_P, sym["newop"]));
			EXPECT_EQ(dsp.getOpCacheEntry(sym["target"]).op, DSP::getExecFunc(Add_SD, memory.get(MemArea_P, sym["newop"])));
		}
	} // namespace
} // namespace dsp56k::test
