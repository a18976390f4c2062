; Regression: inside a long interrupt, a DO loop whose body jumps outside P memory. Nothing ticks
; or interrupts there, so the DO's step stepped a frozen DSP for ever. The harness offers host
; words, which raise the receive interrupt once HRIE is set.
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

receive	do	#2,rend
	jmp	$3000
rend
	rti
