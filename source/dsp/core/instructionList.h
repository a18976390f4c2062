#pragma once

// Every instruction id and all that the code knows of it, one row per id in id order. The enum of
// ids (opcodeTypes.h), the opcode table (opcodeRows.h), the interpreter's handler declarations and
// jump table, and the translator's emitter declarations, dispatch table and states are all made
// from this list. Adding an instruction is adding its row here: the build then fails until its
// handler, its emitter (when Built), its register use (registerUsage.cpp) and its operand text
// (disassemblerOperands.cpp) are written. The two family columns name the files of the handler
// and the emitter; a test reads the built objects and fails when a definition is elsewhere.
//
// X(Id, Interpreter, Handler, Translator, State, Extension, Flags, Pattern, Syntax)
// - Id: the instruction id (dsp56k::Instruction); handlers and emitters are named op_<Id>.
// - Interpreter: the family whose file defines the handler DSP::op_<Id>:
//   interpreter/ops<Interpreter>.cpp. None: no instruction of its own (ResolveCache and Parallel
//   are states of the decode cache; their handlers are in dsp.cpp and interpreter.cpp).
// - Handler: Handler, the id has a handler of its own; Variants, it runs only as the specialised
//   variants of opsVariants.h (variantTables.cpp) and has no base handler.
// - Translator: the family whose file defines the emitter JitOpEmitter::op_<Id>:
//   jitops/jitOps<Translator>.cpp (jit/README.md lists them); None as for the interpreter.
// - State of the emitter:
//   Built: the emitter generates the instruction's code; the harness draws it.
//   Empty: the emitter generates no code by design (the instruction only advances PC and ICTR);
//   it is defined by the dispatch (jitOpsTable.cpp), not by the family file.
//   Pending: no emitter yet; the instruction produces no code (logged once per id) and the harness
//   leaves it out. Building one: write op_<Id> in the family file and change Pending to Built.
//   None: no instruction of its own.
// - Extension: what the second word holds (OpcodeInfo::ExtensionKind).
// - Flags: OpcodeInfo::Flags.
// - Pattern: the 24 bits, bit 23 first: '0' and '1' are fixed, '?' belongs to the other half of a
//   parallel instruction, letters are operand fields ('o' marks bits the instruction ignores).
// - Syntax: the assembler form, for messages.

