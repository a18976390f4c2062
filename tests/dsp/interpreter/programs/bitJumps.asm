; The bit-test jumps in the forms a56 knows, each testing bit 3 of X:/Y:$5 (directly, or
; through R1 = 5), of peripheral register $FFFFC5, or of R5. All jump to "target".
	org	p:$40
jclrEa	jclr	#3,x:(r1)+,target
jsetEa	jset	#3,y:(r1)+,target
jsclrEa	jsclr	#3,x:(r1)+,target
jssetEa	jsset	#3,y:(r1)+,target
jclrAa	jclr	#3,x:<$5,target
jsetAa	jset	#3,y:<$5,target
jsclrAa	jsclr	#3,x:<$5,target
jssetAa	jsset	#3,y:<$5,target
jclrPp	jclr	#3,x:<<$ffffc5,target
jsetPp	jset	#3,y:<<$ffffc5,target
jsclrPp	jsclr	#3,x:<<$ffffc5,target
jssetPp	jsset	#3,y:<<$ffffc5,target
jclrReg	jclr	#3,r5,target
jsetReg	jset	#3,r5,target
jsclrReg	jsclr	#3,r5,target
jssetReg	jsset	#3,r5,target
target	nop
