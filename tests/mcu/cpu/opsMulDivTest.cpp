// Multiply and divide: the word forms' edge cases, the zero-divide frames, and the 68020 long
// forms against 128-bit arithmetic done here.

#include "oneInstruction.h"

#include "mcu/cpu/opcodeTable.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using namespace cpu68k;
using namespace cpu68kTest;

namespace
{
	struct WordCase
	{
		const char* what;
		uint16_t opcode, immediate; // immediate 0 with a register source: unused
		uint32_t d0, d1, ccrIn;
		uint32_t wantD0, wantCcr;
	};

	constexpr uint16_t mulsD1D0 = 0xC1C1, muluD1D0 = 0xC0C1, divuD1D0 = 0x80C1, divsD1D0 = 0x81C1;
	constexpr uint16_t divsImmD0 = 0x81FC, divuImmD0 = 0x80FC;

	const WordCase g_wordCases[] = {
		{"MULS.W -32768 squared", mulsD1D0, 0, 0x12348000, 0xFFFF8000, 0x1F, 0x40000000, ccrX},
		{"MULS.W negative product", mulsD1D0, 0, 0x00000003, 0x0000FFFE, 0x00, 0xFFFFFFFA, ccrN},
		{"MULU.W largest product", muluD1D0, 0, 0xAAAAFFFF, 0x5555FFFF, 0x03, 0xFFFE0001, ccrN},
		{"MULU.W zero", muluD1D0, 0, 0x12340000, 0x0000FFFF, 0x00, 0, ccrZ},
		{"DIVU.W quotient and remainder", divuD1D0, 0, 100, 7, 0x1F, 0x0002000E, ccrX},
		{"DIVS.W negative divisor", divsD1D0, 0, 7, 0xFFFE, 0x00, 0x0001FFFD, ccrN},
		{"DIVS.W -7 / 2", divsImmD0, 2, 0xFFFFFFF9, 0, 0x00, 0xFFFFFFFD, ccrN},
		{"DIVS.W 0x80000000 / -1 is zero, no overflow", divsImmD0, 0xFFFF, 0x80000000, 0, 0x1B, 0, ccrX | ccrZ},
		{"DIVS.W overflow keeps Dn, N, Z, C", divsImmD0, 2, 0x00010000, 0, 0x01, 0x00010000, ccrV | ccrC},
		{"DIVS.W overflow keeps set flags", divsImmD0, 2, 0x00010000, 0, 0x1D, 0x00010000, 0x1F},
		{"DIVS.W -32768 fits", divsImmD0, 2, 0xFFFF0000, 0, 0x00, 0x00008000, ccrN},
		{"DIVU.W overflow", divuImmD0, 0x10, 0x00100000, 0, 0x00, 0x00100000, ccrV},
		{"DIVU.W zero quotient", divuImmD0, 0x10, 0x0000000F, 0, 0x00, 0x000F0000, ccrZ},
	};
} // namespace

TEST(MultiplyDivide, WordForms)
{
	for (const auto& c : g_wordCases)
	{
		SCOPED_TRACE(c.what);
		for (const uint32_t model : {model68000, model68020})
		{
			OneInstruction t(model);
			t.cpu.regs[0] = c.d0;
			t.cpu.regs[1] = c.d1;
			t.setCcr(c.ccrIn);
			t.run({c.opcode, c.immediate});
			EXPECT_EQ(t.cpu.regs[0], c.wantD0);
			EXPECT_EQ(t.ccr(), c.wantCcr);
			EXPECT_EQ(t.cpu.pc, codeAddress + ((c.opcode & 0x3F) == 0x3C ? 4u : 2u));
		}
	}
}

