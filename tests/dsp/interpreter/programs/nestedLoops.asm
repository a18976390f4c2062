; Two nested DO loops whose counts come from X:$0 (outer) and X:$1 (inner). R0 counts the
; inner body, R1 the outer one; the inner loop ends on a two-word instruction.
	org	p:$0
	jmp	start

	org	p:$40
start	do	x:$0,outerEnd
	do	x:$1,innerEnd
	lua	(r0)+,r0
	jclr	#0,x:$2,innerEnd	; never taken: X:$2 bit 0 is set by the test
innerEnd
	lua	(r1)+,r1
outerEnd
done	jmp	done
