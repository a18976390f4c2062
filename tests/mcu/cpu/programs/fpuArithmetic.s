| Floating-point arithmetic, conditions and branches on a 68040. The test puts two extended
| operands at A0, points A1 at the extended results and A2 at the short ones, then runs from
| start to the STOP. Without a floating-point unit the first instruction takes the line-F
| exception, whose handler stops at once.
	.text
	.globl	_start
_start:
	.long	0x00008000		| initial supervisor stack pointer
	.long	start			| initial PC
	.org	0x2C
	.long	lineF			| vector 11
	.org	0x400
start:
	fmove.x	(a0)+,fp0		| a
	fmove.x	(a0)+,fp1		| b
	fmove.x	fp0,fp2
	fadd.x	fp1,fp2
	fmove.x	fp2,(a1)+		| a + b
	fmove.x	fp0,fp2
	fsub.x	fp1,fp2
	fmove.x	fp2,(a1)+		| a - b
	fmove.x	fp0,fp2
	fmul.x	fp1,fp2
	fmove.x	fp2,(a1)+		| a * b
	fmove.x	fp0,fp2
	fdiv.x	fp1,fp2
	fmove.x	fp2,(a1)+		| a / b
	fmove.x	fp0,fp2
	frem.x	fp1,fp2
	fmove.x	fp2,(a1)+		| IEEE remainder of a / b
	fabs.x	fp0,fp2
	fsqrt.x	fp2,fp2
	fmove.x	fp2,(a1)+		| sqrt |a|
	fneg.x	fp0,fp2
	fmove.x	fp2,(a1)+		| -a
	fmove.d	fp0,(a2)		| a as a double
	fmove.s	fp0,8(a2)		| a as a single
	fmove.l	fp0,12(a2)		| a rounded to a long

	fcmp.x	fp1,fp0			| a against b
	fseq	d0
	fsogt	d1
	fsolt	d2
	fsun	d3
	fsnge	16(a2)			| not (a >= b): true for unordered too
	fblt	less
	fmovecr	#0x32,fp3		| 1.0 unless a < b
	fbt	store
less:
	fmovecr	#0x0f,fp3		| 0.0 when a < b
store:
	fmove.x	fp3,(a1)+
	stop	#0x2700
lineF:
	stop	#0x2700
