// Bit-field instructions against a bit-by-bit model of the field, plus the edge cases with
// literal results, the bus accesses of the memory forms, cycles per mode and the opcodes that
// have no handler.

#include "busLogMc68k.h"

#include <gtest/gtest.h>

using namespace cpu68k;
using cpu68kTest::BusLogFixture;
using cpu68kTest::BusLogMc68k;

namespace
{
	enum Op : uint32_t
	{
		bftst,
		bfextu,
		bfchg,
		bfexts,
		bfclr,
		bfffo,
		bfset,
		bfins
	};
	const char* const g_names[] = {"bftst", "bfextu", "bfchg", "bfexts", "bfclr", "bfffo", "bfset", "bfins"};
	const int32_t g_registerCycles[] = {6, 8, 12, 8, 12, 18, 12, 10};

	bool writes(uint32_t _op)
	{
		return _op == bfchg || _op == bfclr || _op == bfset || _op == bfins;
	}

	uint16_t opcode(uint32_t _op, uint32_t _modeField)
	{
		return static_cast<uint16_t>(0xE8C0 + 0x100 * _op + _modeField);
	}

	// Extension word with D4 as the data register, D2 as the offset register and D3 as the width
	// register when those are chosen.
	uint16_t extension(bool _offsetInD2, uint32_t _offset, bool _widthInD3, uint32_t _width)
	{
		return static_cast<uint16_t>((4 << 12) | (_offsetInD2 ? 0x800 | (2 << 6) : (_offset & 31) << 6) |
									 (_widthInD3 ? 0x20 | 3 : _width & 31));
	}

	// What an instruction does to a field, given bit i of the field (0 = most significant) as
	// get(i) and set(i, v).
	struct Expected
	{
		bool n, z;
		bool hasResult;
		uint32_t result;
	};

	template <typename Get, typename Set>
	Expected model(uint32_t _op, uint32_t _width, uint32_t _fullOffset, uint32_t _source, Get _get, Set _set)
	{
		uint64_t field = 0;
		for (uint32_t i = 0; i < _width; ++i)
			field = field << 1 | (_get(i) ? 1 : 0);
		Expected e{_get(0), field == 0, false, 0};
		switch (_op)
		{
		case bfextu:
			e.hasResult = true;
			e.result = static_cast<uint32_t>(field);
			break;
		case bfexts:
			e.hasResult = true;
			e.result = static_cast<uint32_t>(_get(0) ? field | (~uint64_t{0} << _width) : field);
			break;
		case bfffo:
		{
			uint32_t i = 0;
			while (i < _width && !_get(i))
				++i;
			e.hasResult = true;
			e.result = _fullOffset + i;
			break;
		}
		case bfchg:
		case bfclr:
		case bfset:
			for (uint32_t i = 0; i < _width; ++i)
				_set(i, _op == bfchg ? !_get(i) : _op == bfset);
			break;
		case bfins:
		{
			uint64_t inserted = _source & ((uint64_t{1} << _width) - 1);
			e.n = (inserted >> (_width - 1)) & 1;
			e.z = inserted == 0;
			for (uint32_t i = 0; i < _width; ++i)
				_set(i, (inserted >> (_width - 1 - i)) & 1);
			break;
		}
		default:
			break;
		}
		return e;
	}

	struct OffsetChoice
	{
		bool inRegister;
		int32_t value;
	};
	struct WidthChoice
	{
		bool inRegister;
		uint32_t raw;	// as encoded or held by D3
		uint32_t width; // 1-32
	};
	const WidthChoice g_widths[] = {{false, 1, 1},	{false, 5, 5},	 {false, 8, 8},	 {false, 24, 24}, {false, 25, 25},
									{true, 28, 28}, {false, 31, 31}, {false, 0, 32}, {true, 0, 32},	  {true, 33, 1}};
} // namespace

