; A software-started DMA block copy of 16 words from X:$20 to Y:$40 with its end-of-transfer
; interrupt, then a sum over the copy in a hardware loop.
	org	p:$0
	jmp	start

	org	p:$18
	jsr	dmaDone		; DMA channel 0 end of transfer
	nop

	org	p:$100
start	move	#$000020,r0	; DSR: X:$20
	movep	r0,x:$ffffef
	move	#$000040,r0	; DDR: Y:$40
	movep	r0,x:$ffffee
	move	#$00000f,r0	; DCO: 16 words
	movep	r0,x:$ffffed
	move	#$d80244,r0	; DCR: DE, DIE, software block, X to Y
	movep	r0,x:$ffffec
	andi	#$fc,mr
idle	jmp	idle

dmaDone	move	#$40,r4
	clr	a
	do	#16,sum
	move	y:(r4)+,x0
	add	x0,a
sum
	rti
