; Long stretches that leave the peripherals alone (the ticks there are quiet), between reads and
; writes of a timer, the ESAI and the host port, so that every skipped tick must be caught up
; exactly: the frame-sync query answers from the clock's accumulation, the timer counts from the
; tick before its start, and the host port's interrupts come at their own ticks. Every value the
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
	move	#$ffffac,r5	; frame-sync query
	move	#$ffff90,r6	; the traced word
	move	#$ffffb5,r0	; TCR: TE0
	move	#>$000001,x0
	move	x0,x:(r0)
	move	#>$000040,x1	; HPCR: HEN
	movep	x1,x:$ffffc4
	movep	x0,x:$ffffc2	; HCR: HRIE
	move	#>37,x1
	move	x1,x:(r2)
	move	#>$000005,y1	; TCSR: TE, TCIE
	clr	a
	move	#0,r7
	andi	#$fc,mr

loop
	do	#9,body
	rep	#45
	add	x0,a
	nop
body
	jclr	#15,x:(r3),notx
	move	a,x:(r4)
notx
	move	x:(r5),b
	move	b,x:(r6)
	move	(r7)+
	move	r7,b
	jclr	#1,b1,loop
	move	y1,x:(r1)	; the timer starts, counting from the tick before
	jmp	loop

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
