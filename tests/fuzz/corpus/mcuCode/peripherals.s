| The on-chip modules a firmware sets up: the periodic timer at level 6, the serial interface
| receiving and transmitting by interrupt at level 4, the host port's words, the timer counter,
| then STOP until the next interrupt.
	.text
	.globl	_start
_start:
	.long	0x00008000
	.long	start
	.org	0x100
	.long	sciIrq			| vector 64
	.org	0x140
	.long	pitIrq			| vector 80
	.org	0x400
start:
	move.w	#0x7F00, (0xFFFA04).l	| SYNCR
	move.w	#0x0650, (0xFFFA22).l	| PICR: level 6, vector 0x50
	move.w	#0x0010, (0xFFFA24).l	| PITR: a short period
	move.b	#0x04, (0xFFFC04).l	| QILR: SCI at level 4
	move.b	#0x40, (0xFFFC05).l	| QIVR: vector 0x40
	move.w	#0x00AC, (0xFFFC0A).l	| SCCR1: TIE, RIE, TE, RE
	move.b	#0x00, (0xFD000).l	| ICR
	move.b	#0x12, (0xFD005).l	| TXH, TXM, TXL: one word to the DSP
	move.w	#0x3456, (0xFD006).l
	move.b	#0x92, (0xFD001).l	| CVR: host command
	move.w	(0xFFF90A).l, d4	| TCNT
	move.w	#0x2000, sr
idle:
	stop	#0x2000
	move.b	(0xFD005).l, d1		| a host word, whole
	move.w	(0xFD006).l, d1
	bra.s	idle
sciIrq:
	move.w	(0xFFFC0C).l, d0	| SCSR
	move.w	(0xFFFC0E).l, d0	| SCDR
	move.w	d0, (0xFFFC0E).l
	rte
pitIrq:
	addq.l	#1, d7
	rte
