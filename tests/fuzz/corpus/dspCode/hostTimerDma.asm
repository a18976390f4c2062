; The host port's receive service routine echoing words, a timer counting with its interrupt,
; and a software-started DMA block copy from X to Y memory.
	org	p:$0
	jmp	start

	org	p:$18
	jsr	dmaDone		; DMA channel 0 end of transfer
	nop

	org	p:$24
	jsr	timerTick	; timer 0 compare
	nop

	org	p:$60
	jsr	receive		; host receive data
	nop

	org	p:$100
start	move	#$000040,r0	; HPCR: HEN
	movep	r0,x:$ffffc4
	move	#$000001,r0	; HCR: HRIE
	movep	r0,x:$ffffc2
	move	#$000100,r0	; TCPR
	movep	r0,x:$ffff8d
	move	#$000205,r0	; TCR: TE, TCIE, timer mode
	movep	r0,x:$ffff8f
	move	#$000020,r0	; DSR: X:$20
	movep	r0,x:$ffffef
	move	#$000040,r0	; DDR: Y:$40
	movep	r0,x:$ffffee
	move	#$00000f,r0	; DCO: 16 words
	movep	r0,x:$ffffed
	move	#$d80244,r0	; DCR: DE, DIE, software block, X to Y
	movep	r0,x:$ffffec
	andi	#$fc,mr
idle	jmp	idle

receive
	movep	x:$ffffc6,a
	movep	a,x:$ffffc7
	rti

timerTick
	move	x:$0,a
	move	#1,x0
	add	x0,a
	move	a,x:$0
	rti

dmaDone
	move	y:$40,b
	rti
