| Load for the 68k core benchmark: a checksum over a lookup table with multiplies, subroutine
| calls, shifts and block moves, repeated for ever. Each pass stores its checksum and counts
| itself; any exception stops the processor, which the benchmark reports as an error.
	.text
	.globl	_start
_start:
	.long	0x00010000		| initial supervisor stack pointer
	.long	start			| initial PC
	.rept	254
	.long	fault			| every other vector
	.endr

	.org	0x400
start:
	lea	(passes).l,a5
outer:
	lea	(table).l,a0
	lea	(buffer).l,a1
	moveq	#0,d7
	move.w	#255,d6
inner:
	move.w	(0,a0,d6.w*2),d1	| table lookup
	mulu.w	d6,d1
	add.l	d1,d7
	bsr.w	mix
	move.l	d7,(a1)+
	dbra	d6,inner

	lea	(buffer).l,a1
	lea	(copy).l,a2
	move.w	#255,d6
copyLoop:
	move.l	(a1)+,(a2)+
	dbra	d6,copyLoop

	move.l	d7,4(a5)		| checksum
	addq.l	#1,(a5)			| passes
	bra.w	outer

mix:
	move.l	d7,d2
	lsl.l	#5,d2
	eor.l	d2,d7
	move.l	d7,d2
	lsr.l	#7,d2
	eor.l	d2,d7
	rts

fault:
	stop	#0x2700

	.org	0x1000
passes:		.long	0
checksum:	.long	0
table:
	.set	i, 0
	.rept	256
	.word	(i * i * 37 + 11) & 0xFFFF
	.set	i, i + 1
	.endr
buffer:		.space	1024
copy:		.space	1024
