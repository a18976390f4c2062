// Every worked example of the disassembly format, checked for text and length, once read from
// memory and once from a caller's buffer holding exactly the instruction's words.

#include "dasmTestMemory.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
	using cpu68kTest::TestMemory;

	// One row of the table: the input words with their address and model, and the exact line and
	// byte count expected for them.
	struct GoldenCase
	{
		// The same word can change meaning with this number: 0x67FF is a placeholder line for
		// model 1 and a long branch for model 4.
		uint32_t model;
		// Matters wherever a target is printed. For 0x6704 at 0x1000 the base is the address after
		// the opcode, so the target is 0x1002 + 4 = $1006.
		uint32_t pc;
		// The list only refers to its elements, and copying a row does not copy them. The rows
		// must therefore stay in static storage, because the copies that gtest keeps point back at
		// the same arrays. At least one word is needed, as caseName reads the first.
		std::initializer_list<uint16_t> words;
		// Compared character by character, including double spaces, trailing spaces and the notes
		// after a semicolon.
		const char* text;
		// Bytes consumed, not bytes listed. It can exceed the list, as for 0x0308 with one word
		// listed and 4 bytes used, or fall short of it, as for 0xF200 on model 4, which stops
		// after its 2-byte placeholder.
		uint32_t length;
	};

	// Full-format extension words used below.
	constexpr uint16_t fullPreIndexed = 0x0122;	 // [bd.w,An,D0.w],od.w
	// Bits 5-4 are 11 for a long base displacement and bits 2-0 are 011 for a long outer one. Four
	// words follow the extension word, so the LEA takes 2 + 2 + 4 + 4 = 12 bytes, and 0xFFFE0000
	// prints as -$20000.
	constexpr uint16_t fullLongBoth = 0x0133;	 // [bd.l,An,D0.w],od.l
	// Bits 7 and 6 drop the base and the index. Nothing is left to print inside parentheses, so
	// the operand text is a plain 0.
	constexpr uint16_t fullSuppressed = 0x01C0;	 // base and index suppressed, no displacement
	// The top nibble 1 selects D1, bit 11 makes it long and bits 10-9 = 10 scale it by 4. Bits 5-4
	// = 01 mean no base displacement, and bits 2-0 = 110 put the index after the indirection with
	// a word outer displacement, which gives 6 bytes in all.
	constexpr uint16_t fullPostIndexed = 0x1D16; // [An],D1.l*4,od.w
	// Bits 2-0 are 0, so there is no memory indirection and no square bracket in the text. The one
	// word that follows is the base displacement.
	constexpr uint16_t fullNoIndirect = 0x1120;	 // bd.w,An,D1.w
	// Base and index are both suppressed, bits 5-4 = 11 ask for a long displacement and bits 2-0 =
	// 001 for indirection without an outer displacement. Only the address remains inside the
	// brackets, and the LEA is 8 bytes long.
	constexpr uint16_t fullAbsolute = 0x01F1;	 // [bd.l]
	// Has the full format bit (bit 8) set but carries no displacement, so it must print like the
	// short format and use no further word. With an index register in the operand, no target
	// address is appended.
	constexpr uint16_t fullPcNoDisp = 0x0110;	 // PC,D0.w
	// The widest operand: both displacements are long and the index is D7.l scaled by 8. It takes
	// 2 + 4 + 4 = 10 bytes, so a MOVE using it for source and destination is 2 + 10 + 10 = 22
	// bytes long.
	constexpr uint16_t fullLongest = 0x7F33;	 // [bd.l,An,D7.l*8],od.l

	// Some rows are easy to misread. The sign depends on the instruction: 0xFFFC is #-$4 for ADDI
	// but #$fffc for ANDI. PC-relative operands count from their own extension word, so CMPI at
	// 0x1000 with its displacement at 0x1004 gives 0x1004 + 0x10 = $1014. Targets wrap at 32 bits:
	// 0x12 - 0x100 prints as $ffffff12. Spacing differs between formats, for example muls.l with
	// one space and mulu.l with two, and a change to either must be made here as well. New rows
	// are best added at the end, because the position of a row is part of its test name.
	const GoldenCase goldenCases[] = {
		// Entry points and table
		{4, 0x1000, {0x4E71}, "nop", 2},
		{4, 0x1000, {0x0000, 0x00FF}, "ori.b   #$ff, D0", 4},
		{4, 0x1000, {0x3040}, "movea.w D0, A0", 2},
		{4, 0x1000, {0x35C0}, "dc.w $35c0; ILLEGAL", 2},
		{4, 0x1000, {0x4AFC}, "dc.w $4afc; ILLEGAL", 2},
		{4, 0x1000, {0xF839, 0x1234, 0x5678}, "4gen    #$12345678; (2-3)", 6},
		{9, 0x1000, {0xF839, 0x1234, 0x5678}, "4gen    #$12345678; (2-3)", 6},
		{1, 0x1000, {0xF839}, "dc.w    $f839; opcode 1111", 2},
		{4, 0x1000, {0xA123}, "dc.w    $a123; opcode 1010", 2},
		{4, 0x1000, {0xF1C0}, "dc.w    $f1c0; opcode 1111", 2},

		// Operand texts
		{4, 0x1000, {0x4A6D, 0xFFFC}, "tst.w   (-$4,A5)", 4},
		{4, 0x1000, {0x4A78, 0xFFFC}, "tst.w   $fffc.w", 4},
		{4, 0x1000, {0x4AB9, 0x0012, 0x3456}, "tst.l   $123456.l", 6},
		{4, 0x1000, {0x0240, 0xFFFC}, "andi.w  #$fffc, D0", 4},
		{4, 0x1000, {0x0640, 0xFFFC}, "addi.w  #-$4, D0", 4},
		{4, 0x1000, {0x0680, 0x8000, 0x0000}, "addi.l  #-$80000000, D0", 6},
		{4, 0x1000, {0x0600, 0x0080}, "addi.b  #-$80, D0", 4},
		{4, 0x1000, {0x0640, 0x7FFF}, "addi.w  #$7fff, D0", 4},
		{4, 0x1000, {0x41FA, 0x0010}, "lea     ($10,PC), A0; ($1012)", 4},
		{4, 0x1000, {0x41FA, 0xFFFE}, "lea     (-$2,PC), A0; ($1000)", 4},
		{4, 0x1000, {0x41F3, 0x1800}, "lea     (A3,D1.l), A0", 4},
		{4, 0x1000, {0x41F3, 0x1EFE}, "lea     (-$2,A3,D1.l*8), A0", 4},
		{4, 0x1000, {0x41F6, 0x00FC}, "lea     (-$4,A6,D0.w), A0", 4},
		{4, 0x1000, {0x41F0, 0x9C00}, "lea     (A0,A1.l*4), A0", 4},
		{4, 0x1000, {0x41FB, 0x2010}, "lea     ($10,PC,D2.w), A0", 4},
		{1, 0x1000, {0x41F0, 0x9C00}, "lea     (A0,A1.l*4), A0", 4}, // the text does not depend on the model
		{4, 0x1000, {0x41F2, fullPreIndexed, 0x0010, 0xFFF0}, "lea     ([$10,A2,D0.w],-$10), A0", 8},
		{4, 0x1000, {0x41F0, fullLongBoth, 0x0001, 0x2345, 0xFFFE, 0x0000}, "lea     ([$12345,A0,D0.w],-$20000), A0", 12},
		{4, 0x1000, {0x41F0, fullSuppressed}, "lea     0, A0", 4},
		{4, 0x1000, {0x41F0, fullPostIndexed, 0xFFF8}, "lea     ([A0],D1.l*4,-$8), A0", 6},
		{4, 0x1000, {0x41F0, fullNoIndirect, 0x1000}, "lea     ($1000,A0,D1.w), A0", 6},
		{4, 0x1000, {0x41F0, fullAbsolute, 0x1234, 0x5678}, "lea     ([$12345678]), A0", 8},
		{4, 0x1000, {0x41FB, fullPcNoDisp}, "lea     (PC,D0.w), A0", 4},
		{4, 0x1000, {0x41F0, 0x0122, 0x0000, 0x0000}, "lea     ([A0,D0.w]), A0", 8}, // zero displacements count, not shown
		{4,
		 0x1000,
		 {0x2FB7, fullLongest, 0x8000, 0x0000, 0x8000, 0x0000, fullLongest, 0x8000, 0x0000, 0x8000, 0x0000},
		 "move.l  ([-$80000000,A7,D7.l*8],-$80000000), ([-$80000000,A7,D7.l*8],-$80000000)",
		 22},
		// The longest lines are exactly 80 characters.
		{4,
		 0x1000,
		 {0x48F7, 0xDBDB, fullLongest, 0x8000, 0x0000, 0x8000, 0x0000},
		 "movem.l D0-D1/D3-D4/D6-D7/A0-A1/A3-A4/A6-A7, ([-$80000000,A7,D7.l*8],-$80000000)",
		 14},
		{6,
		 0x1000,
		 {0xF237, 0xF0FF, fullLongest, 0x8000, 0x0000, 0x8000, 0x0000},
		 "fmovem.x   FP7 FP6 FP5 FP4 FP3 FP2 FP1 FP0 , ([-$80000000,A7,D7.l*8],-$80000000)",
		 14},
		{4, 0x1000, {0x70FF}, "moveq   #-$1, D0", 2},
		{4, 0x1000, {0x7080}, "moveq   #-$80, D0", 2},
		{4, 0x1000, {0x7000}, "moveq   #$0, D0", 2},
		{4, 0x1000, {0x48E7, 0x8080}, "movem.l D0/A0, -(A7)", 4},
		{4, 0x1000, {0x4CDF, 0x8080}, "movem.l (A7)+, D7/A7", 4},
		{4, 0x1000, {0x48E7, 0x0000}, "movem.l , -(A7)", 4},
		{4, 0x1000, {0x4CDF, 0xE10F}, "movem.l (A7)+, D0-D3/A0/A5-A7", 4},
		{4, 0x1000, {0x4C9F, 0x4005}, "movem.w (A7)+, D0/D2/A6", 4},
		{4, 0x1000, {0x48E7, 0xFFFE}, "movem.l D0-D7/A0-A6, -(A7)", 4},
		{4, 0x1000, {0x4CDF, 0x7FFF}, "movem.l (A7)+, D0-D7/A0-A6", 4},
		{4, 0x1000, {0x48D0, 0x5555}, "movem.l D0/D2/D4/D6/A0/A2/A4/A6, (A0)", 4},
		{4, 0x1000, {0xE8C0, 0x0820}, "bftst   D0 {D0:D0}; (2+)", 4},
		{4, 0x1000, {0xE8C0, 0x0000}, "bftst   D0 {0:32}; (2+)", 4},
		{4, 0x1000, {0xE9D0, 0x3145}, "bfextu  (A0) {5:5}, D3; (2+)", 4},
		{4, 0x1000, {0xEFC1, 0x77C8}, "bfins   D7, D1 {31:8}; (2+)", 4},
		{4, 0x1000, {0xF03F, 0xA000}, "pflushr INVALID 3f", 4},
		{4, 0x1000, {0xF000, 0xA000}, "pflushr D0", 4},

		// Integer formats
		{4, 0x1000, {0x4E75}, "rts", 2},
		{4, 0x1000, {0x4E72, 0x2700}, "stop    #$2700", 4},
		{4, 0x1000, {0x4E72, 0xA700}, "stop    #-$5900", 4},
		{4, 0x1000, {0x6704}, "beq     $1006", 2},
		{4, 0x1000, {0x6700, 0xFFFE}, "beq     $1000", 4},
		{1, 0x1000, {0x67FF}, "dc.w $67ff; ILLEGAL", 2},
		{4, 0x1000, {0x67FF, 0x0000, 0x0010}, "beq     $1012; (2+)", 6},
		{4, 0x1000, {0x60FE}, "bra     $1000", 2},
		{4, 0x1000, {0x6100, 0x0100}, "bsr     $1102", 4},
		{4, 0x10, {0x61FF, 0xFFFF, 0xFF00}, "bsr     $ffffff12; (2+)", 6},
		{4, 0x2000, {0x51C8, 0xFFFC}, "dbra    D0, $1ffe", 4},
		{4, 0x2000, {0x56C9, 0x0010}, "dbne    D1, $2012", 4},
		{4, 0x2000, {0x50CA, 0x0000}, "dbt     D2, $2002", 4},
		{4, 0x1000, {0x5E40}, "addq.w  #7, D0", 2},
		{4, 0x1000, {0x5040}, "addq.w  #8, D0", 2},
		{4, 0x1000, {0xE348}, "lsl.w   #1, D0", 2},
		{4, 0x1000, {0xE4D0}, "roxr.w  (A0)", 2},
		{4, 0x1000, {0xE3B1}, "roxl.l  D1, D1", 2},
		{4, 0x1000, {0x57C8, 0x0002}, "dbeq    D0, $1004", 4},
		{4, 0x1000, {0x57D0}, "seq     (A0)", 2},
		{2, 0x1000, {0x0C3A, 0x0012, 0x0010}, "cmpi.b  #$12, ($10,PC); (2+); ($1014)", 6},
		{1, 0x1000, {0x0C3A}, "dc.w $0c3a; ILLEGAL", 2},
		{4, 0x1000, {0x4A48}, "tst.w   A0; (2+)", 2},
		{1, 0x1000, {0x4A48}, "dc.w $4a48; ILLEGAL", 2},
		{4, 0x1000, {0x4A08}, "dc.w $4a08; ILLEGAL", 2},
		{4, 0x1000, {0x4E7A, 0x0801}, "movec VBR, D0; (1+)", 4},
		{4, 0x1000, {0x4E7B, 0x8002}, "movec A0, CACR; (2+)", 4},
		{4, 0x1000, {0x4E7B, 0x0123}, "movec D0, $123; (?)", 4},
		{1, 0x1000, {0x4E7A}, "dc.w $4e7a; ILLEGAL", 2},
		{4, 0x1000, {0x4E4F}, "trap    #$f", 2},
		{2, 0x1000, {0x484F}, "bkpt #7; (1+)", 2},
		{4, 0x1000, {0x4E74, 0xFFFC}, "rtd     #-$4; (1+)", 4},
		{4, 0x1000, {0x4E56, 0xFFF0}, "link    A6, #-$10", 4},
		{4, 0x1000, {0x480E, 0xFFFF, 0x0000}, "link    A6, #-$10000; (2+)", 6},
		{4, 0x1000, {0x023C, 0x00FE}, "andi    #$fe, CCR", 4},
		{4, 0x1000, {0x007C, 0x0700}, "ori     #$700, SR", 4},
		{4, 0x1000, {0x0810, 0x0003}, "btst    #$3, (A0)", 4},
		{4, 0x1000, {0x0308}, "movep.w ($0,A0), D1", 4}, // the displacement word counts even when missing from the list
		{4, 0x1000, {0x03C9, 0x0010}, "movep.l D1, ($10,A1)", 4},
		{4, 0x1000, {0xC342}, "exg     D1, D2", 2},
		{4, 0x1000, {0xC38A}, "exg     D1, A2", 2},
		{4, 0x1000, {0xD34A}, "addx.w  -(A2), -(A1)", 2},
		{4, 0x1000, {0x0E50, 0x9800}, "moves.w A1, (A0); (1+)", 4},
		{4, 0x1000, {0x0E90, 0x1000}, "moves.l (A0), D1; (1+)", 4},
		{4, 0x1000, {0x50FA, 0x1234}, "trapt   #$1234; (2+)", 4},
		{4, 0x1000, {0x57FC}, "trapeq; (2+)", 2},
		{4, 0x1000, {0x06D0, 0x0003}, "callm   #$3, (A0); (2)", 4},
		{6, 0x1000, {0x06D0}, "dc.w $06d0; ILLEGAL", 2},
		{4, 0x1000, {0x06C8}, "rtm     A0; (2+)", 2},
		{4, 0x1000, {0x0CD0, 0x0081}, "cas.w   D1, D2, (A0); (2+)", 4},
		{4, 0x1000, {0x0EFC, 0x8001, 0x9082}, "cas2.l  D1:D2, D0:D2, (A0):(A1); (2+)", 6},
		{4, 0x1000, {0x02D0, 0x9800}, "chk2.w  (A0), A1; (2+)", 4},
		{4, 0x1000, {0x04D0, 0x1000}, "cmp2.l  (A0), D1; (2+)", 4},
		{4, 0x1000, {0x4C00, 0x1C02}, "muls.l D0, D2:D1; (2+)", 4},
		{4, 0x1000, {0x4C00, 0x1001}, "mulu.l  D0, D1; (2+)", 4},
		{4, 0x1000, {0x4C40, 0x1C02}, "divs.l  D0, D2:D1; (2+)", 4},
		{4, 0x1000, {0x4C40, 0x1802}, "divsl.l D0, D2:D1; (2+)", 4},
		{4, 0x1000, {0x4C40, 0x1001}, "divu.l  D0, D1; (2+)", 4},
		{4, 0x1000, {0x8349, 0x0030}, "pack    -(A1), -(A1), #$30; (2+)", 4},
		{4, 0x1000, {0x8581, 0x3030}, "unpk    D1, D2, #$3030; (2+)", 4},
		{4, 0x1000, {0x49C3}, "extb.l  D3; (2+)", 2},
		{1, 0x1000, {0x49C3}, "dc.w $49c3; ILLEGAL", 2},
		{4, 0x1000, {0x44FC, 0x0015}, "move    #$15, CCR", 4},
		{4, 0x1000, {0x1039, 0x00AB, 0xCDEF}, "move.b  $abcdef.l, D0", 6},

		// F-line formats
		{5, 0x1000, {0xF200, 0x0422}, "fadd.x   FP1, FP0", 4},
		{9, 0x1000, {0xF200, 0x0422}, "fadd.x   FP1, FP0", 4},
		{4, 0x1000, {0xF200, 0x0422}, "dc.w    $f200; opcode 1111", 2},
		{1, 0x1000, {0xF200, 0x0422}, "dc.w    $f200; opcode 1111", 2},
		{6, 0x1000, {0xF227, 0xE003}, "fmovem.x   FP0 FP1 , -(A7)", 4},
		{6, 0x1000, {0xF21F, 0xD0FF}, "fmovem.x   (A7)+, FP7 FP6 FP5 FP4 FP3 FP2 FP1 FP0 ", 4},
		{6, 0x1000, {0xF200, 0xA800}, "fmovem.l   /fpsr, D0", 4},
		{6, 0x1000, {0xF210, 0x9C00}, "fmovem.l   (A0), fpcr/fpsr/fpiar", 4},
		{6, 0x1000, {0xF200, 0x0405}, "FPU (?).x   FP1, FP0", 4},
		{6, 0x1000, {0xF23C, 0x4422, 0x3F80, 0x0000}, "fadd.s   #$3f800000, FP0", 8}, // immediates are always long
		{6, 0x1000, {0xF200, 0x5C32}, "fmovecr   #$32, fp0", 4},
		{6, 0x1000, {0xF210, 0x6C7F}, "fmove.p   FP0, (A0) {#-1}", 4},
		{6, 0x1000, {0xF210, 0x7C50}, "fmove.p   FP0, (A0) {D5}", 4},
		{6, 0x1000, {0xF210, 0x6480}, "fmove.s   FP1, (A0)", 4},
		{6, 0x1000, {0xF200, 0x2000}, "FPU (?) ", 4},
		{9, 0x1000, {0xF500}, "pflushn(A0)", 2},
		{9, 0x1000, {0xF50A}, "pflush(A2)", 2},
		{9, 0x1000, {0xF510}, "pflushan", 2},
		{9, 0x1000, {0xF518}, "pflusha", 2},
		{4, 0x1000, {0xF500}, "dc.w    $f500; opcode 1111", 2},
		{9, 0x1000, {0xF4D9}, "cinva   3; (4)", 2},
		{9, 0x1000, {0xF48A}, "cinvl   2, (A2); (4)", 2},
		{9, 0x1000, {0xF400}, "cinv (illegal scope); (4)", 2},
		{9, 0x1000, {0xF470}, "cpushp  1, (A0); (4)", 2},
		{9, 0x1000, {0xF620, 0x9000}, "move16  (A0)+, (A1)+; (4)", 4},
		{9, 0x1000, {0xF601, 0x0000, 0x1000}, "move16  (A1)+, #$1000; (4)", 6},
		{9, 0x1000, {0xF619, 0x0000, 0x1000}, "move16  #$1000, (A1); (4)", 6},
		{4, 0x1000, {0xF281, 0x0000, 0x0010, 0x0004}, "1beq    #$4; 1012 (extension = 0) (2-3)", 8},
		{4, 0x1000, {0xF2C1, 0x0007, 0x0000, 0x0100, 0x0000}, "1beq    #$0; 1102 (extension = 7) (2-3)", 10},
		{4, 0x1000, {0xF24A, 0x000E, 0x0005, 0xFFFE, 0x0001}, "1dbne   D2,#$1; 1000 (extension = 5) (2-3)", 10},
		{4, 0x1000, {0xF250, 0x0001, 0x0002}, "1seq    (A0); (extension = 2) (2-3)", 6},
		{4, 0x1000, {0xF27C, 0x000F, 0x0003}, "1trapt   ; (extension = 3) (2-3)", 6},
		{4, 0x1000, {0xF27A, 0x0001, 0x0000, 0x1234}, "1trapeq   #$1234; (extension = 0) (2-3)", 8},
		{4, 0x1000, {0xF350}, "frestore (A0)", 2},
		{4, 0x1000, {0xF510}, "dc.w    $f510; opcode 1111", 2},
		{4, 0x1000, {0xF750}, "3restore (A0); (2-3)", 2},
		{4, 0x1000, {0xF710}, "3save   (A0); (2-3)", 2},
		{4, 0x1000, {0xF310}, "fsave   (A0)", 2},
		{1, 0x1000, {0xF310}, "dc.w    $f310; opcode 1111", 2},
		{4, 0x1000, {0xF010, 0x4200}, "pmove  tc, (A0)", 4},
		{4, 0x1000, {0xF010, 0x4000}, "pmove  (A0), tc", 4},
		{4, 0x1000, {0xF010, 0x4D00}, "pmovefd  (A0), crp", 4},
		{4, 0x1000, {0xF010, 0x6200}, "pmove  mmusr, (A0)", 4},
		{4, 0x1000, {0xF010, 0x2210}, "pload  #16, (A0)", 4},
		{4, 0x1000, {0xF010, 0x2010}, "pload  (A0), #16", 4},
		{4, 0x1000, {0xF010, 0x3030}, "pflushr 10, 1, (A0)", 4},
		{4, 0x1000, {0xF010, 0x8205}, "ptest #5, (A0)", 4},
		{4, 0x1000, {0xF010, 0xE000}, "pmove [unknown form] (A0)", 4},
		{4, 0x1000, {0xF083, 0x0010}, "pblc 1012", 4},
		{4, 0x1000, {0xF0C2, 0x0001, 0x0000}, "pbls 11002", 6},
		{4, 0x1000, {0xF048, 0x0001, 0xFFFC}, "pbbc ffe", 6},
		{4, 0x1000, {0xF050}, "MMU 001 group", 2},
		{1, 0x1000, {0xF050}, "MMU 001 group", 2},
	};

	// Found by gtest through argument-dependent lookup, so it has to stay in the namespace of
	// GoldenCase. Without it a failing row would be shown as raw bytes.
	void PrintTo(const GoldenCase& c, std::ostream* os)
	{
		*os << "model " << c.model << " \"" << c.text << "\"";
	}

	// Empty on purpose; it only ties the parameter type to the TEST_P below.
	class DasmGolden : public testing::TestWithParam<GoldenCase>
	{
	};

	// Runs a row through both entry points and holds both results to the same text and length. The
	// checks are all EXPECT, so a failure in the memory half does not hide the result of the
	// buffer half.
	TEST_P(DasmGolden, textAndLengthFromMemoryAndFromBuffer)
	{
		const GoldenCase& c = GetParam();
		// The words are placed at the row's own address, since the disassembler fetches from the
		// pc it is given. Addresses beyond them read as 0.
		TestMemory memory(c.pc, c.words);

		// The marker text makes a call that writes nothing fail with a readable mismatch instead
		// of comparing uninitialised characters.
		char fromMemory[cpu68k::dasmTextCapacity] = "untouched";
		const uint32_t memoryLength = cpu68k::disassemble(fromMemory, c.pc, c.model, memory);
		EXPECT_EQ(std::string(fromMemory), c.text);
		EXPECT_EQ(memoryLength, c.length);
		// Holds for the widest rows too: the ones marked as longest in the table reach exactly 80
		// characters, so a wider format would show up here.
		EXPECT_LE(std::string(fromMemory).size(), cpu68k::dasmMaxLineLength);

		// The buffer holds the listed words, padded to the instruction's length where a case lists
		// fewer (the missing words read as 0, as from memory).
		std::vector<uint8_t> bytes = memory.bytes();
		// Only ever lengthens. Without the padding, a fetch past the last listed word would make
		// the buffer call return 0 and leave the text alone, whereas the memory call sees zeros.
		// Listed words beyond the instruction's length are kept and must not affect the result.
		if (bytes.size() < c.length)
			bytes.resize(c.length, 0);
		char fromBuffer[cpu68k::dasmTextCapacity] = "untouched";
		// The buffer itself has no address, so the pc is passed separately; branch and PC-relative
		// targets are computed from it.
		const uint32_t bufferLength = cpu68k::disassembleRaw(fromBuffer, c.pc, bytes.data(), bytes.size(), c.model);
		EXPECT_EQ(std::string(fromBuffer), c.text);
		EXPECT_EQ(bufferLength, c.length);
	}

	// Gtest accepts only letters, digits and underscores here and requires each name to be unique,
	// which rules out using the expected text.
	std::string caseName(const testing::TestParamInfo<GoldenCase>& info)
	{
		char name[64];
		// The first row becomes m4_4e71_0. Model and opcode alone are not enough, as 0x41FA occurs
		// twice for model 4, so the index tells such rows apart.
		snprintf(name, sizeof(name), "m%u_%04x_%zu", info.param.model, *info.param.words.begin(), info.index);
		return name;
	}

	// ValuesIn copies the rows, which is why the word lists depend on goldenCases living as long
	// as the program. Inserting a row in the middle renumbers the names of the rows after it, and
	// with them any test filter that uses those names.
	INSTANTIATE_TEST_SUITE_P(Examples, DasmGolden, testing::ValuesIn(goldenCases), caseName);
} // namespace
