; The address sequence of an 8-point radix-2 FFT: R0 steps by N0 = 4 in reverse-carry mode
; (M0 = 0, set by the test). The DEBUG word lets the test's debugger record R0 in every pass.
	org	p:$0
	jmp	start

	org	p:$40
start	do	#8,passEnd
	dc	$000200			; DEBUG (not known to a56)
	lua	(r0)+n0,r0
passEnd
done	jmp	done
