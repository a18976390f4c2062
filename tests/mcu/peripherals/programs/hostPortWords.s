| Host-port words: sends two fixed 24-bit words (three byte writes, then a byte and a word
| write), raises host command 0x24, then echoes every word the DSP side delivers, plus one.
| Code only, loaded at 0x400.
	.text
	.globl	_start
_start:
	move.b	#0x00, (0xFD000).l	| ICR: HLEND clear
	move.b	#0x12, (0xFD005).l	| TXH
	move.b	#0x34, (0xFD006).l	| TXM
	move.b	#0x56, (0xFD007).l	| TXL: the word goes out
	move.b	#0xAB, (0xFD005).l
	move.w	#0xCDEF, (0xFD006).l	| TXM and TXL in one access
	move.b	#0x92, (0xFD001).l	| CVR: HC with HV 0x12
wait:
	btst	#0, (0xFD002).l	| ISR: RXDF
	beq.s	wait
	moveq	#0, d1
	move.b	(0xFD005).l, d1	| RXH
	swap	d1
	move.w	(0xFD006).l, d1	| RXM and RXL: completes the word
	addq.l	#1, d1
	move.w	d1, (0xFD006).l	| TXM, TXL
	swap	d1
	move.b	d1, (0xFD005).l	| TXH: the word goes out
	bra.s	wait
