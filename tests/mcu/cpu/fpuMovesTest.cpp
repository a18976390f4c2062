// Data movement of the floating-point unit: FMOVE to memory, FMOVEM, packed decimal, FSAVE and
// FRESTORE.

#include "fpuFixture.h"

#include "mcu/cpu/softfloat/fpOperations.h"

#include <clocale>
#include <cmath>
#include <limits>

using namespace cpu68k;
using cpu68kTest::FpuFixture;
using cpu68kTest::toExtended;
using cpu68kTest::toLongDouble;

namespace
{
	class FpuMoves : public FpuFixture
	{
	};

	PackedDecimal packed(uint32_t _a, uint32_t _b, uint32_t _c)
	{
		return PackedDecimal{{_a, _b, _c}};
	}
} // namespace

TEST_F(FpuMoves, ExtendedToThePredecrementedStack)
{
	cpu.regs[15] = 0x1000;
	cpu.fpRegs[0] = Extended80{0xC123, 0x8899AABBCCDDEEFFull};
	mc.poke16(0xFF6, 0xAAAA);
	EXPECT_EQ(run({0xF227, 0x6800}), 12); // fmove.x fp0,-(a7)
	EXPECT_EQ(cpu.regs[15], 0xFF4u);
	EXPECT_EQ(mc.peek16(0xFF4), 0xC123);
	EXPECT_EQ(mc.peek16(0xFF6), 0);
	EXPECT_EQ(mc.peek32(0xFF8), 0x8899AABBu);
	EXPECT_EQ(mc.peek32(0xFFC), 0xCCDDEEFFu);
}

TEST_F(FpuMoves, IntegerFormatsKeepTheLowBitsOfTheSaturatedLong)
{
	const struct
	{
		long double value;
		uint16_t command; // to d1
		uint32_t d1;
		bool invalid;
	} cases[] = {
		{70000.0L, 0x7000, 0xAAAA1170, false},		// word
		{3.0e9L, 0x7000, 0xAAAAFFFF, true},			// word of 0x7FFFFFFF
		{-3.0e9L, 0x7000, 0xAAAA0000, true},		// word of 0x80000000
		{-2.0L, 0x7800, 0xAAAAAAFE, false},			// byte
		{300.0L, 0x7800, 0xAAAAAA2C, false},		// byte of 300
		{-123456789.0L, 0x6000, 0xF8A432EB, false}, // long
	};
	for (const auto& c : cases)
	{
		cpu.regs[1] = 0xAAAAAAAA;
		cpu.fpRegs[0] = toExtended(c.value);
		cpu.fpState.fpExceptionFlags = 0;
		run({0xF201, c.command});
		EXPECT_EQ(cpu.regs[1], c.d1) << c.value;
		EXPECT_EQ((cpu.fpState.fpExceptionFlags & fpFlagInvalid) != 0, c.invalid) << c.value;
	}
}

TEST_F(FpuMoves, FloatingFormatsToMemory)
{
	cpu.regs[8] = 0x3000;
	cpu.fpRegs[2] = toExtended(1.0L / 3.0L);
	run({0xF210, 0x6500}); // fmove.s fp2,(a0)
	const float s = 1.0f / 3.0f;
	uint32_t sBits;
	std::memcpy(&sBits, &s, 4);
	EXPECT_EQ(mc.peek32(0x3000), sBits);

	run({0xF220, 0x7500}); // fmove.d fp2,-(a0)
	EXPECT_EQ(cpu.regs[8], 0x2FF8u);
	const double d = 1.0 / 3.0;
	uint64_t dBits;
	std::memcpy(&dBits, &d, 8);
	EXPECT_EQ(mc.peek32(0x2FF8), static_cast<uint32_t>(dBits >> 32));
	EXPECT_EQ(mc.peek32(0x2FFC), static_cast<uint32_t>(dBits));

	run({0xF228, 0x6900, 0x0010}); // fmove.x fp2,16(a0)
	EXPECT_EQ(peekExtended(0x3008), cpu.fpRegs[2]);
	EXPECT_TRUE(log().empty());
}

