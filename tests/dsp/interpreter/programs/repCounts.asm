; REP with immediate counts 0, 1 and 5, and with the count in a register (R4).
	org	p:$0
	jmp	start

	org	p:$40
start	rep	#0
	lua	(r0)+,r0
	rep	#1
	lua	(r1)+,r1
	rep	#5
	lua	(r2)+,r2
	rep	r4
	lua	(r3)+,r3
done	jmp	done
