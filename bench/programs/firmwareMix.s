| Load for the microcontroller benchmarks, entered at 0x80130 from the flash: a firmware-shaped
| main loop that never rests. Each pass copies a block with MOVEM, sums a constant table of the
| flash with (An)+ and DBRA, calls a subroutine with a stack frame, walks a small state machine
| of compares and branches, polls the serial status register (echoing what arrives), scans two
| rows of the button matrix and, every 64th pass, writes a character to the display, loads the
| LED latch and sends a word to the DSP. A periodic-timer interrupt counts ticks.
|
| Flash offset 0x10000 holds the number of host-port words to boot the DSP with, then the words
| (one long each); with 0 there is no DSP: no reset pulse, no boot, no wait for its greeting.
| RAM 0x1000 counts passes, 0x1004 ticks; an exception stops the processor.

	.include "kxBoard.inc"

	.equ PASSES, 0x1000
	.equ TICKS, 0x1004
	.equ STATE, 0x1008
	.equ BLOCK, 0x2000
	.equ COPY, 0x2100

	.text
	.globl	_start
_start:
	movea.l	#0x3F000, sp

	| every vector stops the processor, but the timer's (0x40) counts
	lea	(fault).l, a0
	suba.l	a1, a1
	move.w	#255, d7
vectors:
	move.l	a0, (a1)+
	dbra	d7, vectors
	move.l	#tick, (0x100).l

	move.w	#0x7F00, (SYNCR).l	| 16.78 MHz
	move.w	#0x000C, (SCCR1).l	| serial transmitter and receiver on

	| with a DSP: its program through the bootstrap, then its greeting
	tst.l	(DSP_WORDS).l
	beq.s	noDsp
	bsr.w	bootDsp
	bsr.w	readDspWord
noDsp:

	move.w	#0x0010, (PITR).l	| 32768 cycles
	move.w	#0x0240, (PICR).l	| level 2, vector 0x40

	move.b	#0x0F, (DDRE).l
	move.b	#0xFF, (DDRF).l		| with a DSP: boot complete
	move.b	#0x00, (DDRGP).l

	| a block of RAM to copy
	lea	(BLOCK).l, a0
	move.w	#47, d7
fill:
	move.l	d7, (a0)+
	dbra	d7, fill

	clr.l	(PASSES).l
	clr.l	(TICKS).l
	clr.l	(STATE).l
	move.w	#0x2000, sr		| interrupts on

main:
	| block copy, six registers at a time
	lea	(BLOCK).l, a0
	lea	(COPY).l, a1
	moveq	#7, d7
copy:
	movem.l	(a0)+, d0-d3/a2-a3
	movem.l	d0-d3/a2-a3, (a1)
	lea	24(a1), a1
	dbra	d7, copy

	| checksum over a constant table in the flash
	lea	(table).l, a0
	moveq	#0, d0
	move.w	#31, d7
sum:
	add.w	(a0)+, d0
	dbra	d7, sum

	| a subroutine with a stack frame
	move.l	d0, -(sp)
	bsr.w	work
	addq.l	#4, sp

	| a state machine of compares and branches
	move.l	(STATE).l, d1
	cmp.l	#0, d1
	beq.s	state0
	cmp.l	#1, d1
	beq.s	state1
	cmp.l	#2, d1
	beq.s	state2
	moveq	#0, d1
	bra.s	stateDone
state0:
	moveq	#1, d1
	bra.s	stateDone
state1:
	moveq	#2, d1
	bra.s	stateDone
state2:
	moveq	#3, d1
stateDone:
	move.l	d1, (STATE).l

	| poll the serial status a few times; echo a received byte
	moveq	#3, d7
poll:
	move.w	(SCSR).l, d1
	btst	#6, d1
	dbne	d7, poll
	beq.s	pollDone
	move.w	(SCDR).l, d1
	move.w	d1, (SCDR).l
pollDone:

	| two rows of the button matrix
	move.b	#0xFB, (PORTE0).l
	move.b	(PORTGP).l, d2
	move.b	#0xF7, (PORTE0).l
	move.b	(PORTGP).l, d3
	move.b	#0xFF, (PORTE0).l

	addq.l	#1, (PASSES).l
	move.l	(PASSES).l, d0
	andi.l	#63, d0
	bne.w	main

	| a character to the display, a column of LEDs, a word to the DSP
	move.b	#0xFF, (DDRGP).l
	move.b	#0x41, (PORTGP).l
	move.b	#0x0A, (PORTF0).l
	move.b	#0x02, (PORTF0).l
	move.b	#0x25, (PORTGP).l
	move.b	#0x80, (PORTF0).l
	move.b	#0x00, (PORTF0).l
	move.b	#0x00, (DDRGP).l
	move.l	(PASSES).l, d0
	move.b	d0, (HOST_TXL).l
	move.b	d0, (HOST_TXM).l
	move.b	d0, (HOST_TXH).l
	bra.w	main

work:
	link	a6, #-8
	move.l	8(a6), d0
	move.l	d0, -4(a6)
	lsl.l	#3, d0
	add.l	-4(a6), d0
	move.l	d0, -8(a6)
	swap	d0
	eor.l	d0, -8(a6)
	move.l	-8(a6), d0
	unlk	a6
	rts

tick:
	addq.l	#1, (TICKS).l
	rte

fault:
	stop	#0x2700

	.even
table:
	.set	i, 0
	.rept	32
	.word	(i * 1103 + 12345) & 0xFFFF
	.set	i, i + 1
	.endr

	.include "kxBoardDsp.inc"
