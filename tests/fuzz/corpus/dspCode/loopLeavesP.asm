; Regression: inside a long interrupt (timer 0's compare), a DO loop whose body jumps outside P
; memory. Nothing ticks or interrupts there, so the DO's step stepped a frozen DSP for ever.
	org	p:$0
	jmp	start

	org	p:$54
	jsr	tick		; timer 0 compare
	nop

	org	p:$100
start	move	#$000010,r0	; TCPR
	move	r0,x:$ffff8d
	move	#$000005,r0	; TCSR: TE, TCIE
	move	r0,x:$ffff8f
	andi	#$fc,mr
idle	jmp	idle

tick	do	#2,tend
	jmp	$3000
tend
	rti
