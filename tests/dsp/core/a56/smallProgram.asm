; A small program with code, data in two spaces and labels, for the program text converter.
	org p:$40
start	move #$123456,x0
	movec #$ff,m0
	do #10,loopEnd
	mac x0,y0,a x:(r0)+,x1 y:(r4)+,y1
loopEnd
	jmp start

	org x:$10
table	dc $111111,$222222,$333333,$444444,$555555,$666666,$777777,$888888,$999999

	org y:$200
coeffs	dc $abcdef
