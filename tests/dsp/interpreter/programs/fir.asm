; FIR filter of four taps over a circular delay line: modulo addressing on the delay line in X
; and on the coefficients in Y, MAC with parallel X and Y moves. Each call of sample takes one
; input word and writes one rounded output word.
	org	p:$0
	jmp	start

	org	p:$40
start	move	#$10,r0		; delay line X:$10-$13
	movec	#3,m0
	move	#$20,r4		; coefficients Y:$20-$23
	movec	#3,m4
	move	#$100,r1	; input samples X:$100-
	move	#$200,r5	; outputs Y:$200-
	jsr	sample
	jsr	sample
	jsr	sample
	jsr	sample
	jsr	sample
	jsr	sample
done	jmp	done

sample	move	x:(r1)+,x0
	move	x0,x:(r0)+		; the newest sample; r0 then points at the oldest
	clr	a	x:(r0)+,x0	y:(r4)+,y0
	mac	x0,y0,a	x:(r0)+,x0	y:(r4)+,y0
	mac	x0,y0,a	x:(r0)+,x0	y:(r4)+,y0
	mac	x0,y0,a	x:(r0)+,x0	y:(r4)+,y0
	macr	x0,y0,a
	move	a,y:(r5)+
	rts
