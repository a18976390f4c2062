| A firmware that works every pin of the front panel in a loop, entered at 0x80130 from the
| flash: display commands, data and both kinds of display read (with a matrix row selected and
| without), a data write while half of port GP are inputs, the LED latch strobed in the same port F
| write that ends a display cycle, LED 25 on port E, the power button's pin, scans of every row
| of the button matrix with and without port E writes between them, and the DSP reset line and
| port QS pin 6. Every read of a port goes over the bus, where the test records it.

	.include "kxBoard.inc"

	.text
	.globl	_start
_start:
	movea.l	#0x3F000, sp
	moveq	#0x40, d6		| the next character

loop:
	| display: clear, line 2, a character, entry mode, a character
	move.b	#0xFF, (DDRF).l
	move.b	#0xFF, (DDRGP).l
	move.b	#0x0F, (DDRE).l
	moveq	#0x01, d0
	bsr.w	lcdCommand
	move.b	#0xC0, d0
	bsr.w	lcdCommand
	addq.b	#1, d6
	move.b	d6, d0
	bsr.w	lcdData
	moveq	#0x06, d0
	bsr.w	lcdCommand
	move.b	#0x5A, d0
	bsr.w	lcdData

	| busy flag and address read with row 0 selected: the value stands for one instruction
	move.b	#0x00, (DDRGP).l
	move.b	#0xFB, (PORTE0).l
	move.b	#0x0C, (PORTF0).l
	move.b	#0x04, (PORTF0).l
	move.b	(PORTGP).l, d1
	move.b	(PORTGP).l, d1

	| data read with no row selected: the value stays
	move.b	#0xFF, (PORTE0).l
	move.b	#0x0E, (PORTF0).l
	move.b	#0x06, (PORTF0).l
	move.b	(PORTGP).l, d1
	move.b	(PORTGP).l, d1

	| a data write while the low half of port GP are inputs carrying row 1
	move.b	#0xF0, (DDRGP).l
	move.b	#0xF7, (PORTE0).l
	move.b	#0x35, (PORTGP).l
	move.b	#0x0A, (PORTF0).l
	move.b	#0x02, (PORTF0).l

	| the latch strobed in the write that ends a display command
	move.b	#0xFF, (DDRGP).l
	move.b	#0x45, (PORTGP).l
	move.b	#0x08, (PORTF0).l
	move.b	#0x80, (PORTF0).l
	move.b	#0x00, (PORTF0).l
	move.b	#0x3A, (PORTGP).l
	move.b	#0x80, (PORTF0).l
	move.b	#0x00, (PORTF0).l

	| LED 25 on port E pin 6, the power button on pin 5
	move.b	#0x4F, (DDRE).l
	move.b	#0x4F, (PORTE0).l
	move.b	(PORTE0).l, d1
	move.b	#0x0F, (PORTE0).l
	move.b	#0x0F, (DDRE).l
	move.b	(PORTE0).l, d1

	| every row of the matrix, several times, then reads without port E writes
	move.b	#0x00, (DDRGP).l
	moveq	#5, d7
scan:
	move.b	#0xFB, (PORTE0).l
	move.b	(PORTGP).l, d1
	move.b	#0xF7, (PORTE0).l
	move.b	(PORTGP).l, d1
	move.b	#0xFE, (PORTE0).l
	move.b	(PORTGP).l, d1
	move.b	#0xFD, (PORTE0).l
	move.b	(PORTGP).l, d1
	dbra	d7, scan
	move.b	(PORTGP).l, d1
	move.b	#0xFE, (PORTE0).l
	move.b	(PORTGP).l, d1
	move.b	(PORTGP).l, d1

	| the DSP reset line: held low with pin 6 high, then let go and read back
	move.b	#0x48, (DDRQS).l
	move.b	#0x40, (PORTQS).l
	nop
	nop
	move.b	#0x40, (DDRQS).l
	nop
	move.b	(PORTQS).l, d1
	move.b	#0x00, (PORTQS).l
	move.b	(PORTQS).l, d1

	bra.w	loop

	.include "kxBoardLcd.inc"
