; Code for the translator's tests of chains, links and invalidation; each test starts at a label.

; Interrupt vector $40, also reached as ordinary code.
	org	p:$40
vector	move	#1,r0
	move	#2,r1
	move	#3,r2
	jmp	belowDone
belowDone	nop

; Three blocks that jump from one to the next.
	org	p:$100
first	move	#1,r0
	jmp	second
	org	p:$110
second	move	#2,r1
	jmp	third
	org	p:$120
third	move	#3,r2
	jmp	linksDone
linksDone	nop

; A block that writes the jump of the second block from generated code.
	org	p:$200
writer	movem	x0,p:second+1
	jmp	writerDone
writerDone	nop

; A straight run, for a jump into its middle.
	org	p:$300
run	move	#1,r0
	move	#2,r1
	move	#3,r2
	move	#4,r3
	jmp	runDone
runDone	nop

; One instruction alone in its block.
	org	p:$400
single	jmp	singleDone
singleDone	nop

; A block that changes M0 and writes program memory: both wrappers' work after it.
	org	p:$500
modeWriter	movem	p:mValue,m0
	movem	x0,p:patched
	jmp	modeWriterDone
modeWriterDone	nop
mValue	dc	$0000ff
	org	p:$520
patched	dc	$0c0530
	jmp	patchedDone
	org	p:$530
patchedDone	nop

; A jump to the block that writes program memory.
	org	p:$600
jumper	jmp	writer

; A two-word instruction whose second word, a NOP, is also where a block of its own starts.
	org	p:$700
overlap	move	#>$000000,x0
	move	#1,r0
	move	#2,r1
	jmp	overlapDone
overlapDone	nop

; A block entered by a jump (caller) at the second word of a two-word instruction (cover), which
; jumps into a block of its own (innerChild).
	org	p:$800
caller	jmp	cover+1
	org	p:$810
cover	move	#>$000000,x0
	move	#1,r1
	jmp	innerChild
	org	p:$820
innerChild	move	#2,r2
	jmp	innerDone
innerDone	nop

; A DO loop over a body of one block.
	org	p:$900
loopy	do	#3,loopyEnd
	move	(r3)+
loopyEnd	jmp	loopyDone
loopyDone	nop
