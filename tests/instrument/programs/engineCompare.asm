; The DSP program of the engine comparison, loaded from P:$0 by the bootstrap: the board tests'
; shape (a greeting on the host port, the transmit interrupt of every slot served by a long
; interrupt) with work in every slot of the kinds a synthesis program does: a 16-tap FIR over a
; modulo delay line (a DO loop of MACs with parallel moves), a subroutine that limits the sum
; with bit-test jumps, and a repeated shift with bit operations on the input. TX0 sends the
; limited FIR output, TX1 the input as it came, TX2 the shifted and marked input.
	org	p:$0
	jmp	start

	org	p:$38
	jsr	transmit	; long interrupt
	nop

	org	p:$100
start	move	#>$010000,x0	; PCTL: the crystal's clock, 384 instructions per slot
	movep	x0,x:$fffffd
	move	#$000040,r0	; HPCR: HEN
	movep	r0,x:$ffffc4
	move	#$123456,x0
	movep	x0,x:$ffffc7

	move	#$000000,r0	; delay line, X:$0000-$000F
	movec	#15,m0
	move	#$000010,r4	; coefficients, Y:$0010-$001F
	movec	#15,m4
	move	#>$0c0000,x1	; c(k) = +-$0c0000 (k + 1), alternating signs
	clr	a
	clr	b
	do	#16,coefs
	add	x1,b
	tfr	b,a
	neg	b
	neg	a
	move	a,y:(r4)+
coefs

	move	#$000200,r1	; TCCR: TDC = 1, two slots
	move	r1,x:$ffffb6
	move	#$000001,r1	; RCR: RX0
	move	r1,x:$ffffb7
	move	#$400007,r1	; TCR: TX0, TX1, TX2, TIE
	move	r1,x:$ffffb5
	andi	#$fc,mr		; take level-2 interrupts
idle	jmp	idle

transmit
	move	x:$ffffa8,y1	; RX0
	move	y1,x:$ffffa1
	move	y1,x:(r0)+
	clr	a	x:(r0)+,x0	y:(r4)+,y0
	do	#15,taps
	mac	x0,y0,a	x:(r0)+,x0	y:(r4)+,y0
taps
	jsr	limit
	move	a,x:$ffffa0

	tfr	y1,b
	rep	#3
	asl	b
	bchg	#5,b1
	jset	#23,y1,negative
	bset	#0,b1
	jmp	marked
negative
	bclr	#1,b1
marked
	move	b1,x:$ffffa2
	rti

; A to at most $3FFFFF and at least -$400000, with A2 and A0 cleared.
limit
	jclr	#23,a1,positive
	jset	#22,a1,inRange
	move	#>$c00000,a
	rts
positive
	jclr	#22,a1,inRange
	move	#>$3fffff,a
	rts
inRange
	move	a1,a
	rts
