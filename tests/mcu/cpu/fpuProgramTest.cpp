// Floating-point programs assembled by GNU as for the 68040, run on a 68040-configured core
// with results checked against the host's long double; on the 68020 the same code is line F.

#include "fpuFixture.h"

#include <cmath>
#include <cstring>
#include <limits>

using namespace cpu68k;
using cpu68kTest::FlatRamMc68k;
using cpu68kTest::toExtended;
using cpu68kTest::toLongDouble;

namespace
{
	// Memory layout shared with the programs: operands holds two 12-byte extended values, a then
	// b; results takes eight 12-byte extended values; shortResults takes a double at +0, a single
	// at +8, a long at +12 and a condition byte at +16.
	constexpr uint32_t operands = 0x3000, results = 0x4000, shortResults = 0x5000;

	// Resets from the program's vectors with the given registers, runs to the STOP; false when
	// the program does not stop.
	bool runToStop(FlatRamMc68k& _mc, uint32_t _model, const uint32_t (&_regs)[16])
	{
		auto& cpu = _mc.cpu();
		setCpuType(cpu, _model);
		_mc.reset();
		// The registers are loaded after the reset so that it cannot overwrite them. Index 15 is
		// left out: it is the stack pointer, which comes from the program's vectors, and the tests
		// below count their stack offsets from its value 0x8000.
		for (int i = 0; i < 15; ++i)
			cpu.regs[i] = _regs[i];
		// The bound turns a program that loops forever into a failed assertion instead of a hung
		// test. The stop is looked for before each step, so it must come within 499 steps.
		for (int steps = 0; steps < 500; ++steps)
		{
			if (cpu.stopped & 1)
				return true;
			_mc.exec();
		}
		return false;
	}

	// Writes the 12-byte memory form: sign and exponent word, a zero padding word, then the
	// mantissa with its high long first. 1.0 becomes 3FFF 0000 80000000 00000000.
	void pokeExtended(FlatRamMc68k& _mc, uint32_t _addr, long double _v)
	{
		const Extended80 e = toExtended(_v);
		_mc.poke16(_addr, e.signExp);
		_mc.poke16(_addr + 2, 0);
		_mc.poke32(_addr + 4, static_cast<uint32_t>(e.mantissa >> 32));
		_mc.poke32(_addr + 8, static_cast<uint32_t>(e.mantissa));
	}

	long double peekExtended(FlatRamMc68k& _mc, uint32_t _addr)
	{
		// The padding word at +2 is skipped. The high long is widened to 64 bits before the shift,
		// since shifting a 32-bit value by 32 is undefined.
		return toLongDouble(Extended80{_mc.peek16(_addr), (uint64_t{_mc.peek32(_addr + 4)} << 32) | _mc.peek32(_addr + 8)});
	}

	// The same value, or both NaN (the unit's default NaN is not the host's).
	::testing::AssertionResult sameValue(long double _got, long double _want)
	{
		// The sign is compared separately because -0.0 == 0.0 holds, and a result such as -0.0 *
		// 5.0 must keep its minus. NaN needs its own branch as it never equals itself.
		if (std::isnan(_want) ? std::isnan(_got) : (_got == _want && std::signbit(_got) == std::signbit(_want)))
			return ::testing::AssertionSuccess();
		return ::testing::AssertionFailure() << "got " << _got << ", want " << _want;
	}

	// The long expected from a conversion that rounds to nearest, ties to even: -1234.5 gives
	// -1234, or 0xFFFFFB2E. The range tests come first because casting an out-of-range value to
	// int32_t is undefined. 2147483647.5 already saturates, since the tie would round up to
	// 2147483648.
	uint32_t saturatedLong(long double _v)
	{
		if (std::isnan(_v) || _v >= 2147483647.5L)
			return 0x7FFFFFFF;
		if (_v <= -2147483648.5L)
			return 0x80000000;
		return static_cast<uint32_t>(static_cast<int32_t>(std::nearbyint(_v)));
	}

	template <typename T, typename Bits> Bits bitsOf(T _v)
	{
		Bits b;
		std::memcpy(&b, &_v, sizeof(b));
		return b;
	}
} // namespace

