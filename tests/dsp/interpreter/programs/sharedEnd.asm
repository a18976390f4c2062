; Nested loops ending on the same last instruction, a REP inside a loop, and an ENDDO that
; leaves a loop early.
	org	p:$0
	jmp	start

	org	p:$40
start	do	#3,bothEnd
	do	#4,bothEnd
	lua	(r0)+,r0
bothEnd
	do	#2,repEnd
	rep	#5
	lua	(r1)+,r1
repEnd
	do	#10,loopEnd
	lua	(r2)+,r2
	jclr	#2,r2,stay		; R2 = 4 ends the loop
	enddo
stay	nop
loopEnd
done	jmp	done
