; The ESAI frame waits the translator fast-forwards (a BRSET and a BRCLR of SAISR's frame-sync bit
; to themselves) between stretches whose ticks are not quiet: a timer that runs over a frame or
; two in every four, and host words. A wait skips over the quiet ticks in its way; every value the
; program sees goes to an unmodelled word, X:$FFFF90, which the test traces.
	org	p:$0
	jmp	start

	org	p:$54		; timer 0 compare
	jsr	timer

	org	p:$60		; host receive data
	jsr	hostrx

	org	p:$100
start
	move	#$ffff8f,r1	; TCSR0
	move	#$ffff8d,r2	; TCPR0
	move	#$ffffb3,r3	; SAISR
	move	#$ffffa0,r4	; TX0
	move	#$ffff90,r6	; the traced word
	move	#>$000200,x0	; TCCR: two slots per frame
	move	x0,x:$ffffb6
	move	#>$000001,x0
	move	x0,x:$ffffb5	; TCR: TX0
	move	#>$000040,x1	; HPCR: HEN
	movep	x1,x:$ffffc4
	movep	x0,x:$ffffc2	; HCR: HRIE
	move	#>300,x1
	move	x1,x:(r2)
	move	#>$000005,y1	; TCSR: TE, TCIE
	move	#0,r7
	andi	#$fc,mr

frame
	dc	$04b32d,$000000	; brset #13,x:$ffffb3,* - wait while this frame's sync lasts
	dc	$04b30d,$000000	; brclr #13,x:$ffffb3,* - wait for the next frame sync
	move	x:(r3),b
	move	b,x:(r6)
	move	(r7)+
	move	r7,b
	move	b,x:(r4)
	jclr	#0,b1,frame
	jclr	#1,b1,frame
	move	y1,x:(r1)	; the timer starts, counting from the tick before
	jmp	frame

timer
	move	x:(r1),b	; its flags
	move	b,x:(r6)
	move	#0,b
	move	b,x:(r1)	; stopped
	rti

hostrx
	movep	x:$ffffc6,b
	move	b,x:(r6)
	rti