TEST(MultiplyDivide, ZeroDivideFrames)
{
	// 68020: format 2 with the dividing instruction's address; the PC is past the immediate.
	{
		OneInstruction t(model68020);
		t.cpu.regs[0] = 0x12345678;
		t.setCcr(0x0B);
		EXPECT_EQ(t.run({divuImmD0, 0x0000}), 38);
		EXPECT_EQ(t.cpu.pc, handlerOf(vectorZeroDivide));
		EXPECT_EQ(t.cpu.regs[0], 0x12345678u);
		EXPECT_EQ(t.ccr(), 0x0Bu);
		EXPECT_EQ(t.cpu.regs[15], stackTop - 12);
		EXPECT_EQ(t.mc.peek16(stackTop - 12), 0x270B);
		EXPECT_EQ(t.mc.peek32(stackTop - 10), codeAddress + 4);
		EXPECT_EQ(t.mc.peek16(stackTop - 6), 0x2014);
		EXPECT_EQ(t.mc.peek32(stackTop - 4), codeAddress);
	}
	// 68000: the six-byte frame.
	{
		OneInstruction t(model68000);
		EXPECT_EQ(t.run({0x81FC, 0x0000}), 38); // DIVS.W #0,D0
		EXPECT_EQ(t.cpu.pc, handlerOf(vectorZeroDivide));
		EXPECT_EQ(t.cpu.regs[15], stackTop - 6);
		EXPECT_EQ(t.mc.peek32(stackTop - 4), codeAddress + 4);
	}
	// Long form through (A0)+: the step stays, the stacked PC is past the extension word.
	{
		OneInstruction t(model68020);
		t.cpu.regs[8] = 0x3000;
		t.cpu.regs[2] = 5;
		t.mc.poke32(0x3000, 0);
		EXPECT_EQ(t.run({0x4C58, 0x2802}), 38); // DIVSL.L (A0)+,D2:D2
		EXPECT_EQ(t.cpu.pc, handlerOf(vectorZeroDivide));
		EXPECT_EQ(t.cpu.regs[8], 0x3004u);
		EXPECT_EQ(t.cpu.regs[2], 5u);
		EXPECT_EQ(t.mc.peek32(stackTop - 10), codeAddress + 4);
	}
}

namespace
{
	// Deterministic operands: the values at the edges of every range, then pseudo-random ones.
	std::vector<uint32_t> operandValues()
	{
		std::vector<uint32_t> v = {0,	   1,		2,			3,			7,			10,			0x7FFF,	   0x8000,
								   0xFFFF, 0x10000, 0x7FFFFFFF, 0x80000000, 0x80000001, 0xFFFFFFFE, 0xFFFFFFFF};
		uint32_t x = 0x2545F491;
		for (int i = 0; i < 40; ++i)
		{
			x ^= x << 13;
			x ^= x >> 17;
			x ^= x << 5;
			v.push_back(x >> (i % 24)); // spread over the magnitudes
		}
		return v;
	}

	using i128 = __int128;

	struct LongCase
	{
		uint32_t dl, dh, s; // Dl (or Dq), Dh (or Dr), source
	};

	// Registers D2 (Dl/Dq) and D3 (Dh/Dr); source D1. The CCR starts with X and N set, so that
	// kept and cleared flags both show.
	void runLong(OneInstruction& _t, uint16_t _opcode, uint16_t _ext, const LongCase& _c)
	{
		_t.cpu.regs[1] = _c.s;
		_t.cpu.regs[2] = _c.dl;
		_t.cpu.regs[3] = _c.dh;
		_t.setCcr(ccrX | ccrN);
		_t.run({_opcode, _ext});
	}
} // namespace

