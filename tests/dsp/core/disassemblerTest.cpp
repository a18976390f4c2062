/*
 * Feeds 24-bit instruction words to the disassembler and compares the text, the word count and the
 * line record with fixed expectations. The tests share one opcode table, but each builds its own
 * Disassembler, so symbols added in one test do not show up in another's text. Single words come
 * first, then symbol and bit names, then a whole memory listing, and last the helpers underneath:
 * branch targets, symbol import and mnemonics. The closing test replaces fixed words by random
 * ones drawn from each opcode row and checks their length against the decoder.
 */
#include "dsp/core/disassembler.h"
#include "dsp/core/memory.h"
#include "dsp/core/opcodes.h"

#include <gtest/gtest.h>

#include <random>

namespace dsp56k
{
	namespace
	{
		// The function-local static is built on the first call and lives until the program ends,
		// so it outlasts every Disassembler that a test makes from it.
		const Opcodes& opcodes()
		{
			static const Opcodes o;
			return o;
		}

		// One expectation: opA is the instruction word, opB the word after it and pc the address
		// of opA. The field words is the count the call must return: 2 when opB belongs to the
		// instruction, 1 when it does not, and 0 when opA cannot be decoded and the text is a "dc"
		// line.
		struct Golden
		{
			TWord opA, opB, pc;
			const char* text;
			uint32_t words;
		};

		std::string pad(std::string _s, size_t _col)
		{
			// The max keeps a string longer than the column whole, where a plain resize would cut
			// it. "func_000400:" has 12 characters, so column 70 adds 58 spaces.
			_s.resize(std::max(_s.size(), _col), ' ');
			return _s;
		}
	} // namespace

