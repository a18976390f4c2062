/*
 * Checks the DSP register file and the bit helpers under it: packing words into 48-bit pairs and
 * 56-bit accumulators, the status register, the address modifiers and access to registers by id.
 * The condition bits N, U and E are deferred: setCcrDirty notes a result, and a settled read such
 * as getSR works them out later. Much of the file pins down which calls settle that pending
 * result, which discard it and which leave it alone.
 */
#include "dsp/core/dspCore.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dsp56k
{
	TEST(Words, AccumulatorAndPairViews)
	{
		TReg56 a = 0;
		a = setAccu2(a, static_cast<TReg8>(0xff));
		EXPECT_EQ(reg8ToWord(extByte(a)), 0xffffffu);

		a = setAccu0(setAccu1(0, 0x123456), 0xabcdef);
		a = setAccu2(a, static_cast<TReg8>(0x80));
		EXPECT_EQ(hiWord(a), 0x123456u);
		EXPECT_EQ(loWord(a), 0xabcdefu);
		EXPECT_LT(signextend56(a), 0);
		EXPECT_EQ(reg8ToWord(extByte(a)), 0xffff80u);

		EXPECT_EQ(wordToAccu(0x123456), 0x00123456000000ull);
		// A word lands in bits 24-47 and its sign fills the extension byte: 0x800000 becomes
		// 0xff800000000000. A pair keeps its place and is extended from bit 47.
		EXPECT_EQ(wordToAccu(0x800000), 0xff800000000000ull);
		EXPECT_EQ(pairToAccu(0x800000000001ull), 0xff800000000001ull);
		// Bits above the 24 of a word are dropped, so 0x1234567 enters as 0x234567.
		EXPECT_EQ(wordToPair(0x1234567), 0x234567000000ull);

		EXPECT_EQ(setHiWord(0x111111222222ull, 0xabcdef), 0xabcdef222222ull);
		EXPECT_EQ(setLoWord(0x111111222222ull, 0x1abcdef), 0x111111abcdefull);
		EXPECT_EQ(setAccu1(0x7f111111222222ull, 0x333333), 0x7f333333222222ull);

		EXPECT_EQ(signextend24(0x800000), -0x800000);
		EXPECT_EQ(signextend48(0x800000000000ull), -0x800000000000ll);
		// The top byte is ignored and bit 0 moves to bit 23.
		EXPECT_EQ(bitreverse24(0xff000001), 0x800000u);
		EXPECT_EQ(bitreverse24(0x000f00), 0x00f000u);
		// The bit number wraps at 32, so 63 tests bit 31.
		EXPECT_EQ(bittest(0x80000000u, 63), 1u);
		// Counts down from bit 23: 23 - 3 = 20, which is 0x100000.
		EXPECT_EQ(topBitMask(3), 0x100000u);

		uint32_t v = 0x10;
		// Returns the bit as it was before the flip.
		EXPECT_EQ(bitchange(v, 4), 1u);
		EXPECT_EQ(v, 0u);
		EXPECT_EQ(bitchange(v, 4), 0u);
		EXPECT_EQ(v, 0x10u);
	}

	TEST(Words, ParallelClassification)
	{
		EXPECT_FALSE(isParallelOpcode(0x000000));
		EXPECT_FALSE(isParallelOpcode(0x0fffff));
		EXPECT_FALSE(isParallelOpcode(0x0a0000));
		EXPECT_TRUE(isParallelOpcode(0x100000));
		EXPECT_TRUE(isParallelOpcode(0xffffff));
		// An exception to the range rule, as words below 0x100000 are otherwise non-parallel here.
		EXPECT_TRUE(isParallelOpcode(0x08a500));  // A -> X:ea, X0 -> A class
		EXPECT_FALSE(isParallelOpcode(0x08e500)); // bit 14 set: a non-parallel MOVEP form
	}

	TEST(Registers, ConstructionAndResetValues)
	{
		DspRegisterState s;
		EXPECT_EQ(s.reg.sr, 0xc00300u);
		EXPECT_EQ(s.reg.sz, 0xbadbadu);
		EXPECT_EQ(s.reg.pc, 0u);
		EXPECT_EQ(s.reg.sp, 0);
		for (int i = 0; i < 8; ++i)
		{
			EXPECT_EQ(s.reg.m[i], 0xffffffu);
			EXPECT_EQ(s.reg.mMask[i], 0xffffffu);
			EXPECT_EQ(s.reg.mModulo[i], 0u);
		}

		// Reset clears C V Z N, S0 S1, SC DM LF FV SA CE SM RM, sets I and CP, keeps U E L S and bits 12, 18.
		s.setSR(0xffffff);
		s.reg.a = 0x12;
		s.reg.la = 0x34;
		s.reg.r[3] = 5;
		// Leaves a zero result pending. Settling it would clear E and give 0xc413d0, so the
		// 0xc413f0 expected below shows that reset discards it.
		s.setCcrDirty(0, 0);
		s.resetRegisters();
		EXPECT_EQ(s.ccrDirty, 0u);
		EXPECT_EQ(s.reg.sr, 0xc413f0u);
		EXPECT_EQ(s.reg.a, 0x12u);
		EXPECT_EQ(s.reg.la, 0x34u);
		EXPECT_EQ(s.reg.r[3], 0u);

		EXPECT_EQ(resetSR(0), 0xc00300u);
		EXPECT_EQ(resetSR(SR_CE | SR_SM | SR_LF | SR_C | SR_U), 0xc00300u | SR_U);
	}

	TEST(Registers, DeferredConditionCodes)
	{
		struct Case
		{
			const char* name;
			TWord scaling; // S0/S1 bits of SR
			TReg56 value;
			bool n, u, e;
		};
		// N is bit 55. Without scaling, E is set unless bits 55-47 are all equal, and U is set
		// when bits 47 and 46 are equal. S0 moves these positions up one bit and S1 down one. Take
		// 0x00800000000000, where just bit 47 is set: unscaled, E is set and U clear; with S0, E
		// looks at bits 55-48, which are all zero, so both are clear.
		const Case cases[] = {
			{"zero", 0, 0, false, true, false},
			{"only bit 55", 0, 1ull << 55, true, true, true},
			// Scaled up the integer part is bits 55-46: bit 55 alone puts it in use.
			{"only bit 55, scale up", SR_S1, 1ull << 55, true, true, true},
			{"bits 55-46 all set, scale up", SR_S1, 0xffc00000000000ull, true, false, false},
			{"only bit 55, scale down", SR_S0, 1ull << 55, true, true, true},
			{"normalised positive", 0, 0x00400000000000ull, false, false, false},
			{"unnormalised positive", 0, 0x00200000000000ull, false, true, false},
			{"extension in use", 0, 0x00800000000000ull, false, false, true},
			{"negative normalised", 0, 0xffbfffffffffffull, true, false, false},
			{"scale down: bit 47 is inside the word", SR_S0, 0x00800000000000ull, false, false, false},
			{"scale up sees bit 46", SR_S1, 0x00400000000000ull, false, false, true},
			{"both scaling bits act as none", SR_S0 | SR_S1, 0x00800000000000ull, false, false, true},
		};
		for (const auto& c : cases)
		{
			DspRegisterState s;
			// All flags start set, so a missed clear shows up as well as a disturbed C, V, Z or L.
			// SR is written before the result is noted, because writing it afterwards would
			// discard the result.
			s.setSR(c.scaling | SR_C | SR_V | SR_Z | SR_N | SR_U | SR_E | SR_L);
			s.setCcrDirty(1, c.value);
			EXPECT_EQ(s.ccrDirty, SR_N | SR_U | SR_E) << c.name;

			// Direct reads of SR see the stale bits; a settled read sees the result.
			EXPECT_EQ(s.sr_test_noCache(SR_N | SR_U | SR_E), SR_N | SR_U | SR_E) << c.name;
			const TWord sr = s.getSR();
			EXPECT_EQ((sr & SR_N) != 0, c.n) << c.name;
			EXPECT_EQ((sr & SR_U) != 0, c.u) << c.name;
			EXPECT_EQ((sr & SR_E) != 0, c.e) << c.name;
			EXPECT_EQ(sr & (SR_C | SR_V | SR_Z | SR_L), SR_C | SR_V | SR_Z | SR_L) << c.name;
			EXPECT_EQ(s.ccrDirty, 0u) << c.name;
		}
	}

	TEST(Registers, EveryWriteOfSrDiscardsThePendingResult)
	{
		DspRegisterState s;

		s.setCcrDirty(0, 1ull << 55);
		s.setSR(0x000300);
		EXPECT_EQ(s.getSR(), 0x000300u);

		s.setCcrDirty(0, 1ull << 55);
		s.setCCR(0x01);
		EXPECT_EQ(s.getSR(), 0x000301u);

		// A byte write of MR leaves the pending result in place; the read settles it.
		s.setCcrDirty(0, 1ull << 55);
		s.setMR(0x00);
		// C is left over from the setCCR above; N, U and E come from the pending bit 55.
		EXPECT_EQ(s.getSR(), SR_C | SR_N | SR_U | SR_E);
		EXPECT_EQ(s.getCCR(), SR_C | SR_N | SR_U | SR_E);
	}

	TEST(Registers, ByteViewsOfSrAndOmr)
	{
		DspRegisterState s;
		s.setSR(0xabcdef);
		EXPECT_EQ(s.getMR(), 0xcdu);
		s.setMR(0x12);
		EXPECT_EQ(s.reg.sr, 0xab12efu);

		s.reg.omr = 0x123456;
		s.setCOM(0xff);
		s.setEOM(0x00);
		// The low byte is COM and the next one EOM; the top byte 0x12 is kept.
		EXPECT_EQ(s.reg.omr, 0x1200ffu);
		EXPECT_EQ(s.getCOM(), 0xffu);
		EXPECT_EQ(s.getEOM(), 0x00u);
	}

	TEST(Registers, VFromTheExtension)
	{
		DspRegisterState s;
		// The extension bytes are 0x00 and 0x01, which sets V. In the second call both are 0x00,
		// which clears it again.
		s.ccr_v_update_by_extension(0x00100000000000ull, 0x01000000000000ull);
		EXPECT_TRUE(s.sr_test_noCache(SR_V));
		s.ccr_v_update_by_extension(0x00100000000000ull, 0x00200000000000ull);
		EXPECT_FALSE(s.sr_test_noCache(SR_V));
		s.ccr_l_update_by_v();
		EXPECT_FALSE(s.sr_test_noCache(SR_L));
		s.sr_set(SR_V);
		s.ccr_l_update_by_v();
		EXPECT_TRUE(s.sr_test_noCache(SR_L));
	}

	TEST(Registers, ModifierRegisterSelectsTheAguMode)
	{
		std::vector<std::string> lines;
		setLogListener([&](const std::string& _l) { lines.push_back(_l); });

		DspRegisterState s;
		s.set_m(0, 9);
		// Modulo is M + 1 = 10, and the mask is the smallest run of ones that covers 9, which is
		// 15.
		EXPECT_EQ(s.reg.mMask[0], 15u);
		EXPECT_EQ(s.reg.mModulo[0], 10u);
		s.set_m(1, 0);
		EXPECT_EQ(s.reg.mMask[1], 0u);
		// The low 16 bits decide here, so this acts like M = 0.
		s.set_m(2, 0x010000);
		EXPECT_EQ(s.reg.mMask[2], 0u);
		s.set_m(3, 0x800f);
		EXPECT_EQ(s.reg.mMask[3], 15u);
		// All ones marks multiple wrap-around; the mask is then M without bit 15.
		EXPECT_EQ(s.reg.mModulo[3], 0xffffffffu);
		EXPECT_TRUE(lines.empty());
		// 9 is not a run of ones, so this is logged, yet the mask is still taken over as 9.
		s.set_m(4, 0x8009);
		EXPECT_EQ(s.reg.mMask[4], 9u);
		EXPECT_EQ(s.reg.mModulo[4], 0xffffffffu);
		ASSERT_EQ(lines.size(), 1u);
		EXPECT_NE(lines[0].find("Configured multiple-wrap-around mode with non power-of-two size!000009"), std::string::npos) << lines[0];
		s.set_m(4, 0xffffff);
		EXPECT_EQ(s.reg.mMask[4], 0xffffffu);
		EXPECT_EQ(s.reg.mModulo[4], 0u);

		setLogListener({});
	}

	TEST(Registers, RegisterByIdRoundTrip)
	{
		DspRegisterState s;
		for (uint32_t id = 0; id < Reg_COUNT; ++id)
		{
			SCOPED_TRACE(getRegisterName(id));
			ASSERT_NE(std::string(getRegisterName(id)), "");
			const uint32_t width = getRegisterWidth(id);
			const uint64_t widthMask = (1ull << width) - 1;
			const uint64_t pattern = (0x5a3c96e1f0a5c3ull + id * 0x010101ull) & widthMask;

			// Both writers are tried, and an id may be accepted by at most one of them. The cast
			// cuts wide patterns to fit, so writeReg has to refuse the accumulators.
			const bool narrow = s.writeReg(id, static_cast<TWord>(pattern));
			const bool wide = s.writeRegister(id, pattern);
			EXPECT_FALSE(narrow && wide);

			// Starts as all ones so that bits left above the register's width are noticed.
			uint64_t v = ~0ull;
			ASSERT_TRUE(s.readRegister(id, v)) << "every id is readable by width";
			EXPECT_EQ(v & ~widthMask, 0u);

			TWord w = 0;
			const bool readNarrow = s.readReg(id, w);
			const bool narrowReadable = !(id <= Reg_B || id == Reg_A2 || id == Reg_B2 || id == Reg_SC);
			EXPECT_EQ(readNarrow, narrowReadable);

			if (narrow || wide)
			{
				EXPECT_EQ(v, pattern);
			}

			// Ids that are written elsewhere (SR, stack, peripherals, counters) are refused here.
			const bool writable = (id >= Reg_A && id <= Reg_B) || (id >= Reg_X0 && id <= Reg_A1) || id == Reg_B0 || id == Reg_B1 ||
								  id == Reg_PC || (id >= Reg_R0 && id <= Reg_M7);
			EXPECT_EQ(narrow || wide, writable);
		}

		EXPECT_FALSE(s.writeReg(Reg_COUNT, 0));
		uint64_t v;
		EXPECT_FALSE(s.readRegister(Reg_COUNT, v));
	}

	TEST(Registers, ByIdReadsOfTheParts)
	{
		DspRegisterState s;
		s.writeRegister(Reg_A, 0xff123456abcdefull);
		uint64_t v;
		TWord w;
		ASSERT_TRUE(s.readRegister(Reg_A2, v));
		EXPECT_EQ(v, 0xffu);
		ASSERT_TRUE(s.readReg(Reg_A1, w));
		EXPECT_EQ(w, 0x123456u);
		s.writeReg(Reg_A0, 0x111111);
		EXPECT_EQ(s.reg.a, 0xff123456111111ull);

		s.reg.sp = 3;
		// SSH and SSL are the upper and lower 24 bits of the stack entry that sp selects.
		s.reg.ss[3] = 0x0000aaaaaabbbbbbull;
		s.reg.sc = 0x1f;
		s.reg.ictr = 0x12345678;
		ASSERT_TRUE(s.readReg(Reg_SSH, w));
		EXPECT_EQ(w, 0xaaaaaau);
		EXPECT_EQ(s.reg.sp, 3) << "reading SSH by id does not pop";
		ASSERT_TRUE(s.readReg(Reg_SSL, w));
		EXPECT_EQ(w, 0xbbbbbbu);
		ASSERT_TRUE(s.readReg(Reg_ICTR, w));
		// The counter is wider than a word, so the read keeps the low 24 bits.
		EXPECT_EQ(w, 0x345678u);
		EXPECT_FALSE(s.readReg(Reg_SC, w));
		ASSERT_TRUE(s.readRegister(Reg_SC, v));
		EXPECT_EQ(v, 0x1fu);

		// SR still has U clear from construction, so a set U can only come from settling this zero
		// result.
		s.setCcrDirty(0, 0);
		ASSERT_TRUE(s.readReg(Reg_SR, w));
		EXPECT_TRUE(w & SR_U) << "reading SR by id settles the deferred bits";
	}
} // namespace dsp56k
