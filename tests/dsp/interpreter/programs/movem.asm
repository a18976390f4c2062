; Self-modifying code: MOVEM writes a new instruction over one that has already run, and the
; second call runs the new instruction.
	org	p:$40
start	move	#$10,x0
	move	#$20,y0
	clr	a
	jsr	work
	move	#newop,r3
	nop
	movem	p:(r3),x1
	move	#target,r3
	nop
	movem	x1,p:(r3)
	jsr	work
done	jmp	done

work
target	add	x0,a
	rts

newop	add	y0,a
