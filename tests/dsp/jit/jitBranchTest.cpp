#include "jitDspFixture.h"

#include "dsp/interpreter/interpreterJit.h"

// Branches, subroutine calls, returns and the interrupt bookkeeping on the system stack, in the
// cases the differential harness does not draw: register-held displacements, the sixteen
// conditions over every CCR value, the stack's wrap-around and the processing modes.

namespace dsp56k::test
{
	namespace
	{
		TWord shortBranch(Instruction _id, TWord _cc, int32_t _displacement)
		{
			const TWord d = static_cast<TWord>(_displacement) & 0x1ff;
			std::initializer_list<std::pair<Field, TWord>> cc = {{Field_CCCC, _cc}, {Field_aaaa, d >> 5}, {Field_aaaaa, d & 0x1f}};
			std::initializer_list<std::pair<Field, TWord>> plain = {{Field_aaaa, d >> 5}, {Field_aaaaa, d & 0x1f}};
			return Opcodes::hasField(_id, Field_CCCC) ? encode(_id, cc) : encode(_id, plain);
		}
		TWord jmp(TWord _target)
		{
			return encode(Jmp_xxx, {{Field_aaaaaaaaaaaa, _target}});
		}
		TWord jsr(TWord _target)
		{
			return encode(Jsr_xxx, {{Field_aaaaaaaaaaaa, _target}});
		}
		const TWord Rts = 0x00000c, Rti = 0x000004;

		// One block per step: what a step leaves is then the work of the block at PC alone
		// (linking is the harness's to cover).
		struct Dsp : JitDsp
		{
			Dsp()
			{
				JitOptions o;
				o.linkBlocks = false;
				jit().setOptions(o);
			}
		};
		// TST A (its parallel form without a move): leaves Z, N, U, E pending.
		const TWord TstA = 0x200003;

		TWord ssh(const DspRegs& _r)
		{
			return static_cast<TWord>(_r.ss[_r.sp & 15] >> 24) & 0xffffff;
		}
		TWord ssl(const DspRegs& _r)
		{
			return static_cast<TWord>(_r.ss[_r.sp & 15]) & 0xffffff;
		}
	} // namespace

	// Bcc, BScc and IFcc under each condition and each CCR value, against the interpreter's
	// evaluation: the taken branch reaches its target (BScc with the return address and SR pushed),
	// the other falls through with the stack untouched; IFcc's ALU operation (TFR X0,A) happens
	// only when the condition holds.
	TEST(JitBranch, conditionTruthTableThroughBccBsccAndIfcc)
	{
		Dsp d;
		auto& r = d.dsp->reg;
		for (TWord cc = 0; cc < 16; ++cc)
		{
			d.put(0x400, {shortBranch(Bcc_xxx, cc, 0x10)});
			d.put(0x500, {shortBranch(Bscc_xxx, cc, 0x20)});
			// TFR X0,A under IFcc, then a jump to itself that ends the block.
			d.put(0x600, {encode(Ifcc, {{Field_CCCC, cc}}) | 0x41, jmp(0x601)});
			for (const TWord a : {0x400u, 0x500u, 0x600u, 0x601u})
				d.jit().notifyProgramMemWrite(a);
			for (TWord ccr = 0; ccr < 256; ++ccr)
			{
				const TWord sr = 0x300 | ccr;
				d.dsp->setSR(sr);
				const bool holds = d.dsp->decode_cccc(cc) != 0;

				r.pc = 0x400;
				d.dsp->exec();
				ASSERT_EQ(holds ? 0x410u : 0x401u, r.pc) << "Bcc cc " << cc << " ccr $" << std::hex << ccr;

				r.sp = 3;
				r.ss[3] = 0;
				r.pc = 0x500;
				d.dsp->exec();
				ASSERT_EQ(holds ? 0x520u : 0x501u, r.pc) << "BScc cc " << cc << " ccr $" << std::hex << ccr;
				ASSERT_EQ(holds ? 4 : 3, r.sp);
				if (holds)
				{
					ASSERT_EQ(0x501u, ssh(r));
					ASSERT_EQ(sr, ssl(r));
				}
				ASSERT_EQ(sr, r.sr);

				r.a = 0;
				r.x = 0x123456;
				r.pc = 0x600;
				d.dsp->exec();
				ASSERT_EQ(0x601u, r.pc);
				ASSERT_EQ(holds ? 0x00123456000000ull : 0ull, r.a) << "IFcc cc " << cc << " ccr $" << std::hex << ccr;
				ASSERT_EQ(sr, r.sr);
			}
		}
	}