TEST_F(FpuMoves, AddressRegistersTakeOnlyLongs)
{
	cpu.regs[9] = 0x11111111;
	cpu.fpRegs[0] = toExtended(-1.0L);
	run({0xF209, 0x6000}); // fmove.l fp0,a1
	EXPECT_EQ(cpu.regs[9], 0xFFFFFFFFu);

	cpu.regs[9] = 0x11111111;
	run({0xF209, 0x7000}); // fmove.w fp0,a1
	EXPECT_EQ(cpu.regs[9], 0x11111111u);
	EXPECT_TRUE(loggedOnce("M68kFPU: WRITE_EA_16: unhandled mode 1, reg 1, data 0000FFFF at 00001008"));
}

TEST_F(FpuMoves, FmovemOrderAndAddressing)
{
	for (int i = 0; i < 8; ++i)
		cpu.fpRegs[i] = toExtended(static_cast<long double>(i + 1));

	// Mode 2 to (a0)+: list bit 7 is FP0.
	cpu.regs[8] = 0x3000;
	EXPECT_EQ(run({0xF218, 0xF080}), 2); // fmovem.x fp0,(a0)+
	EXPECT_EQ(cpu.regs[8], 0x300Cu);
	EXPECT_EQ(toLongDouble(peekExtended(0x3000)), 1.0L);
	run({0xF218, 0xF001}); // fmovem.x fp7,(a0)+
	EXPECT_EQ(toLongDouble(peekExtended(0x300C)), 8.0L);

	// Mode 0 to -(a0): list bit i is FPi; FP0 ends at the lowest address.
	cpu.regs[8] = 0x4000;
	EXPECT_EQ(run({0xF220, 0xE003}), 4); // fmovem.x fp0-fp1,-(a0)
	EXPECT_EQ(cpu.regs[8], 0x4000u - 24);
	EXPECT_EQ(toLongDouble(peekExtended(0x4000 - 12)), 2.0L);
	EXPECT_EQ(toLongDouble(peekExtended(0x4000 - 24)), 1.0L);

	// (d16,An): one displacement, consecutive slots.
	cpu.regs[9] = 0x5000;
	run({0xF229, 0xF0E0, 0x0020}); // fmovem.x fp0-fp2,32(a1)
	EXPECT_EQ(cpu.regs[9], 0x5000u);
	for (int i = 0; i < 3; ++i)
		EXPECT_EQ(toLongDouble(peekExtended(0x5020 + 12 * i)), i + 1.0L);

	// (An) likewise, rather than every register into the same slot.
	cpu.regs[10] = 0x6000;
	run({0xF212, 0xF0C0}); // fmovem.x fp0-fp1,(a2)
	EXPECT_EQ(cpu.regs[10], 0x6000u);
	EXPECT_EQ(toLongDouble(peekExtended(0x6000)), 1.0L);
	EXPECT_EQ(toLongDouble(peekExtended(0x600C)), 2.0L);
	cpu.fpRegs[6] = cpu.fpRegs[7] = Extended80{};
	run({0xF212, 0xD003}); // fmovem.x (a2),fp6-fp7
	EXPECT_EQ(toLongDouble(cpu.fpRegs[6]), 1.0L);
	EXPECT_EQ(toLongDouble(cpu.fpRegs[7]), 2.0L);
	EXPECT_TRUE(log().empty());
}

TEST_F(FpuMoves, FmovemSaveAndRestoreRoundTrip)
{
	const long double values[8] = {1.5L, -2.25L, 1.0L / 3.0L, 1e100L, -0.0L, 7.0L, 1e-300L, 42.0L};
	for (int i = 0; i < 8; ++i)
		cpu.fpRegs[i] = toExtended(values[i]);
	cpu.regs[15] = 0x8000;
	EXPECT_EQ(run({0xF227, 0xE0FF}), 16); // fmovem.x fp0-fp7,-(a7)
	EXPECT_EQ(cpu.regs[15], 0x8000u - 96);
	EXPECT_EQ(toLongDouble(peekExtended(0x8000 - 96)), values[0]);
	for (auto& r : cpu.fpRegs)
		r = Extended80{};
	run({0xF21F, 0xD0FF}); // fmovem.x (a7)+,fp0-fp7
	EXPECT_EQ(cpu.regs[15], 0x8000u);
	for (int i = 0; i < 8; ++i)
		EXPECT_EQ(cpu.fpRegs[i], toExtended(values[i])) << "fp" << i;
}

