; Recursion through JSR/RTS: every level increments R1 and the recursion stops when bit 5 of R1
; becomes set (R1 = 32), so R1 = 32 - depth at the start gives that many nested calls. R2
; counts the returns that pass through the level below the deepest one.
	org	p:$0
	jmp	start

	org	p:$40
start	jsr	recurse
done	jmp	done

recurse	lua	(r1)+,r1
	jset	#5,r1,bottom
	jsr	recurse
afterCall
	lua	(r2)+,r2
bottom	rts
