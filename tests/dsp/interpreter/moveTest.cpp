#include "interpreterTestFixture.h"
#include "recordingPeripherals.h"

// Moves: register codes and their placements, the class moves' order of reads and writes,
// MOVEC's stack and SR effects, displacements, long moves, and which accesses reach the
// peripheral maps.

namespace dsp56k::test
{
	namespace
	{
		class Moves : public ::testing::Test
		{
		protected:
			// The hardware reset of the constructor cleared IPRC and IPRP through the X map.
			void SetUp() override
			{
				px.log.clear();
				py.log.clear();
			}

			// One instruction at P:$100 (extension word at $101).
			void run(TWord _op, TWord _ext = 0)
			{
				dsp.memWriteP(0x100, _op);
				dsp.memWriteP(0x101, _ext);
				dsp.reg.pc = 0x100;
				dsp.exec();
			}
			void setX(TWord _a, TWord _v) { memory.set(*area(MemArea_X), _a, _v); }
			void setY(TWord _a, TWord _v) { memory.set(*area(MemArea_Y), _a, _v); }
			TWord x(TWord _a) const { return memory.get(MemArea_X, _a); }
			TWord y(TWord _a) const { return memory.get(MemArea_Y, _a); }

			Memory memory{nullptr, false};
			RecordingPeripherals px, py;
			DSP dsp{memory, &px, &py, &InterpreterJit::create};

		private:
			EMemArea* area(EMemArea _a)
			{
				m_area = _a;
				return &m_area;
			}
			EMemArea m_area = MemArea_X;
		};

		TEST_F(Moves, RegisterCodesPlaceShortImmediatesAndWordsByRegister)
		{
			struct Case
			{
				const char* text;
				TWord op;
				TReg56 a;
				TReg48 x;
				TReg56 wantA;
				TReg48 wantX;
				bool wantL;
			};
			const Case cases[] = {
				{"move #$80,a", 0x2e8000, 0x00123456789abc, 0, 0xff800000000000, 0, false},
				{"move #$80,x0", 0x248000, 0, 0x111111222222, 0, 0x111111800000, false},
				{"move a2,x0", 0x214400, 0xff000000000000, 0, 0xff000000000000, 0xffffff, false},
				{"move x0,a2", 0x208a00, 0x00111111222222, 0x123456, 0x56111111222222, 0x123456, false},
				{"move a,x0 (limited)", 0x21c400, 0x00800000000000, 0, 0x00800000000000, 0x7fffff, true},
				{"move a1,x0 (not limited)", 0x218400, 0x00800000000000, 0, 0x00800000000000, 0x800000, false},
				{"move x0,a1", 0x208c00, 0x12345678abcdef, 0xfedcba, 0x12fedcbaabcdef, 0xfedcba, false},
				{"move x0,a", 0x208e00, 0x12345678abcdef, 0xfedcba, 0xfffedcba000000, 0xfedcba, false},
			};
			for (const auto& c : cases)
			{
				dsp.reg.a = c.a;
				dsp.reg.x = c.x;
				dsp.setSR(0x300);
				run(c.op);
				EXPECT_EQ(dsp.reg.a, c.wantA) << c.text;
				EXPECT_EQ(dsp.reg.x, c.wantX) << c.text;
				EXPECT_EQ((dsp.reg.sr & SR_L) != 0, c.wantL) << c.text;
			}
			run(0x308000); // move #$80,r0
			EXPECT_EQ(dsp.reg.r[0], 0x80u);
		}

