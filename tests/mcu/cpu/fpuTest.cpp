// The floating-point unit instruction by instruction, encoded as GNU as -m68040 encodes them.

#include "fpuFixture.h"

#include "mcu/cpu/softfloat/fpOperations.h"

#include <cmath>
#include <limits>

using namespace cpu68k;
using cpu68kTest::FpuFixture;
using cpu68kTest::toExtended;
using cpu68kTest::toLongDouble;

namespace
{
	// Limits a comparison to the four condition bits, whatever the rest of FPSR holds.
	constexpr uint32_t ccMask = fpsrN | fpsrZ | fpsrI | fpsrNan;

	// Register-to-register command word: source FPs, destination FPd, opmode.
	constexpr uint16_t regOp(uint32_t _s, uint32_t _d, uint32_t _opmode)
	{
		// For example, regOp(2, 5, 0x01) is 0x0800 | 0x0280 | 0x01 = 0x0A81. Bit 14 stays clear,
		// which marks the source as a register and not an effective address.
		return static_cast<uint16_t>((_s << 10) | (_d << 7) | _opmode);
	}

	class Fpu : public FpuFixture
	{
	};
} // namespace

TEST_F(Fpu, WithoutAUnitTheOpcodesAreLineF)
{
	for (const uint16_t opcode : {uint16_t{0xF200}, uint16_t{0xF327}})
	{
		setCpuType(cpu, model68020);
		// The pass before ended in the handler, so the code address has to be set again, just as
		// the stack pointer is at the end of the loop.
		cpu.pc = codeAddress;
		// A unit that ran the opcode would leave the null state, so the 1 still found below shows
		// that the trap came first.
		cpu.fpuNullState = 1;
		run({opcode, 0x5C32});
		EXPECT_EQ(cpu.pc, lineFHandler);
		// The word at +6 of the exception frame has the format in its top 4 bits; the mask leaves
		// the vector offset.
		EXPECT_EQ(mc.peek16(cpu.regs[15] + 6) & 0xFFF, 4u * vectorLineF);
		EXPECT_EQ(cpu.fpuNullState, 1u);
		cpu.regs[15] = 0x8000;
	}
}

TEST_F(Fpu, ConstantRomAndItsConditionCodes)
{
	// All four codes start set, so the zero expected after loading 1.0 proves that they are
	// cleared and not just left alone.
	cpu.fpsr = ccMask;
	// 0x5CB2 is 0x5C00 for the constant ROM, 0x80 for destination FP1 and 0x32 for the offset.
	EXPECT_EQ(run({0xF200, 0x5CB2}), 4); // fmovecr #0x32,fp1
	EXPECT_EQ(cpu.fpRegs[1], (Extended80{0x3FFF, 0x8000000000000000ull}));
	EXPECT_EQ(cpu.fpsr & ccMask, 0u);

	run({0xF200, 0x5C0F});
	EXPECT_EQ(cpu.fpRegs[0], Extended80{});
	EXPECT_EQ(cpu.fpsr & ccMask, fpsrZ);

	run({0xF200, 0x5C00});
	EXPECT_EQ(toLongDouble(cpu.fpRegs[0]), 3.14159265358979323851L); // pi to 64 bits
	EXPECT_TRUE(log().empty());

	// A reserved offset gives +0.0 and says so.
	cpu.fpRegs[2] = toExtended(5.0L);
	EXPECT_EQ(run({0xF200, 0x5D01}), 4);
	EXPECT_EQ(cpu.fpRegs[2], Extended80{});
	EXPECT_EQ(cpu.fpsr & ccMask, fpsrZ);
	// The three loads before this one took 4 bytes each, which puts this instruction at 0x1000 +
	// 12.
	EXPECT_TRUE(loggedOnce("fmove_rm_reg: unknown constant ROM offset 1 at 0000100c"));
}