TEST(MultiplyDivide, LongMultiplyMatches128BitArithmetic)
{
	OneInstruction t(model68020);
	const auto values = operandValues();
	for (const uint32_t a : values)
	{
		for (const uint32_t b : values)
		{
			for (const bool isSigned : {false, true})
			{
				const i128 p = isSigned ? i128{static_cast<int32_t>(a)} * static_cast<int32_t>(b) : i128{a} * b;
				const uint32_t lo = static_cast<uint32_t>(p);
				const uint32_t hi = static_cast<uint32_t>(p >> 32);
				SCOPED_TRACE(::testing::Message() << std::hex << a << (isSigned ? " muls " : " mulu ") << b);

				// Dl only: V when the product does not fit in 32 bits (signed or unsigned).
				runLong(t, 0x4C01, static_cast<uint16_t>(0x2000 | (isSigned ? 0x800 : 0)), {a, 0xDEADBEEF, b});
				const bool fits = isSigned ? p == i128{static_cast<int32_t>(lo)} : p == i128{lo};
				EXPECT_EQ(t.cpu.regs[2], lo);
				EXPECT_EQ(t.cpu.regs[3], 0xDEADBEEFu);
				EXPECT_EQ(t.ccr(), ccrX | (lo >> 31 ? ccrN : 0) | (lo == 0 ? ccrZ : 0) | (fits ? 0 : ccrV));

				// Dh:Dl: the whole product, N from bit 63, Z over all 64 bits.
				runLong(t, 0x4C01, static_cast<uint16_t>(0x2403 | (isSigned ? 0x800 : 0)), {a, 0xDEADBEEF, b});
				EXPECT_EQ(t.cpu.regs[2], lo);
				EXPECT_EQ(t.cpu.regs[3], hi);
				EXPECT_EQ(t.ccr(), ccrX | (hi >> 31 ? ccrN : 0) | (p == 0 ? ccrZ : 0));
			}
		}
	}

	// Dh = Dl: the register ends with the low half.
	runLong(t, 0x4C01, 0x2402, {0x80000000, 0, 4}); // MULU.L D1,D2:D2
	EXPECT_EQ(t.cpu.regs[2], 0u);
	EXPECT_EQ(t.ccr(), ccrX); // Z reflects all 64 bits: the high half is 2

	// The 32-bit signed product of 0x80000000 and -1 does not fit.
	t.cpu.regs[0] = 0x80000000;
	t.run({0x4C3C, 0x0800, 0xFFFF, 0xFFFF}); // MULS.L #-1,D0
	EXPECT_EQ(t.cpu.regs[0], 0x80000000u);
	EXPECT_EQ(t.ccr() & (ccrN | ccrV | ccrC), ccrN | ccrV);
}

TEST(MultiplyDivide, LongDivideMatches128BitArithmetic)
{
	OneInstruction t(model68020);
	const auto values = operandValues();
	for (const uint32_t divisor : values)
	{
		if (divisor == 0)
			continue;
		for (const uint32_t low : values)
		{
			// High halves: sign extension of the low half (the 32-bit dividend as a 64-bit one),
			// a value below the divisor (quotient fits when unsigned), and the extremes.
			for (const uint32_t high : {static_cast<int32_t>(low) < 0 ? 0xFFFFFFFFu : 0u, low % divisor, 0x80000000u, 0x7FFFFFFFu})
			{
				for (const bool isSigned : {false, true})
				{
					for (const bool wide : {false, true})
					{
						if (!wide && high != 0x7FFFFFFF)
							continue; // one pass of the 32-bit form per dividend

						SCOPED_TRACE(::testing::Message()
									 << std::hex << (wide ? high : 0) << ":" << low << (isSigned ? " divs " : " divu ") << divisor);
						i128 dividend, d;
						if (isSigned)
						{
							dividend = wide ? i128{static_cast<int64_t>((uint64_t{high} << 32) | low)} : i128{static_cast<int32_t>(low)};
							d = static_cast<int32_t>(divisor);
						}
						else
						{
							dividend = wide ? i128{(uint64_t{high} << 32) | low} : i128{low};
							d = divisor;
						}
						const i128 q = dividend / d;
						const i128 r = dividend % d;
						const bool overflow = isSigned ? (q < INT32_MIN || q > INT32_MAX) : q > i128{UINT32_MAX};

						// DIVx.L D1,D3:D2 (wide) or DIVxL.L D1,D3:D2 (32-bit dividend in D2).
						const uint16_t ext = static_cast<uint16_t>(0x2003 | (isSigned ? 0x800 : 0) | (wide ? 0x400 : 0));
						runLong(t, 0x4C41, ext, {low, high, divisor});
						if (overflow)
						{
							EXPECT_EQ(t.cpu.regs[2], low);
							EXPECT_EQ(t.cpu.regs[3], high);
							EXPECT_EQ(t.ccr(), ccrX | ccrN | ccrV);
						}
						else
						{
							const uint32_t uq = static_cast<uint32_t>(q);
							EXPECT_EQ(t.cpu.regs[2], uq);
							EXPECT_EQ(t.cpu.regs[3], static_cast<uint32_t>(r));
							EXPECT_EQ(t.ccr(), ccrX | (uq >> 31 ? ccrN : 0) | (uq == 0 ? ccrZ : 0));
						}
					}
				}
			}
		}
	}
}