TEST_F(FpuMoves, FmovemModesWithoutSupportMoveNothing)
{
	cpu.regs[8] = 0x3000;
	cpu.fpRegs[0] = toExtended(1.0L);
	EXPECT_EQ(run({0xF218, 0xC080}), 0); // memory to registers, mode 0
	EXPECT_EQ(toLongDouble(cpu.fpRegs[0]), 1.0L);
	EXPECT_TRUE(loggedOnce("040fpu0: FMOVEM: mode 0 unimplemented at 00001000"));

	// A register-list mode the extended write does not serve: one report per register, 2 cycles each.
	EXPECT_EQ(run({0xF200 | 0x0039, 0xF0C0, 0x0000, 0x3000}), 4); // fmovem.x fp0-fp1,(0x3000).l
	EXPECT_EQ(log().size(), 3u);
}

TEST_F(FpuMoves, PackedDecimalLayout)
{
	FpState st;
	EXPECT_EQ(toLongDouble(packedToExtended80(st, packed(0x00010001, 0x50000000, 0))), 15.0L);
	// At most double precision: the digits go through a double.
	EXPECT_EQ(toLongDouble(packedToExtended80(st, packed(0xC0120003, 0x14159265, 0x35897932))),
			  static_cast<long double>(-3.1415926535897932e-12));

	const PackedDecimal k1 = extended80ToPacked(st, 1, toExtended(1.5L));
	EXPECT_EQ(k1.longs[0], 0x00000001u);
	EXPECT_EQ(k1.longs[1], 0x00000000u);

	const PackedDecimal all = extended80ToPacked(st, 17, toExtended(-1234.5L));
	EXPECT_EQ(all.longs[0], 0x80030001u);
	EXPECT_EQ(all.longs[1], 0x23450000u);
	EXPECT_EQ(all.longs[2], 0u);

	const PackedDecimal small = extended80ToPacked(st, 17, toExtended(0.15625L));
	EXPECT_EQ(small.longs[0], 0x40010001u);
	EXPECT_EQ(small.longs[1], 0x56250000u);
}

TEST_F(FpuMoves, PackedDecimalKFactors)
{
	FpState st;
	const struct
	{
		long double value;
		int32_t k;
		uint32_t first, second;
	} cases[] = {
		{123.456L, 3, 0x00020001, 0x23000000},	// three significant digits, truncated
		{123.456L, 0, 0x00020001, 0x23000000},	// fixed point, no decimals: rounds to 123
		{123.556L, 0, 0x00020001, 0x24000000},	// rounds up to 124
		{123.456L, -2, 0x00020001, 0x23460000}, // two decimals
		{9.96L, -1, 0x00010001, 0x00000000},	// carry through the 9s: 10.0
		{0.004L, -2, 0x00000000, 0x00000000},	// below the kept decimals: 0
		{0.006L, -2, 0x40020001, 0x00000000},	// rounds to 0.01
	};
	for (const auto& c : cases)
	{
		const PackedDecimal p = extended80ToPacked(st, c.k, toExtended(c.value));
		EXPECT_EQ(p.longs[0], c.first) << c.value << " k " << c.k;
		EXPECT_EQ(p.longs[1], c.second) << c.value << " k " << c.k;
	}
}