TEST(FpuProgram, ArithmeticConditionsAndBranchesMatchTheHost)
{
	const long double nan = std::numeric_limits<long double>::quiet_NaN();
	const long double inf = std::numeric_limits<long double>::infinity();
	// Besides ordinary values the pairs hold equal operands, a negative zero, a NaN, an infinity,
	// 1e4000 and 1e-4000, which lie outside the range of double, and 0x1p-16445, the smallest
	// extended denormal.
	const struct
	{
		long double a, b;
	} pairs[] = {
		{1.0L / 3.0L, -2.75e-7L}, {-1234.5L, 0.125L}, {2.0L, 2.0L}, {-0.0L, 5.0L},		 {1e4000L, 3.5L},
		{7.0L, 1e-4000L},		  {nan, 1.0L},		  {-inf, 2.0L}, {0x1p-16445L, 3.0L}, {-9.75L, -3.0L},
	};
	for (const auto& p : pairs)
	{
		SCOPED_TRACE(::testing::Message() << "a " << p.a << ", b " << p.b);
		FlatRamMc68k mc;
		ASSERT_GT(mc.loadFile(FPU_ARITHMETIC_PROGRAM, 0), 0x400u);
		pokeExtended(mc, operands, p.a);
		pokeExtended(mc, operands + 12, p.b);
		// D0-D3 start as 0xAAAAAAAA so that the checks at the end can tell a byte write from a
		// long write.
		const uint32_t regs[16] = {0xAAAAAAAA, 0xAAAAAAAA, 0xAAAAAAAA, 0xAAAAAAAA, 0, 0, 0, 0, operands, results, shortResults};
		ASSERT_TRUE(runToStop(mc, model68040, regs));
		const auto& cpu = mc.cpu();
		EXPECT_EQ(cpu.regs[8], operands + 24);
		EXPECT_EQ(cpu.regs[9], results + 8 * 12);

		// The last entry is the outcome of a branch: 0.0 if a < b, else 1.0, so an unordered pair
		// expects 1.0.
		const long double want[8] = {
			p.a + p.b, p.a - p.b, p.a * p.b, p.a / p.b, std::remainder(p.a, p.b), std::sqrt(std::fabs(p.a)), -p.a, p.a < p.b ? 0.0L : 1.0L};
		for (int i = 0; i < 8; ++i)
			EXPECT_TRUE(sameValue(peekExtended(mc, results + 12 * i), want[i])) << "result " << i;

		const uint64_t d = bitsOf<double, uint64_t>(static_cast<double>(p.a));
		// For a NaN the test checks just the exponent and the quiet bit of the double, as its sign
		// and payload may differ from the host's.
		if (std::isnan(p.a))
			EXPECT_EQ(mc.peek32(shortResults) & 0x7FF80000, 0x7FF80000u);
		else
		{
			EXPECT_EQ(mc.peek32(shortResults), static_cast<uint32_t>(d >> 32));
			EXPECT_EQ(mc.peek32(shortResults + 4), static_cast<uint32_t>(d));
			EXPECT_EQ(mc.peek32(shortResults + 8), (bitsOf<float, uint32_t>(static_cast<float>(p.a))));
		}
		EXPECT_EQ(mc.peek32(shortResults + 12), saturatedLong(p.a));

		const bool unordered = std::isnan(p.a) || std::isnan(p.b);
		const auto flag = [](bool _b) { return _b ? 0xAAAAAAFFu : 0xAAAAAA00u; };
		EXPECT_EQ(cpu.regs[0], flag(p.a == p.b));
		EXPECT_EQ(cpu.regs[1], flag(p.a > p.b));
		EXPECT_EQ(cpu.regs[2], flag(p.a < p.b));
		EXPECT_EQ(cpu.regs[3], flag(unordered));
		// This byte holds the negated condition, not greater or equal, so a NaN gives 0xFF here
		// although a < b in D2 is false. The shift picks the byte at the even address, which is
		// the high half of the big-endian word.
		EXPECT_EQ(mc.peek16(shortResults + 16) >> 8, p.a >= p.b ? 0x00u : 0xFFu);
	}
}

TEST(FpuProgram, FmovemAndTheSaveFrames)
{
	FlatRamMc68k mc;
	ASSERT_GT(mc.loadFile(FPU_FRAMES_PROGRAM, 0), 0x400u);
	mc.poke32(operands, 0); // a null frame
	const uint32_t regs[16] = {0, 0, 0, 0, 0, 0, 0, 0, operands, results};
	ASSERT_TRUE(runToStop(mc, model68040, regs));
	const auto& cpu = mc.cpu();

	// Null frame, then the idle frame below it, then the three registers below that.
	EXPECT_EQ(mc.peek32(0x8000 - 4), 0u);
	// The null frame takes 4 bytes and the idle frame 28, so the idle frame starts at 0x8000 - 32
	// and its last long is at 0x8000 - 8. Popping leaves the memory as it was, which is why the
	// frames can still be read after the program ends.
	EXPECT_EQ(mc.peek32(0x8000 - 32), 0x1F180000u);
	EXPECT_EQ(mc.peek32(0x8000 - 8), 0x70000000u);
	EXPECT_EQ(peekExtended(mc, 0x8000 - 32 - 36), 1.0L);
	EXPECT_EQ(peekExtended(mc, 0x8000 - 32 - 24), 10.0L);
	EXPECT_EQ(peekExtended(mc, 0x8000 - 32 - 12), 100.0L);

	EXPECT_EQ(peekExtended(mc, results), 1.0L);
	EXPECT_EQ(peekExtended(mc, results + 12), 100.0L);
	EXPECT_EQ(peekExtended(mc, results + 24), 10.0L);
	EXPECT_EQ(cpu.regs[9], results);

	// Both frames popped; the last was the null frame, which reset the unit.
	EXPECT_EQ(cpu.regs[15], 0x8000u);
	EXPECT_EQ(cpu.fpuNullState, 1u);
	EXPECT_EQ(cpu.fpRegs[0], (Extended80{0x7FFF, 0xFFFFFFFFFFFFFFFFull}));
}

TEST(FpuProgram, WithoutAUnitTheProgramTakesLineF)
{
	for (const uint32_t model : {model68020, model68030, model68LC040})
	{
		FlatRamMc68k mc;
		ASSERT_GT(mc.loadFile(FPU_ARITHMETIC_PROGRAM, 0), 0x400u);
		pokeExtended(mc, operands, 1.0L);
		const uint32_t regs[16] = {0, 0, 0, 0, 0, 0, 0, 0, operands, results, shortResults};
		ASSERT_TRUE(runToStop(mc, model, regs));
		const auto& cpu = mc.cpu();
		EXPECT_EQ(cpu.regs[8], operands) << model; // the first FMOVE did not run
		// The exception frame is 8 bytes: status register at -8, program counter at -6, and format
		// and vector offset at -2. Format 0 leaves that last word equal to the bare offset.
		EXPECT_EQ(cpu.regs[15], 0x8000u - 8);
		EXPECT_EQ(mc.peek32(0x8000 - 6), 0x400u); // the faulting instruction
		EXPECT_EQ(mc.peek16(0x8000 - 2), 4 * vectorLineF);
		EXPECT_EQ(cpu.fpRegs[0], Extended80{});
	}
}
