| MIDI echo by polling: every byte the serial interface receives goes straight back out.
| Code only, loaded at 0x400; the test sets up the stack and the vectors.
	.text
	.globl	_start
_start:
	move.w	#0x000C, (0xFFFC0A).l	| SCCR1: TE, RE
poll:
	btst	#6, (0xFFFC0D).l	| SCSR: RDRF
	beq.s	poll
	move.w	(0xFFFC0E).l, d0	| SCDR: takes the byte
	move.w	d0, (0xFFFC0E).l	| and transmits it
	bra.s	poll
