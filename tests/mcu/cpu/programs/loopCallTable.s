| A counted loop that calls a subroutine per index; the subroutine builds the lookup operand
| from the index with byte moves, interpolates in a table and calls a second subroutine that
| takes the absolute value. The sum and the call count land at 0x900, then the program idles.
	.text
	.globl	_start
_start:
	.long	0x00002000		| initial supervisor stack pointer
	.long	start			| initial PC
	.org	0x400
start:
	moveq	#9,d7			| index 9 down to 0
	moveq	#0,d6			| sum
	moveq	#0,d5			| calls
	movea.l	#0x880,a1		| scratch word
loop:
	move.w	d7,d0
	bsr.w	lookup
	add.l	d0,d6
	dbf	d7,loop
	move.l	d6,(0x900).l
	move.l	d5,(0x904).l
done:
	bra.s	done

| d0.w = index -> d0.l = |table[index] + (table[index+1] - table[index]) * 0x40 / 256|
lookup:
	addq.l	#1,d5
	move.b	d0,(a1)			| high byte of the operand: the index
	move.b	#0x40,1(a1)		| low byte: the fraction
	move.w	(a1),d1
	| The core's one table-lookup form, extension 0x0180 + (Dn << 12), is what gas spells
	| tblu.l; the core interpolates it signed and without a rounding step.
	tblu.l	(table).l,d1
	move.l	d1,d0
	jsr	(absolute).l
	rts

absolute:
	tst.l	d0
	bpl.s	1f
	neg.l	d0
1:	rts

	.org	0x800
table:
	.long	100, -300, 5000, -7, 0, 123456, -123456, 1, 2, 0x7FFFFFFF, -0x80000000