		TEST_F(Moves, ClassMovesReadTheAccumulatorBeforeLoadingIt)
		{
			// move x:(r0),a a,y0: Y0 gets the old A limited, then A the memory word.
			dsp.reg.a = 0x01000000000000;
			dsp.reg.r[0] = 0x20;
			setX(0x20, 0x400000);
			run(0x18a000);
			EXPECT_EQ(dsp.reg.y & 0xffffff, 0x7fffffu);
			EXPECT_EQ(dsp.reg.a, 0x00400000000000u);
			EXPECT_TRUE(dsp.reg.sr & SR_L);

			// X:(R1),A A,Y:(R5): the limited old A to Y memory, then A from X memory.
			dsp.setSR(0x300);
			dsp.reg.a = 0xfe000000000000;
			dsp.reg.r[1] = 0x30;
			dsp.reg.r[5] = 0x31;
			setX(0x30, 0x123456);
			run(0x8aa100);
			EXPECT_EQ(y(0x31), 0x800000u);
			EXPECT_EQ(dsp.reg.a, 0x00123456000000u);
			EXPECT_TRUE(dsp.reg.sr & SR_L);

			// X:(R0)+,A Y:(R4)+,A: the Y word stands; both registers move on.
			dsp.reg.r[0] = 0x40;
			dsp.reg.r[4] = 0x50;
			setX(0x40, 0x111111);
			setY(0x50, 0x222222);
			run(0xfa9800);
			EXPECT_EQ(dsp.reg.a, 0x00222222000000u);
			EXPECT_EQ(dsp.reg.r[0], 0x41u);
			EXPECT_EQ(dsp.reg.r[4], 0x51u);

			// A,X:(R2) B,Y:(R6) with both accumulators out of range.
			dsp.setSR(0x300);
			dsp.reg.a = 0x05000000000000;
			dsp.reg.b = 0xf0000000000000;
			dsp.reg.r[2] = 0x60;
			dsp.reg.r[6] = 0x61;
			run(0x8b4200);
			EXPECT_EQ(x(0x60), 0x7fffffu);
			EXPECT_EQ(y(0x61), 0x800000u);
			EXPECT_TRUE(dsp.reg.sr & SR_L);
		}

		TEST_F(Moves, AddressRegisterAsSourceAndDestination)
		{
			// R3,X:(R3)+ stores R3 from before the increment; X:(R3)+,R3 keeps the loaded word.
			dsp.reg.r[3] = 0x70;
			run(0x635b00);
			EXPECT_EQ(x(0x70), 0x70u);
			EXPECT_EQ(dsp.reg.r[3], 0x71u);
			setX(0x71, 0x000abc);
			run(0x63db00);
			EXPECT_EQ(dsp.reg.r[3], 0xabcu);
		}

		TEST_F(Moves, PeripheralSpaceStartsAtFFFF80ExceptForTheXYMove)
		{
			// x:(r2)+,x0 below and at the boundary: memory, then the X peripherals with id 158.
			dsp.reg.r[2] = 0xffff7f;
			run(0x44da00);
			EXPECT_TRUE(px.log.empty());
			EXPECT_EQ(dsp.reg.r[2], 0xffff80u);
			run(0x44da00);
			ASSERT_EQ(px.log.size(), 1u);
			EXPECT_EQ(px.log[0], (Access{false, 0xffff80, Move_Xea}));
			EXPECT_EQ(dsp.reg.r[2], 0xffff81u);
			EXPECT_EQ(dsp.reg.x & 0xffffff, (0xffff80u * 0x1357) & 0xffffff);

			// move x0,x:(r0) with R0 at a peripheral; movep x0,x:$ffffc5 and back.
			px.log.clear();
			dsp.reg.x = 0xabcdef;
			dsp.reg.r[0] = 0xffffc5;
			run(0x446000);
			run(0x08c405);
			run(0x084405);
			ASSERT_EQ(px.log.size(), 3u);
			EXPECT_EQ(px.log[0], (Access{true, 0xffffc5, 0xabcdef}));
			EXPECT_EQ(px.log[1], (Access{true, 0xffffc5, 0xabcdef}));
			EXPECT_EQ(px.log[2], (Access{false, 0xffffc5, Movep_Spp}));

			// The X:Y move never reaches a peripheral: x:(r0),x0 y:(r4),y0 at $ffffc5.
			px.log.clear();
			py.log.clear();
			dsp.reg.r[4] = 0xffffc6;
			run(0xf08000);
			EXPECT_TRUE(px.log.empty());
			EXPECT_TRUE(py.log.empty());
			EXPECT_TRUE(dsp.reg.x == 0 && dsp.reg.y == 0); // beyond the external memory: 0
		}

