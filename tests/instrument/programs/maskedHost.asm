; Greets the microcontroller with one host word, then raises its interrupt mask to the top for
; good: an interrupt the microcontroller injects waits at the head of the queue for ever.
	org	p:$0
	jmp	start

	org	p:$100
start	move	#$000040,r0	; HPCR: HEN
	movep	r0,x:$ffffc4
	move	#$123456,x0
	movep	x0,x:$ffffc7
	ori	#$03,mr
idle	jmp	idle