TEST_F(BusLogFixture, BitFieldRegisterFormsMatchTheBitModel)
{
	const OffsetChoice offsets[] = {{false, 0}, {false, 1}, {false, 7}, {false, 28}, {false, 31}, {true, 37}, {true, -1}, {true, 100}};
	for (uint32_t op = 0; op < 8; ++op)
		for (const auto& o : offsets)
			for (const auto& w : g_widths)
				for (const uint32_t pattern : {0x9ABCDEF1u, 0x00000001u})
				{
					SCOPED_TRACE(std::string(g_names[op]) + " offset " + std::to_string(o.value) + " width " + std::to_string(w.width));
					uint32_t dr = pattern;
					const uint32_t source = 0x5A5A5A5B;
					const uint32_t off = static_cast<uint32_t>(o.value) & 31;
					auto pos = [&](uint32_t _i) { return 31 - ((off + _i) & 31); };
					const Expected e = model(
						op, w.width, off, source, [&](uint32_t _i) { return ((dr >> pos(_i)) & 1) != 0; },
						[&](uint32_t _i, bool _v) { dr = (dr & ~(1u << pos(_i))) | (uint32_t(_v) << pos(_i)); });

					cpu.regs[1] = pattern;
					cpu.regs[2] = static_cast<uint32_t>(o.value);
					cpu.regs[3] = w.raw;
					cpu.regs[4] = source;
					setCcr(cpu, 0x13); // X, V and C set
					EXPECT_EQ(run({opcode(op, 1), extension(o.inRegister, off, w.inRegister, w.raw)}), g_registerCycles[op]);
					EXPECT_EQ(cpu.pc, codeAddress + 4);
					EXPECT_EQ(cpu.regs[1], dr);
					EXPECT_EQ(cpu.regs[4], e.hasResult ? e.result : source);
					EXPECT_EQ(getSr(cpu) & 0x1F, 0x10u | (e.n ? 8 : 0) | (e.z ? 4 : 0));
				}
}

TEST_F(BusLogFixture, BitFieldMemoryFormsMatchTheBitModelAndTheirBusAccesses)
{
	const uint32_t ea = 0x2010;
	const OffsetChoice offsets[] = {{false, 0}, {false, 4},	 {false, 7}, {false, 31}, {true, -1},
									{true, -9}, {true, -17}, {true, 37}, {true, 100}};
	for (uint32_t op = 0; op < 8; ++op)
		for (const auto& o : offsets)
			for (const auto& w : g_widths)
			{
				SCOPED_TRACE(std::string(g_names[op]) + " offset " + std::to_string(o.value) + " width " + std::to_string(w.width));
				uint8_t mem[0x40];
				for (uint32_t i = 0; i < 0x40; ++i)
					mem[i] = static_cast<uint8_t>(i * 0x9D + 0x37 + op);
				for (uint32_t i = 0; i < 0x40; ++i)
					setByte(0x2000 + i, mem[i]);

				const uint32_t source = 0xA5A5A5A5;
				auto bytePos = [&](uint32_t _i) { return static_cast<int64_t>(ea - 0x2000) * 8 + o.value + _i; };
				const Expected e = model(
					op, w.width, static_cast<uint32_t>(o.value), source,
					[&](uint32_t _i) { return ((mem[bytePos(_i) >> 3] >> (7 - (bytePos(_i) & 7))) & 1) != 0; },
					[&](uint32_t _i, bool _v)
					{
						uint8_t& b = mem[bytePos(_i) >> 3];
						const uint8_t bit = static_cast<uint8_t>(0x80 >> (bytePos(_i) & 7));
						b = static_cast<uint8_t>(_v ? b | bit : b & ~bit);
					});

				cpu.regs[8] = ea;
				cpu.regs[2] = static_cast<uint32_t>(o.value);
				cpu.regs[3] = w.raw;
				cpu.regs[4] = source;
				setCcr(cpu, 0x13);
				run({opcode(op, 0x10), extension(o.inRegister, static_cast<uint32_t>(o.value), w.inRegister, w.raw)});
				for (uint32_t i = 0; i < 0x40; ++i)
					ASSERT_EQ(byteAt(0x2000 + i), mem[i]) << "byte " << std::hex << 0x2000 + i;
				EXPECT_EQ(cpu.regs[4], e.hasResult ? e.result : source);
				EXPECT_EQ(getSr(cpu) & 0x1F, 0x10u | (e.n ? 8 : 0) | (e.z ? 4 : 0));

				const uint32_t a = ea + static_cast<uint32_t>(o.value >> 3);
				const bool five = (o.value & 7) + w.width > 32;
				std::vector<BusLogMc68k::Access> bus{{'r', 4, a}};
				if (writes(op))
					bus.push_back({'w', 4, a});
				if (five)
				{
					bus.push_back({'r', 1, a + 4});
					if (writes(op))
						bus.push_back({'w', 1, a + 4});
				}
				EXPECT_EQ(accesses, bus);
			}
}