	// A displacement held in Rn is 24-bit signed and Rn itself is left alone, in every form.
	TEST(JitBranch, registerDisplacementsAreSignedAndLeaveRnAlone)
	{
		struct Case
		{
			Instruction id;
			bool call;
		};
		for (const auto& c : {Case{Bra_Rn, false}, Case{Bcc_Rn, false}, Case{Bsr_Rn, true}, Case{Bscc_Rn, true}})
		{
			SCOPED_TRACE(g_opcodes[c.id].syntax);
			Dsp d;
			auto& r = d.dsp->reg;
			// CC (carry clear) holds with C = 0.
			d.put(0x400,
				  {Opcodes::hasField(c.id, Field_CCCC) ? encode(c.id, {{Field_RRR, 3}, {Field_CCCC, 0}}) : encode(c.id, {{Field_RRR, 3}})});
			d.dsp->setSR(0x300);
			r.r[3] = 0xfffff0;
			r.sp = 0;
			r.pc = 0x400;
			d.dsp->exec();
			EXPECT_EQ(0x3f0u, r.pc);
			EXPECT_EQ(0xfffff0u, r.r[3]);
			EXPECT_EQ(c.call ? 1 : 0, r.sp);
			if (c.call)
			{
				EXPECT_EQ(0x401u, ssh(r));
			}
		}
	}

	// A relative target below address 0 wraps to the top of the 24-bit program space on both
	// engines, as PC itself does; a 32-bit sum would leave PC outside 24 bits.
	TEST(JitBranch, relativeTargetsWrapIn24Bits)
	{
		struct Case
		{
			Instruction id;
			TWord op;
			bool call;
		};
		const Case cases[] = {
			{Bra_xxxx, encode(Bra_xxxx), false},
			{Bcc_xxxx, encode(Bcc_xxxx, {{Field_CCCC, 0}}), false},
			{Bcc_Rn, encode(Bcc_Rn, {{Field_RRR, 3}, {Field_CCCC, 0}}), false},
			{Bsr_Rn, encode(Bsr_Rn, {{Field_RRR, 3}}), true},
		};
		for (const bool interpreter : {false, true})
		{
			for (const auto& c : cases)
			{
				SCOPED_TRACE(std::string(g_opcodes[c.id].syntax) + (interpreter ? ", interpreter" : ", translator"));
				JitDsp d(false, interpreter ? &InterpreterJit::create : &createJit);
				auto& r = d.dsp->reg;
				// The extension word of the xxxx forms and R3 of the Rn forms hold -$20.
				d.put(0x10, {c.op, 0xffffe0});
				d.dsp->setSR(0x300); // C clear: CC holds
				r.r[3] = 0xffffe0;
				r.sp = 0;
				r.pc = 0x10;
				d.dsp->exec();
				EXPECT_EQ(0xfffff0u, r.pc);
				if (c.call)
				{
					EXPECT_EQ(0x11u, ssh(r));
				}
			}
		}
	}

	// The nine-bit displacement at its bounds.
	TEST(JitBranch, shortDisplacementsReachTheirBounds)
	{
		for (const int32_t disp : {-1, 255, -256, 0})
		{
			Dsp d;
			d.put(0x400, {shortBranch(Bra_xxx, 0, disp)});
			d.dsp->reg.pc = 0x400;
			d.dsp->exec();
			EXPECT_EQ(static_cast<TWord>(0x400 + disp), d.dsp->reg.pc) << disp;
		}
	}

