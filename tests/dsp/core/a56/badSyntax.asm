; a56 reports an error here but still writes output: the build must fail.
	org p:0
	move #1,q9
	nop
