#include "logicOpsFixture.h"

#include <string>

using namespace cpu68k;
using namespace cpu68kTest;

namespace
{
	enum Kind : uint32_t
	{
		kindArithmetic,
		kindLogical,
		kindRotateExtend,
		kindRotate,
	};

	const char* const g_names[4][2] = {{"ASR", "ASL"}, {"LSR", "LSL"}, {"ROXR", "ROXL"}, {"ROR", "ROL"}};

	struct Outcome
	{
		uint32_t result;
		uint32_t ccr;
	};

	// The instructions as the architecture defines them: count single-bit steps. ASL sets V
	// when the sign changes at any step.
	Outcome referenceShift(Kind _kind, bool _left, uint32_t _bits, uint64_t _v, uint32_t _ccr, uint32_t _count)
	{
		const uint64_t mask = (uint64_t{1} << _bits) - 1;
		const uint64_t msb = uint64_t{1} << (_bits - 1);
		bool x = (_ccr & ccrX) != 0;
		bool c = _kind == kindRotateExtend && _count == 0 ? x : false;
		bool v = false;
		for (uint32_t i = 0; i < _count; ++i)
		{
			const bool out = _left ? (_v & msb) != 0 : (_v & 1) != 0;
			uint64_t in = 0;
			if (_kind == kindArithmetic && !_left)
				in = _v & msb;
			else if (_kind == kindRotateExtend)
				in = x ? (_left ? 1 : msb) : 0;
			else if (_kind == kindRotate)
				in = out ? (_left ? 1 : msb) : 0;
			const uint64_t before = _v;
			_v = ((_left ? _v << 1 : _v >> 1) | in) & mask;
			if (_kind == kindArithmetic && _left && ((before ^ _v) & msb))
				v = true;
			c = out;
			if (_kind != kindRotate)
				x = out;
		}
		const uint32_t ccr = (x ? ccrX : 0) | ((_v & msb) ? ccrN : 0) | (_v == 0 ? ccrZ : 0) | (v ? ccrV : 0) | (c ? ccrC : 0);
		return {static_cast<uint32_t>(_v), ccr};
	}

	uint32_t sizeBitsOf(uint32_t _sizeField)
	{
		return 8u << _sizeField;
	}

	// Register form: Dx in bits 11-9 (or the count), Dy in bits 2-0.
	uint16_t registerOpcode(Kind _kind, bool _left, uint32_t _sizeField, bool _countInRegister, uint32_t _countField, uint32_t _dy)
	{
		return static_cast<uint16_t>(0xE000 | (_countField << 9) | (_left ? 0x100 : 0) | (_sizeField << 6) | (_countInRegister ? 0x20 : 0) |
									 (_kind << 3) | _dy);
	}

	// Table cycles of the register forms before any count charge: 68000 and 68020 columns.
	int32_t baseCycles(Kind _kind, bool _left, uint32_t _sizeField, bool _countInRegister, bool _is68000)
	{
		if (_is68000)
			return _sizeField == 2 ? 8 : 6;
		switch (_kind)
		{
		case kindArithmetic:
			return _left ? 8 : 6;
		case kindLogical:
			return _countInRegister ? 6 : 4;
		case kindRotateExtend:
			return 12;
		default:
			return 8;
		}
	}

	class ShiftFixture : public LogicOpsFixture
	{
	};
} // namespace

// Every instruction and size by a register count around the widths (0, 1, 31, 32, 33, 63 and
// the byte and word edges), against single-bit steps; cycles per count on both cycle models.
// Dx holds bits above the low six, which must not count.
TEST_F(ShiftFixture, RegisterCountsMatchSingleBitSteps)
{
	const uint32_t counts[] = {0, 1, 2, 7, 8, 9, 15, 16, 17, 31, 32, 33, 47, 62, 63};
	const uint32_t values[] = {0x00000000, 0xFFFFFFFF, 0x80000001, 0x4000C0A5, 0x7F3C8E41, 0x00018000};
	for (const bool is68000 : {true, false})
	{
		for (uint32_t k = 0; k < 4; ++k)
		{
			for (const bool left : {false, true})
			{
				for (uint32_t size = 0; size < 3; ++size)
				{
					for (const uint32_t count : counts)
					{
						for (const uint32_t value : values)
						{
							for (const uint32_t ccrIn : {0u, ccrX | ccrN | ccrV | ccrC})
							{
								const Kind kind = static_cast<Kind>(k);
								SCOPED_TRACE(std::string(g_names[k][left]) + " size " + std::to_string(size) + " count " +
											 std::to_string(count) + " value " + std::to_string(value) + " ccr " + std::to_string(ccrIn) +
											 (is68000 ? " 68000" : " 68020"));
								prepare(is68000 ? model68000 : model68020, static_cast<uint16_t>(0x2700 | ccrIn));
								cpu().regs[0] = value;
								cpu().regs[1] = 0x5A5A5A00 | 0xC0 | count;
								const int32_t cycles = run({registerOpcode(kind, left, size, true, 1, 0)});

								const uint32_t bits = sizeBitsOf(size);
								const uint32_t mask = bits == 32 ? 0xFFFFFFFF : (1u << bits) - 1;
								const Outcome want = referenceShift(kind, left, bits, value & mask, ccrIn, count);
								EXPECT_EQ(cpu().regs[0], (value & ~mask) | want.result);
								EXPECT_EQ(ccr(), want.ccr);
								const int32_t perCount = is68000 ? 2 : 1;
								EXPECT_EQ(cycles, baseCycles(kind, left, size, true, is68000) + perCount * static_cast<int32_t>(count));
							}
						}
					}
				}
			}
		}
	}
}

