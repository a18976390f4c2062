; The second speed kernel, shaped like control code rather than one long MAC loop: per ESAI
; frame it waits out the frame sync and waits for the next one (the two bit-test branches to
; themselves that the translator fast-forwards), takes RX0 into a modulo delay line, then calls
; a subroutine for each of 8 voices. A voice runs 4 segments of 8 MACs (nested DO loops), takes
; the magnitude of each segment's sum with a bit-test jump on its sign, and halves the voice
; when its flag word (alternating 0/1, read with a post-increment) has bit 0 set. The sum of
; the voices goes out through TX0.

	org	p:$0
	jmp	start

	org	p:$100
start
	move	#$ffffa8,r2		; RX0
	move	#$ffffa0,r3		; TX0
	move	#>$000200,x0		; TCCR: two slots per frame
	move	x0,x:$ffffb6
	move	#>$000001,x0
	move	x0,x:$ffffb7		; RCR: RX0
	move	x0,x:$ffffb5		; TCR: TX0
	move	#$000000,r0		; delay line, X:$0000-$003F
	movec	#63,m0
	move	#$000040,r4		; coefficients, Y:$0040-$007F
	movec	#63,m4
	move	#$000200,r5		; voice flags, X:$0200-$0207
	movec	#7,m5

	move	#>$000001,x1
	clr	b
	do	#8,flags
	move	b1,x:(r5)+
	eor	x1,b
flags
	move	#>$010000,y1
	do	#64,coefs
	move	y1,y:(r4)+
coefs

frame
	dc	$04b32d,$000000		; brset #13,x:$ffffb3,* - wait while this frame's sync lasts
	dc	$04b30d,$000000		; brclr #13,x:$ffffb3,* - wait for the next frame sync
	move	x:(r2),x0
	move	x0,x:(r0)+
	clr	b
	do	#8,voices
	jsr	voice
	add	a,b
voices
	move	b,x:(r3)
	jmp	frame

voice
	clr	a	x:(r0)+,x0	y:(r4)+,y0
	do	#4,segments
	do	#8,taps
	mac	x0,y0,a	x:(r0)+,x0	y:(r4)+,y0
taps
	jclr	#23,a1,positive
	neg	a
positive
	nop
segments
	jset	#0,x:(r5)+,halve
	rts
halve
	asr	a
	rts
