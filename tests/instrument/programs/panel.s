| A small firmware for the microcontroller board, entered at 0x80130 from the flash: it writes
| "OK" to the display, lights two LEDs through the latch, programs one flash word, holds the DSP
| in reset until button 0 is pressed, then releases it and records what it read.

	.include "kxBoard.inc"

	.text
	.globl	_start
_start:
	movea.l #0x3F000, sp
	move.b #0xFF, (DDRF).l
	move.b #0xFF, (DDRGP).l
	moveq #0x01, d0
	bsr.w lcdCommand
	moveq #0x4F, d0
	bsr.w lcdData
	moveq #0x4B, d0
	bsr.w lcdData

	| LEDs 0 and 10: column 0, rows 0 and 2
	move.b #0x25, (PORTGP).l
	move.b #0x80, (PORTF0).l
	move.b #0x00, (PORTF0).l

	| program the flash word at offset 0x7000 and read it back into RAM
	move.w #0x00AA, (0x80AAA).l
	move.w #0x0055, (0x80554).l
	move.w #0x00A0, (0x80AAA).l
	move.w #0x1200, (0x87000).l
	move.w (0x87000).l, (0x1002).l

	| hold the DSP in reset
	move.b #0x00, (PORTQS).l
	move.b #0x08, (DDRQS).l

	| wait for button 0 on row 0 of the matrix
	move.b #0x00, (DDRGP).l
	move.b #0x0F, (DDRE).l
wait:
	move.b #0xFB, (PORTE0).l
	move.b (PORTGP).l, d1
	btst #0, d1
	beq.s wait
	move.b d1, (0x1000).l

	| release the DSP and record port QS
	move.b #0x00, (DDRQS).l
	nop
	move.b (PORTQS).l, (0x1004).l
done:
	bra.s done

	.include "kxBoardLcd.inc"
