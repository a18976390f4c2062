| MIDI echo by interrupt: the receive interrupt (vector 0x40, level 4) echoes the byte while the
| main loop sleeps in STOP. Code only, loaded at 0x400; the test points vector 0x40 at rxIrq,
| which sits right after the first branch, at 0x402.
	.text
	.globl	_start
_start:
	bra.s	main
rxIrq:
	move.w	(0xFFFC0E).l, d0	| SCDR: takes the byte, clears RDRF
	move.w	d0, (0xFFFC0E).l
	rte
main:
	move.b	#0x04, (0xFFFC04).l	| QILR: SCI at level 4
	move.b	#0x40, (0xFFFC05).l	| QIVR: vector 0x40
	move.w	#0x002C, (0xFFFC0A).l	| SCCR1: RIE, TE, RE
	move.w	#0x2000, sr
idle:
	stop	#0x2000
	bra.s	idle
