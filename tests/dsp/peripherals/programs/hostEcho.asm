; Host port echo: every host word comes back from the receive data service routine.
	org	p:$0
	jmp	start

	org	p:$60
	jsr	receive		; long interrupt
	nop

	org	p:$100
start	move	#$000040,r0	; HPCR: HEN
	movep	r0,x:$ffffc4
	move	#$000001,r0	; HCR: HRIE
	movep	r0,x:$ffffc2
	andi	#$fc,mr
idle	jmp	idle

receive
	movep	x:$ffffc6,a
	movep	a,x:$ffffc7
	rti