	// JSR pushes the address after it and SR with the pending bits computed; RTS returns there
	// with SP back where it was.
	TEST(JitBranch, aCallAndItsReturnRestoreTheStack)
	{
		Dsp d;
		auto& r = d.dsp->reg;
		d.put(0x3ff, {TstA, jsr(0x480)});
		d.put(0x480, {Rts});
		d.dsp->setSR(0x300 | SR_C);
		r.a = 0;
		r.sp = 5;
		r.sc = 5;
		r.pc = 0x3ff;
		d.dsp->exec();
		EXPECT_EQ(0x480u, r.pc);
		EXPECT_EQ(6, r.sp);
		EXPECT_EQ(6u, r.sc);
		EXPECT_EQ(0x401u, ssh(r));
		// TST A with A = 0: Z and U set, N, E and V clear; C stays.
		EXPECT_EQ(0x300u | SR_C | SR_Z | SR_U, ssl(r));
		d.dsp->exec();
		EXPECT_EQ(0x401u, r.pc);
		EXPECT_EQ(5, r.sp);
		EXPECT_EQ(5u, r.sc);
	}

	// SP is not bounded: the seventeenth push from SP = 0 writes entry 1 again.
	TEST(JitBranch, theStackWrapsAfterSixteenEntries)
	{
		Dsp d;
		auto& r = d.dsp->reg;
		for (TWord a = 0x600; a < 0x611; ++a)
			d.put(a, {jsr(a + 1)});
		r.sp = 0;
		r.sc = 0;
		r.pc = 0x600;
		ASSERT_TRUE(d.runUntil(0x611, 40));
		EXPECT_EQ(17, r.sp);
		EXPECT_EQ(17u, r.sc);
		EXPECT_EQ(0x611u, static_cast<TWord>(r.ss[1] >> 24));
		EXPECT_EQ(0x602u, static_cast<TWord>(r.ss[2] >> 24));
	}

	// RTI takes all eight CCR bits from the stack (a bit left pending before it is dropped), pops
	// PC and ends the interrupt.
	TEST(JitBranch, rtiRestoresEveryCcrBitAndEndsTheInterrupt)
	{
		Dsp d;
		auto& r = d.dsp->reg;
		d.put(0x400, {TstA, Rti});
		d.dsp->setSR(0x300);
		r.a = 0; // TST would set Z and U
		r.sp = 2;
		r.ss[2] = (0x1234ull << 24) | 0x0003c3;
		r.pc = 0x400;
		d.dsp->exec();
		EXPECT_EQ(0x1234u, r.pc);
		EXPECT_EQ(0x0003c3u, r.sr);
		EXPECT_EQ(1, r.sp);
		EXPECT_EQ(DSP::ProcessingInterruptDone, d.dsp->processingMode);
		EXPECT_EQ(&DSP::execPostInterrupt, d.dsp->getExecHook());
	}

	// A call as the first word at an interrupt vector pushes the interrupted program's address
	// and turns the interrupt long; the same call outside the vectors does neither.
	TEST(JitBranch, aCallAtAnInterruptVectorTurnsTheInterruptLong)
	{
		Dsp d;
		auto& r = d.dsp->reg;
		constexpr TWord keep = SR_S0 | SR_LF | SR_SA;
		d.put(0x10, {jsr(0x300)});
		d.put(0x200, {jmp(0x200)});
		d.put(0x300, {jmp(0x300)});
		d.put(0x400, {jsr(0x300)});

		d.dsp->setSR(keep | SR_C);
		r.sp = 0;
		r.pc = 0x200;
		ASSERT_TRUE(d.dsp->injectInterrupt(0x10));
		d.dsp->exec();
		EXPECT_EQ(0x300u, r.pc);
		EXPECT_EQ(1, r.sp);
		EXPECT_EQ(0x200u, ssh(r));
		EXPECT_EQ(keep | SR_C, ssl(r));
		EXPECT_EQ(static_cast<TWord>(SR_C), r.sr);
		EXPECT_EQ(DSP::ProcessingLongInterrupt, d.dsp->processingMode);
		EXPECT_EQ(&DSP::execIdle, d.dsp->getExecHook());

		d.dsp->processingMode = DSP::ProcessingNormal;
		d.dsp->setExecHook(&DSP::execPeripheralsIfDue);
		d.dsp->setSR(keep | SR_C);
		d.jit().selectChain();
		r.pc = 0x400;
		d.dsp->exec();
		EXPECT_EQ(0x300u, r.pc);
		EXPECT_EQ(0x401u, ssh(r));
		EXPECT_EQ(keep | SR_C, r.sr);
		EXPECT_EQ(DSP::ProcessingNormal, d.dsp->processingMode);
	}

