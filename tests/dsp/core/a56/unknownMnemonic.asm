; "debug" is no DSP56000 mnemonic: a56 would silently make it a label.
	org p:0
	debug
	nop
