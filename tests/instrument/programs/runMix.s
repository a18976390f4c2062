| A firmware for comparing runs of instructions with single steps, entered at 0x80130 from the
| flash: a periodic-timer interrupt every 2048 cycles that records the free-running counter, and a
| main loop that computes in RAM, records the counter, masks the interrupts across an expiry and
| lets the pending one in with a MOVE to SR, waits with STOP, polls the serial receiver and
| echoes what it finds, and writes the LED latch.
|
| RAM 0x1000 counts ticks, 0x1004 passes; 0x1100 on: the counter at each tick (64 words, round),
| 0x1200 on: the counter in the main loop (64 words, round), 0x1300 on: the bytes received.

	.include "kxBoard.inc"

	.equ TCNT, 0xFFFFF90A
	.equ TICKS, 0x1000
	.equ PASSES, 0x1004
	.equ TICK_LOG, 0x1100
	.equ MAIN_LOG, 0x1200
	.equ RECEIVED, 0x1300

	.text
	.globl	_start
_start:
	movea.l	#0x3F000, sp
	lea	(tick).l, a0
	move.l	a0, (0x100).l		| vector 0x40
	move.w	#0x7F00, (SYNCR).l
	move.w	#0x000C, (SCCR1).l	| serial transmitter and receiver on
	move.b	#0xFF, (DDRF).l
	move.b	#0xFF, (DDRGP).l
	clr.l	(TICKS).l
	clr.l	(PASSES).l
	lea	(MAIN_LOG).l, a4
	lea	(RECEIVED).l, a5
	move.w	#0x0001, (PITR).l	| 2048 cycles
	move.w	#0x0240, (PICR).l	| level 2, vector 0x40
	move.w	#0x2000, sr

main:
	| arithmetic on RAM, long enough to cross timer expiries
	lea	(0x2000).l, a0
	move.w	#40, d7
	moveq	#0, d0
sum:
	add.l	d7, d0
	move.l	d0, (a0)+
	dbra	d7, sum

	| the counter from the main loop
	move.w	(TCNT).l, (a4)+
	cmpa.l	#MAIN_LOG + 128, a4
	bne.s	logged
	lea	(MAIN_LOG).l, a4
logged:

	| an expiry while masked, taken right after the mask comes down
	move.w	#0x2700, sr
	move.w	#300, d7
masked:
	dbra	d7, masked
	move.w	#0x2000, sr
	nop

	| every fourth pass: wait for the next tick
	move.l	(PASSES).l, d1
	andi.l	#3, d1
	bne.s	noStop
	stop	#0x2000
noStop:

	| one byte from the serial line, echoed
	move.w	(SCSR).l, d1
	btst	#6, d1
	beq.s	nothing
	move.w	(SCDR).l, d1
	move.b	d1, (a5)+
	move.w	d1, (SCDR).l
nothing:

	| the LED latch now and then
	move.l	(PASSES).l, d1
	andi.l	#7, d1
	bne.s	noLeds
	move.b	d1, (PORTGP).l
	move.b	#0x80, (PORTF0).l
	move.b	#0x00, (PORTF0).l
noLeds:

	addq.l	#1, (PASSES).l
	bra.w	main

tick:
	move.l	d0, -(sp)
	move.l	a0, -(sp)
	move.l	(TICKS).l, d0
	andi.l	#63, d0
	add.l	d0, d0
	lea	(TICK_LOG).l, a0
	move.w	(TCNT).l, (0, a0, d0.l)
	addq.l	#1, (TICKS).l
	movea.l	(sp)+, a0
	move.l	(sp)+, d0
	rte
