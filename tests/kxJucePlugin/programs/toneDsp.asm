; The DSP program of the plug-in's test firmware, loaded from P:$0 by the bootstrap. It greets
; the microcontroller with one host word, then plays: every audio slot it transmits is the
; received input plus a square wave whose amplitude is the last host word (0 = silent). The
; wave's sign flips every 50 transmit calls.
	org	p:$0
	jmp	start

	org	p:$38
	jsr	transmit	; ESAI transmit data
	nop

	org	p:$60
	jsr	receive		; host receive data
	nop

	org	p:$100
start	move	#$000040,r0	; HPCR: HEN
	movep	r0,x:$ffffc4
	move	#$123456,x0
	movep	x0,x:$ffffc7
	move	#0,y0		; the tone's present value
	move	#50,r2		; transmit calls until its sign flips
	move	#$000200,r0	; TCCR: TDC = 1, two slots
	move	r0,x:$ffffb6
	move	#$000001,r0	; RCR: RX0
	move	r0,x:$ffffb7
	move	#$400003,r0	; TCR: TX0, TX1, TIE
	move	r0,x:$ffffb5
	move	#$000001,r0	; HCR: HRIE
	movep	r0,x:$ffffc2
	andi	#$fc,mr		; take level-2 interrupts
idle	jmp	idle

receive	movep	x:$ffffc6,y0
	rti

transmit
	move	x:$ffffa8,a
	add	y0,a
	move	a,x:$ffffa0
	move	a,x:$ffffa1
	move	(r2)-
	move	r2,b
	tst	b
	jne	same
	move	#50,r2
	move	y0,b
	neg	b
	move	b,y0
same	rti
