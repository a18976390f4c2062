; Blocks the translator links: a jump back into the middle of an earlier block, a jump through
; a register, a stack-pointer move and a hardware loop whose body jumps out of it.
	org	p:$0
	jmp	start

	org	p:$100
start	move	#$200,r1
	clr	a
	move	#>$7fffff,x0
mid	tfr	x0,a
	tst	a
	move	a,x:(r1)+
	movem	p:(r1),y0
	move	#back,r2
	jmp	(r2)
back	jmp	mid
	do	#3,lend
	jmp	start
lend	jmp	start