TEST(MultiplyDivide, LongDivideRegisterForms)
{
	OneInstruction t(model68020);
	// DIVUL.L #10,D1:D0 with D0 = 123.
	t.cpu.regs[0] = 123;
	t.cpu.regs[1] = 0xFFFFFFFF;
	t.run({0x4C7C, 0x0001, 0x0000, 0x000A});
	EXPECT_EQ(t.cpu.regs[0], 12u);
	EXPECT_EQ(t.cpu.regs[1], 3u);

	// DIVS.L #3,D0 (Dr = Dq): the register keeps the quotient.
	t.cpu.regs[0] = static_cast<uint32_t>(-100);
	t.run({0x4C7C, 0x0800, 0x0000, 0x0003});
	EXPECT_EQ(t.cpu.regs[0], static_cast<uint32_t>(-33));

	// DIVS.L #-1,D0 with D0 = 0x80000000: overflow, nothing written.
	t.cpu.regs[0] = 0x80000000;
	t.setCcr(0);
	t.run({0x4C7C, 0x0800, 0xFFFF, 0xFFFF});
	EXPECT_EQ(t.cpu.regs[0], 0x80000000u);
	EXPECT_EQ(t.ccr(), ccrV);

	// 64-bit 0x8000000000000000 / -1: an ordinary overflow.
	t.cpu.regs[0] = 0;
	t.cpu.regs[1] = 0x80000000;
	t.setCcr(0);
	t.run({0x4C7C, 0x0C01, 0xFFFF, 0xFFFF}); // DIVS.L #-1,D1:D0
	EXPECT_EQ(t.cpu.regs[0], 0u);
	EXPECT_EQ(t.cpu.regs[1], 0x80000000u);
	EXPECT_EQ(t.ccr(), ccrV);

	// DIVU.L #2,D1:D0 with D1:D0 = 2:0: quotient 0x100000000 does not fit.
	t.cpu.regs[0] = 0;
	t.cpu.regs[1] = 2;
	t.run({0x4C7C, 0x0401, 0x0000, 0x0002});
	EXPECT_EQ(t.cpu.regs[0], 0u);
	EXPECT_EQ(t.cpu.regs[1], 2u);
	EXPECT_EQ(t.ccr() & ccrV, ccrV);
}

TEST(MultiplyDivide, CyclesOfTheRows)
{
	buildOpcodeTable();
	const struct
	{
		uint16_t opcode;
		uint8_t cycles[4];
	} rows[] = {
		{0xC1FC, {58, 36, 29, 29}},	  // MULS.W #imm
		{0xC0C1, {54, 30, 27, 27}},	  // MULU.W D1
		{0x81D0, {162, 126, 60, 60}}, // DIVS.W (A0)
		{0x80F9, {152, 120, 48, 48}}, // DIVU.W abs.L
		{0x4C30, {0, 0, 50, 50}},	  // MUL.L (d8,A0,Xn)
		{0x4C70, {0, 0, 91, 91}},	  // DIV.L (d8,A0,Xn)
		{0x4C7C, {0, 0, 88, 88}},	  // DIV.L #imm
	};
	for (const auto& r : rows)
	{
		for (uint32_t c = 0; c < cycleColumnCount; ++c)
			EXPECT_EQ(instrCycleTables[c][r.opcode], r.cycles[c]) << std::hex << r.opcode << " column " << c;
	}
	// No An source form.
	EXPECT_EQ(opcodeHandlers[0xC0C8], &op_Illegal);
	EXPECT_EQ(opcodeHandlers[0x4C48], &op_Illegal);
}

TEST(MultiplyDivide, LongFormsAreIllegalBeforeThe68020)
{
	for (const uint32_t model : {model68000, model68010, modelScc68070})
	{
		for (const uint16_t opcode : {uint16_t{0x4C18}, uint16_t{0x4C58}}) // MUL.L (A0)+, DIV.L (A0)+
		{
			OneInstruction t(model);
			t.cpu.regs[8] = 0x3000;
			t.cpu.regs[2] = 77;
			t.run({opcode, 0x2002});
			EXPECT_EQ(t.mc.illegalCalls, 1);
			EXPECT_EQ(t.cpu.pc, handlerOf(vectorIllegal));
			EXPECT_EQ(t.cpu.regs[8], 0x3000u) << "nothing is read";
			EXPECT_EQ(t.cpu.regs[2], 77u);
			EXPECT_EQ(t.mc.peek32(t.cpu.regs[15] + 2), codeAddress);
		}
	}
}