	// A first vector word that ends its block (a call not taken, a mode or loop-register write, a
	// program write) leaves the interrupt fast, and the vector's second word still runs, on both
	// engines; a two-word call not taken whose operand pops the stack (SSH) stays fast too.
	TEST(JitBranch, theSecondVectorWordRunsAfterAFirstWordThatEndsItsBlock)
	{
		const TWord incA = encode(Inc, {{Field_d, 0}});
		struct Case
		{
			const char* name;
			TWord first, second;
		};
		const Case cases[] = {
			{"JScc not taken", encode(Jscc_xxx, {{Field_CCCC, 0}, {Field_aaaaaaaaaaaa, 0x300}}), incA},
			{"ANDI #$ff,MR", encode(Andi, {{Field_iiiiiiii, 0xff}, {Field_EE, 0}}), incA},
			{"MOVEC #3,LC", encode(Movec_xx, {{Field_iiiiiiii, 3}, {Field_DDDDD, 31}}), incA},
			{"MOVE(M) A,P:(R0)", encode(Movem_ea, {{Field_W, 0}, {Field_MMM, 4}, {Field_RRR, 0}, {Field_dddddd, 0x0e}}), incA},
			// BSCLR #17,SSH,xxxx with bit 17 of SSH set.
			{"BSCLR on SSH not taken", encode(Bsclr_S, {{Field_DDDDDD, 0x3c}, {Field_bbbbb, 17}}), 0x000100},
		};
		for (const bool interpreter : {false, true})
		{
			for (const auto& c : cases)
			{
				SCOPED_TRACE(std::string(c.name) + (interpreter ? ", interpreter" : ", translator"));
				JitDsp d(false, interpreter ? &InterpreterJit::create : &createJit);
				auto& r = d.dsp->reg;
				const bool twoWords = c.first == cases[4].first;
				d.put(0x10, {c.first, c.second});
				d.put(0x200, {jmp(0x200)});
				d.put(0x500, {0x123456});
				d.dsp->setSR(SR_S0 | SR_C); // C set: CC fails
				r.a = 0;
				r.r[0] = 0x500;
				r.sp = 1;
				r.ss[1] = static_cast<uint64_t>(0x020000) << 24;
				r.pc = 0x200;
				ASSERT_TRUE(d.dsp->injectInterrupt(0x10));
				d.dsp->exec();
				EXPECT_EQ(0x200u, r.pc);
				EXPECT_EQ(DSP::ProcessingInterruptDone, d.dsp->processingMode);
				EXPECT_TRUE(r.sr & SR_S0);
				EXPECT_EQ(twoWords ? 0ull : 1ull, r.a) << "the second word did not run";
				EXPECT_EQ(twoWords ? 0 : 1, r.sp);
			}
		}
	}

	// The effective address's register update happens whether the jump or call is taken or not.
	TEST(JitBranch, anEffectiveAddressUpdatesItsRegisterOnBothPaths)
	{
		for (const auto id : {Jcc_ea, Jscc_ea})
		{
			SCOPED_TRACE(g_opcodes[id].syntax);
			for (const TWord c : {0u, static_cast<TWord>(SR_C)})
			{
				Dsp d;
				auto& r = d.dsp->reg;
				// (R0)+ under CC: taken with C = 0.
				d.put(0x400, {encode(id, {{Field_MMM, 3}, {Field_RRR, 0}, {Field_CCCC, 0}})});
				d.dsp->setSR(0x300 | c);
				r.r[0] = 0x450;
				r.sp = 0;
				r.pc = 0x400;
				d.dsp->exec();
				EXPECT_EQ(0x451u, r.r[0]);
				EXPECT_EQ(c ? 0x401u : 0x450u, r.pc);
				EXPECT_EQ(c || id == Jcc_ea ? 0 : 1, r.sp);
			}
		}
	}
} // namespace dsp56k::test
