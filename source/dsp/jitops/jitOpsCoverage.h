#pragma once

// The one place that says, for every instruction id, which family file holds its emitter and how
// far it is built. The emitter declarations of JitOpEmitter, the dispatch table (one named slot per
// id) and the differential harness's choice of instructions are all generated from this list.
//
// X(Family, Name, State): Name is the instruction id (dsp56k::Instruction) and the emitter is
// JitOpEmitter::op_<Name>, defined in the family's file. State:
// - Built: the emitter generates the instruction's code; the harness draws it.
// - Empty: the emitter generates no code by design (the instruction only advances PC and ICTR);
//   it is defined by the dispatch, not by the family file.
// - Pending: no emitter yet; the instruction produces no code (logged once per id) and the
//   harness leaves it out. Building one: write op_<Name> in the family file and change Pending to
//   Built here (README.md says more).
// - None: no instruction of its own (ResolveCache, Parallel).

// clang-format off
#define DSP56K_JIT_OPS(X) \
	/* jitOpsAlu.cpp: arithmetic, compare and transfer */ \
	X(Alu, Abs, Built) \
	X(Alu, Adc, Empty) \
	X(Alu, Add_SD, Built) \
	X(Alu, Add_xx, Built) \
	X(Alu, Add_xxxx, Built) \
	X(Alu, Addl, Built) \
	X(Alu, Addr, Built) \
	X(Alu, Clr, Built) \
	X(Alu, Cmp_S1S2, Built) \
	X(Alu, Cmp_xx, Built) \
	X(Alu, Cmp_xxxx, Built) \
	X(Alu, Cmpm, Built) \
	X(Alu, Cmpu, Empty) \
	X(Alu, Dec, Built) \
	X(Alu, Inc, Built) \
	X(Alu, Max, Built) \
	X(Alu, Maxm, Built) \
	X(Alu, Neg, Built) \
	X(Alu, Rnd, Built) \
	X(Alu, Sbc, Empty) \
	X(Alu, Sub_SD, Built) \
	X(Alu, Sub_xx, Built) \
	X(Alu, Sub_xxxx, Built) \
	X(Alu, Subl, Built) \
	X(Alu, Subr, Empty) \
	X(Alu, Tcc_S1D1, Built) \
	X(Alu, Tcc_S1D1S2D2, Built) \
	X(Alu, Tcc_S2D2, Built) \
	X(Alu, Tfr, Built) \
	X(Alu, Tst, Built) \
	/* jitOpsMul.cpp: multiply and accumulate */ \
	X(Mul, Dmac, Built) \
	X(Mul, Mac_S1S2, Built) \
	X(Mul, Mac_Sn, Built) \
	X(Mul, Maci, Empty) \
	X(Mul, Macsu, Built) \
	X(Mul, Macr_S1S2, Built) \
	X(Mul, Macr_Sn, Built) \
	X(Mul, Macri, Empty) \
	X(Mul, Mpy_S1S2, Built) \
	X(Mul, Mpy_Sn, Built) \
	X(Mul, Mpysu, Built) \
	X(Mul, Mpyi, Built) \
	X(Mul, Mpyr_S1S2, Built) \
	X(Mul, Mpyr_Sn, Built) \
	X(Mul, Mpyri, Empty) \
	/* jitOpsLogic.cpp: logic, shifts and bit fields */ \
	X(Logic, And_SD, Built) \
	X(Logic, And_xx, Built) \
	X(Logic, And_xxxx, Built) \
	X(Logic, Andi, Built) \
	X(Logic, Asl_D, Built) \
	X(Logic, Asl_ii, Built) \
	X(Logic, Asl_S1S2D, Built) \
	X(Logic, Asr_D, Built) \
	X(Logic, Asr_ii, Built) \
	X(Logic, Asr_S1S2D, Built) \
	X(Logic, Clb, Empty) \
	X(Logic, Eor_SD, Built) \
	X(Logic, Eor_xx, Empty) \
	X(Logic, Eor_xxxx, Empty) \
	X(Logic, Extract_S1S2, Empty) \
	X(Logic, Extract_CO, Empty) \
	X(Logic, Extractu_S1S2, Built) \
	X(Logic, Extractu_CO, Built) \
	X(Logic, Insert_S1S2, Built) \
	X(Logic, Insert_CO, Built) \
	X(Logic, Lsl_D, Built) \
	X(Logic, Lsl_ii, Built) \
	X(Logic, Lsl_SD, Built) \
	X(Logic, Lsr_D, Built) \
	X(Logic, Lsr_ii, Built) \
	X(Logic, Lsr_SD, Built) \
	X(Logic, Merge, Empty) \
	X(Logic, Norm, Empty) \
	X(Logic, Normf, Empty) \
	X(Logic, Not, Built) \
	X(Logic, Or_SD, Built) \
	X(Logic, Or_xx, Built) \
	X(Logic, Or_xxxx, Built) \
	X(Logic, Ori, Built) \
	X(Logic, Rol, Built) \
	X(Logic, Ror, Empty) \
	X(Logic, Vsl, Empty) \
	/* jitOpsDiv.cpp: division */ \
	X(Div, Div, Built) \
	/* jitOpsBitManip.cpp: single-bit operations */ \
	X(BitManip, Bchg_ea, Pending) \
	X(BitManip, Bchg_aa, Pending) \
	X(BitManip, Bchg_pp, Pending) \
	X(BitManip, Bchg_qq, Pending) \
	X(BitManip, Bchg_D, Pending) \
	X(BitManip, Bclr_ea, Pending) \
	X(BitManip, Bclr_aa, Pending) \
	X(BitManip, Bclr_pp, Pending) \
	X(BitManip, Bclr_qq, Pending) \
	X(BitManip, Bclr_D, Pending) \
	X(BitManip, Bset_ea, Pending) \
	X(BitManip, Bset_aa, Pending) \
	X(BitManip, Bset_pp, Pending) \
	X(BitManip, Bset_qq, Pending) \
	X(BitManip, Bset_D, Pending) \
	X(BitManip, Btst_ea, Pending) \
	X(BitManip, Btst_aa, Pending) \
	X(BitManip, Btst_pp, Pending) \
	X(BitManip, Btst_qq, Pending) \
	X(BitManip, Btst_D, Pending) \
	/* jitOpsMove.cpp: data moves */ \
	X(Move, Lra_Rn, Empty) \
	X(Move, Lra_xxxx, Pending) \
	X(Move, Move_Nop, Empty) \
	X(Move, Move_xx, Built) \
	X(Move, Move_SD, Built) \
	X(Move, Move_ea, Built) \
	X(Move, Move_Xea, Pending) \
	X(Move, Move_Xaa, Pending) \
	X(Move, Move_XRnxxxx, Pending) \
	X(Move, Move_XRnxxx, Pending) \
	X(Move, Move_XeaR, Pending) \
	X(Move, Move_ABXeaX0, Pending) \
	X(Move, Move_Yea, Pending) \
	X(Move, Move_Yaa, Pending) \
	X(Move, Move_YRnxxxx, Pending) \
	X(Move, Move_YRnxxx, Pending) \
	X(Move, Move_RYea, Pending) \
	X(Move, Move_Y0ABYea, Pending) \
	X(Move, Move_Lea, Pending) \
	X(Move, Move_Laa, Pending) \
	X(Move, Move_XY, Pending) \
	/* jitOpsMoveControl.cpp: control-register, program-memory and peripheral moves */ \
	X(MoveControl, Movec_ea, Pending) \
	X(MoveControl, Movec_aa, Pending) \
	X(MoveControl, Movec_S1D2, Pending) \
	X(MoveControl, Movec_xx, Pending) \
	X(MoveControl, Movem_ea, Built) \
	X(MoveControl, Movem_aa, Empty) \
	X(MoveControl, Movep_ppea, Pending) \
	X(MoveControl, Movep_Xqqea, Pending) \
	X(MoveControl, Movep_Yqqea, Pending) \
	X(MoveControl, Movep_Peapp, Pending) \
	X(MoveControl, Movep_Peaqq, Empty) \
	X(MoveControl, Movep_Spp, Pending) \
	X(MoveControl, Movep_SXqq, Pending) \
	X(MoveControl, Movep_SYqq, Pending) \
	/* jitOpsBranch.cpp: branches, jumps and subroutine calls */ \
	X(Branch, Bcc_xxxx, Built) \
	X(Branch, Bcc_xxx, Built) \
	X(Branch, Bcc_Rn, Built) \
	X(Branch, Bra_xxxx, Built) \
	X(Branch, Bra_xxx, Built) \
	X(Branch, Bra_Rn, Built) \
	X(Branch, Bscc_xxxx, Built) \
	X(Branch, Bscc_xxx, Built) \
	X(Branch, Bscc_Rn, Built) \
	X(Branch, Bsr_xxxx, Built) \
	X(Branch, Bsr_xxx, Built) \
	X(Branch, Bsr_Rn, Built) \
	X(Branch, Jcc_xxx, Built) \
	X(Branch, Jcc_ea, Built) \
	X(Branch, Jmp_ea, Built) \
	X(Branch, Jmp_xxx, Built) \
	X(Branch, Jscc_xxx, Built) \
	X(Branch, Jscc_ea, Built) \
	X(Branch, Jsr_ea, Built) \
	X(Branch, Jsr_xxx, Built) \
	/* jitOpsBitBranch.cpp: bit-test branches */ \
	X(BitBranch, Brclr_ea, Pending) \
	X(BitBranch, Brclr_aa, Pending) \
	X(BitBranch, Brclr_pp, Pending) \
	X(BitBranch, Brclr_qq, Pending) \
	X(BitBranch, Brclr_S, Pending) \
	X(BitBranch, Brset_ea, Pending) \
	X(BitBranch, Brset_aa, Pending) \
	X(BitBranch, Brset_pp, Pending) \
	X(BitBranch, Brset_qq, Pending) \
	X(BitBranch, Brset_S, Pending) \
	X(BitBranch, Bsclr_ea, Pending) \
	X(BitBranch, Bsclr_aa, Pending) \
	X(BitBranch, Bsclr_pp, Pending) \
	X(BitBranch, Bsclr_qq, Pending) \
	X(BitBranch, Bsclr_S, Pending) \
	X(BitBranch, Bsset_ea, Pending) \
	X(BitBranch, Bsset_aa, Pending) \
	X(BitBranch, Bsset_pp, Pending) \
	X(BitBranch, Bsset_qq, Pending) \
	X(BitBranch, Bsset_S, Pending) \
	X(BitBranch, Jclr_ea, Pending) \
	X(BitBranch, Jclr_aa, Pending) \
	X(BitBranch, Jclr_pp, Pending) \
	X(BitBranch, Jclr_qq, Pending) \
	X(BitBranch, Jclr_S, Pending) \
	X(BitBranch, Jsclr_ea, Pending) \
	X(BitBranch, Jsclr_aa, Pending) \
	X(BitBranch, Jsclr_pp, Pending) \
	X(BitBranch, Jsclr_qq, Pending) \
	X(BitBranch, Jsclr_S, Pending) \
	X(BitBranch, Jset_ea, Pending) \
	X(BitBranch, Jset_aa, Pending) \
	X(BitBranch, Jset_pp, Pending) \
	X(BitBranch, Jset_qq, Pending) \
	X(BitBranch, Jset_S, Pending) \
	X(BitBranch, Jsset_ea, Pending) \
	X(BitBranch, Jsset_aa, Pending) \
	X(BitBranch, Jsset_pp, Pending) \
	X(BitBranch, Jsset_qq, Pending) \
	X(BitBranch, Jsset_S, Pending) \
	/* jitOpsLoop.cpp: hardware loops and repeats */ \
	X(Loop, Brkcc, Empty) \
	X(Loop, Do_ea, Pending) \
	X(Loop, Do_aa, Pending) \
	X(Loop, Do_xxx, Pending) \
	X(Loop, Do_S, Pending) \
	X(Loop, Do_Forever, Empty) \
	X(Loop, Dor_ea, Pending) \
	X(Loop, Dor_aa, Empty) \
	X(Loop, Dor_xxx, Pending) \
	X(Loop, Dor_S, Pending) \
	X(Loop, Dor_Forever, Empty) \
	X(Loop, Enddo, Pending) \
	X(Loop, Rep_ea, Empty) \
	X(Loop, Rep_aa, Empty) \
	X(Loop, Rep_xxx, Pending) \
	X(Loop, Rep_S, Pending) \
	/* jitOpsStack.cpp: returns from subroutines and interrupts */ \
	X(Stack, Rti, Built) \
	X(Stack, Rts, Built) \
	/* jitOpsProgramControl.cpp: other program control */ \
	X(ProgramControl, Debug, Pending) \
	X(ProgramControl, Debugcc, Pending) \
	X(ProgramControl, Ifcc, Pending) \
	X(ProgramControl, Ifcc_U, Pending) \
	X(ProgramControl, Illegal, Empty) \
	X(ProgramControl, Lua_ea, Pending) \
	X(ProgramControl, Lua_Rn, Pending) \
	X(ProgramControl, Nop, Empty) \
	X(ProgramControl, Pflush, Empty) \
	X(ProgramControl, Pflushun, Pending) \
	X(ProgramControl, Pfree, Pending) \
	X(ProgramControl, Plock, Pending) \
	X(ProgramControl, Plockr, Empty) \
	X(ProgramControl, Punlock, Empty) \
	X(ProgramControl, Punlockr, Empty) \
	X(ProgramControl, Reset, Pending) \
	X(ProgramControl, Stop, Pending) \
	X(ProgramControl, Trap, Empty) \
	X(ProgramControl, Trapcc, Empty) \
	X(ProgramControl, Wait, Pending) \
	/* no emitter: states of the interpreter's decode cache */ \
	X(None, ResolveCache, None) \
	X(None, Parallel, None)
// clang-format on
