#include "dsp/core/disassembler.h"
#include "dsp/core/memory.h"
#include "dsp/core/opcodes.h"

#include <gtest/gtest.h>

namespace dsp56k
{
	namespace
	{
		const Opcodes& opcodes()
		{
			static const Opcodes o;
			return o;
		}

		struct Golden
		{
			TWord opA, opB, pc;
			const char* text;
			uint32_t words;
		};
	} // namespace

	// Words whose encodings come from a56 (the small test program) or from the instruction
	// patterns, with the text the disassembler must give for each.
	TEST(Disassembler, GoldenLines)
	{
		const Golden golden[] = {{0x000000, 0, 0, "nop  ", 1},
								 {0x200000, 0, 0, "dc      $200000", 0}, // neither an ALU operation nor a move
								 {0x202a00, 0, 0, "dc      $202a00", 0}, // IFcc without an ALU byte
								 {0x44f400, 0x123456, 0x40, "move    #>$123456,x0", 2},
								 {0x05ffa0, 0, 0x42, "move    #$ff,m0", 1},
								 {0x060a80, 0x000045, 0x43, "do      #<$a,>$46", 2},
								 {0xf598d2, 0, 0x45, "mac     y0,x0,a         x:(r0)+,x1      y:(r4)+,y1", 1},
								 {0x0af080, 0x000040, 0x46, "jmp     int_000040", 2},
								 {0x0507d0, 0, 0x100, "bcc     int_0000f0", 1}, // 9-bit displacement -16
								 {0x0c0100, 0, 0, "jmp     func_000100", 1},
								 {0x0c00ff, 0, 0, "jmp     int_0000ff", 1},
								 {0x00000f, 0x000000, 0x20, "plockr   >*", 2},
								 {0x00000f, 0xfffff0, 0x20, "plockr   >*-$10", 2},
								 {0x00000f, 0x00001a, 0x20, "plockr   >*+$1a", 2},
								 {0x44f000, 0xffff85, 0, "move    x:<<$ffff85,x0", 2},
								 {0x40f000, 0x001234, 0, "move    l:>$1234,a10", 2},
								 {0x241f00, 0, 0, "move    #$1f,x0", 1},
								 {0x000203, 0x000045, 0, "do forever,   >$46", 2},
								 {0x149840, 0, 0, "add     x0,a            x:(r0)+,x1      a,y0", 1},
								 {0x200040, 0, 0, "add     x0,a", 1}, // ALU only
								 {0x0d104a, 0x000010, 0x30, "beq     int_000040", 2},
								 {0x0af0aa, 0x001234, 0, "jeq     func_001234", 2},
								 {0x0ae0a2, 0, 0, "jne     (r0)", 1},
								 {0x0d1a4a, 0, 0, "beq     r2", 1},
								 {0x02a048, 0, 0, "teq     x0,b", 1},
								 {0x0126ba, 0, 0, "macsu   -x0,x1,b", 1}};
		Disassembler d(opcodes());
		for (const auto& g : golden)
		{
			std::string text;
			EXPECT_EQ(d.disassemble(text, g.opA, g.opB, g.pc), g.words) << std::hex << g.opA;
			EXPECT_EQ(text, g.text) << std::hex << g.opA;
		}
	}
} // namespace dsp56k
