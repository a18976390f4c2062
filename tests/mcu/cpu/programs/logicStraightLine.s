| Logical, single-bit, set-on-condition, shift and status-register instructions in a straight
| line, as the assembler encodes them for the 68020, ending in a privilege violation from user
| state whose handler stops the processor.
	.text
	.globl	_start
_start:
	.long	0x00002000		| initial supervisor stack pointer
	.long	start			| initial PC
	.org	0x20
	.long	privilegeHandler	| vector 8
	.org	0x400
start:
	andi.l	#0,d0
	ori.l	#0x80000001,d0
	andi.l	#0,d1
	ori.w	#33,d1
	rol.l	d1,d0			| by 33 modulo 32
	move.w	ccr,d2
	move.l	a7,usp
	move.l	usp,a0
	ori.l	#0x3000,(0x100,a0)
	ori.l	#0xF0F0F0F0,(0x5004).l
	andi.l	#0,d3
	ori.w	#0x1000,d3
	andi.l	#0,d4
	ori.l	#0xFFFF0000,d4
	and.l	([0x100,a0],d3.w*2,4),d4	| memory indirect, post-indexed
	smi	d5
	bset	#39,(0x5004).l
	bchg	d1,d0
	tas	(0x5008).l
	seq	d6
	asr.w	#4,d4
	lsl.l	#8,d3
	roxr.l	d1,d3			| by 33 modulo 33: unchanged
	eori	#0x001F,ccr
	move.w	ccr,d7
	andi	#0xDFFF,sr		| to user state
faulting:
	move.w	#0x2700,sr
privilegeHandler:
	ori.l	#0x10000,d7
	stop	#0x2700