TEST_F(Fpu, ConditionCodesOfFtst)
{
	const struct
	{
		Extended80 value;
		uint32_t cc;
	} cases[] = {
		{{0x8000, 0}, fpsrN | fpsrZ},
		{{0xFFFF, 0x8000000000000000ull}, fpsrN | fpsrI},
		{{0x7FFF, 0xC000000000000001ull}, fpsrNan},
		{{0x3FFF, 0x8000000000000000ull}, 0},
		{{0xBFFF, 0x8000000000000000ull}, fpsrN},
		{{0x0000, 0x0000000000000001ull}, 0},	  // denormal
		{{0x7FFF, 0x0000000000000000ull}, fpsrI}, // integer bit clear: still infinity
	};
	for (const auto& c : cases)
	{
		cpu.fpRegs[3] = c.value;
		cpu.fpRegs[0] = toExtended(7.0L);
		// The bits set outside the condition byte must survive. FP0 is the destination field of
		// the command word, and its 7.0 must survive too, since a test stores no result.
		cpu.fpsr = 0x00FF00FF;
		EXPECT_EQ(run({0xF200, regOp(3, 0, 0x3A)}), 7);
		EXPECT_EQ(cpu.fpsr, 0x00FF00FFu | c.cc) << std::hex << c.value.signExp;
		EXPECT_EQ(toLongDouble(cpu.fpRegs[0]), 7.0L);
	}
}

TEST_F(Fpu, FcmpSetsCodesFromTheDifferenceAndKeepsTheRegister)
{
	cpu.fpRegs[0] = toExtended(2.5L);
	cpu.fpRegs[1] = toExtended(2.5L);
	EXPECT_EQ(run({0xF200, regOp(1, 0, 0x38)}), 7);
	EXPECT_EQ(cpu.fpsr & ccMask, fpsrZ);
	EXPECT_EQ(toLongDouble(cpu.fpRegs[0]), 2.5L);

	// 0x20 in FPCR selects rounding toward minus infinity, where 2.5 - 2.5 is -0.0 and not +0.0,
	// so N joins Z.
	run({0xF23C, 0x9000, 0x0000, 0x0020}); // toward minus infinity: the difference is -0.0
	run({0xF200, regOp(1, 0, 0x38)});
	EXPECT_EQ(cpu.fpsr & ccMask, fpsrN | fpsrZ);

	// Comparing by subtraction makes two equal infinities an invalid operation: the difference is
	// a NaN, and Z stays clear.
	cpu.fpRegs[0] = toExtended(std::numeric_limits<long double>::infinity());
	cpu.fpRegs[1] = cpu.fpRegs[0];
	run({0xF200, regOp(1, 0, 0x38)});
	EXPECT_EQ(cpu.fpsr & ccMask, fpsrN | fpsrNan); // the default NaN
	EXPECT_NE(cpu.fpState.fpExceptionFlags & fpFlagInvalid, 0);
}

TEST_F(Fpu, ArithmeticMatchesTheHost)
{
	const long double a = 1.0L / 3.0L, b = -2.75e-7L;
	// b is negative, so the absolute value (0x18) and the negation (0x1A) both expect -b. Opmodes
	// 0x60 and 0x63 are held to the same extended result and cycle count as 0x20 and 0x23.
	const struct
	{
		uint32_t opmode;
		long double expected;
		int32_t cycles;
	} cases[] = {
		{0x00, b, 4},	   {0x04, std::sqrt(std::fabs(b)), 109}, // source made positive below
		{0x18, -b, 3},	   {0x1A, -b, 3},
		{0x20, a / b, 43}, {0x60, a / b, 43},
		{0x22, a + b, 9},  {0x23, a * b, 11},
		{0x63, a * b, 11}, {0x25, std::remainder(a, b), 43},
		{0x28, a - b, 9},
	};
	for (const auto& c : cases)
	{
		cpu.fpRegs[0] = toExtended(a);
		cpu.fpRegs[1] = toExtended(c.opmode == 0x04 ? -b : b);
		EXPECT_EQ(run({0xF200, regOp(1, 0, c.opmode)}), c.cycles);
		EXPECT_EQ(toLongDouble(cpu.fpRegs[0]), c.expected) << std::hex << c.opmode;
		// No expected result here is zero, infinite or NaN, which leaves N as the one code that
		// can be set.
		EXPECT_EQ(cpu.fpsr & ccMask, c.expected < 0 ? fpsrN : 0u);
	}
}

