; The DSP program of the whole-instrument benchmark, loaded from P:$0 by the bootstrap: it runs
; the core at 101.6 MHz (PLL three times the 33.8688 MHz crystal), greets the microcontroller
; with one host word, then per ESAI time slot waits for the receive flag, takes RX0 into a modulo
; delay line, takes a waiting host-port word, runs 14 voices of a 64-tap MAC over modulo buffers
; in X and Y with parallel moves, normalises with a REP DIV and sends the result through TX0.

	org	p:$0
	jmp	start

	org	p:$100
start	move	#>$000002,x0		; PCTL: multiply by 3
	movep	x0,x:$fffffd
	move	#$000040,r0		; HPCR: HEN
	movep	r0,x:$ffffc4
	move	#$123456,x0
	movep	x0,x:$ffffc7

	move	#$ffffb3,r1		; SAISR
	move	#$ffffa8,r2		; RX0
	move	#$ffffa0,r3		; TX0
	move	#$ffffb7,r6		; RCR
	move	#$ffffb5,r7		; TCR
	move	#>$000001,x0
	move	x0,x:(r6)
	move	x0,x:(r7)
	move	#$000000,r0		; delay line, X:$0000-$003F
	movec	#63,m0
	move	#$000040,r4		; coefficients, Y:$0040-$007F
	move	#>$020000,y0
	do	#64,coefs
	move	y0,y:(r4)+
coefs
	move	#$000040,r4
	movec	#63,m4
	move	#$000200,r5		; voice outputs, Y:$0200-$020F
	movec	#15,m5
	move	#>$400000,x1		; divisor

slot
	jclr	#8,x:(r1),slot
	move	x:(r2),x0
	move	x0,x:(r0)+

	jclr	#0,x:$ffffc3,nohost	; HSR: HRDF
	movep	x:$ffffc6,y1
nohost

	do	#14,voices
	clr	a	x:(r0)+,x0	y:(r4)+,y0
	rep	#63
	mac	x0,y0,a	x:(r0)+,x0	y:(r4)+,y0
	macr	x0,y0,a
	move	a,y:(r5)+
voices

	tfr	a,b
	abs	b
	and	#$fe,ccr
	rep	#24
	div	x1,b
	move	b0,x:(r3)
	jmp	slot
