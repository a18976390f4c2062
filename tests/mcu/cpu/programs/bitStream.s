| Packs seven 5-bit values into a bit stream with BFINS and reads the stream back with the other
| bit-field instructions; data moves with MOVES, a counter is swapped with CAS, bounds are
| checked with CHK2 through two vector tables (the second one installed with MOVEC), and a
| 68040 copies a block with MOVE16 (a 68020 takes the F-line exception there instead).
| Results go to `results` in the order the test reads them.
	.text
	.globl	_start
_start:
	.long	0x00002000		| initial supervisor stack pointer
	.long	start			| initial PC
	.org	0x10
	.long	failed			| illegal instruction
	.org	0x18
	.long	chkHandler		| CHK, CHK2
	.org	0x2C
	.long	lineF			| line F

	.org	0x400
start:
	moves.l	(valuesPtr).l,a0
	moves.l	(offsetsPtr).l,a2
	moves.l	(streamPtr).l,a1
	moves.l	(resultsPtr).l,a3

	| value k at bit offset 5k
	.rept	7
	moves.l	(a0)+,d0
	moves.l	(a2)+,d2
	bfins	d0,(a1){d2:#5}
	.endr

	bfextu	(a1){#4:#30},d3		| reaches into the fifth byte
	moves.l	d3,(a3)+
	bfexts	(a1){d2:#5},d4		| the last value, sign-extended
	moves.l	d4,(a3)+
	moves.l	(minusThree).l,d6
	bfextu	4(a1){d6:#8},d7		| starts in the byte before the address
	moves.l	d7,(a3)+
	bfffo	(a1){#0:#0},d5
	moves.l	d5,(a3)+
	bfchg	(a1){#12:#8}
	bftst	(a1){#0:#3}
	bfextu	d3{#2:#12},d0
	moves.l	d0,(a3)+
	bfset	d0{#28:#8}			| wraps around inside the register
	moves.l	d0,(a3)+

	moves.l	(counter).l,d1
	cas.l	d1,d3,(counter).l	| equal: the counter becomes d3
	cas.l	d1,d4,(counter).l	| unequal: d1 receives the counter
	moves.l	d1,(a3)+

	chk2.l	(bounds).l,d3		| d3 is above the bounds: CHK through the first table
	moves.l	(table2Ptr).l,d0
	movec	d0,vbr
	movec	vbr,d1
	moves.l	d1,(a3)+
	chk2.l	(bounds).l,d4		| and through the second one

	moves.l	(valuesPtr).l,a0
	moves.l	(copyPtr).l,a4
	move16	(a0)+,(a4)+
	stop	#0x2700

chkHandler:
	moves.l	d3,(chkSeen).l
	rte
chkHandler2:
	moves.l	d4,(chkSeen2).l
	rte
lineF:
	moves.l	d3,(lineFSeen).l
	stop	#0x2701
failed:
	stop	#0x2702

	.org	0x1000
valuesPtr:	.long	values
offsetsPtr:	.long	offsets
streamPtr:	.long	stream
resultsPtr:	.long	results
table2Ptr:	.long	table2
copyPtr:	.long	copy
minusThree:	.long	-3
counter:	.long	5
bounds:		.long	0, 0x1000
chkSeen:	.long	0
chkSeen2:	.long	0
lineFSeen:	.long	0
values:		.long	0x03, 0x1F, 0x02, 0x15, 0x0A, 0x1C, 0x11
offsets:	.long	0, 5, 10, 15, 20, 25, 30
stream:		.long	0, 0
results:	.space	32
copy:		.space	16

	.org	0x1800
table2:
	.space	0x10
	.long	failed			| illegal instruction
	.long	0
	.long	chkHandler2		| CHK, CHK2
	.space	0x2C - 0x1C
	.long	lineF			| line F
	.space	0x400 - 0x30