// Immediate counts 1-8 (field 0 meaning 8), the count charge coming from the table on the 68000.
TEST_F(ShiftFixture, ImmediateCountsMatchSingleBitSteps)
{
	const uint32_t values[] = {0x00000000, 0xFFFFFFFF, 0x80000081, 0x4000C0A5, 0x000000FF};
	for (const bool is68000 : {true, false})
	{
		for (uint32_t k = 0; k < 4; ++k)
		{
			for (const bool left : {false, true})
			{
				for (uint32_t size = 0; size < 3; ++size)
				{
					for (uint32_t field = 0; field < 8; ++field)
					{
						for (const uint32_t value : values)
						{
							const Kind kind = static_cast<Kind>(k);
							const uint32_t count = field ? field : 8;
							SCOPED_TRACE(std::string(g_names[k][left]) + " size " + std::to_string(size) + " #" + std::to_string(count) +
										 " value " + std::to_string(value));
							prepare(is68000 ? model68000 : model68020, 0x2710);
							cpu().regs[3] = value;
							const int32_t cycles = run({registerOpcode(kind, left, size, false, field, 3)});

							const uint32_t bits = sizeBitsOf(size);
							const uint32_t mask = bits == 32 ? 0xFFFFFFFF : (1u << bits) - 1;
							const Outcome want = referenceShift(kind, left, bits, value & mask, ccrX, count);
							EXPECT_EQ(cpu().regs[3], (value & ~mask) | want.result);
							EXPECT_EQ(ccr(), want.ccr);
							EXPECT_EQ(cycles,
									  baseCycles(kind, left, size, false, is68000) + (is68000 ? 2 * static_cast<int32_t>(count) : 0));
						}
					}
				}
			}
		}
	}
}

