; A program with code, X and Y data and labels in all three spaces, as a56 lists it.
	org	x:$10
table	dc	$000001,$000002,$7fffff
	org	y:$20
coeffs	dc	$400000,$c00000
	org	p:$0
	jmp	start
	org	p:$40
start	move	#table,r0
	move	#coeffs,r4
	do	#3,sum
	move	x:(r0)+,x0	y:(r4)+,y0
	mac	x0,y0,a
sum
done	jmp	done
