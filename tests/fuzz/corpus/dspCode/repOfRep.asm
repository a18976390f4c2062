; Regression: REPs repeating REPs multiply their counts (here 4095^3 instructions in one step of
; the DSP, 2^48 with counts from registers).
	org	p:$0
loop	rep	#$fff
	rep	#$fff
	rep	#$fff
	nop
	jmp	loop