// clang-format off
#define DSP56K_INSTRUCTIONS(X) \
	X(Abs,           AluSingle,         Handler,  Alu,            Built, 0, 0x100, "????????????????0010d110", "ABS D") \
	X(Adc,           AluShift,          Handler,  Alu,            Empty, 0, 0x100, "????????????????001Jd001", "ADC S,D") \
	X(Add_SD,        AluAdd,            Handler,  Alu,            Built, 0, 0x100, "????????????????0JJJd000", "ADD S,D") \
	X(Add_xx,        AluAdd,            Handler,  Alu,            Built, 0, 0x100, "0000000101iiiiii10ood000", "ADD #xx,D") \
	X(Add_xxxx,      AluAdd,            Handler,  Alu,            Built, 2, 0x100, "0000000101ooooo011ood000", "ADD #xxxx,D") \
	X(Addl,          AluAdd,            Handler,  Alu,            Built, 0, 0x100, "????????????????0001d010", "ADDL S,D") \
	X(Addr,          AluAdd,            Handler,  Alu,            Built, 0, 0x100, "????????????????0000d010", "ADDR S,D") \
	X(And_SD,        AluLogic,          Handler,  Logic,          Built, 0, 0x100, "????????????????01JJd110", "AND S,D") \
	X(And_xx,        AluLogic,          Handler,  Logic,          Built, 0, 0x100, "0000000101iiiiii10ood110", "AND #xx,D") \
	X(And_xxxx,      AluLogic,          Handler,  Logic,          Built, 2, 0x100, "0000000101ooooo011ood110", "AND #xxxx,D") \
	X(Andi,          AluLogic,          Handler,  Logic,          Built, 0, 0x100, "00000000iiiiiiii101110EE", "AND(I) #xx,D") \
	X(Asl_D,         AluShift,          Handler,  Logic,          Built, 0, 0x100, "????????????????0011d010", "ASL D") \
	X(Asl_ii,        AluShift,          Handler,  Logic,          Built, 0, 0x100, "0000110000011101SiiiiiiD", "ASL #ii,S2,D") \
	X(Asl_S1S2D,     AluShift,          Handler,  Logic,          Built, 0, 0x100, "0000110000011110010SsssD", "ASL S1,S2,D") \
	X(Asr_D,         AluShift,          Handler,  Logic,          Built, 0, 0x100, "????????????????0010d010", "ASR D") \
	X(Asr_ii,        AluShift,          Handler,  Logic,          Built, 0, 0x100, "0000110000011100SiiiiiiD", "ASR #ii,S2,D") \
	X(Asr_S1S2D,     AluShift,          Handler,  Logic,          Built, 0, 0x100, "0000110000011110011SsssD", "ASR S1,S2,D") \
	X(Bcc_xxxx,      BranchConditional, Handler,  Branch,         Built, 8, 0x005, "00001101000100000100CCCC", "Bcc xxxx") \
	X(Bcc_xxx,       BranchConditional, Handler,  Branch,         Built, 0, 0x005, "00000101CCCC01aaaa0aaaaa", "Bcc xxx") \
	X(Bcc_Rn,        BranchConditional, Handler,  Branch,         Built, 0, 0x005, "0000110100011RRR0100CCCC", "Bcc Rn") \
	X(Bchg_ea,       BitManip,          Handler,  BitManip,       Built, 1, 0x100, "0000101101MMMRRR0S0bbbbb", "BCHG #n,[X or Y]:ea") \
	X(Bchg_aa,       BitManip,          Handler,  BitManip,       Built, 0, 0x100, "0000101100aaaaaa0S0bbbbb", "BCHG #n,[X or Y]:aa") \
	X(Bchg_pp,       BitManip,          Handler,  BitManip,       Built, 0, 0x100, "0000101110pppppp0S0bbbbb", "BCHG #n,[X or Y]:pp") \
	X(Bchg_qq,       BitManip,          Handler,  BitManip,       Built, 0, 0x100, "0000000101qqqqqq0S0bbbbb", "BCHG #n,[X or Y]:qq") \
	X(Bchg_D,        BitManip,          Handler,  BitManip,       Built, 0, 0x100, "0000101111DDDDDD010bbbbb", "BCHG #n,D") \
	X(Bclr_ea,       BitManip,          Handler,  BitManip,       Built, 1, 0x100, "0000101001MMMRRR0S0bbbbb", "BCLR #n,[X or Y]:ea") \
	X(Bclr_aa,       BitManip,          Handler,  BitManip,       Built, 0, 0x100, "0000101000aaaaaa0S0bbbbb", "BCLR #n,[X or Y]:aa") \
	X(Bclr_pp,       BitManip,          Handler,  BitManip,       Built, 0, 0x100, "0000101010pppppp0S0bbbbb", "BCLR #n,[X or Y]:pp") \
	X(Bclr_qq,       BitManip,          Handler,  BitManip,       Built, 0, 0x100, "0000000100qqqqqq0S0bbbbb", "BCLR #n,[X or Y]:qq") \
	X(Bclr_D,        BitManip,          Handler,  BitManip,       Built, 0, 0x100, "0000101011DDDDDD010bbbbb", "BCLR #n,D") \
	X(Bra_xxxx,      BranchConditional, Handler,  Branch,         Built, 8, 0x001, "000011010001000011000000", "BRA xxxx") \
	X(Bra_xxx,       BranchConditional, Handler,  Branch,         Built, 0, 0x001, "00000101000011aaaa0aaaaa", "BRA xxx") \
	X(Bra_Rn,        BranchConditional, Handler,  Branch,         Built, 0, 0x001, "0000110100011RRR11000000", "BRA Rn") \
	X(Brclr_ea,      BitBranch,         Handler,  BitBranch,      Built, 8, 0x005, "0000110010MMMRRR0S0bbbbb", "BRCLR #n,[X or Y]:ea,xxxx") \
	X(Brclr_aa,      BitBranch,         Handler,  BitBranch,      Built, 8, 0x005, "0000110010aaaaaa1S0bbbbb", "BRCLR #n,[X or Y]:aa,xxxx") \
	X(Brclr_pp,      BitBranch,         Handler,  BitBranch,      Built, 8, 0x005, "0000110011pppppp0S0bbbbb", "BRCLR #n,[X or Y]:pp,xxxx") \
	X(Brclr_qq,      BitBranch,         Handler,  BitBranch,      Built, 8, 0x005, "0000010010qqqqqq0S0bbbbb", "BRCLR #n,[X or Y]:qq,xxxx") \
	X(Brclr_S,       BitBranch,         Handler,  BitBranch,      Built, 8, 0x005, "0000110011DDDDDD100bbbbb", "BRCLR #n,S,xxxx") \
	X(Brkcc,         Loops,             Handler,  Loop,           Empty, 0, 0x000, "00000000000000100001CCCC", "BRKcc") \
	X(Brset_ea,      BitBranch,         Handler,  BitBranch,      Built, 8, 0x005, "0000110010MMMRRR0S1bbbbb", "BRSET #n,[X or Y]:ea,xxxx") \
	X(Brset_aa,      BitBranch,         Handler,  BitBranch,      Built, 8, 0x005, "0000110010aaaaaa1S1bbbbb", "BRSET #n,[X or Y]:aa,xxxx") \
	X(Brset_pp,      BitBranch,         Handler,  BitBranch,      Built, 8, 0x005, "0000110011pppppp0S1bbbbb", "BRSET #n,[X or Y]:pp,xxxx") \
	X(Brset_qq,      BitBranch,         Handler,  BitBranch,      Built, 8, 0x005, "0000010010qqqqqq0S1bbbbb", "BRSET #n,[X or Y]:qq,xxxx") \
	X(Brset_S,       BitBranch,         Handler,  BitBranch,      Built, 8, 0x005, "0000110011DDDDDD101bbbbb", "BRSET #n,S,xxxx") \
	X(Bscc_xxxx,     BranchConditional, Handler,  Branch,         Built, 8, 0x085, "00001101000100000000CCCC", "BScc xxxx") \
	X(Bscc_xxx,      BranchConditional, Handler,  Branch,         Built, 0, 0x085, "00000101CCCC00aaaa0aaaaa", "BScc xxx") \
	X(Bscc_Rn,       BranchConditional, Handler,  Branch,         Built, 0, 0x085, "0000110100011RRR0000CCCC", "BScc Rn") \
	X(Bsclr_ea,      BitBranch,         Handler,  BitBranch,      Built, 8, 0x085, "0000110110MMMRRR0S0bbbbb", "BSCLR #n,[X or Y]:ea,xxxx") \
	X(Bsclr_aa,      BitBranch,         Handler,  BitBranch,      Built, 8, 0x085, "0000110110aaaaaa1S0bbbbb", "BSCLR #n,[X or Y]:aa,xxxx") \
	X(Bsclr_pp,      BitBranch,         Handler,  BitBranch,      Built, 8, 0x085, "0000110111pppppp0S0bbbbb", "BSCLR #n,[X or Y]:pp,xxxx") \
	X(Bsclr_qq,      BitBranch,         Handler,  BitBranch,      Built, 8, 0x085, "0000010010qqqqqq1S0bbbbb", "BSCLR #n,[X or Y]:qq,xxxx") \
	X(Bsclr_S,       BitBranch,         Handler,  BitBranch,      Built, 8, 0x085, "0000110111DDDDDD100bbbbb", "BSCLR #n,S,xxxx") \
	X(Bset_ea,       BitManip,          Handler,  BitManip,       Built, 1, 0x100, "0000101001MMMRRR0S1bbbbb", "BSET #n,[X or Y]:ea") \
	X(Bset_aa,       BitManip,          Handler,  BitManip,       Built, 0, 0x100, "0000101000aaaaaa0S1bbbbb", "BSET #n,[X or Y]:aa") \
	X(Bset_pp,       BitManip,          Handler,  BitManip,       Built, 0, 0x100, "0000101010pppppp0S1bbbbb", "BSET #n,[X or Y]:pp") \
	X(Bset_qq,       BitManip,          Handler,  BitManip,       Built, 0, 0x100, "0000000100qqqqqq0S1bbbbb", "BSET #n,[X or Y]:qq") \
	X(Bset_D,        BitManip,          Handler,  BitManip,       Built, 0, 0x100, "0000101011DDDDDD011bbbbb", "BSET #n,D") \
	X(Bsr_xxxx,      BranchConditional, Handler,  Branch,         Built, 8, 0x081, "000011010001000010000000", "BSR xxxx") \
	X(Bsr_xxx,       BranchConditional, Handler,  Branch,         Built, 0, 0x081, "00000101000010aaaa0aaaaa", "BSR xxx") \
	X(Bsr_Rn,        BranchConditional, Handler,  Branch,         Built, 0, 0x081, "0000110100011RRR10000000", "BSR Rn") \
	X(Bsset_ea,      BitBranch,         Handler,  BitBranch,      Built, 8, 0x085, "0000110110MMMRRR0S1bbbbb", "BSSET #n,[X or Y]:ea,xxxx") \
	X(Bsset_aa,      BitBranch,         Handler,  BitBranch,      Built, 8, 0x085, "0000110110aaaaaa1S1bbbbb", "BSSET #n,[X or Y]:aa,xxxx") \
	X(Bsset_pp,      BitBranch,         Handler,  BitBranch,      Built, 8, 0x085, "0000110111pppppp0S1bbbbb", "BSSET #n,[X or Y]:pp,xxxx") \
	X(Bsset_qq,      BitBranch,         Handler,  BitBranch,      Built, 8, 0x085, "0000010010qqqqqq1S1bbbbb", "BSSET #n,[X or Y]:qq,xxxx") \
	X(Bsset_S,       BitBranch,         Handler,  BitBranch,      Built, 8, 0x085, "0000110111DDDDDD101bbbbb", "BSSET #n,S,xxxx") \
	X(Btst_ea,       BitManip,          Handler,  BitManip,       Built, 1, 0x000, "0000101101MMMRRR0S1bbbbb", "BTST #n,[X or Y]:ea") \
	X(Btst_aa,       BitManip,          Handler,  BitManip,       Built, 0, 0x000, "0000101100aaaaaa0S1bbbbb", "BTST #n,[X or Y]:aa") \
	X(Btst_pp,       BitManip,          Handler,  BitManip,       Built, 0, 0x000, "0000101110pppppp0S1bbbbb", "BTST #n,[X or Y]:pp") \
	X(Btst_qq,       BitManip,          Handler,  BitManip,       Built, 0, 0x000, "0000000101qqqqqq0S1bbbbb", "BTST #n,[X or Y]:qq") \
	X(Btst_D,        BitManip,          Handler,  BitManip,       Built, 0, 0x000, "0000101111DDDDDD011bbbbb", "BTST #n,D") \
	X(Clb,           AluShift,          Handler,  Logic,          Empty, 0, 0x100, "0000110000011110000000SD", "CLB S,D") \
	X(Clr,           AluSingle,         Handler,  Alu,            Built, 0, 0x100, "????????????????0001d011", "CLR D") \
	X(Cmp_S1S2,      AluAdd,            Handler,  Alu,            Built, 0, 0x100, "????????????????0JJJd101", "CMP S1, S2") \
	X(Cmp_xx,        AluAdd,            Handler,  Alu,            Built, 0, 0x100, "0000000101iiiiii10ood101", "CMP #xx, S2") \
	X(Cmp_xxxx,      AluAdd,            Handler,  Alu,            Built, 2, 0x100, "0000000101ooooo011ood101", "CMP #xxxx,S2") \
	X(Cmpm,          AluAdd,            Handler,  Alu,            Built, 0, 0x100, "????????????????0JJJd111", "CMPM S1, S2") \
	X(Cmpu,          AluShift,          Handler,  Alu,            Empty, 0, 0x100, "00001100000111111111gggd", "CMPU S1, S2") \
	X(Debug,         System,            Handler,  ProgramControl, Built, 0, 0x000, "000000000000001000000000", "DEBUG") \
	X(Debugcc,       System,            Handler,  ProgramControl, Built, 0, 0x000, "00000000000000110000CCCC", "DEBUGcc") \
	X(Dec,           AluSingle,         Handler,  Alu,            Built, 0, 0x100, "00000000000000000000101d", "DEC D") \
	X(Div,           AluMultiply,       Handler,  Div,            Built, 0, 0x100, "0000000110oooooo01JJdooo", "DIV S,D") \
	X(Dmac,          AluMultiply,       Handler,  Mul,            Built, 0, 0x100, "000000010010010s1SdkQQQQ", "DMAC (+/-)S1,S2,D") \
	X(Do_ea,         Loops,             Handler,  Loop,           Built, 4, 0x482, "0000011001MMMRRR0S000000", "DO [X or Y]:ea, expr") \
	X(Do_aa,         Loops,             Handler,  Loop,           Built, 4, 0x482, "0000011000aaaaaa0S000000", "DO [X or Y]:aa, expr") \
	X(Do_xxx,        Loops,             Handler,  Loop,           Built, 4, 0x482, "00000110iiiiiiii1000hhhh", "DO #xxx, expr") \
	X(Do_S,          Loops,             Handler,  Loop,           Built, 4, 0x482, "0000011011DDDDDD00000000", "DO S, expr") \
	X(Do_Forever,    Loops,             Handler,  Loop,           Empty, 4, 0x482, "000000000000001000000011", "DO FOREVER") \
	X(Dor_ea,        Loops,             Handler,  Loop,           Built, 8, 0x482, "0000011001MMMRRR0S010000", "DOR [X or Y]:ea,label") \
	X(Dor_aa,        Loops,             Handler,  Loop,           Empty, 8, 0x482, "0000011000aaaaaa0S010000", "DOR [X or Y]:aa,label") \
	X(Dor_xxx,       Loops,             Handler,  Loop,           Built, 8, 0x482, "00000110iiiiiiii1001hhhh", "DOR #xxx, label") \
	X(Dor_S,         Loops,             Handler,  Loop,           Built, 8, 0x482, "0000011011DDDDDD00010000", "DOR S, label") \
	X(Dor_Forever,   Loops,             Handler,  Loop,           Empty, 8, 0x482, "000000000000001000000010", "DOR FOREVER") \
	X(Enddo,         Loops,             Handler,  Loop,           Built, 0, 0x000, "00000000000000001o0o1100", "ENDDO") \
	X(Eor_SD,        AluLogic,          Handler,  Logic,          Built, 0, 0x100, "????????????????01JJd011", "EOR S,D") \
	X(Eor_xx,        AluShift,          Handler,  Logic,          Empty, 0, 0x100, "0000000101iiiiii10ood011", "EOR #xx,D") \
	X(Eor_xxxx,      AluShift,          Handler,  Logic,          Empty, 2, 0x100, "0000000101ooooo011ood011", "EOR #xxxx,D") \
	X(Extract_S1S2,  AluShift,          Handler,  Logic,          Empty, 0, 0x100, "0000110000011010000sSSSD", "EXTRACT S1,S2,D") \
	X(Extract_CO,    AluShift,          Handler,  Logic,          Empty, 2, 0x100, "0000110000011000000s000D", "EXTRACT #CO,S2,D") \
	X(Extractu_S1S2, AluShift,          Handler,  Logic,          Built, 0, 0x100, "0000110000011010100sSSSD", "EXTRACTU S1,S2,D") \
	X(Extractu_CO,   AluShift,          Handler,  Logic,          Built, 2, 0x100, "0000110000011000100s000D", "EXTRACTU #CO,S2,D") \
	X(Ifcc,          Conditional,       Handler,  ProgramControl, Built, 0, 0x104, "001000000010CCCC????????", "IFcc") \
	X(Ifcc_U,        Conditional,       Handler,  ProgramControl, Built, 0, 0x104, "001000000011CCCC????????", "IFcc.U") \
	X(Illegal,       System,            Handler,  ProgramControl, Empty, 0, 0x000, "000000000000000000000101", "ILLEGAL") \
	X(Inc,           AluSingle,         Handler,  Alu,            Built, 0, 0x100, "00000000000000000000100d", "INC D") \
	X(Insert_S1S2,   AluShift,          Handler,  Logic,          Built, 0, 0x100, "00001100000110110qqqSSSD", "INSERT S1,S2,D") \
	X(Insert_CO,     AluShift,          Handler,  Logic,          Built, 2, 0x100, "00001100000110010qqq000D", "INSERT #CO,S2,D") \
	X(Jcc_xxx,       BranchConditional, Handler,  Branch,         Built, 0, 0x005, "00001110CCCCaaaaaaaaaaaa", "Jcc xxx") \
	X(Jcc_ea,        BranchConditional, Handler,  Branch,         Built, 1, 0x005, "0000101011MMMRRR1010CCCC", "Jcc ea") \
	X(Jclr_ea,       BitBranch,         Handler,  BitBranch,      Built, 4, 0x005, "0000101001MMMRRR1S0bbbbb", "JCLR #n,[X or Y]:ea,xxxx") \
	X(Jclr_aa,       BitBranch,         Handler,  BitBranch,      Built, 4, 0x005, "0000101000aaaaaa1S0bbbbb", "JCLR #n,[X or Y]:aa,xxxx") \
	X(Jclr_pp,       BitBranch,         Handler,  BitBranch,      Built, 4, 0x005, "0000101010pppppp1S0bbbbb", "JCLR #n,[X or Y]:pp,xxxx") \
	X(Jclr_qq,       BitBranch,         Handler,  BitBranch,      Built, 4, 0x005, "0000000110qqqqqq1S0bbbbb", "JCLR #n,[X or Y]:qq,xxxx") \
	X(Jclr_S,        BitBranch,         Handler,  BitBranch,      Built, 4, 0x005, "0000101011DDDDDD000bbbbb", "JCLR #n,S,xxxx") \
	X(Jmp_ea,        Branch,            Handler,  Branch,         Built, 1, 0x001, "0000101011MMMRRR10000000", "JMP ea") \
	X(Jmp_xxx,       Branch,            Handler,  Branch,         Built, 0, 0x001, "000011000000aaaaaaaaaaaa", "JMP xxx") \
	X(Jscc_xxx,      BranchConditional, Handler,  Branch,         Built, 0, 0x085, "00001111CCCCaaaaaaaaaaaa", "JScc xxx") \
	X(Jscc_ea,       BranchConditional, Handler,  Branch,         Built, 1, 0x085, "0000101111MMMRRR1010CCCC", "JScc ea") \
	X(Jsclr_ea,      BitBranch,         Handler,  BitBranch,      Built, 4, 0x085, "0000101101MMMRRR1S0bbbbb", "JSCLR #n,[X or Y]:ea,xxxx") \
	X(Jsclr_aa,      BitBranch,         Handler,  BitBranch,      Built, 4, 0x085, "0000101100aaaaaa1S0bbbbb", "JSCLR #n,[X or Y]:aa,xxxx") \
	X(Jsclr_pp,      BitBranch,         Handler,  BitBranch,      Built, 4, 0x085, "0000101110pppppp1S0bbbbb", "JSCLR #n,[X or Y]:pp,xxxx") \
	X(Jsclr_qq,      BitBranch,         Handler,  BitBranch,      Built, 4, 0x085, "0000000111qqqqqq1S0bbbbb", "JSCLR #n,[X or Y]:qq,xxxx") \
	X(Jsclr_S,       BitBranch,         Handler,  BitBranch,      Built, 4, 0x085, "0000101111DDDDDD000bbbbb", "JSCLR #n,S,xxxx") \
	X(Jset_ea,       BitBranch,         Handler,  BitBranch,      Built, 4, 0x005, "0000101001MMMRRR1S1bbbbb", "JSET #n,[X or Y]:ea,xxxx") \
	X(Jset_aa,       BitBranch,         Handler,  BitBranch,      Built, 4, 0x005, "0000101000aaaaaa1S1bbbbb", "JSET #n,[X or Y]:aa,xxxx") \
	X(Jset_pp,       BitBranch,         Handler,  BitBranch,      Built, 4, 0x005, "0000101010pppppp1S1bbbbb", "JSET #n,[X or Y]:pp,xxxx") \
	X(Jset_qq,       BitBranch,         Handler,  BitBranch,      Built, 4, 0x005, "0000000110qqqqqq1S1bbbbb", "JSET #n,[X or Y]:qq,xxxx") \
	X(Jset_S,        BitBranch,         Handler,  BitBranch,      Built, 4, 0x005, "0000101011DDDDDD001bbbbb", "JSET #n,S,xxxx") \
	X(Jsr_ea,        Branch,            Handler,  Branch,         Built, 1, 0x081, "0000101111MMMRRR10000000", "JSR ea") \
	X(Jsr_xxx,       Branch,            Handler,  Branch,         Built, 0, 0x081, "000011010000aaaaaaaaaaaa", "JSR xxx") \
	X(Jsset_ea,      BitBranch,         Handler,  BitBranch,      Built, 4, 0x085, "0000101101MMMRRR1S1bbbbb", "JSSET #n,[X or Y]:ea,xxxx") \
	X(Jsset_aa,      BitBranch,         Handler,  BitBranch,      Built, 4, 0x085, "0000101100aaaaaa1S1bbbbb", "JSSET #n,[X or Y]:aa,xxxx") \
	X(Jsset_pp,      BitBranch,         Handler,  BitBranch,      Built, 4, 0x085, "0000101110pppppp1S1bbbbb", "JSSET #n,[X or Y]:pp,xxxx") \
	X(Jsset_qq,      BitBranch,         Handler,  BitBranch,      Built, 4, 0x085, "0000000111qqqqqq1S1bbbbb", "JSSET #n,[X or Y]:qq,xxxx") \
	X(Jsset_S,       BitBranch,         Handler,  BitBranch,      Built, 4, 0x085, "0000101111DDDDDD001bbbbb", "JSSET #n,S,xxxx") \
	X(Lra_Rn,        Address,           Handler,  Move,           Empty, 0, 0x100, "0000010011000RRR000ddddd", "LRA Rn,D") \
	X(Lra_xxxx,      Address,           Handler,  Move,           Built, 8, 0x100, "0000010001oooooo010ddddd", "LRA xxxx,D") \
	X(Lsl_D,         AluLogic,          Handler,  Logic,          Built, 0, 0x100, "????????????????0011D011", "LSL D") \
	X(Lsl_ii,        AluLogic,          Handler,  Logic,          Built, 0, 0x100, "000011000001111010iiiiiD", "LSL #ii,D") \
	X(Lsl_SD,        AluLogic,          Handler,  Logic,          Built, 0, 0x100, "00001100000111100001sssD", "LSL S,D") \
	X(Lsr_D,         AluLogic,          Handler,  Logic,          Built, 0, 0x100, "????????????????0010D011", "LSR D") \
	X(Lsr_ii,        AluLogic,          Handler,  Logic,          Built, 0, 0x100, "000011000001111011iiiiiD", "LSR #ii,D") \
	X(Lsr_SD,        AluLogic,          Handler,  Logic,          Built, 0, 0x100, "00001100000111100011sssD", "LSR S,D") \
	X(Lua_ea,        Address,           Handler,  ProgramControl, Built, 0, 0x000, "00000100010MMRRR000ddddd", "LUA/LEA ea,D") \
	X(Lua_Rn,        Address,           Handler,  ProgramControl, Built, 0, 0x000, "0000010000aaaRRRaaaadddd", "LUA/LEA (Rn + aa),D") \
	X(Mac_S1S2,      AluMultiply,       Handler,  Mul,            Built, 0, 0x100, "????????????????1QQQdk10", "MAC (+/-)S1,S2,D / MAC (+/-)S2,S1,D") \
	X(Mac_Sn,        AluMultiply,       Handler,  Mul,            Built, 0, 0x100, "00000001000sssss11QQdk10", "MAC (+/-)S,#n,D") \
	X(Maci,          AluShift,          Handler,  Mul,            Empty, 2, 0x100, "0000000101ooooo111qqdk10", "MACI (+/-)#xxxx,S,D") \
	X(Macsu,         AluMultiply,       Handler,  Mul,            Built, 0, 0x100, "00000001001001101sdkQQQQ", "MACsu (+/-)S1,S2,D / MACuu (+/-)S1,S2,D") \
	X(Macr_S1S2,     AluMultiply,       Handler,  Mul,            Built, 0, 0x100, "????????????????1QQQdk11", "MACR (+/-)S1,S2,D / MACR (+/-)S2,S1,D") \
	X(Macr_Sn,       AluMultiply,       Handler,  Mul,            Built, 0, 0x100, "00000001000sssss11QQdk11", "MACR (+/-)S,#n,D") \
	X(Macri,         AluShift,          Handler,  Mul,            Empty, 2, 0x100, "0000000101ooooo111qqdk11", "MACRI (+/-)#xxxx,S,D") \
	X(Max,           AluSingle,         Handler,  Alu,            Built, 0, 0x100, "????????????????00011101", "MAX A, B") \
	X(Maxm,          AluSingle,         Handler,  Alu,            Built, 0, 0x100, "????????????????00010101", "MAXM A, B") \
	X(Merge,         AluShift,          Handler,  Logic,          Empty, 0, 0x100, "00001100000110111000SSSD", "MERGE S,D") \
	X(Move_Nop,      Move,              Handler,  Move,           Empty, 0, 0x000, "0010000000000000????????", "MOVE S,D") \
	X(Move_xx,       Move,              Handler,  Move,           Built, 0, 0x000, "001dddddiiiiiiii????????", "(...) #xx,D") \
	X(Move_SD,       Move,              Handler,  Move,           Built, 0, 0x000, "001000eeeeeddddd????????", "(...) S,D") \
	X(Move_ea,       Move,              Handler,  Move,           Built, 0, 0x000, "00100000010MMRRR????????", "(...) ea") \
	X(Move_Xea,      Move,              Variants, Move,           Built, 3, 0x000, "01dd0dddW1MMMRRR????????", "(...) X:ea,D / (...) S,X:ea / (...) #xxxxxx,D") \
	X(Move_Xaa,      Move,              Variants, Move,           Built, 0, 0x000, "01dd0dddW0aaaaaa????????", "(...) X:aa,D / (...) S,X:aa") \
	X(Move_XRnxxxx,  Move,              Handler,  Move,           Built, 8, 0x000, "0000101001110RRR1WDDDDDD", "MOVE X:(Rn + xxxx),D / MOVE S,X:(Rn + xxxx)") \
	X(Move_XRnxxx,   Move,              Handler,  Move,           Built, 0, 0x000, "0000001aaaaaaRRR1a0WDDDD", "MOVE X:(Rn + xxx),D / MOVE S,X:(Rn + xxx)") \
	X(Move_XeaR,     Move,              Handler,  Move,           Built, 3, 0x000, "0001ffdFW0MMMRRR????????", "(...) X:ea,D1 S2,D2 / (...) S1,X:ea S2, D2 / (...) #xxxx,D1 S2,D2") \
	X(Move_ABXeaX0,  Move,              Handler,  Move,           Built, 3, 0x000, "0000100d00MMMRRR????????", "(...) A -> X:ea X0 -> A / (...) B -> X:ea X0 -> B") \
	X(Move_Yea,      Move,              Variants, Move,           Built, 3, 0x000, "01dd1dddW1MMMRRR????????", "(...) Y:ea,D / (...) S,Y:ea / (...) #xxxx,D") \
	X(Move_Yaa,      Move,              Variants, Move,           Built, 0, 0x000, "01dd1dddW0aaaaaa????????", "(...) Y:aa,D / (...) S,Y:aa") \
	X(Move_YRnxxxx,  Move,              Handler,  Move,           Built, 8, 0x000, "0000101101110RRR1WDDDDDD", "MOVE Y:(Rn + xxxx),D / MOVE D,Y:(Rn + xxxx)") \
	X(Move_YRnxxx,   Move,              Handler,  Move,           Built, 0, 0x000, "0000001aaaaaaRRR1a1WDDDD", "MOVE Y:(Rn + xxx),D / MOVE D,Y:(Rn + xxx)") \
	X(Move_RYea,     Move,              Handler,  Move,           Built, 3, 0x000, "0001deffW1MMMRRR????????", "(...) S1,D1 Y:ea,D2 / (...) S1,D1 S2,Y:ea / (...) S1,D1 #xxxx,D2") \
	X(Move_Y0ABYea,  Move,              Handler,  Move,           Built, 3, 0x000, "0000100d10MMMRRR????????", "(...) Y0 -> A A -> Y:ea / (...) Y0 -> B B -> Y:ea") \
	X(Move_Lea,      Move,              Handler,  Move,           Built, 3, 0x000, "0100L0LLW1MMMRRR????????", "(...) L:ea,D / (...) S,L:ea") \
	X(Move_Laa,      Move,              Handler,  Move,           Built, 0, 0x000, "0100L0LLW0aaaaaa????????", "(...) L:aa,D / (...) S,L:aa") \
	X(Move_XY,       Move,              Handler,  Move,           Built, 0, 0x000, "1wmmeeffWrrMMRRR????????", "(...) X:<eax>,D1 Y:<eay>,D2 / (...) X:<eax>,D1 S2,Y:<eay> / (...) S1,X:<eax> Y:<eay>,D2 / (...) S1,X:<eax> S2,Y:<eay>") \
	X(Movec_ea,      MoveControl,       Handler,  MoveControl,    Built, 3, 0x000, "00000101W1MMMRRR0S1DDDDD", "MOVE(C) [X or Y]:ea,D1 / MOVE(C) S1,[X or Y]:ea / MOVE(C) #xxxx,D1") \
	X(Movec_aa,      MoveControl,       Handler,  MoveControl,    Built, 0, 0x000, "00000101W0aaaaaa0S1DDDDD", "MOVE(C) [X or Y]:aa,D1 / MOVE(C) S1,[X or Y]:aa") \
	X(Movec_S1D2,    MoveControl,       Handler,  MoveControl,    Built, 0, 0x000, "00000100W1eeeeee1o1DDDDD", "MOVE(C) S1,D2 / MOVE(C) S2,D1") \
	X(Movec_xx,      MoveControl,       Handler,  MoveControl,    Built, 0, 0x000, "00000101iiiiiiii101DDDDD", "MOVE(C) #xx,D1") \
	X(Movem_ea,      MoveControl,       Handler,  MoveControl,    Built, 1, 0x000, "00000111W1MMMRRR10dddddd", "MOVE(M) S,P:ea / MOVE(M) P:ea,D") \
	X(Movem_aa,      MoveControl,       Handler,  MoveControl,    Empty, 0, 0x000, "00000111W0aaaaaa00dddddd", "MOVE(M) S,P:aa / MOVE(M) P:aa,D") \
	X(Movep_ppea,    MoveControl,       Handler,  MoveControl,    Built, 3, 0x000, "0000100sW1MMMRRR1Spppppp", "MOVEP [X or Y]:pp,[X or Y]:ea / MOVEP [X or Y]:ea,[X or Y]:pp") \
	X(Movep_Xqqea,   MoveControl,       Handler,  MoveControl,    Built, 3, 0x000, "00000111W1MMMRRR0Sqqqqqq", "MOVEP X:qq,[X or Y]:ea / MOVEP [X or Y]:ea,X:qq") \
	X(Movep_Yqqea,   MoveControl,       Handler,  MoveControl,    Built, 3, 0x000, "00000111W0MMMRRR1Sqqqqqq", "MOVEP Y:qq,[X or Y]:ea / MOVEP [X or Y]:ea,Y:qq") \
	X(Movep_Peapp,   MoveControl,       Handler,  MoveControl,    Built, 3, 0x000, "0000100sW1MMMRRR01pppppp", "MOVEP P:ea,[X or Y]:pp / MOVEP [X or Y]:pp,P:ea") \
	X(Movep_Peaqq,   MoveControl,       Handler,  MoveControl,    Empty, 3, 0x000, "000000001WMMMRRR0Sqqqqqq", "MOVEP P:ea,[X or Y]:qq / MOVEP [X or Y]:qq,P:ea") \
	X(Movep_Spp,     MoveControl,       Handler,  MoveControl,    Built, 0, 0x000, "0000100sW1dddddd00pppppp", "MOVEP S,[X or Y]:pp / MOVEP [X or Y]:pp,D") \
	X(Movep_SXqq,    MoveControl,       Handler,  MoveControl,    Built, 0, 0x000, "00000100W1dddddd1q0qqqqq", "MOVEP S,X:qq / MOVEP X:qq,D") \
	X(Movep_SYqq,    MoveControl,       Handler,  MoveControl,    Built, 0, 0x000, "00000100W1dddddd0q1qqqqq", "MOVEP S,Y:qq / MOVEP Y:qq,D") \
	X(Mpy_S1S2,      AluMultiply,       Handler,  Mul,            Built, 0, 0x100, "????????????????1QQQdk00", "MPY (+/-)S1,S2,D / MPY (+/-)S2,S1,D") \
	X(Mpy_Sn,        AluMultiply,       Handler,  Mul,            Built, 0, 0x100, "00000001000sssss11QQdk00", "MPY (+/-)S,#n,D") \
	X(Mpysu,         AluMultiply,       Handler,  Mul,            Built, 0, 0x100, "00000001001001111sdkQQQQ", "MPY su (+/-)S1,S2,D / MPY uu (+/-)S1,S2,D") \
	X(Mpyi,          AluMultiply,       Handler,  Mul,            Built, 2, 0x100, "0000000101ooooo111qqdk00", "MPYI (+/-)#xxxx,S,D") \
	X(Mpyr_S1S2,     AluMultiply,       Handler,  Mul,            Built, 0, 0x100, "????????????????1QQQdk01", "MPYR (+/-)S1,S2,D / MPYR (+/-)S2,S1,D") \
	X(Mpyr_Sn,       AluMultiply,       Handler,  Mul,            Built, 0, 0x100, "00000001000sssss11QQdk01", "MPYR (+/-)S,#n,D") \
	X(Mpyri,         AluShift,          Handler,  Mul,            Empty, 2, 0x100, "0000000101ooooo111qqdk01", "MPYRI (+/-)#xxxx,S,D") \
	X(Neg,           AluSingle,         Handler,  Alu,            Built, 0, 0x100, "????????????????0011d110", "NEG D") \
	X(Nop,           ProgramControl,    Handler,  ProgramControl, Empty, 0, 0x000, "000000000000000000000000", "NOP") \
	X(Norm,          System,            Handler,  Logic,          Empty, 0, 0x100, "0000000111011RRR0001d101", "NORM Rn,D") \
	X(Normf,         System,            Handler,  Logic,          Empty, 0, 0x100, "00001100000111100010sssD", "NORMF S,D") \
	X(Not,           AluLogic,          Handler,  Logic,          Built, 0, 0x100, "????????????????0001d111", "NOT D") \
	X(Or_SD,         AluLogic,          Handler,  Logic,          Built, 0, 0x100, "????????????????01JJd010", "OR S,D") \
	X(Or_xx,         AluLogic,          Handler,  Logic,          Built, 0, 0x100, "0000000101iiiiii10ood010", "OR #xx,D") \
	X(Or_xxxx,       AluLogic,          Handler,  Logic,          Built, 2, 0x100, "0000000101ooooo011ood010", "OR #xxxx,D") \
	X(Ori,           AluLogic,          Handler,  Logic,          Built, 0, 0x100, "00000000iiiiiiii111110EE", "OR(I) #xx,D") \
	X(Pflush,        Cache,             Handler,  ProgramControl, Empty, 0, 0x008, "000000000000000000000011", "PFLUSH") \
	X(Pflushun,      Cache,             Handler,  ProgramControl, Built, 0, 0x008, "000000000000000000000001", "PFLUSHUN") \
	X(Pfree,         Cache,             Handler,  ProgramControl, Built, 0, 0x008, "000000000000000000000010", "PFREE") \
	X(Plock,         Cache,             Handler,  ProgramControl, Built, 3, 0x008, "0000101111MMMRRR10000001", "PLOCK ea") \
	X(Plockr,        Cache,             Handler,  ProgramControl, Empty, 8, 0x008, "000000000000000000001111", "PLOCKR xxxx") \
	X(Punlock,       Cache,             Handler,  ProgramControl, Empty, 3, 0x008, "0000101011MMMRRR10000001", "PUNLOCK ea") \
	X(Punlockr,      Cache,             Handler,  ProgramControl, Empty, 8, 0x008, "000000000000000000001110", "PUNLOCKR xxxx") \
	X(Rep_ea,        Loops,             Handler,  Loop,           Empty, 0, 0x042, "0000011001MMMRRR0S100000", "REP [X or Y]:ea") \
	X(Rep_aa,        Loops,             Handler,  Loop,           Empty, 0, 0x042, "0000011000aaaaaa0S100000", "REP [X or Y]:aa") \
	X(Rep_xxx,       Loops,             Handler,  Loop,           Built, 0, 0x022, "00000110iiiiiiii1o1ohhhh", "REP #xxx") \
	X(Rep_S,         Loops,             Handler,  Loop,           Built, 0, 0x042, "0000011011dddddd00100000", "REP S") \
	X(Reset,         System,            Handler,  ProgramControl, Built, 0, 0x000, "00000000000000001o0o0100", "RESET") \
	X(Rnd,           AluSingle,         Handler,  Alu,            Built, 0, 0x100, "????????????????0001d001", "RND D") \
	X(Rol,           AluLogic,          Handler,  Logic,          Built, 0, 0x100, "????????????????0011d111", "ROL D") \
	X(Ror,           AluShift,          Handler,  Logic,          Empty, 0, 0x100, "????????????????0010d111", "ROR D") \
	X(Rti,           Branch,            Handler,  Stack,          Built, 0, 0x210, "000000000000000000000100", "RTI") \
	X(Rts,           Branch,            Handler,  Stack,          Built, 0, 0x010, "000000000000000000001100", "RTS") \
	X(Sbc,           AluShift,          Handler,  Alu,            Empty, 0, 0x100, "????????????????001Jd101", "SBC S,D") \
	X(Stop,          System,            Handler,  ProgramControl, Built, 0, 0x000, "00000000000000001o0o0111", "STOP") \
	X(Sub_SD,        AluAdd,            Handler,  Alu,            Built, 0, 0x100, "????????????????0JJJd100", "SUB S,D") \
	X(Sub_xx,        AluAdd,            Handler,  Alu,            Built, 0, 0x100, "0000000101iiiiii10ood100", "SUB #xx,D") \
	X(Sub_xxxx,      AluAdd,            Handler,  Alu,            Built, 2, 0x100, "0000000101ooooo011ood100", "SUB #xxxx,D") \
	X(Subl,          AluAdd,            Handler,  Alu,            Built, 0, 0x100, "????????????????0001d110", "SUBL S,D") \
	X(Subr,          AluAdd,            Handler,  Alu,            Empty, 0, 0x100, "????????????????0000d110", "SUBR S,D") \
	X(Tcc_S1D1,      Conditional,       Handler,  Alu,            Built, 0, 0x004, "00000010CCCC0ooo0JJJdooo", "Tcc S1,D1") \
	X(Tcc_S1D1S2D2,  Conditional,       Handler,  Alu,            Built, 0, 0x004, "00000011CCCCottt0JJJdTTT", "Tcc S1,D1 S2,D2") \
	X(Tcc_S2D2,      Conditional,       Handler,  Alu,            Built, 0, 0x004, "00000010CCCC1ttt0ooooTTT", "Tcc S2,D2") \
	X(Tfr,           AluSingle,         Handler,  Alu,            Built, 0, 0x100, "????????????????0JJJd001", "TFR S,D") \
	X(Trap,          System,            Handler,  ProgramControl, Empty, 0, 0x000, "000000000000000000000110", "TRAP") \
	X(Trapcc,        System,            Handler,  ProgramControl, Empty, 0, 0x004, "00000000000000000001CCCC", "TRAPcc") \
	X(Tst,           AluAdd,            Handler,  Alu,            Built, 0, 0x100, "????????????????0000d011", "TST S") \
	X(Vsl,           AluShift,          Handler,  Logic,          Empty, 0, 0x100, "0000101S11MMMRRR110i0000", "VSL S,i,L:ea") \
	X(Wait,          System,            Handler,  ProgramControl, Built, 0, 0x000, "00000000000000001o0o0110", "WAIT") \
	X(ResolveCache,  None,              Handler,  None,           None,  0, 0x000, "000000000000000000000000", "ResolveCache") \
	X(Parallel,      None,              Handler,  None,           None,  0, 0x000, "000000000000000000000000", "Parallel")
// clang-format on
