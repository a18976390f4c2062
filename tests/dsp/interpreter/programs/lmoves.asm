; A block of long moves: each 48-bit X:Y pair at $30- is read through one register form and
; written back at $60- through the same form.
	org	p:$40
start	move	#$30,r0
	move	#$60,r1
	move	l:(r0)+,a
	move	a,l:(r1)+
	move	l:(r0)+,x
	move	x,l:(r1)+
	move	l:(r0)+,y
	move	y,l:(r1)+
	move	l:(r0)+,ab
	move	ab,l:(r1)+
	move	l:(r0)+,b10
	move	b10,l:(r1)+
	move	l:(r0)+,ba
	move	ba,l:(r1)+
	move	l:(r0)+,a10
	move	a10,l:(r1)+
	move	l:<$3,b
	move	b,l:<$4
done	jmp	done