TEST_F(FpuMoves, PackedDecimalRoundTripsDoublesAndSpecials)
{
	FpState st;
	for (const double d : {0.0, -0.0, 1.0, -1.5, 0.1, 6.02214076e23, -1.602176634e-19, 1.7976931348623157e308, 4.9e-324})
	{
		const Extended80 x = double64ToExtended80(st,
												  [&]
												  {
													  uint64_t b;
													  std::memcpy(&b, &d, 8);
													  return b;
												  }());
		EXPECT_EQ(packedToExtended80(st, extended80ToPacked(st, 17, x)), x) << d;
	}

	const Extended80 inf{0xFFFF, 0x8000000000000000ull};
	const PackedDecimal pInf = extended80ToPacked(st, 17, inf);
	EXPECT_EQ(pInf.longs[0], 0xFFFF0000u);
	EXPECT_EQ(packedToExtended80(st, pInf), inf);
	const Extended80 nan{0x7FFF, 0xC000000000000123ull};
	const Extended80 nanBack = packedToExtended80(st, extended80ToPacked(st, 17, nan));
	EXPECT_EQ(nanBack.signExp, 0x7FFF);
	EXPECT_EQ(nanBack.mantissa, nan.mantissa);

	// A nibble above 9 ends the number; no number at all reads +0.0.
	EXPECT_EQ(toLongDouble(packedToExtended80(st, packed(0x00000002, 0x5A000000, 0))), 2.5L);
	EXPECT_EQ(packedToExtended80(st, packed(0x0000000C, 0, 0)), Extended80{});
}

// An extended value beyond the double range has no decimal digits on the way: it is written as
// the infinity of its sign, without parsing an exponent out of the text "inf".
TEST_F(FpuMoves, PackedDecimalOfAValueBeyondTheDoubleRangeIsAnInfinity)
{
	FpState st;
	const struct
	{
		Extended80 value;
		uint32_t first;
	} cases[] = {
		{Extended80{0x5000, 0x8000000000000000ull}, 0x7FFF0000u},
		{Extended80{0xD000, 0xC000000000000000ull}, 0xFFFF0000u},
		{Extended80{0x7FFE, 0xFFFFFFFFFFFFFFFFull}, 0x7FFF0000u},
	};
	for (const auto& c : cases)
	{
		const PackedDecimal p = extended80ToPacked(st, 17, c.value);
		EXPECT_EQ(p.longs[0], c.first) << std::hex << c.value.signExp;
		EXPECT_EQ(p.longs[1], 0u);
		EXPECT_EQ(p.longs[2], 0u);
	}
}

TEST_F(FpuMoves, PackedDecimalDoesNotDependOnTheLocale)
{
#ifdef ORVEK_TEST_LOCPATH
	// The build compiles a decimal-comma locale of its own; glibc reads LOCPATH at each setlocale.
	setenv("LOCPATH", ORVEK_TEST_LOCPATH, 1);
#endif
	const char* found = nullptr;
	for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8", "ru_RU.UTF-8"})
	{
		if (std::setlocale(LC_NUMERIC, name))
		{
			found = name;
			break;
		}
	}
	if (!found)
		GTEST_SKIP() << "no locale with a decimal comma is installed";
	FpState st;
	const PackedDecimal p = extended80ToPacked(st, 17, toExtended(1.5L));
	const long double back = toLongDouble(packedToExtended80(st, p));
	std::setlocale(LC_NUMERIC, "C");
	unsetenv("LOCPATH");
	EXPECT_EQ(p.longs[1], 0x50000000u) << found;
	EXPECT_EQ(back, 1.5L) << found;
}

