; Calls, returns and jumps (short and long forms) through the interpreter-backed engine, with a fast and a long
; interrupt service at their vectors.
	org	p:$0
	jmp	start

	org	p:$10
	nop			; fast interrupt: two words, PC kept
	nop

	org	p:$20
	jsr	isr		; long interrupt: the jump turns it long

	org	p:$40
start	jsr	sub1
	nop
	jsr	sub2
done	jmp	done

sub1	nop
	jsr	sub2
	rts

sub2	nop
	rts

isr	nop
	nop
	rti