TEST_F(Fpu, IntegerRoundingAndExponents)
{
	// 0x01 rounds by the current mode, here to nearest with ties to even, so 2.5 gives 2 and 3.5
	// gives 4; 0x03 truncates. Both saturate to the range of a signed long, and a NaN gives its
	// maximum. 0x1E returns the unbiased exponent: -8 is -1 * 2^3, so 3, while zero has a stored
	// exponent of 0 and gives 0 - 16383.
	const struct
	{
		uint32_t opmode;
		long double in, out;
	} cases[] = {
		{0x01, 2.5L, 2.0L},
		{0x01, 3.5L, 4.0L},
		{0x01, -2.7L, -3.0L},
		{0x03, -2.7L, -2.0L},
		{0x01, 3.0e9L, 2147483647.0L},
		{0x03, -3.0e9L, -2147483648.0L},
		{0x01, std::numeric_limits<long double>::quiet_NaN(), 2147483647.0L},
		{0x1E, -8.0L, 3.0L},
		{0x1E, 1.0L, 0.0L},
		{0x1E, 0.0L, -16383.0L},
	};
	for (const auto& c : cases)
	{
		cpu.fpRegs[2] = toExtended(c.in);
		// Cleared on each pass so that an invalid flag raised by one case cannot leak into the
		// next.
		cpu.fpState.fpExceptionFlags = 0;
		run({0xF200, regOp(2, 5, c.opmode)});
		EXPECT_EQ(toLongDouble(cpu.fpRegs[5]), c.out) << c.in;
		const bool outOfRange = std::isnan(c.in) || std::fabs(c.in) > 2147483648.0L;
		EXPECT_EQ((cpu.fpState.fpExceptionFlags & fpFlagInvalid) != 0, outOfRange) << c.in;
	}
}

TEST_F(Fpu, FabsOfANanKeepsThePayloadAndRaisesNothing)
{
	cpu.fpRegs[1] = Extended80{0xFFFF, 0xC000000000001234ull};
	run({0xF200, regOp(1, 1, 0x18)});
	// Just the sign bit goes, from 0xFFFF to 0x7FFF, and N is therefore clear in the codes below.
	EXPECT_EQ(cpu.fpRegs[1], (Extended80{0x7FFF, 0xC000000000001234ull}));
	EXPECT_EQ(cpu.fpState.fpExceptionFlags, 0);
	EXPECT_EQ(cpu.fpsr & ccMask, fpsrNan);
}

TEST_F(Fpu, RoundingFollowsFpcr)
{
	// The extended format steps by 2^-63 just above 1.0, so adding 2^-70 is far less than half a
	// step. Rounding up is the one mode that moves the sum, to the next value after 1.0.
	const long double one = 1.0L, tiny = 0x1p-70L;
	const struct
	{
		uint32_t fpcr;
		long double sum;
	} cases[] = {
		{0x00, one},
		{0x10, one},
		{0x20, one},
		{0x30, std::nextafter(one, 2.0L)},
	};
	for (const auto& c : cases)
	{
		run({0xF23C, 0x9000, static_cast<uint16_t>(c.fpcr >> 16), static_cast<uint16_t>(c.fpcr)}); // fmove.l #,fpcr
		EXPECT_EQ(cpu.fpcr, c.fpcr);
		// The mode sits in bits 4-5 of FPCR and has the same numbering as the softfloat modes:
		// 0x30 >> 4 is 3, rounding up. Writing FPCR must update this copy, as the arithmetic
		// rounds by it.
		EXPECT_EQ(cpu.fpState.fpRoundingMode, c.fpcr >> 4);
		cpu.fpRegs[0] = toExtended(one);
		cpu.fpRegs[1] = toExtended(tiny);
		run({0xF200, regOp(1, 0, 0x22)});
		EXPECT_EQ(toLongDouble(cpu.fpRegs[0]), c.sum) << c.fpcr;
	}
}

