; A 24-step division: A1 / X0 for positive operands, the quotient in A0.
	org	p:$0
	jmp	start

	org	p:$40
start	rep	#24
	div	x0,a
done	jmp	done
