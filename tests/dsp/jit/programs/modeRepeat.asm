; A write of an M register followed by a REP through the address register it sets: one case per
; label, each ending at the label after it (M2 is written from a long immediate, M3 from N3). The tests set Rn = $400 and Nn = 3, so M = 3 makes a
; ring of four words ($400-$403) that the updates go round.
	org	p:$100
caseM0	movec	#3,m0
	rep	#3
	move	y:(r0)+n0,y1
doneM0	nop
caseM1	movec	#3,m1
	rep	#3
	move	y:(r1)+n1,y1
doneM1	nop
caseM2	dc	$05f422,$000003	; movec #>$000003,m2: the long form, which the assembler does not write
	rep	#3
	move	y:(r2)+n2,y1
doneM2	nop
caseM3	movec	n3,m3
	rep	#3
	move	y:(r3)+n3,y1
doneM3	nop
caseM4	movec	#3,m4
	rep	#3
	move	y:(r4)+n4,y1
doneM4	nop
caseM5	movec	#3,m5
	rep	#3
	move	y:(r5)+n5,y1
doneM5	nop
caseM6	movec	#3,m6
	rep	#3
	move	y:(r6)+n6,y1
doneM6	nop
caseM7	movec	#3,m7
	rep	#3
	move	y:(r7)+n7,y1
doneM7	nop
caseMac	movec	#3,m4
	rep	#4
	mac	x0,y0,a	y:(r4)+n4,y0
doneMac	nop
caseWrite	movec	#3,m5
	rep	#5
	move	x1,x:(r5)+n5
doneWrite	nop
; Translated code cannot repeat the M write: the REP runs on the interpreter, and what follows
; must run with the mode it set.
caseRepMovec	nop
	rep	#1
	movec	#3,m6
	nop
	move	y:(r6)+n6,y1
	move	y:(r6)+n6,y1
	move	y:(r6)+n6,y1
doneRepMovec	nop
