; Regression: a REP of a read outside memory. Every repetition wrote a
; log line, so one step of the DSP took minutes.
	org	p:$0
	move	#$900000,r0
	move	#$00ffff,x0
loop	rep	x0
	move	x:(r0),a
	jmp	loop
