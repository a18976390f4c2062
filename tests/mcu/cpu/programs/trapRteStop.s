| TRAP -> RTE -> STOP, then an interrupt wakes the processor and a second STOP masks it out.
	.text
	.globl	_start
_start:
vectors:
	.long	0x00002000		| initial supervisor stack pointer
	.long	start			| initial PC
	.org	0x80
	.long	trapHandler		| TRAP #0
	.org	0x100
	.long	level3Handler	| vector 64
	.org	0x400
start:
	trap	#0
	stop	#0x2000
	stop	#0x2700
trapHandler:
	rte
level3Handler:
	rte