TEST_F(BusLogFixture, BitFieldEdgeCasesWithLiteralResults)
{
	// Offset 28, width 8 in a register: register bits 3-0, then bits 31-28.
	cpu.regs[1] = 0xB000000A;
	run({0xE9C1, 0x4708}); // bfextu d1{#28:#8},d4
	EXPECT_EQ(cpu.regs[4], 0xABu);

	// A register offset of 37 counts as 5, also in BFFFO's result.
	cpu.regs[1] = 0x00800000;
	cpu.regs[2] = 37;
	run({0xEDC1, 0x4888}); // bfffo d1{d2:#8},d4
	EXPECT_EQ(cpu.regs[4], 8u);

	// A 1-bit field holding 1: BFEXTS gives -1, BFEXTU 1, both with N.
	cpu.regs[1] = 0x80000000;
	run({0xEBC1, 0x4001}); // bfexts d1{#0:#1},d4
	EXPECT_EQ(cpu.regs[4], 0xFFFFFFFFu);
	EXPECT_EQ(getSr(cpu) & 0x0F, 0x08);
	run({0xE9C1, 0x4001});
	EXPECT_EQ(cpu.regs[4], 1u);
	EXPECT_EQ(getSr(cpu) & 0x0F, 0x08);

	// Memory offset -1, width 8: the low bit of the byte before EA, then EA's top seven bits.
	cpu.regs[8] = 0x2011;
	cpu.regs[2] = 0xFFFFFFFF;
	setByte(0x2010, 0x01);
	setByte(0x2011, 0xFE);
	run({0xE9D0, 0x4888}); // bfextu (a0){d2:#8},d4
	EXPECT_EQ(cpu.regs[4], 0xFFu);
	EXPECT_EQ(accesses.front(), (BusLogMc68k::Access{'r', 4, 0x2010}));

	// BFFFO on an empty field answers offset + width and sets Z; the memory offset is whole.
	for (uint32_t i = 0; i < 8; ++i)
		setByte(0x2000 + i, 0);
	cpu.regs[8] = 0x2004;
	cpu.regs[2] = static_cast<uint32_t>(-20);
	run({0xEDD0, 0x488C}); // bfffo (a0){d2:#12},d4
	EXPECT_EQ(cpu.regs[4], static_cast<uint32_t>(-20 + 12));
	EXPECT_EQ(getSr(cpu) & 0x0F, 0x04);

	// Offset 4, width 32: BFSET sets only the top four bits of the fifth byte.
	for (uint32_t i = 0; i < 5; ++i)
		setByte(0x2000 + i, 0);
	cpu.regs[8] = 0x2000;
	run({0xEED0, 0x0100}); // bfset (a0){#4:#0}
	EXPECT_EQ(mc.peek32(0x2000), 0x0FFFFFFFu);
	EXPECT_EQ(byteAt(0x2004), 0xF0);
	EXPECT_EQ(getSr(cpu) & 0x04, 0x04); // the field was empty before

	// BFTST ignores the fifth byte's other bits; BFINS sets Z from the inserted bits alone.
	setByte(0x2000, 0xF0);
	setByte(0x2004, 0x0F);
	mc.poke32(0x2000, 0xF0000000);
	run({0xE8D0, 0x0100}); // bftst (a0){#4:#0}
	EXPECT_EQ(getSr(cpu) & 0x04, 0x04);
	cpu.regs[4] = 0xFFFFFF00;
	cpu.regs[1] = 0xFFFFFFFF;
	run({0xEFC1, 0x4008}); // bfins d4,d1{#0:#8}
	EXPECT_EQ(cpu.regs[1], 0x00FFFFFFu);
	EXPECT_EQ(getSr(cpu) & 0x0F, 0x04);
}

