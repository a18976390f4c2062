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
	X(BitManip, Bchg_ea, Built) \
	X(BitManip, Bchg_aa, Built) \
	X(BitManip, Bchg_pp, Built) \
	X(BitManip, Bchg_qq, Built) \
	X(BitManip, Bchg_D, Built) \
	X(BitManip, Bclr_ea, Built) \
	X(BitManip, Bclr_aa, Built) \
	X(BitManip, Bclr_pp, Built) \
	X(BitManip, Bclr_qq, Built) \
	X(BitManip, Bclr_D, Built) \
	X(BitManip, Bset_ea, Built) \
	X(BitManip, Bset_aa, Built) \
	X(BitManip, Bset_pp, Built) \
	X(BitManip, Bset_qq, Built) \
	X(BitManip, Bset_D, Built) \
	X(BitManip, Btst_ea, Built) \
	X(BitManip, Btst_aa, Built) \
	X(BitManip, Btst_pp, Built) \
	X(BitManip, Btst_qq, Built) \
	X(BitManip, Btst_D, Built) \
	/* jitOpsMove.cpp: data moves */ \
	X(Move, Lra_Rn, Empty) \
	X(Move, Lra_xxxx, Built) \
	X(Move, Move_Nop, Empty) \
	X(Move, Move_xx, Built) \
	X(Move, Move_SD, Built) \
	X(Move, Move_ea, Built) \
	X(Move, Move_Xea, Built) \
	X(Move, Move_Xaa, Built) \
	X(Move, Move_XRnxxxx, Built) \
	X(Move, Move_XRnxxx, Built) \
	X(Move, Move_XeaR, Built) \
	X(Move, Move_ABXeaX0, Built) \
	X(Move, Move_Yea, Built) \
	X(Move, Move_Yaa, Built) \
	X(Move, Move_YRnxxxx, Built) \
	X(Move, Move_YRnxxx, Built) \
	X(Move, Move_RYea, Built) \
	X(Move, Move_Y0ABYea, Built) \
	X(Move, Move_Lea, Built) \
	X(Move, Move_Laa, Built) \
	X(Move, Move_XY, Built) \
	/* jitOpsMoveControl.cpp: control-register, program-memory and peripheral moves */ \
	X(MoveControl, Movec_ea, Built) \
	X(MoveControl, Movec_aa, Built) \
	X(MoveControl, Movec_S1D2, Built) \
	X(MoveControl, Movec_xx, Built) \
	X(MoveControl, Movem_ea, Built) \
	X(MoveControl, Movem_aa, Empty) \
	X(MoveControl, Movep_ppea, Built) \
	X(MoveControl, Movep_Xqqea, Built) \
	X(MoveControl, Movep_Yqqea, Built) \
	X(MoveControl, Movep_Peapp, Built) \
	X(MoveControl, Movep_Peaqq, Empty) \
	X(MoveControl, Movep_Spp, Built) \
	X(MoveControl, Movep_SXqq, Built) \
	X(MoveControl, Movep_SYqq, Built) \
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
	X(BitBranch, Brclr_ea, Built) \
	X(BitBranch, Brclr_aa, Built) \
	X(BitBranch, Brclr_pp, Built) \
	X(BitBranch, Brclr_qq, Built) \
	X(BitBranch, Brclr_S, Built) \
	X(BitBranch, Brset_ea, Built) \
	X(BitBranch, Brset_aa, Built) \
	X(BitBranch, Brset_pp, Built) \
	X(BitBranch, Brset_qq, Built) \
	X(BitBranch, Brset_S, Built) \
	X(BitBranch, Bsclr_ea, Built) \
	X(BitBranch, Bsclr_aa, Built) \
	X(BitBranch, Bsclr_pp, Built) \
	X(BitBranch, Bsclr_qq, Built) \
	X(BitBranch, Bsclr_S, Built) \
	X(BitBranch, Bsset_ea, Built) \
	X(BitBranch, Bsset_aa, Built) \
	X(BitBranch, Bsset_pp, Built) \
	X(BitBranch, Bsset_qq, Built) \
	X(BitBranch, Bsset_S, Built) \
	X(BitBranch, Jclr_ea, Built) \
	X(BitBranch, Jclr_aa, Built) \
	X(BitBranch, Jclr_pp, Built) \
	X(BitBranch, Jclr_qq, Built) \
	X(BitBranch, Jclr_S, Built) \
	X(BitBranch, Jsclr_ea, Built) \
	X(BitBranch, Jsclr_aa, Built) \
	X(BitBranch, Jsclr_pp, Built) \
	X(BitBranch, Jsclr_qq, Built) \
	X(BitBranch, Jsclr_S, Built) \
	X(BitBranch, Jset_ea, Built) \
	X(BitBranch, Jset_aa, Built) \
	X(BitBranch, Jset_pp, Built) \
	X(BitBranch, Jset_qq, Built) \
	X(BitBranch, Jset_S, Built) \
	X(BitBranch, Jsset_ea, Built) \
	X(BitBranch, Jsset_aa, Built) \
	X(BitBranch, Jsset_pp, Built) \
	X(BitBranch, Jsset_qq, Built) \
	X(BitBranch, Jsset_S, Built) \
	/* jitOpsLoop.cpp: hardware loops and repeats */ \
	X(Loop, Brkcc, Empty) \
	X(Loop, Do_ea, Built) \
	X(Loop, Do_aa, Built) \
	X(Loop, Do_xxx, Built) \
	X(Loop, Do_S, Built) \
	X(Loop, Do_Forever, Empty) \
	X(Loop, Dor_ea, Built) \
	X(Loop, Dor_aa, Empty) \
	X(Loop, Dor_xxx, Built) \
	X(Loop, Dor_S, Built) \
	X(Loop, Dor_Forever, Empty) \
	X(Loop, Enddo, Built) \
	X(Loop, Rep_ea, Empty) \
	X(Loop, Rep_aa, Empty) \
	X(Loop, Rep_xxx, Built) \
	X(Loop, Rep_S, Built) \
	/* jitOpsStack.cpp: returns from subroutines and interrupts */ \
	X(Stack, Rti, Built) \
	X(Stack, Rts, Built) \
	/* jitOpsProgramControl.cpp: other program control */ \
	X(ProgramControl, Debug, Built) \
	X(ProgramControl, Debugcc, Built) \
	X(ProgramControl, Ifcc, Built) \
	X(ProgramControl, Ifcc_U, Built) \
	X(ProgramControl, Illegal, Empty) \
	X(ProgramControl, Lua_ea, Built) \
	X(ProgramControl, Lua_Rn, Built) \
	X(ProgramControl, Nop, Empty) \
	X(ProgramControl, Pflush, Empty) \
	X(ProgramControl, Pflushun, Built) \
	X(ProgramControl, Pfree, Built) \
	X(ProgramControl, Plock, Built) \
	X(ProgramControl, Plockr, Empty) \
	X(ProgramControl, Punlock, Empty) \
	X(ProgramControl, Punlockr, Empty) \
	X(ProgramControl, Reset, Built) \
	X(ProgramControl, Stop, Built) \
	X(ProgramControl, Trap, Empty) \
	X(ProgramControl, Trapcc, Empty) \
	X(ProgramControl, Wait, Built) \
	/* no emitter: states of the interpreter's decode cache */ \
	X(None, ResolveCache, None) \
	X(None, Parallel, None)
// clang-format on