TEST_F(FpuMoves, PackedOperandsThroughTheInstructions)
{
	cpu.regs[8] = 0x3000;
	cpu.regs[2] = static_cast<uint32_t>(-1);
	cpu.fpRegs[0] = toExtended(2.25L);
	run({0xF218, 0x6C11}); // fmove.p fp0,(a0)+{#17}
	EXPECT_EQ(cpu.regs[8], 0x300Cu);
	EXPECT_EQ(mc.peek32(0x3000), 0x00000002u);
	EXPECT_EQ(mc.peek32(0x3004), 0x25000000u);
	run({0xF220, 0x7C20}); // fmove.p fp0,-(a0){d2}: one decimal, rounded
	EXPECT_EQ(cpu.regs[8], 0x3000u);
	EXPECT_EQ(mc.peek32(0x3004), 0x30000000u);

	run({0xF218, 0x4F00}); // fmove.p (a0)+,fp6
	EXPECT_EQ(toLongDouble(cpu.fpRegs[6]), static_cast<long double>(2.3));

	run({0xF228, 0x6C11, 0x0004}); // fmove.p fp0,4(a0){#17}: not served
	EXPECT_TRUE(loggedOnce("M68kFPU: WRITE_EA_PACK: unhandled mode 5, reg 0, at 00001010"));
}

TEST_F(FpuMoves, SaveFramesFollowTheNullState)
{
	cpu.regs[15] = 0x2000;
	cpu.regs[8] = 0x3000;
	mc.poke32(0x3000, 0);
	cpu.fpRegs[0] = toExtended(1.0L);
	setFpcr(cpu, 0x30);
	cpu.fpsr = 0x0F000000;
	cpu.fpiar = 5;
	EXPECT_EQ(run({0xF350}), 0); // frestore (a0): a null frame resets the unit
	EXPECT_EQ(cpu.regs[8], 0x3000u);
	EXPECT_EQ(cpu.fpuNullState, 1u);
	EXPECT_EQ(cpu.fpcr | cpu.fpsr | cpu.fpiar, 0u);
	EXPECT_EQ(cpu.fpState.fpRoundingMode, roundTiesToEven);
	for (const auto& r : cpu.fpRegs)
		EXPECT_EQ(r, (Extended80{0x7FFF, 0xFFFFFFFFFFFFFFFFull}));

	run({0xF327}); // fsave -(a7)
	EXPECT_EQ(cpu.regs[15], 0x2000u - 4);
	EXPECT_EQ(mc.peek32(0x2000 - 4), 0u);

	run({0xF280, 0x0000}); // fnop
	mc.poke32(0x2000 - 8, 0xDEADBEEF);
	run({0xF327});
	EXPECT_EQ(cpu.regs[15], 0x2000u - 4 - 28);
	EXPECT_EQ(mc.peek32(0x2000 - 32), 0x1F180000u);
	for (uint32_t a = 0x2000 - 28; a < 0x2000 - 8; a += 4)
		EXPECT_EQ(mc.peek32(a), 0u);
	EXPECT_EQ(mc.peek32(0x2000 - 8), 0x70000000u);

	// (An)+ writes upward.
	cpu.regs[9] = 0x4000;
	run({0xF319}); // fsave (a1)+
	EXPECT_EQ(cpu.regs[9], 0x4000u + 28);
	EXPECT_EQ(mc.peek32(0x4000), 0x1F180000u);
}

TEST_F(FpuMoves, RestoreSkipsFramesBySize)
{
	const struct
	{
		uint32_t header;
		uint32_t advance;
	} cases[] = {{0x1F180000, 4 + 24}, {0x1F380000, 4 + 56}, {0x41B40000, 4 + 180}, {0x1F200000, 4}, {0x00000000, 4}};
	for (const auto& c : cases)
	{
		cpu.regs[8] = 0x3000;
		mc.poke32(0x3000, c.header);
		cpu.fpuNullState = 1;
		run({0xF358}); // frestore (a0)+
		EXPECT_EQ(cpu.regs[8], 0x3000u + c.advance) << std::hex << c.header;
		EXPECT_EQ(cpu.fpuNullState, c.header == 0 ? 1u : 0u);
	}

	run({0xF360}); // frestore -(a0): not served
	run({0xF3A0}); // bits 7-6 = 10
	const auto lines = log();
	ASSERT_EQ(lines.size(), 2u);
	EXPECT_NE(lines[0].find("M68kFPU: FRESTORE unhandled mode 4 reg 0 at"), std::string::npos);
	EXPECT_NE(lines[1].find("m68040_fpu_op1: unimplemented op 2 at"), std::string::npos);
}
