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

		std::string pad(std::string _s, size_t _col)
		{
			_s.resize(std::max(_s.size(), _col), ' ');
			return _s;
		}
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

namespace dsp56k
{
	TEST(Disassembler, SymbolsReplaceNumbersAndLabels)
	{
		Disassembler d(opcodes());
		EXPECT_TRUE(d.addSymbol(Disassembler::SymbolP, 0x40, "start"));
		EXPECT_FALSE(d.addSymbol(Disassembler::SymbolP, 0x40, "other")) << "the first name of an address stays";
		EXPECT_TRUE(d.addSymbol(Disassembler::SymbolP, 0x100, "main"));
		EXPECT_TRUE(d.addSymbol(Disassembler::SymbolN, 0x1f, "COUNT"));
		EXPECT_TRUE(d.addSymbol(Disassembler::SymbolN, 0x123456, "BIG"));
		EXPECT_TRUE(d.addSymbol(Disassembler::SymbolX, 0xffff85, "M_PORT"));
		EXPECT_TRUE(d.addSymbol(Disassembler::SymbolL, 0x1234, "pair"));
		EXPECT_TRUE(d.addSymbol(Disassembler::SymbolX, 0xffffe5, "M_HRX"));
		EXPECT_TRUE(d.addBitName(0xffffe5, 7, "M_HRDF"));

		const Golden golden[] = {
			{0x0af080, 0x000040, 0x46, "jmp     start", 2},
			{0x0c0100, 0, 0, "jmp     main", 1},
			{0x241f00, 0, 0, "move    #COUNT,x0", 1},
			{0x44f400, 0x123456, 0, "move    #>BIG,x0", 2},
			{0x060a80, 0x00003f, 0x10, "do      #<$a,>start", 2},
			{0x44f000, 0xffff85, 0, "move    x:<<M_PORT,x0", 2},
			{0x40f000, 0x001234, 0, "move    l:>pair,a10", 2},
			// BTST #7,X:<<$ffffe5: the bit and the register by name.
			{0x0ba527, 0, 0, "btst    #M_HRDF,x:<<M_HRX", 1},
		};
		for (const auto& g : golden)
		{
			std::string text;
			EXPECT_EQ(d.disassemble(text, g.opA, g.opB, g.pc), g.words) << std::hex << g.opA;
			EXPECT_EQ(text, g.text) << std::hex << g.opA;
		}

		std::string name;
		EXPECT_TRUE(d.getSymbol(MemArea_P, 0x40, name));
		EXPECT_EQ(name, "start");
		EXPECT_TRUE(d.getSymbol(Disassembler::MemArea_L, 0x1234, name));
		EXPECT_EQ(name, "pair");
		EXPECT_FALSE(d.getSymbol(MemArea_Y, 0x40, name));
		EXPECT_FALSE(d.getSymbol(7, 0x40, name));

		EXPECT_TRUE(d.addEquate(Disassembler::SymbolX, 0xffffe5, 0x80, "M_RENAMED"));
		std::string text;
		d.disassemble(text, 0x0ba527, 0, 0);
		EXPECT_EQ(text, "btst    #M_RENAMED,x:<<M_HRX") << "an equate of the same mask is replaced";
	}

	TEST(Disassembler, PeripheralBitComment)
	{
		Disassembler d(opcodes());
		const std::pair<TWord, const char*> equates[] = {{1, "M_BAT0"}, {2, "M_BAT1"},	  {4, "M_BAAP"},
														 {3, "M_BAT"},	{0xf00, "M_BNC"}, {0xfff000, "M_BAC"}};
		for (const auto& [mask, name] : equates)
			d.addEquate(Disassembler::SymbolX, 0xfffff6, mask, name);

		// MOVEP #>$7,X:<<$fffff6: a write of an immediate to a named register.
		Disassembler::Line line;
		EXPECT_EQ(d.disassembleLine(line, 0x08f4b6, 7, 0), 2u);
		EXPECT_EQ(line.toString(), "movep   #>$7,x:<<$fffff6");
		EXPECT_EQ(line.comment, "(bits: M_BAAP M_BAT1 M_BAT0 M_BAT=$3 M_BNC=$0 M_BAC=$0)");

		// Unnamed bits print as their number; the value 0 gives no comment.
		d.disassembleLine(line, 0x08f4b6, 0x800010, 0);
		EXPECT_EQ(line.comment, "(bits: $17 $4 M_BAT=$0 M_BNC=$0 M_BAC=$800)");
		d.disassembleLine(line, 0x08f4b6, 0, 0);
		EXPECT_EQ(line.comment, "");
		// The read direction has no comment.
		d.disassembleLine(line, 0x0874b6, 7, 0);
		EXPECT_EQ(line.comment, "");
	}

