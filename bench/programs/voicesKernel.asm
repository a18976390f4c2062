; The third speed kernel, without polling: the ESAI's receive interrupt passes each input word on
; to TX0 (a fast interrupt of two MOVEPs through X:$00F0), and the main program never waits: it
; runs 12 voices over and over, each a phase accumulator (a saw oscillator) into a two-pole filter
; of its own coefficients, summed into a mix word. The voices' work fills every frame.

VOICES	equ	12

	org	p:$0
	jmp	start

	org	p:$30			; ESAI receive data (a56 has no MOVEP X:qq forms)
	dc	$076728			; movep x:$ffffa8,x:(r7) - RX0
	dc	$07e720			; movep x:(r7),x:$ffffa0 - TX0

	org	p:$100
start
	move	#$0000f0,r7		; the interrupt's word
	move	#$000100,r0		; voice states, X:$0100: phase, increment, s1, s2
	move	#$000100,r4		; voice coefficients, Y:$0100: c1, c2, gain
	move	#>$001000,x0		; increment of voice 0, each next one $000400 higher
	move	#>$000400,x1
	move	#>$300000,y0		; c1
	move	#>$180000,y1		; c2
	clr	a
	do	#VOICES,init
	move	a,x:(r0)+
	move	x0,x:(r0)+		; increment
	move	a,x:(r0)+
	move	a,x:(r0)+
	move	y0,y:(r4)+
	move	y1,y:(r4)+
	move	x1,y:(r4)+		; gain
	move	x0,b
	add	x1,b
	move	b,x0
init
	move	#>$400001,x0		; RCR: RE0, RIE
	move	x0,x:$ffffb7
	move	#>$000001,x0		; TCR: TE0
	move	x0,x:$ffffb5
	andi	#$fc,mr			; interrupts on

voices
	move	#$000100,r0
	move	#$000100,r4
	clr	b
	do	#VOICES,mixed
	move	x:(r0)+,a	y:(r4)+,y0	; phase; c1
	move	x:(r0)-,x0			; increment
	add	x0,a				; the saw moves on
	move	a1,x:(r0)+
	move	a1,x1
	move	(r0)+
	move	x:(r0)+,x0			; s1
	mpy	x0,y0,a	x:(r0)-,x0	y:(r4)+,y0	; c1 s1; s2; c2
	mac	-x0,y0,a	y:(r4)+,y0		; - c2 s2; gain
	mac	x1,y0,a	x:(r0)+,x0		; + gain saw; s1 again
	move	x0,x:(r0)-			; s2 = s1
	move	a,x:(r0)+			; s1 = the filter's output
	move	(r0)+
	add	a,b
mixed
	move	b,x:$f1
	jmp	voices
