| Every exception the integer core raises by itself, each served by a handler that returns: TRAP,
| divide by zero, CHK, TRAPV, an illegal word, line A and line F, an odd address, a privileged
| instruction in user state, and trace.
	.text
	.globl	_start
_start:
	.long	0x00008000		| initial supervisor stack pointer
	.long	start			| initial PC
	.long	skip4			| bus error
	.long	skip4			| address error
	.long	skip2			| illegal instruction
	.long	skip2			| divide by zero
	.long	skip2			| CHK
	.long	skip2			| TRAPV
	.long	skip2			| privilege violation
	.long	skip2			| trace
	.long	skip2			| line A
	.long	skip2			| line F
	.org	0x80
	.long	skip2, skip2, skip2, skip2	| TRAP #0 to #3
	.org	0x400
start:
	trap	#1
	moveq	#0, d0
	divu.w	d0, d1
	move.w	#-1, d2
	chk.w	#10, d2
	move.w	#0x0002, ccr
	trapv
	.word	0x4afc			| ILLEGAL
	.word	0xa123			| line A
	.word	0xf123			| line F
	lea	0x1001, a0
	move.w	(a0), d3		| odd address
	move.w	#0x0000, sr		| user state
	move.w	#0x2700, sr		| privileged there
	bra.s	start
skip2:
	rte
skip4:
	rte
