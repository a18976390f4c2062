| Decimal arithmetic, the long multiply and divide forms, the zero-divide and CHK exceptions,
| stack frames and peripheral moves, as the assembler encodes them. Each block loads its operands
| from tables with MOVEM and leaves its results in memory; the exception handlers count in A3
| (zero divide) and A4 (CHK). Ends with STOP.
	.text
	.globl	_start
_start:
	.long	0x00008000		| initial supervisor stack pointer
	.long	start			| initial PC
	.org	0x14
	.long	zeroDivide		| vector 5
	.long	chkFailed		| vector 6

	.org	0x400
start:
	| 12345678 + 87654329 over four bytes: 00000007 with the extend set.
	lea	(bcdA+4).l,a0
	lea	(bcdB+4).l,a1
	abcd	-(a0),-(a1)
	abcd	-(a0),-(a1)
	abcd	-(a0),-(a1)
	abcd	-(a0),-(a1)
	| 00000000 - 00000000 - X: 99999999 with the extend set again.
	lea	(bcdC+4).l,a0
	lea	(bcdD+4).l,a1
	sbcd	-(a0),-(a1)
	sbcd	-(a0),-(a1)
	sbcd	-(a0),-(a1)
	sbcd	-(a0),-(a1)
	nbcd	(bcdE).l

	| ASCII "47" packed with an adjustment and unpacked back; a packed byte unpacked in memory.
	movem.l	(ascii,pc),d0
	pack	d0,d1,#0xCFD0
	unpk	d1,d2,#0x3030
	movem.l	d1-d2,(packOut).l
	lea	(packedEnd).l,a0
	lea	(unpackedEnd).l,a1
	unpk	-(a0),-(a1),#0x3030

	| Long multiply and divide.
	movem.l	(mulIn,pc),d0-d7
	mulu.l	d0,d2:d1
	muls.l	d4,d3
	divu.l	d7,d5:d6
	divsl.l	#-5,d4:d3
	muls.w	#-2,d7
	divs.w	#4,d7

	| A zero divisor and a register out of bounds, each counted by its handler.
	divu.w	#0,d0
	chk.l	#0x100,d7
	chk.w	#0x7FFF,d5

	| A frame: LINK.L, a push relative to it, UNLK.
	movem.l	(frameIn,pc),a6
	link.l	a6,#-0x20
	pea	(0x10,a6)
	movem.l	a6-a7,(frameOut).l
	unlk	a6
	movem.l	a6-a7,(frameOut+8).l

	| Peripheral moves: D0 to alternate bytes, two of them back into D5.
	lea	(movepBuf).l,a5
	movep.l	d0,(0,a5)
	movep.w	(2,a5),d5

	movem.l	d0-d7/a3-a4,(finalOut).l
	stop	#0x2700

zeroDivide:
	lea	(1,a3),a3
	rte
chkFailed:
	lea	(1,a4),a4
	rte

	.org	0x800
bcdA:	.long	0x12345678
bcdB:	.long	0x87654329
bcdC:	.long	0
bcdD:	.long	0
bcdE:	.byte	0
	.even
ascii:	.long	0x00003437
packed:	.byte	0x59
packedEnd:
	.even
mulIn:	.long	0x89ABCDEF, 0x12345678, 0, 0xFFFFFFF9, 3, 1, 0, 3
frameIn:	.long	0x11111111

	.org	0x900
packOut:	.long	0, 0
unpacked:	.word	0
unpackedEnd:
	.org	0x920
frameOut:	.long	0, 0, 0, 0
	.org	0x940
movepBuf:	.long	0, 0
	.org	0x960
finalOut:	.long	0, 0, 0, 0, 0, 0, 0, 0, 0, 0
