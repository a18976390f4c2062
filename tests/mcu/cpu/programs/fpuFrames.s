| FMOVEM and the FSAVE/FRESTORE frames on a 68040. A0 points at a null frame, A1 at room for
| three extended values; the stack starts at 0x8000.
	.text
	.globl	_start
_start:
	.long	0x00008000		| initial supervisor stack pointer
	.long	start			| initial PC
	.org	0x400
start:
	frestore (a0)			| a null frame resets the unit
	fsave	-(a7)			| null frame: one long
	fmovecr	#0x32,fp0		| 1.0, and the unit leaves its null state
	fmovecr	#0x33,fp1		| 10.0
	fmovecr	#0x34,fp2		| 100.0
	fsave	-(a7)			| idle frame: 28 bytes
	fmovem.x fp0-fp2,-(a7)
	fmovecr	#0x0f,fp0
	fmovecr	#0x0f,fp1
	fmovecr	#0x0f,fp2
	fmovem.x (a7)+,fp0-fp2		| back in place
	fmovem.x fp0/fp2,(a1)		| consecutive slots
	fmovem.x fp1,24(a1)
	frestore (a7)+			| skips the idle frame
	frestore (a7)+			| the null frame: reset again
	stop	#0x2700