TEST_F(BusLogFixture, BitFieldAddressingModesAndCycles)
{
	setByte(0x2101, 0x5C);
	// Every effective address below is 0x2100, so the long is read at 0x2101.
	const struct
	{
		uint32_t mode;
		std::vector<uint16_t> eaWords;
		uint32_t a0, d0;
		int32_t cycles;
	} cases[] = {
		{0x10, {}, 0x2100, 0, 19},
		{0x28, {0xFFC0}, 0x2140, 0, 20},					 // (-0x40,A0)
		{0x30, {0x0080}, 0x2140, 0x40, 22},					 // (-0x80,A0,D0.W)
		{0x38, {0x2100}, 0, 0, 19},							 // abs.W
		{0x39, {0x0000, 0x2100}, 0, 0, 19},					 // abs.L
		{0x3A, {0x2100 - (codeAddress + 4)}, 0, 0, 20},		 // (d16,PC): based on the displacement word
		{0x3B, {0x0000}, 0, 0x2100 - (codeAddress + 4), 22}, // (0,PC,D0.W): based on the index word
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.mode);
		cpu.regs[8] = c.a0;
		cpu.regs[0] = c.d0;
		std::vector<uint16_t> words{static_cast<uint16_t>(0xE9C0 | c.mode), 0x4208}; // bfextu <ea>{#8:#8},d4
		words.insert(words.end(), c.eaWords.begin(), c.eaWords.end());
		EXPECT_EQ(run(words), c.cycles);
		EXPECT_EQ(cpu.pc, codeAddress + 2 * static_cast<uint32_t>(words.size()));
		EXPECT_EQ(cpu.regs[4], 0x5Cu);
		EXPECT_EQ(accesses, (std::vector<BusLogMc68k::Access>{{'r', 4, 0x2101}}));
	}

	// The writing forms: base plus addend.
	cpu.regs[8] = 0x2100;
	cpu.regs[0] = 0;
	EXPECT_EQ(run({0xEAF9, 0x0208, 0x0000, 0x2100}), 24); // bfchg (0x2100).l{#8:#8}
	EXPECT_EQ(byteAt(0x2101), 0xA3);
	EXPECT_EQ(run({0xEFE8, 0x4208, 0x0000}), 22); // bfins d4,(0,a0){#8:#8}
	EXPECT_EQ(run({0xEDD0, 0x4208}), 32);		  // bfffo (a0){#8:#8},d4
	EXPECT_EQ(run({0xE8F0, 0x0208, 0x0000}), 20); // bftst (0,a0,d0.w){#8:#8}
}

TEST_F(BusLogFixture, BitFieldOpcodesWithoutAHandlerAndModelsWithout)
{
	// An, (An)+, -(An), #imm, and the PC-relative forms of the four that write.
	for (const uint16_t op : {0xE8C8, 0xE9D8, 0xEBE0, 0xEDFC, 0xEAFA, 0xECFB, 0xEEFA, 0xEFFB})
	{
		SCOPED_TRACE(op);
		EXPECT_EQ(opcodeHandlers[op], &op_Illegal);
		run({op, 0x0000});
		EXPECT_EQ(takenVector(), 4);
	}
	for (const uint32_t model : {model68000, model68010, modelScc68070})
	{
		SCOPED_TRACE(model);
		prepare(model);
		cpu.regs[4] = 0x1234;
		run({0xE9C1, 0x4008});
		EXPECT_EQ(takenVector(), 4);
		EXPECT_EQ(mc.peek32(isp - (model == model68000 ? 4 : 6)), codeAddress);
		EXPECT_EQ(cpu.regs[4], 0x1234u);
	}
}
