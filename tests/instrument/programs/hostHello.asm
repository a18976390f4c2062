; Loaded by the bootstrap over the host port: answers with one word on the host port.
	org	p:$100
start	move	#$000040,r0	; HPCR: HEN
	movep	r0,x:$ffffc4
	move	#$abcdef,x0
	movep	x0,x:$ffffc7
idle	jmp	idle