TEST_F(Fpu, ControlRegisterMovesEvaluateTheAddressPerRegister)
{
	cpu.fpcr = 0x10;
	cpu.fpsr = 0x0F000000;
	cpu.fpiar = 0x12345678;
	cpu.regs[8] = 0x3000;
	EXPECT_EQ(run({0xF218, 0xBC00}), 10); // fmovem.l fpcr/fpsr/fpiar,(a0)+
	EXPECT_EQ(cpu.regs[8], 0x300Cu);
	EXPECT_EQ(mc.peek32(0x3000), 0x10u);
	EXPECT_EQ(mc.peek32(0x3004), 0x0F000000u);
	EXPECT_EQ(mc.peek32(0x3008), 0x12345678u);

	mc.poke32(0x3000, 0x20);
	mc.poke32(0x3004, 0x08000000);
	cpu.regs[8] = 0x3000;
	// Plain (a0) does not advance, so both registers read the 0x20 at 0x3000 and the long at
	// 0x3004 is never used. With (a0)+ above, each register had its own address.
	run({0xF210, 0x9800}); // fmovem.l (a0),fpcr/fpsr: the same address for both
	EXPECT_EQ(cpu.fpcr, 0x20u);
	EXPECT_EQ(cpu.fpsr, 0x20u);
	EXPECT_EQ(cpu.fpState.fpRoundingMode, roundTowardNegative);

	cpu.regs[9] = 0;
	run({0xF209, 0xA400}); // fmove.l fpiar,a1
	EXPECT_EQ(cpu.regs[9], 0x12345678u);
	EXPECT_EQ(run({0xF200, 0xA000}), 10); // no register selected
}

TEST_F(Fpu, FbccBranchesFromTheDisplacementWord)
{
	cpu.fpsr = 0;
	EXPECT_EQ(run({0xF28F, 0x0006}), 7); // fbt.w
	// The displacement counts from its own word, 2 bytes after the opcode, so the target is
	// 0x1008. A branch not taken continues after the displacement, at +4 for the word form.
	EXPECT_EQ(cpu.pc, codeAddress + 2 + 6);

	cpu.pc = codeAddress;
	EXPECT_EQ(run({0xF281, 0x0006}), 7); // fbeq.w, Z clear: not taken
	EXPECT_EQ(cpu.pc, codeAddress + 4);

	cpu.pc = codeAddress;
	cpu.fpsr = fpsrNan;
	// Bit 6 of the opcode selects a 32-bit displacement, and 0xFFFFFFF0 is -16. The base is still
	// the opcode address plus 2, which gives 0xFF2.
	run({0xF2C8, 0xFFFF, 0xFFF0}); // fbun.l -16
	EXPECT_EQ(cpu.pc, codeAddress + 2 - 16);

	cpu.pc = codeAddress;
	run({0xF2A0, 0x0006}); // predicate 0x20: false, reported
	EXPECT_EQ(cpu.pc, codeAddress + 4);
	EXPECT_TRUE(loggedOnce("M68kFPU: test_condition: unhandled condition 20"));
}

