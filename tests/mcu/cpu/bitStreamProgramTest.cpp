// The assembled bit-stream program (programs/bitStream.s) on a 68040 and on a 68020: every value
// it leaves in memory is computed here from its input with plain bit arithmetic.

#include "flatRamMc68k.h"

#include <gtest/gtest.h>

#include <array>

using namespace cpu68k;
using cpu68kTest::FlatRamMc68k;

namespace
{
	// The data block of the program at 0x1000.
	constexpr uint32_t streamPtr = 0x1008, resultsPtr = 0x100C, copyPtr = 0x1014, counter = 0x101C;
	constexpr uint32_t chkSeen = 0x1028, chkSeen2 = 0x102C, lineFSeen = 0x1030, valuesPtr = 0x1000;
	constexpr uint32_t values[7] = {0x03, 0x1F, 0x02, 0x15, 0x0A, 0x1C, 0x11};

	// Big-endian bit stream: bit 0 is the most significant bit of byte 0.
	struct Stream
	{
		std::array<uint8_t, 8> bytes{};
		bool get(uint32_t _bit) const { return (bytes[_bit / 8] >> (7 - _bit % 8)) & 1; }
		void set(uint32_t _bit, bool _v)
		{
			const uint8_t m = static_cast<uint8_t>(0x80 >> (_bit % 8));
			bytes[_bit / 8] = static_cast<uint8_t>(_v ? bytes[_bit / 8] | m : bytes[_bit / 8] & ~m);
		}
		uint32_t field(uint32_t _offset, uint32_t _width) const
		{
			uint32_t v = 0;
			for (uint32_t i = 0; i < _width; ++i)
				v = v << 1 | get(_offset + i);
			return v;
		}
	};

	// Bits of a register counted from bit 31, wrapping around.
	uint32_t registerField(uint32_t _r, uint32_t _offset, uint32_t _width)
	{
		uint32_t v = 0;
		for (uint32_t i = 0; i < _width; ++i)
			v = v << 1 | ((_r >> (31 - (_offset + i) % 32)) & 1);
		return v;
	}

	struct Expected
	{
		Stream stream;
		uint32_t results[8];
	};

	Expected expected()
	{
		Expected e{};
		Stream& s = e.stream;
		for (uint32_t k = 0; k < 7; ++k)
			for (uint32_t i = 0; i < 5; ++i)
				s.set(5 * k + i, (values[k] >> (4 - i)) & 1);

		const uint32_t d3 = s.field(4, 30);
		const uint32_t last = s.field(30, 5);
		const uint32_t d4 = (last & 0x10) ? last | 0xFFFFFFE0 : last;
		const uint32_t d7 = s.field(4 * 8 - 3, 8);
		uint32_t d5 = 0;
		while (d5 < 32 && !s.get(d5))
			++d5;
		for (uint32_t i = 12; i < 20; ++i)
			s.set(i, !s.get(i));
		uint32_t d0 = registerField(d3, 2, 12);
		const uint32_t d0Set = d0 | 0xF000000F;

		const uint32_t r[8] = {d3, d4, d7, d5, d0, d0Set, d3, 0x1800};
		std::copy(std::begin(r), std::end(r), e.results);
		return e;
	}

	// Runs from reset until STOP, at most a few hundred instructions.
	void runProgram(FlatRamMc68k& _mc, uint32_t _model)
	{
		ASSERT_GT(_mc.loadFile(BIT_STREAM_PROGRAM, 0), 0x1800u);
		setCpuType(_mc.cpu(), _model);
		_mc.reset();
		for (int i = 0; i < 500 && !_mc.cpu().stopped; ++i)
			_mc.exec();
		ASSERT_TRUE(_mc.cpu().stopped);
	}
} // namespace

TEST(BitStreamProgram, ResultsOnA68040)
{
	FlatRamMc68k mc;
	runProgram(mc, model68040);
	const Expected e = expected();
	EXPECT_EQ(getSr(mc.cpu()) & 0xFF00, 0x2700);
	EXPECT_EQ(mc.cpu().pc, 0x50Eu); // behind the program's own STOP, not a handler's

	const uint32_t stream = mc.peek32(streamPtr), results = mc.peek32(resultsPtr);
	for (uint32_t i = 0; i < 8; ++i)
		EXPECT_EQ(mc.ram()[stream + i], e.stream.bytes[i]) << "stream byte " << i;
	for (uint32_t i = 0; i < 8; ++i)
		EXPECT_EQ(mc.peek32(results + 4 * i), e.results[i]) << "result " << i;
	EXPECT_EQ(mc.peek32(counter), e.results[0]);
	EXPECT_EQ(mc.peek32(chkSeen), e.results[0]);
	EXPECT_EQ(mc.peek32(chkSeen2), e.results[1]);
	EXPECT_EQ(mc.cpu().vbr, 0x1800u);

	const uint32_t copy = mc.peek32(copyPtr), source = mc.peek32(valuesPtr);
	for (uint32_t i = 0; i < 4; ++i)
		EXPECT_EQ(mc.peek32(copy + 4 * i), values[i]);
	EXPECT_EQ(mc.cpu().regs[8], source + 16);
	EXPECT_EQ(mc.cpu().regs[12], copy + 16);
	EXPECT_EQ(mc.peek32(lineFSeen), 0u);
}

TEST(BitStreamProgram, A68020TakesTheLineFExceptionAtMove16)
{
	FlatRamMc68k mc;
	runProgram(mc, model68020);
	const Expected e = expected();
	EXPECT_EQ(getSr(mc.cpu()) & 0xFF00, 0x2700);
	EXPECT_EQ(mc.cpu().pc, 0x52Eu); // behind the STOP of the F-line handler
	EXPECT_EQ(mc.peek32(lineFSeen), e.results[0]);
	EXPECT_EQ(mc.peek32(chkSeen2), e.results[1]);
	const uint32_t results = mc.peek32(resultsPtr);
	for (uint32_t i = 0; i < 8; ++i)
		EXPECT_EQ(mc.peek32(results + 4 * i), e.results[i]) << "result " << i;
	const uint32_t copy = mc.peek32(copyPtr);
	for (uint32_t i = 0; i < 4; ++i)
		EXPECT_EQ(mc.peek32(copy + 4 * i), 0u);
}