	TEST(Disassembler, ListingWithLabelsAndCallers)
	{
		Disassembler d(opcodes());
		std::string out = "untouched";
		EXPECT_FALSE(d.disassembleMemory(out, {}));
		EXPECT_EQ(out, "untouched");

		EXPECT_TRUE(d.disassembleMemory(out, std::vector<TWord>(0x200, 0)));
		EXPECT_EQ(out, "") << "zero words are never listed";

		std::vector<TWord> p(0x402, 0);
		p[0x10] = 0x0af080; // jmp $400
		p[0x11] = 0x000400;
		p[0x13] = 0x0c0013;	 // jmp <$13: an odd address below 256 gets no label
		p[0x20] = 0x0ae080;	 // jmp (r0): a register target adds nothing
		p[0x21] = 0x200000;	 // undecodable: one "dc" word
		p[0x400] = 0x0d104a; // beq *+$10 from $400
		p[0x401] = 0x000010;
		d.addSymbol(Disassembler::SymbolP, 0x13, "odd");

		EXPECT_TRUE(d.disassembleMemory(out, p));
		const std::string expected = "\n"
									 "int_000010:\n" +
									 pad("000010: jmp     func_000400", 70) + "; 0af080 000400\n" + pad("000013: jmp     odd", 70) +
									 "; 0c0013\n"
									 "\n"
									 "int_000020:\n" +
									 pad("000020: jmp     (r0)", 70) + "; 0ae080\n" + pad("000021: dc      $200000", 70) + "; 200000\n" +
									 "\n" + pad("func_000400:", 70) + "; (callers: $000010)\n" + pad("000400: beq     func_000410", 70) +
									 "; 0d104a 000010\n";
		EXPECT_EQ(out, expected);
	}

	TEST(Disassembler, BranchTargets)
	{
		struct Case
		{
			TWord opA, opB, pc, target;
		};
		const Case cases[] = {
			{0x0d104a, 0x000010, 0x30, 0x40}, // Bcc xxxx: PC-relative word
			{0x0d104a, 0xfffff0, 0x30, 0x20}, // ... backwards
			{0x0507d0, 0, 0x100, 0xf0},		  // Bcc xxx: 9-bit displacement
			{0x0c0123, 0, 0, 0x123},		  // JMP xxx
			{0x0af080, 0x1234, 0, 0x1234},	  // JMP ea, absolute
			{0x0ae0a2, 0, 0, 0xff000000},	  // Jcc (r0)
			{0x0d1a4a, 0, 0, 0xff000000},	  // Bcc Rn
			{0x0a8580, 0x000200, 0, 0x200},	  // JCLR: absolute target word
			{0x241f00, 0, 0, 0xffffffff},	  // a move does not branch
			{0x000000, 0, 0, 0xffffffff},	  // NOP
		};
		for (const auto& c : cases)
		{
			Instruction first, second;
			opcodes().getInstructionTypes(c.opA, first, second);
			EXPECT_EQ(Opcodes::getBranchTarget(first, c.opA, c.opB, c.pc), c.target) << std::hex << c.opA;
		}
	}

	TEST(Disassembler, AddSymbolsTakesUniqueLoaderNames)
	{
		Memory mem(nullptr, false);
		mem.setSymbol('P', 0x40, "start");
		mem.setSymbol('P', 0x50, "b");
		mem.setSymbol('P', 0x50, "a"); // two names: not imported
		mem.setSymbol('x', 0x10, "table");
		mem.setSymbol('N', 0x1f, "COUNT");
		mem.setSymbol('Q', 0x10, "unknown");
		mem.setSymbol('P', 0x60, "loaderName");

		Disassembler d(opcodes());
		d.addSymbol(Disassembler::SymbolP, 0x60, "peripheralName");
		EXPECT_TRUE(d.addSymbols(mem));
		EXPECT_EQ(d.getSymbols(Disassembler::SymbolP), (Disassembler::SymbolMap{{0x40, "start"}, {0x60, "peripheralName"}}));
		EXPECT_EQ(d.getSymbols(Disassembler::SymbolX), (Disassembler::SymbolMap{{0x10, "table"}}));
		EXPECT_EQ(d.getSymbols(Disassembler::SymbolN), (Disassembler::SymbolMap{{0x1f, "COUNT"}}));
		EXPECT_FALSE(d.addSymbols(mem)) << "nothing new the second time";
		EXPECT_EQ(mem.getSymbol(MemArea_P, 0x50), "a");
		EXPECT_EQ(mem.getSymbol(MemArea_Y, 0x50), "");
	}
} // namespace dsp56k