TEST_F(Fpu, PredicatesOverTheConditionCodes)
{
	// One row per predicate 0x00-0x0F: the result for (none), Z, N, N|Z... see below.
	const uint32_t ccs[] = {0, fpsrZ, fpsrN, fpsrN | fpsrZ, fpsrNan, fpsrNan | fpsrN, fpsrI, fpsrI | fpsrN};
	// Bit k of each entry: the predicate's result under ccs[k].
	const uint32_t expected[16] = {
		0x00, // F
		0x0A, // EQ
		0x41, // OGT: +x, +inf
		0x4B, // OGE
		0x84, // OLT: -x, -inf
		0x8E, // OLE
		0xC5, // OGL
		0xCF, // OR
		0x30, // UN
		0x3A, // UEQ
		0x71, // UGT
		0x7B, // UGE
		0xB4, // ULT
		0xBE, // ULE
		0xF5, // NE
		0xFF, // T
	};
	// Predicates 0x10-0x1F must give the same results as 0x00-0x0F, hence the index p & 15 below.
	for (uint32_t p = 0; p < 0x20; ++p)
	{
		uint32_t got = 0;
		for (uint32_t k = 0; k < 8; ++k)
		{
			cpu.fpsr = ccs[k];
			// Collects one result bit for each set of codes. EQ is true for Z (k = 1) and N|Z (k =
			// 3), which makes 0x02 | 0x08 = 0x0A.
			got |= testFpCondition(cpu, p) << k;
		}
		EXPECT_EQ(got, expected[p & 15]) << "predicate " << p;
	}
	EXPECT_TRUE(log().empty());
}

TEST_F(Fpu, FsccToADataRegisterOrADisplacedAddress)
{
	cpu.regs[0] = 0x123456AB;
	cpu.fpsr = 0;
	EXPECT_EQ(run({0xF240, 0x0001}), 7); // fseq d0: false
	// The condition replaces the low byte with 0x00 or 0xFF and keeps the upper 24 bits of the
	// register.
	EXPECT_EQ(cpu.regs[0], 0x12345600u);
	run({0xF240, 0x000E}); // fsne d0
	EXPECT_EQ(cpu.regs[0], 0x123456FFu);

	cpu.regs[9] = 0x3000;
	mc.poke16(0x3004, 0x5555);
	run({0xF269, 0x000F, 0x0004}); // fst 4(a1)
	// The byte at the even address is the high half of the word, so 0x5555 becomes 0xFF55 and its
	// neighbour stays.
	EXPECT_EQ(mc.peek16(0x3004), 0xFF55);

	EXPECT_EQ(run({0xF251, 0x000F}), 7); // (a1): not supported
	EXPECT_EQ(mc.peek16(0x3000), 0u);
	// The instructions before it took 4, 4 and 6 bytes, the last one having a displacement word,
	// which puts this one at 0x100E.
	EXPECT_TRUE(loggedOnce("040fpu0: fscc: mode 2 not implemented at 0000100E"));
}

TEST_F(Fpu, SourceOperandsInEveryFormat)
{
	cpu.regs[8] = 0x3000;
	// The operands lie back to back in the order the (a0)+ moves read them. Their sizes of 4, 4,
	// 8, 12 and 12 bytes add up to 0x28, the advance of A0 checked below.
	mc.poke32(0x3000, 0xFFFFFFFE); // long -2
	mc.poke32(0x3004, 0x3FC00000); // single 1.5
	mc.poke32(0x3008, 0xBFF40000); // double -1.25
	mc.poke32(0x300C, 0x00000000);
	pokeExtended(0x3010, toExtended(1.0L / 3.0L));
	mc.poke32(0x301C, 0x00010001); // packed 1.5E1
	mc.poke32(0x3020, 0x50000000);
	mc.poke32(0x3024, 0x00000000);
	cpu.regs[1] = 0x0000FF85; // word -123, byte -123

	// Bits 12-10 of the command word give the source format: 0 long, 1 single, 2 extended, 3
	// packed, 4 word, 5 double, 6 byte. 0x5280 is 0x4000 | 4 << 10 | 5 << 7, a word into FP5.
	run({0xF218, 0x4000});		   // fmove.l (a0)+,fp0
	run({0xF218, 0x4480});		   // fmove.s (a0)+,fp1
	run({0xF218, 0x5500});		   // fmove.d (a0)+,fp2
	run({0xF218, 0x4980});		   // fmove.x (a0)+,fp3
	run({0xF218, 0x4E00});		   // fmove.p (a0)+,fp4
	run({0xF201, 0x5280});		   // fmove.w d1,fp5
	run({0xF201, 0x5B00});		   // fmove.b d1,fp6
	run({0xF23C, 0x5380, 0x4248}); // fmove.w #0x4248,fp7 (16968)
	EXPECT_EQ(cpu.regs[8], 0x3028u);
	const long double expected[8] = {-2.0L, 1.5L, -1.25L, 1.0L / 3.0L, 15.0L, -123.0L, -123.0L, 16968.0L};
	for (int i = 0; i < 8; ++i)
		EXPECT_EQ(toLongDouble(cpu.fpRegs[i]), expected[i]) << "fp" << i;

	// (d16,An) for the extended format: the displacement comes before the operand.
	cpu.regs[9] = 0x3000;
	run({0xF229, 0x4800, 0x0010}); // fmove.x 16(a1),fp0
	EXPECT_EQ(toLongDouble(cpu.fpRegs[0]), 1.0L / 3.0L);
	// Immediates of 8 and 12 bytes.
	run({0xF23C, 0x5400, 0x3FF8, 0x0000, 0x0000, 0x0000}); // fmove.d #1.5,fp0
	EXPECT_EQ(toLongDouble(cpu.fpRegs[0]), 1.5L);
	run({0xF23C, 0x4800, 0x4000, 0x0000, 0xC000, 0x0000, 0x0000, 0x0000}); // fmove.x #3.0,fp0
	EXPECT_EQ(toLongDouble(cpu.fpRegs[0]), 3.0L);
	// Seven 4-byte instructions are followed by ones of 6, 6, 12 and 16 bytes, 68 in total. The
	// sum comes out wrong if an immediate or a displacement is not fully consumed.
	EXPECT_EQ(cpu.pc, codeAddress + 7 * 4 + 6 + 6 + 12 + 16);
	EXPECT_TRUE(log().empty());
}

