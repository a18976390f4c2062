; Regression: a DO whose body enters the same DO again nested one call deeper each pass, until
; the host's stack overflowed.
	org	p:$0
loop	do	#2,lend
	jmp	loop
lend
	nop
