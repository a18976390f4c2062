; The DSP program of the board tests, loaded from P:$0 by the bootstrap: it greets the
; microcontroller with one host word, then returns every received audio slot on transmitter 0
; (and its double on transmitter 1) from the transmit data service routine.
	org	p:$0
	jmp	start

	org	p:$38
	jsr	transmit	; long interrupt
	nop

	org	p:$100
start	move	#$000040,r0	; HPCR: HEN
	movep	r0,x:$ffffc4
	move	#$123456,x0
	movep	x0,x:$ffffc7
	move	#$000200,r0	; TCCR: TDC = 1, two slots
	move	r0,x:$ffffb6
	move	#$000001,r0	; RCR: RX0
	move	r0,x:$ffffb7
	move	#$400003,r0	; TCR: TX0, TX1, TIE
	move	r0,x:$ffffb5
	andi	#$fc,mr		; take level-2 interrupts
idle	jmp	idle

transmit
	move	x:$ffffa8,a
	move	a,x:$ffffa0
	asl	a
	move	a,x:$ffffa1
	rti