TEST_F(Fpu, UnsupportedSourceModesAreReported)
{
	// fadd.l -(a0),fp0 is not served: the source reads as 0, the addition still runs.
	cpu.regs[8] = 0x3004;
	cpu.fpRegs[0] = toExtended(2.0L);
	run({0xF220, 0x4022});
	// The predecrement does not take place either, so A0 keeps its value.
	EXPECT_EQ(cpu.regs[8], 0x3004u);
	EXPECT_EQ(toLongDouble(cpu.fpRegs[0]), 2.0L);
	EXPECT_TRUE(loggedOnce("M68kFPU: READ_EA_32: unhandled mode 4, reg 0 at 00001004"));
}

TEST_F(Fpu, UnimplementedEncodingsReadTheSourceAndChangeNothingElse)
{
	cpu.regs[8] = 0x3000;
	cpu.fpRegs[0] = toExtended(1.0L);
	// Z does not fit the 1.0 in FP0, so an update of the codes from that register would show.
	cpu.fpsr = fpsrZ;
	EXPECT_EQ(run({0xF218, 0x4062}), 0); // fsadd.l (a0)+,fp0
	// The long is fetched before the opmode is rejected, so the postincrement of 4 has already
	// happened.
	EXPECT_EQ(cpu.regs[8], 0x3004u);
	EXPECT_EQ(toLongDouble(cpu.fpRegs[0]), 1.0L);
	EXPECT_EQ(cpu.fpsr, fpsrZ);
	EXPECT_TRUE(loggedOnce("fpgen_rm_reg: unimplemented opmode 62 at 00001000"));

	EXPECT_EQ(run({0xF200, 0x2000}), 0);
	// back() takes the newest report, and the substring drops whatever stands before the message
	// itself. The subop is the top three bits of the command word: 0x2000 >> 13 is 1.
	EXPECT_EQ(log().back().substr(log().back().find("M68kFPU")), "M68kFPU: unimplemented subop 1 at 00001004");
}

TEST_F(Fpu, TheGeneralGroupLeavesTheNullState)
{
	cpu.fpuNullState = 1;
	// fnop is a branch on the false predicate, so it has no effect but to leave the null state.
	// Even that is enough for a later fsave to write an idle frame in place of a null one.
	run({0xF280, 0x0000}); // fnop
	EXPECT_EQ(cpu.fpuNullState, 0u);
}
