; Counts the host words it takes by receive interrupt; the host command at $72 answers the count.
	org	p:$0
	jmp	start

	org	p:$60
	jsr	receive
	nop

	org	p:$72
	jsr	command
	nop

	org	p:$100
start	move	#$000040,r0	; HPCR: HEN
	movep	r0,x:$ffffc4
	move	#0,r1
	move	#$000001,r0	; HCR: HRIE
	movep	r0,x:$ffffc2
	andi	#$fc,mr
idle	jmp	idle

receive	movep	x:$ffffc6,a
	move	(r1)+
	rti

command	move	r1,x0
	movep	x0,x:$ffffc7
	rti
