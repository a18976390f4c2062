; Programs that would make the translator keep ever more code.

; Rewrites the extension word of an instruction with a new value on every pass and runs it.
	org	p:$100
smc	move	r4,x0
	movem	x0,p:patch+1
	move	(r4)+
patch	move	#>0,r0
	jmp	smc

; Walks M0-M3 through their addressing modes: each pass adds a different step to each of R4-R7
; (linear themselves) and writes them to M0-M3.
	org	p:$200
mwalk	move	(r4)+n4
	move	(r5)+n5
	move	(r6)+n6
	move	(r7)+n7
	movec	r4,m0
	movec	r5,m1
	movec	r6,m2
	movec	r7,m3
	jmp	mwalk
