; A program that writes over its own code while it runs: each pass stores a new word into the
; block it is executing, which must be translated again.
	org	p:$0
	jmp	start

	org	p:$100
start	move	#patch,r0
	move	#$0c0100,x0	; jmp $100
loop	movem	x0,p:(r0)
patch	nop
	jmp	loop
