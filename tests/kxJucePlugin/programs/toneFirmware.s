| The plug-in's test firmware, entered at 0x80130 from the flash. It boots the DSP the way the
| board expects (reset pulse on port QS, the DSP program's host-port words from flash offset
| 0x10000 to the bootstrap, the program's greeting word taken), copies the single at flash offset
| 0x18400 into its edit buffer, writes a text to the display and makes every port F pin an output
| (boot complete). Then it listens to MIDI:
|   note on / note off      the DSP's tone amplitude 0.25 / 0 (a note-on of velocity 0 is a note-off)
|   F0 3E 10 dd 04 F7       the global dump of flash offset 0x18000
|   F0 3E 10 dd 00 bb pp F7 the edit buffer as a single dump with bank bb and program pp
|   F0 3E 10 dd 20 pt pg ix vl F7  edit buffer parameter pg * 128 + ix = vl
|   F0 3E 10 dd 10 20 00 ...       a 392-byte single dump into the edit buffer
| Everything else is ignored. Between serial bytes it scans panel button 0 and shows its state on
| LED 2 (lit while the button is held); LED 25 is lit from the first scan on.

	.include "kxBoard.inc"
	.equ BUTTON_STATE, 0x3400
	.equ FLASH_SINGLE, 0x98400
	.equ SINGLE, 0x3000
	.equ SINGLE_SIZE, 392
	.equ SINGLE_PARAMS, 383
	.equ SYSEX, 0x2000
	.equ SYSEX_MAX, 400

	.text
	.globl	_start
_start:
	movea.l #0x3F000, sp
	move.w #0x000C, (SCCR1).l

	bsr.w bootDsp
	bsr.w readDspWord		| the program's greeting

	| the edit buffer
	lea (FLASH_SINGLE).l, a0
	lea (SINGLE).l, a1
	move.w #SINGLE_SIZE-1, d7
copySingle:
	move.b (a0)+, (a1)+
	dbra d7, copySingle

	| boot complete, then the display text
	move.b #0xFF, (DDRF).l
	move.b #0xFF, (DDRGP).l
	moveq #0x01, d0
	bsr.w lcdCommand
	movea.l #lcdText, a0
text:
	move.b (a0)+, d0
	beq.w listen
	bsr.w lcdData
	bra.w text

listen:
	move.b #0x4F, (DDRE).l		| the row selects and LED 25
	moveq #0, d3			| bytes of the open sysex
	moveq #0, d4			| 1 inside a sysex
	moveq #0, d5			| status of the short message being read, 0 for none we take
	moveq #0, d6			| its data bytes so far
loop:
	bsr.w panel
	move.w (SCSR).l, d0
	btst #6, d0
	beq.w loop
	move.w (SCDR).l, d0
	andi.w #0xFF, d0

	cmp.b #0xF8, d0			| real-time bytes change nothing
	bhs.w loop
	cmp.b #0xF0, d0
	beq.w sysexStart
	tst.b d4
	bne.w inSysex
	btst #7, d0
	bne.w statusByte

	tst.b d5			| a data byte
	beq.w loop
	addq.b #1, d6
	cmp.b #1, d6
	bne.w secondData
	move.b d0, d2
	bra.w loop
secondData:
	moveq #0, d6
	move.b d5, d1
	andi.b #0xF0, d1
	cmp.b #0x80, d1
	beq.w noteOff
	tst.b d0
	beq.w noteOff
noteOn:
	move.b #0x20, (HOST_TXH).l
	move.b #0x00, (HOST_TXM).l
	move.b #0x00, (HOST_TXL).l
	bra.w loop
noteOff:
	move.b #0x00, (HOST_TXH).l
	move.b #0x00, (HOST_TXM).l
	move.b #0x00, (HOST_TXL).l
	bra.w loop

statusByte:
	moveq #0, d4
	moveq #0, d6
	move.b d0, d1
	andi.b #0xF0, d1
	moveq #0, d5
	cmp.b #0x80, d1
	beq.w takeStatus
	cmp.b #0x90, d1
	bne.w loop
takeStatus:
	move.b d0, d5
	bra.w loop

sysexStart:
	lea (SYSEX).l, a2
	move.b d0, (a2)+
	moveq #1, d3
	moveq #1, d4
	moveq #0, d5
	bra.w loop
inSysex:
	cmp.b #0xF7, d0
	beq.w sysexEnd
	btst #7, d0
	bne.w statusByte			| another status byte ends it unfinished
	cmp.w #SYSEX_MAX, d3
	bhs.w loop
	move.b d0, (a2)+
	addq.w #1, d3
	bra.w loop
sysexEnd:
	moveq #0, d4
	cmp.w #SYSEX_MAX, d3
	bhs.w loop
	move.b d0, (a2)+
	addq.w #1, d3
	bsr.w handleSysex
	bra.w loop

| d3 bytes at SYSEX, F0 to F7.
handleSysex:
	lea (SYSEX).l, a3
	cmp.b #0x3E, 1(a3)
	bne.w done
	cmp.b #0x10, 2(a3)
	bne.w done
	move.b 4(a3), d0
	cmp.b #0x04, d0
	beq.w sendGlobal
	cmp.b #0x00, d0
	beq.w sendSingle
	cmp.b #0x20, d0
	beq.w paramChange
	cmp.b #0x10, d0
	beq.w storeSingle
done:
	rts

sendGlobal:
	cmp.w #6, d3
	bne.w done
	lea (GLOBAL_DUMP).l, a0
	move.w #GLOBAL_DUMP_SIZE-1, d7
	bra.w transmit

sendSingle:
	cmp.w #8, d3
	bne.w done
	lea (SINGLE).l, a0
	move.b 5(a3), 5(a0)
	move.b 6(a3), 6(a0)
	| checksum: bytes 4 to 389, 7 bits
	moveq #0, d1
	lea 4(a0), a1
	move.w #385, d7
sum:
	add.b (a1)+, d1
	dbra d7, sum
	andi.b #0x7F, d1
	move.b d1, 390(a0)
	move.w #SINGLE_SIZE-1, d7
| d7 + 1 bytes from a0 to the serial interface.
transmit:
	moveq #0, d1
txWait:
	move.w (SCSR).l, d2
	btst #8, d2
	beq.w txWait
	move.b (a0)+, d1
	move.w d1, (SCDR).l
	dbra d7, txWait
	rts

paramChange:
	cmp.w #10, d3
	bne.w done
	moveq #0, d1
	move.b 6(a3), d1
	lsl.w #7, d1
	moveq #0, d2
	move.b 7(a3), d2
	add.w d2, d1
	cmp.w #SINGLE_PARAMS, d1
	bhs.w done
	lea (SINGLE+7).l, a0
	move.b 8(a3), (a0,d1.w)
	rts

storeSingle:
	cmp.w #SINGLE_SIZE, d3
	bne.w done
	cmp.b #0x20, 5(a3)
	bne.w done
	lea (SINGLE).l, a0
	move.w #SINGLE_SIZE-1, d7
copyIn:
	move.b (a3)+, (a0)+
	dbra d7, copyIn
	rts

| Row 0 of the button matrix (port E bit 2 low) on port GP's input pins; LED 2 is latched from
| port GP (column 2 in the top bits, row 0 in bit 0) on a rising edge of port F bit 7. Port E
| bit 6 drives LED 25.
panel:
	move.b #0x00, (DDRGP).l
	move.b #0xFB, (PORTE0).l
	move.b (PORTGP).l, d1
	move.b #0xFF, (DDRGP).l
	andi.b #1, d1
	cmp.b (BUTTON_STATE).l, d1
	beq.s panelDone
	move.b d1, (BUTTON_STATE).l
	ori.b #0x60, d1
	move.b d1, (PORTGP).l
	move.b #0x80, (PORTF0).l
	move.b #0x00, (PORTF0).l
panelDone:
	rts

	.include "kxBoardDsp.inc"
	.include "kxBoardLcd.inc"

lcdText:
	.asciz "OrvekFX test"
	.even
