; Serial audio in, processed audio out, host words echoed. The receive data flag is polled; RX0
; is halved into TX0 and its negation into TX1; every waiting host word goes straight back.
; The serial port's registers lie below the short peripheral range, so they are reached through
; address registers.

	org	p:$0
	jmp	start

	org	p:$100
start
	move	#$ffffb3,r0
	move	#$ffffa8,r1
	move	#$ffffa0,r2
	move	#$ffffa1,r3
	move	#$ffffb7,r4
	move	#$ffffb5,r5
	move	#>$000001,x0
	move	x0,x:(r4)
	move	#>$000003,x0
	move	x0,x:(r5)
loop
	jclr	#8,x:(r0),host
	move	x:(r1),a
	asr	a
	move	a,x:(r2)
	neg	a
	move	a,x:(r3)
host
	jclr	#0,x:$ffffc3,loop
	movep	x:$ffffc6,x0
	movep	x0,x:$ffffc7
	jmp	loop
