; Small blocks for the block scan, one per label; the test scans from the labels and checks where
; and why each block ends.

; Interrupt vectors: two words at most per block.
	org	p:$40
vecNops	nop
	nop
	nop
	nop
vecLong	move	x:$1234,a
	nop
vecJsr	jsr	handler
	nop

	org	p:$100
straight	move	#$10,r0
	add	x0,a
	tfr	a,b
	jcc	straight

masks	move	#$10,r0
	move	#$20,n1
	rts

srFirst	movec	sr,x0
	add	x0,a
	rts

andiMr	andi	#$fc,mr
	nop

mThenUse	movec	#$ff,m0
	move	x:(r1)+,a
	move	x:(r0)+,b
	nop

doLoop	do	#4,loopEnd
	nop
	add	x0,a
loopEnd	nop
	rts

repAt	rep	#3
	asl	a
	nop
	nop

pmem	movem	p:(r0),x0
	movem	x0,p:(r1)
	nop

; REP and the instruction it repeats stay in one block.
repAfterM	movec	#$3,m6
	rep	#3
	move	y:(r6)+n6,y1
	nop
repOfMovec	nop
	rep	#2
	movec	#$3,m5
	nop
repLate	nop
	rep	#2
	asl	a
	nop
	rts

twoWord	nop
	move	x:$1234,a
	nop

regJump	nop
	jmp	(r0)

bitJump	nop
	jclr	#3,x:$ffffc6,handler

handler	nop
	rts
