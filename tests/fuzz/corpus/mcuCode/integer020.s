| 68020 integer forms in a loop: long multiply and divide, bit fields, CAS, MOVEM, scaled indexes
| and memory indirection, LINK and UNLK, a jump table.
	.text
	.globl	_start
_start:
	.long	0x00008000
	.long	start
	.org	0x400
start:
	lea	0x2000, a0
	move.l	#0x12345678, (a0)
	move.l	#7, d1
loop:
	mulu.l	#0x10001, d0
	divsl.l	d1, d2:d3
	bfextu	(a0){#4:#12}, d4
	bfins	d4, (a0){#8:#8}
	bfffo	d0{#0:#32}, d5
	cas.l	d0, d1, (a0)
	movem.l	d0-d7/a0-a1, -(a7)
	movem.l	(a7)+, d0-d7/a0-a1
	move.l	(4, a0, d1.l*4), d6
	move.l	([0, a0], 8), d6
	link	a6, #-16
	unlk	a6
	and.w	#3, d1
	move.w	(table, pc, d1.w*2), d2
	jmp	(table, pc, d2.w)
table:
	.word	t0 - table, t1 - table, t0 - table, t1 - table
t0:
	addq.l	#1, d1
	bra.s	loop
t1:
	subq.l	#1, d1
	bra.s	loop