		TEST_F(Moves, DisplacementsLeaveTheAddressRegister)
		{
			dsp.reg.r[0] = 0x10;
			setX(0x15, 0x555555);
			setX(0x10 - 0x40 + 0x100, 0); // keep the wrapped address distinct
			run(0x0210d8);				  // move x:(r0+5),a0
			EXPECT_EQ(dsp.reg.a & 0xffffff, 0x555555u);
			EXPECT_EQ(dsp.reg.r[0], 0x10u);

			dsp.reg.r[0] = 0x50;
			setX(0x10, 0x666666);
			run(0x030098); // move x:(r0-64),a0: offset bit 16 alone
			EXPECT_EQ(dsp.reg.a & 0xffffff, 0x666666u);

			// move x:(r1+$100),b with the offset in the extension word.
			dsp.reg.r[1] = 0x20;
			setX(0x120, 0x7654321 & 0xffffff);
			run(0x0a71cf, 0x000100);
			EXPECT_EQ(dsp.reg.b, 0x00654321000000u);
			EXPECT_EQ(dsp.reg.pc, 0x102u);
		}

		TEST_F(Moves, MovecMovesTheStackAndDiscardsDeferredFlags)
		{
			dsp.reg.sp = 1;
			dsp.reg.sc = 1;
			dsp.reg.ss[1] = (static_cast<uint64_t>(0x123456) << 24) | 0x654321;
			run(0x0444bc); // movec ssh,x0
			EXPECT_EQ(dsp.reg.x & 0xffffff, 0x123456u);
			EXPECT_EQ(dsp.reg.sp, 0);
			EXPECT_EQ(dsp.reg.sc, 0);

			dsp.reg.sp = 15;
			dsp.reg.x = 0xabcdef;
			run(0x04c4bc); // movec x0,ssh
			EXPECT_EQ(dsp.reg.sp, 16);
			EXPECT_EQ(dsp.reg.ss[0] >> 24, 0xabcdefu);

			dsp.setCcrDirty(0, 0x80000000000000);
			dsp.reg.x = 0xc00300;
			run(0x04c4b9); // movec x0,sr
			EXPECT_EQ(dsp.getSR(), 0xc00300u);

			run(0x053fb1); // movec #$3f,sc
			EXPECT_EQ(dsp.reg.sc, 0x1f);
		}

		// L: A is A limited to 48 bits (A10 would be the words as they are).
		TEST_F(Moves, LongMovesOfAnAccumulatorAreLimited)
		{
			dsp.reg.a = 0x01123456789abc;
			dsp.reg.r[0] = 0x30;
			run(0x486000); // move a,l:(r0)
			EXPECT_EQ(x(0x30), 0x7fffffu);
			EXPECT_EQ(y(0x30), 0xffffffu);
			EXPECT_TRUE(dsp.reg.sr & SR_L);

			setX(0x31, 0x800000);
			setY(0x31, 0x000001);
			dsp.reg.r[0] = 0x31;
			run(0x48e000); // move l:(r0),a
			EXPECT_EQ(dsp.reg.a, 0xff800000000001u);
		}

		TEST_F(Moves, ImmediateDataInAFastInterruptKeepsPC)
		{
			dsp.opWordB = 0x345678;
			dsp.opWordCount = 1;
			dsp.reg.pc = 0x21;
			dsp.processingMode = DSP::ProcessingFastInterrupt;
			DSP::getExecFunc(Move_Xea, 0x44f400)(dsp, 0x44f400); // move #$345678,x0
			EXPECT_EQ(dsp.reg.x & 0xffffff, 0x345678u);
			EXPECT_EQ(dsp.opWordCount, 2u);
			EXPECT_EQ(dsp.reg.pc, 0x21u);
			dsp.processingMode = DSP::ProcessingNormal;
			DSP::getExecFunc(Move_Xea, 0x44f400)(dsp, 0x44f400);
			EXPECT_EQ(dsp.reg.pc, 0x22u);
		}

		TEST_F(Moves, ReportOnlyFormsChangeNothing)
		{
			CapturedLog log;
			dsp.reg.a = 0x123;
			run(0x070005); // movem x0,p:$0
			run(0x00a005); // movep p:(r0),x:$ffff85
			EXPECT_EQ(log.count("Not Implemented: MOVE(M) S,P:aa"), 1u);
			EXPECT_EQ(log.count("Not Implemented: MOVE"), 2u);
			EXPECT_EQ(dsp.reg.a, 0x123u);
			// The report's core dump reads IPRC and IPRP; nothing is written.
			for (const auto& a : px.log)
				EXPECT_FALSE(a.write);
		}
	} // namespace
} // namespace dsp56k::test
