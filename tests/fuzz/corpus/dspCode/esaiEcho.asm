; Serial audio in and out from the transmit and receive service routines, with a hardware loop
; and a repeat in the main loop: the paths an audio program takes all the time.
	org	p:$0
	jmp	start

	org	p:$38
	jsr	transmit	; long interrupt
	nop

	org	p:$100
start	move	#$000200,r0	; TCCR: TDC = 1, two slots
	move	r0,x:$ffffb6
	move	#$000001,r0	; RCR: RX0
	move	r0,x:$ffffb7
	move	#$400003,r0	; TCR: TX0, TX1, TIE
	move	r0,x:$ffffb5
	move	#$10,r1
	andi	#$fc,mr		; take level-2 interrupts
idle	do	#8,loopEnd
	move	x:(r1)+,x0
	mac	x0,x0,a
loopEnd
	rep	#4
	asr	a
	jmp	idle

transmit
	move	x:$ffffa8,a
	move	a,x:$ffffa1
	asl	a
	move	a,x:$ffffa0
	rti
