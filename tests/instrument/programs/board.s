| A small firmware that boots the DSP the way the board expects: it pulses the DSP reset line on
| port QS, sends the host-port words that the test placed in the flash (a long count, then one long per
| 24-bit word) to the DSP's bootstrap, waits for the DSP program's first host word and transmits
| its three bytes on the serial interface, makes every port F pin an output (boot complete),
| and then echoes every received serial byte. Once it has received the end of a global dump
| request (04 F7) it also transmits the global dump the test placed in the flash; after a
| received F4 it sends the DSP the host command of vector $72, after F5 ten thousand host words.

	.include "kxBoard.inc"

	.text
	.globl	_start
_start:
	movea.l #0x3F000, sp
	move.w #0x000C, (SCCR1).l

	bsr.w bootDsp

	| the program's first word back, out on the serial interface
	bsr.w readDspWord
	move.l d0, d1
	swap d1
	move.w d1, (SCDR).l
	move.w d0, d1
	lsr.w #8, d1
	move.w d1, (SCDR).l
	andi.w #0xFF, d0
	move.w d0, (SCDR).l

	| boot complete
	move.b #0xFF, (DDRF).l

	moveq #0, d2
echo:
	move.w (SCSR).l, d0
	btst #6, d0
	beq.s echo
	move.w (SCDR).l, d0
	move.w d0, (SCDR).l
	cmp.b #0xF4, d0
	bne.s notCommand
	move.b #0xB9, (HOST_CVR).l	| HC, vector $72
notCommand:
	cmp.b #0xF5, d0
	bne.s notWords
	move.w #9999, d7
words:
	move.b #0x00, (HOST_TXH).l
	move.b #0x00, (HOST_TXM).l
	move.b d7, (HOST_TXL).l
	dbra d7, words
notWords:
	cmp.b #0xF7, d0
	bne.s notEnd
	cmp.b #0x04, d2
	bne.s notEnd
	lea (GLOBAL_DUMP).l, a0
	move.w #GLOBAL_DUMP_SIZE-1, d7
dump:
	moveq #0, d1
	move.b (a0)+, d1
	move.w d1, (SCDR).l
	dbra d7, dump
notEnd:
	move.b d0, d2
	bra.s echo

	.include "kxBoardDsp.inc"