	// Words whose encodings come from a56 (the small test program) or from the instruction
	// patterns, with the text the disassembler must give for each.
	TEST(Disassembler, GoldenLines)
	{
		// The text is compared exactly, including the blanks after a mnemonic without operands.
		// Generated labels change their prefix at $100: $ff gives int_0000ff and $100 gives
		// func_000100. DO prints one more than its second word, so $45 becomes $46. Relative words
		// are signed 24-bit values: $fffff0 prints as *-$10, and BEQ at $30 with $10 reaches $40.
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
		// No symbols are added, so the addresses and immediates in these rows must appear as
		// numbers or generated labels.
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
	// The DSP56300 forms that a56 cannot assemble, encoded from their instruction patterns.
	TEST(Disassembler, GoldenLinesOfDsp56300Forms)
	{
		// The loop end of DOR is relative and again one past the word: $10 prints as *+$11,
		// whereas LRA takes its word as it is, so $fffffe prints as *-$2. BRSET adds its second
		// word to pc, $100 + $20 = $120, while JCLR takes $40 as the address itself.
		const Golden golden[] = {
			{0x202a40, 0, 0, "add     x0,a            ifeq", 1},
			{0x203a40, 0, 0, "add     x0,a            ifeq.u", 1},
			{0x000212, 0, 0, "brkne  ", 1},
			{0x00030a, 0, 0, "debugeq  ", 1},
			{0x00001a, 0, 0, "trapeq  ", 1},
			{0x062391, 0x000010, 0x100, "dor     #<$123,>*+$11", 2},
			{0x000202, 0x000010, 0x100, "dor forever,   >*+$11", 2},
			{0x04c310, 0, 0, "lra     r3,r0", 1},
			{0x044058, 0xfffffe, 0x10, "lra     >*-$2,n0", 2},
			{0x043ada, 0, 0, "lua     (r2-$3),n2", 1},
			{0x044911, 0, 0, "lua     (r1)+n1,r1", 1},
			{0x0214d4, 0, 0, "move    x:(r4+$5),x0", 1},
			{0x0b718e, 0xfffff0, 0, "move    a,y:(r1-$10)", 2},
			{0x0141de, 0x000123, 0, "maci    -#>$123,y0,b", 2},
			{0x0117c0, 0, 0, "mpy     y1,#$17,a", 1},
			{0x0c1d88, 0, 0, "asl     #$4,b,a", 1},
			{0x0c1890, 0x00c008, 0, "extractu   #$c008,b,a", 2},
			{0x0c1b47, 0, 0, "insert   b1,x0,b", 1},
			{0x0c1e02, 0, 0, "clb     b,a", 1},
			{0x0c1ff1, 0, 0, "cmpu    a,b", 1},
			{0x0c1b89, 0, 0, "merge   x0,b", 1},
			{0x0bd8d0, 0, 0, "vsl     b,1,l:(r0)+", 1},
			{0x0125a0, 0, 0, "dmac    su x0,x0,b", 1},
			{0x0cff63, 0x000020, 0x100, "brset   #$3,y:<<$ffffff,func_000120", 2},
			{0x0a1285, 0x000040, 0, "jclr    #$5,$12,int_000040", 2},
			{0x061260, 0, 0, "rep     $12", 1},
			{0x020b05, 0, 0, "tcc     r3,r5", 1},
			{0x0d1f80, 0, 0, "bsr     r7", 1},
			{0x00feb9, 0, 0, "andi    #$fe,ccr", 1},
			{0x00e145, 0, 0, "movep   p:(r1),y:<<$ffff85", 1},
		};
		Disassembler d(opcodes());
		for (const auto& g : golden)
		{
			Disassembler::Line line;
			// The record has to agree with the return value and keep the inputs, because a caller
			// may hold on to the line after the call.
			EXPECT_EQ(d.disassembleLine(line, g.opA, g.opB, g.pc), g.words) << std::hex << g.opA;
			EXPECT_EQ(line.toString(), g.text) << std::hex << g.opA;
			EXPECT_EQ(line.wordCount, g.words) << std::hex << g.opA;
			EXPECT_EQ(line.pc, g.pc);
			EXPECT_EQ(line.opA, g.opA);
		}

		// The parallel halves are told apart in the line record.
		Disassembler::Line line;
		// The low byte $40 is the ADD and the upper bits are the IFEQ, so one word fills both inst
		// and instMove.
		d.disassembleLine(line, 0x202a40, 0, 0);
		EXPECT_EQ(line.inst, static_cast<uint32_t>(Add_SD));
		EXPECT_EQ(line.instMove, static_cast<uint32_t>(Ifcc));
		// The record is reused on purpose: the Ifcc left by the previous call must be overwritten,
		// with ResolveCache standing for no move half.
		d.disassembleLine(line, 0x200040, 0, 0);
		EXPECT_EQ(line.instMove, static_cast<uint32_t>(ResolveCache)) << "an ALU word without a move has no move half";
	}

	TEST(Disassembler, SymbolsReplaceNumbersAndLabels)
	{
		Disassembler d(opcodes());
		// Each kind of symbol serves its own operands: P names jump targets and loop ends, N
		// immediates, X and L memory addresses. A name in one space does not apply to the same
		// number in another.
		EXPECT_TRUE(d.addSymbol(Disassembler::SymbolP, 0x40, "start"));
		EXPECT_FALSE(d.addSymbol(Disassembler::SymbolP, 0x40, "other")) << "the first name of an address stays";
		EXPECT_TRUE(d.addSymbol(Disassembler::SymbolP, 0x100, "main"));
		EXPECT_TRUE(d.addSymbol(Disassembler::SymbolN, 0x1f, "COUNT"));
		EXPECT_TRUE(d.addSymbol(Disassembler::SymbolN, 0x123456, "BIG"));
		EXPECT_TRUE(d.addSymbol(Disassembler::SymbolX, 0xffff85, "M_PORT"));
		EXPECT_TRUE(d.addSymbol(Disassembler::SymbolL, 0x1234, "pair"));
		EXPECT_TRUE(d.addSymbol(Disassembler::SymbolX, 0xffffe5, "M_HRX"));
		EXPECT_TRUE(d.addBitName(0xffffe5, 7, "M_HRDF"));

		// The DO row shows that the name is looked up for the printed address, not for the raw
		// word: $3f + 1 = $40, which is "start".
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
		// The address $40 is named in P only, so the same address in Y must fail. The area number
		// 7 must also give false.
		EXPECT_FALSE(d.getSymbol(MemArea_Y, 0x40, name));
		EXPECT_FALSE(d.getSymbol(7, 0x40, name));

		// The mask $80 is 1 << 7, the same bit that addBitName named by its number. Unlike
		// addSymbol, where the first name stays, the later equate wins here.
		EXPECT_TRUE(d.addEquate(Disassembler::SymbolX, 0xffffe5, 0x80, "M_RENAMED"));
		std::string text;
		d.disassemble(text, 0x0ba527, 0, 0);
		EXPECT_EQ(text, "btst    #M_RENAMED,x:<<M_HRX") << "an equate of the same mask is replaced";
	}

	TEST(Disassembler, PeripheralBitComment)
	{
		Disassembler d(opcodes());
		// Masks with one bit name a flag and wider masks name a field. M_BAT overlaps M_BAT0 and
		// M_BAT1 so that one bit can show up in both ways.
		const std::pair<TWord, const char*> equates[] = {{1, "M_BAT0"}, {2, "M_BAT1"},	  {4, "M_BAAP"},
														 {3, "M_BAT"},	{0xf00, "M_BNC"}, {0xfff000, "M_BAC"}};
		for (const auto& [mask, name] : equates)
			d.addEquate(Disassembler::SymbolX, 0xfffff6, mask, name);

		// MOVEP #>$7,X:<<$fffff6: a write of an immediate to a named register.
		Disassembler::Line line;
		EXPECT_EQ(d.disassembleLine(line, 0x08f4b6, 7, 0), 2u);
		EXPECT_EQ(line.toString(), "movep   #>$7,x:<<$fffff6");
		// Set bits come first, from the highest down: 7 is 4 + 2 + 1. Then each field follows with
		// its value, even when that is zero.
		EXPECT_EQ(line.comment, "(bits: M_BAAP M_BAT1 M_BAT0 M_BAT=$3 M_BNC=$0 M_BAC=$0)");

		// Unnamed bits print as their number; the value 0 gives no comment.
		d.disassembleLine(line, 0x08f4b6, 0x800010, 0);
		// A field's value is shifted down to its lowest bit: $800010 & $fff000 is $800000, which
		// gives $800 for M_BAC. Bit 23 ($17) lies inside that field and is still listed by number,
		// since no single-bit equate names it.
		EXPECT_EQ(line.comment, "(bits: $17 $4 M_BAT=$0 M_BNC=$0 M_BAC=$800)");
		d.disassembleLine(line, 0x08f4b6, 0, 0);
		// The record still holds the comment of the previous call, so this also shows that the
		// call clears it.
		EXPECT_EQ(line.comment, "");
		// The read direction has no comment.
		d.disassembleLine(line, 0x0874b6, 7, 0);
		EXPECT_EQ(line.comment, "");
	}

	TEST(Disassembler, ListingWithLabelsAndCallers)
	{
		Disassembler d(opcodes());
		std::string out = "untouched";
		// Empty memory is the failing case, and it must leave the caller's string as it was.
		EXPECT_FALSE(d.disassembleMemory(out, {}));
		EXPECT_EQ(out, "untouched");

		// Memory that holds only zeros succeeds, and the old text is replaced by an empty listing
		// rather than appended to.
		EXPECT_TRUE(d.disassembleMemory(out, std::vector<TWord>(0x200, 0)));
		EXPECT_EQ(out, "") << "zero words are never listed";

		// The size leaves room for both words of the branch at $400. The zero words between the
		// instructions are left out of the listing.
		std::vector<TWord> p(0x402, 0);
		p[0x10] = 0x0af080; // jmp $400
		// This is the operand of the jump before it, so the listing prints it on that line and
		// does not decode it as an instruction.
		p[0x11] = 0x000400;
		p[0x13] = 0x0c0013;	 // jmp <$13: an odd address below 256 gets no label
		p[0x20] = 0x0ae080;	 // jmp (r0): a register target adds nothing
		p[0x21] = 0x200000;	 // undecodable: one "dc" word
		p[0x400] = 0x0d104a; // beq *+$10 from $400
		p[0x401] = 0x000010;
		// The name must appear in the operand of the jump, yet it does not bring a label line for
		// $13.
		d.addSymbol(Disassembler::SymbolP, 0x13, "odd");

		EXPECT_TRUE(d.disassembleMemory(out, p));
		// Even addresses below 256 that hold code get an int_ label although nothing jumps to
		// them, as $10 and $20 show. $400 gets its label and caller list from the jump at $10. The
		// branch target $410 lies past the end of the memory, so it is named in the operand but
		// has no line of its own.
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
			// Besides an address, target can be one of two markers: $ff000000 for a branch whose
			// target is in a register, and $ffffffff for no branch. Both lie above the 24-bit
			// range, so no real address can be mistaken for them.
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
			// The target depends on the decoded row, so the word has to be decoded first. Only the
			// first half is passed on.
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
		// The area letter is accepted in lower case too: this name must arrive among the X
		// symbols.
		mem.setSymbol('x', 0x10, "table");
		mem.setSymbol('N', 0x1f, "COUNT");
		mem.setSymbol('Q', 0x10, "unknown");
		mem.setSymbol('P', 0x60, "loaderName");

		Disassembler d(opcodes());
		// Added before the import, so the loader's name for $60 must not displace it.
		d.addSymbol(Disassembler::SymbolP, 0x60, "peripheralName");
		// The result tells whether anything new was taken.
		EXPECT_TRUE(d.addSymbols(mem));
		EXPECT_EQ(d.getSymbols(Disassembler::SymbolP), (Disassembler::SymbolMap{{0x40, "start"}, {0x60, "peripheralName"}}));
		EXPECT_EQ(d.getSymbols(Disassembler::SymbolX), (Disassembler::SymbolMap{{0x10, "table"}}));
		EXPECT_EQ(d.getSymbols(Disassembler::SymbolN), (Disassembler::SymbolMap{{0x1f, "COUNT"}}));
		EXPECT_FALSE(d.addSymbols(mem)) << "nothing new the second time";
		// The loader's own table still answers for the address with two names, here with "a"
		// although "b" was set first. An address without a name gives an empty string.
		EXPECT_EQ(mem.getSymbol(MemArea_P, 0x50), "a");
		EXPECT_EQ(mem.getSymbol(MemArea_Y, 0x50), "");
	}
} // namespace dsp56k

namespace dsp56k
{
	TEST(Disassembler, MnemonicsFromTheOpcodeTable)
	{
		// Conditional instructions give only the stem, to which the condition is added: "b" and
		// "eq" make "beq". Ifcc has no stem, because its text is the condition part behind the ALU
		// operation. The sign suffix of Mpysu and Macsu is not in the stem either, while the u of
		// extractu is.
		const std::pair<Instruction, const char*> names[] = {
			{Andi, "andi"},
			{Bcc_xxx, "b"},
			{Bscc_Rn, "bs"},
			{Jcc_ea, "j"},
			{Jscc_xxx, "js"},
			{Tcc_S2D2, "t"},
			{Trapcc, "trap"},
			{Trap, "trap"},
			{Brkcc, "brk"},
			{Debugcc, "debug"},
			{Mpysu, "mpy"},
			{ResolveCache, "resolvecache"},
			{Parallel, "parallel"},
			{Do_Forever, "do forever,"},
			{Dor_Forever, "dor forever,"},
			{Ifcc, ""},
			{Ifcc_U, ""},
			{Lua_Rn, "lua"},
			{Macsu, "mac"},
			{Move_xx, "move"},
			{Move_XY, "move"},
			{Movec_xx, "move"},
			{Movem_aa, "move"},
			{Movep_ppea, "movep"},
			{Move_XRnxxxx, "move"},
			{Cmp_S1S2, "cmp"},
			{Extractu_CO, "extractu"},
			{Max, "max"},
			{Abs, "abs"},
		};
		for (const auto& [inst, name] : names)
			EXPECT_STREQ(getInstructionMnemonic(inst), name) << inst;
		// InstructionCount is one past the last row, so the lookup must answer with an empty
		// string rather than read beyond the table.
		EXPECT_STREQ(getInstructionMnemonic(InstructionCount), "");

		// The position in the list is the 4-bit condition code, and a condition and its opposite
		// are 8 apart: ne is 2 and eq is 10. This is why $0d104a, ending in $a, reads as beq.
		const char* conditions = "cc ge ne pl nn ec lc gt cs lt eq mi nr es ls le";
		std::string all;
		for (uint32_t cc = 0; cc < 16; ++cc)
			all += std::string(cc ? " " : "") + getConditionName(cc);
		EXPECT_EQ(all, conditions);
	}
} // namespace dsp56k

namespace dsp56k
{
	// Words drawn from every row: the operand text reads only fields the row has (a read of any
	// other field fails its check), and the text accounts for the words the decoder gives the
	// instruction.
	TEST(Disassembler, EveryRowsWordsTakeTheDecodedLength)
	{
		Disassembler d(opcodes());
		// The fixed seed draws the same words on every run, so a failure can be repeated.
		std::mt19937 rng(39);
		for (int id = 0; id < InstructionCount; ++id)
		{
			if (id == ResolveCache || id == Parallel)
				continue;
			const auto& row = g_opcodes[id];
			uint32_t drawn = 0;
			// Many draws are rejected below, so a row gets up to 20000 tries to find 64 usable
			// words.
			for (int n = 0; n < 20000 && drawn < 64; ++n)
			{
				// Bits in mask0 must be 0 and bits in mask1 must be 1. Both sets are cleared first
				// and mask1 is then put back, which leaves just the free operand bits random.
				const TWord word = (rng() & 0xffffff & ~(row.mask0 | row.mask1)) | row.mask1;
				Instruction first, second;
				const uint32_t parts = opcodes().getInstructionTypes(word, first, second);
				// A word that fits this row's pattern can still be decoded as another row, so the
				// decoder has the last word on whether it counts.
				if (first != id && second != id)
					continue;
				if (!isNonParallelOpcode(word) && (word & 0xff) && parts != 2)
					continue; // an ALU half without a move, or the other way round
				// A move half alone has an operand text of its own, except where it moves nothing.
				if (parts == 1 && !isNonParallelOpcode(word) && (first == Move_Nop || first == Ifcc || first == Ifcc_U))
					continue;
				// The ALU byte 08 (ADD with JJJ 000) is no ALU operation to the disassembler.
				if (second == Move_Nop && (word & 0xff) == 0x08)
					continue;
				++drawn;
				std::string text;
				// The second word and pc stay fixed, since only the length is compared. A word the
				// disassembler rejects would return 0 and fail here.
				EXPECT_EQ(d.disassemble(text, word, 0x000010, 0x100), Opcodes::getInstructionLength(first, second, word))
					<< row.syntax << ": " << std::hex << word << " " << text;
			}
			// Without this check, a row whose draws were all rejected would pass without being
			// tested.
			EXPECT_GT(drawn, 0u) << row.syntax;
		}
	}
} // namespace dsp56k
