; The single-bit instructions in the forms a56 knows, on X:/Y:$5 (directly, or through
; R1 = 5), on peripheral register $FFFFC5 and on R5.
	org	p:$40
bclrEa	bclr	#3,x:(r1)+
bsetEa	bset	#3,y:(r1)+
btstEa	btst	#3,x:(r1)+
bclrAa	bclr	#3,x:<$5
bsetAa	bset	#3,y:<$5
bchgAa	bchg	#3,x:<$5
btstAa	btst	#3,y:<$5
bclrPp	bclr	#3,x:<<$ffffc5
bsetPp	bset	#3,y:<<$ffffc5
bchgPp	bchg	#3,x:<<$ffffc5
btstPp	btst	#3,y:<<$ffffc5
bclrReg	bclr	#3,r5
bsetReg	bset	#3,r5
bchgReg	bchg	#3,r5
btstReg	btst	#3,r5
	nop
