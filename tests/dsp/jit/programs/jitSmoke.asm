; A straight run of the instructions the translator has emitters for, then a jump back.
	org	p:$100
start	move	#$12,x0
	clr	a
	move	x0,a
	tst	a
	move	#$34,r0
	move	r0,n0
	jmp	start