TEST_F(ShiftFixture, DocumentedCases)
{
	const struct
	{
		const char* name;
		uint16_t opcode;
		uint32_t d0, d1, ccrIn;
		uint32_t model;
		uint32_t wantD0, wantCcr;
		int32_t wantCycles;
	} cases[] = {
		// LSL.L D1,D0: 32 shifts the old bit 0 out; 33 leaves nothing; 64 is a count of 0.
		{"LSL.L 32", 0xE3A8, 0x00000001, 32, 0, model68020, 0, ccrX | ccrZ | ccrC, 6 + 32},
		{"LSL.L 33", 0xE3A8, 0xFFFFFFFF, 33, 0, model68020, 0, ccrZ, 6 + 33},
		{"LSL.L 64", 0xE3A8, 0x80000001, 64, ccrX | ccrC, model68020, 0x80000001, ccrX | ccrN, 6},
		// ASR.W D1,D0 by 16 fills with the sign; the upper word stays.
		{"ASR.W 16", 0xE260, 0x12348000, 16, 0, model68020, 0x1234FFFF, ccrX | ccrN | ccrC, 6 + 16},
		// ASL.B #8,D0: the byte shifted out entirely.
		{"ASL.B #8 of FF", 0xE100, 0x000000FF, 0, 0, model68020, 0, ccrX | ccrZ | ccrV | ccrC, 8},
		{"ASL.B #8 of 00", 0xE100, 0x00000000, 0, 0, model68020, 0, ccrZ, 8},
		{"ASL.W #1 of 4000", 0xE340, 0x00004000, 0, 0, model68020, 0x8000, ccrN | ccrV, 8},
		{"ASL.W #1 of C000", 0xE340, 0x0000C000, 0, 0, model68020, 0x8000, ccrX | ccrN | ccrC, 8},
		// ROL.B D1,D0 by 8: unchanged, C = bit 0; ROR.B #8: C = bit 7. X stays.
		{"ROL.B 8", 0xE338, 0x000000A5, 8, ccrX, model68020, 0xA5, ccrX | ccrN | ccrC, 8 + 8},
		{"ROR.B #8", 0xE018, 0x0000005A, 0, 0, model68020, 0x5A, 0, 8},
		// ROXL.W D1,D0 by 17: a full turn of the 17-bit ring, still charged 17.
		{"ROXL.W 17", 0xE370, 0x00001234, 17, ccrX, model68020, 0x1234, ccrX | ccrC, 12 + 17},
		{"ROXR.B #1", 0xE210, 0x00000001, 0, ccrX, model68020, 0x80, ccrX | ccrN | ccrC, 12},
		// A count of 0: operand unchanged, N and Z from it, V and C cleared, X kept.
		{"LSR.W 0", 0xE268, 0x00008000, 0, ccrX | ccrC | ccrV, model68020, 0x8000, ccrX | ccrN, 6},
		// On the 68000 the immediate count is in the table, the register count at run time.
		{"ASR.L #8 68000", 0xE080, 0x80000000, 0, 0, model68000, 0xFF800000, ccrN, 24},
		{"ASR.L D1 68000", 0xE2A0, 0x80000000, 8, 0, model68000, 0xFF800000, ccrN, 8 + 16},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.name);
		prepare(c.model, static_cast<uint16_t>(0x2700 | c.ccrIn));
		cpu().regs[0] = c.d0;
		cpu().regs[1] = c.d1;
		EXPECT_EQ(run({c.opcode}), c.wantCycles);
		EXPECT_EQ(cpu().regs[0], c.wantD0);
		EXPECT_EQ(ccr(), c.wantCcr);
	}
}

// The count register may be the destination: its old value is the count.
TEST_F(ShiftFixture, CountRegisterIsReadBeforeTheDestinationIsWritten)
{
	prepare(model68020);
	cpu().regs[2] = 0x00000004;
	run({0xE5AA}); // LSL.L D2,D2
	EXPECT_EQ(cpu().regs[2], 0x40u);
}

// Memory forms shift one word by one bit, reading and writing it at one address.
TEST_F(ShiftFixture, MemoryFormsShiftOneWordByOneBit)
{
	const struct
	{
		const char* name;
		uint16_t opcode;
		uint16_t value;
		uint32_t ccrIn;
		uint16_t want;
		uint32_t wantCcr;
	} cases[] = {
		{"ROXL.W (A0)+", 0xE5D8, 0x8001, 0, 0x0002, ccrX | ccrC},	  {"ROXR.W (A0)+", 0xE4D8, 0x0002, ccrX, 0x8001, ccrN},
		{"ASL.W (A0)+ 4000", 0xE1D8, 0x4000, 0, 0x8000, ccrN | ccrV}, {"ASR.W (A0)+", 0xE0D8, 0x8001, 0, 0xC000, ccrX | ccrN | ccrC},
		{"LSR.W (A0)+", 0xE2D8, 0x8001, 0, 0x4000, ccrX | ccrC},	  {"ROL.W (A0)+", 0xE7D8, 0x8000, ccrX, 0x0001, ccrX | ccrC},
		{"ROR.W (A0)+", 0xE6D8, 0x0001, 0, 0x8000, ccrN | ccrC},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.name);
		prepare(model68020, static_cast<uint16_t>(0x2700 | c.ccrIn));
		cpu().regs[8] = 0x4000;
		mc.rawWrite16(0x4000, c.value);
		run({c.opcode});
		EXPECT_EQ(mc.raw16(0x4000), c.want);
		EXPECT_EQ(cpu().regs[8], 0x4002u);
		EXPECT_EQ(ccr(), c.wantCcr);
		EXPECT_EQ(mc.dataReads, 1);
		EXPECT_EQ(mc.dataWrites, 1);
	}

	// ASR.W (d8,A0,D1.W) on the 68000: 8 + the indexed addend.
	prepare(model68000);
	cpu().regs[8] = 0x4000;
	cpu().regs[1] = 0x10;
	mc.rawWrite16(0x4012, 0x0004);
	EXPECT_EQ(run({0xE0F0, 0x1002}), 18);
	EXPECT_EQ(mc.raw16(0x4012), 0x0002);
}
