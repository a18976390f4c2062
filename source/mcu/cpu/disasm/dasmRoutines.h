/*
 * Gives the text routines one common signature, so that a table row can hold any of them in its
 * textFn pointer. The run() function in dasmTable.cpp fetches the opcode word, looks up its row
 * and calls the routine with the context and that same row, which lets one routine serve several
 * rows. Results travel back through the context: run() takes the text, the comment and the
 * truncation flag from it and derives the instruction length from ctx.pc.
 */
#pragma once

// Text routines of the opcode table. Each writes one row's format string with the operands of its
// shape; the row supplies the format, the operand size and the model test (checked before the call).

#include "dasmContext.h"

namespace cpu68k
{
// The parameters must match the call textFn(ctx, row). The context is passed non-const because it
// is both input and output, while the row stays read-only because the table is shared between
// threads.
#define CPU68K_DASM_ROUTINE(name) void name(DasmContext& ctx, const DasmOpcodeEntry& row)

	// Placeholders
	CPU68K_DASM_ROUTINE(dasmIllegal);
	// Not interchangeable with dasmIllegal: isValidInstruction() rejects a row at once only when
	// its routine is dasmIllegal.
	CPU68K_DASM_ROUTINE(dasmLinePlaceholder);

	// Integer instructions
	CPU68K_DASM_ROUTINE(dasmEaReg);
	CPU68K_DASM_ROUTINE(dasmRegEa);
	CPU68K_DASM_ROUTINE(dasmRyRx);
	CPU68K_DASM_ROUTINE(dasmRxRy);
	CPU68K_DASM_ROUTINE(dasmSignedImmEa);
	CPU68K_DASM_ROUTINE(dasmUnsignedImmEa);
	CPU68K_DASM_ROUTINE(dasmUnsignedImmOnly);
	CPU68K_DASM_ROUTINE(dasmSignedImmOnly);
	CPU68K_DASM_ROUTINE(dasmQuick);
	CPU68K_DASM_ROUTINE(dasmMoveq);
	CPU68K_DASM_ROUTINE(dasmShiftImm);
	CPU68K_DASM_ROUTINE(dasmEa);
	CPU68K_DASM_ROUTINE(dasmScc);
	// The address of this routine doubles as a tag. isMoveRow() compares textFn with it to decide
	// whether the opcode's destination field is checked as well as the source field.
	CPU68K_DASM_ROUTINE(dasmMove);
	CPU68K_DASM_ROUTINE(dasmRy);
	CPU68K_DASM_ROUTINE(dasmMovepToReg);
	CPU68K_DASM_ROUTINE(dasmMovepToMem);
	CPU68K_DASM_ROUTINE(dasmMovemPredec);
	CPU68K_DASM_ROUTINE(dasmMovemToMem);
	CPU68K_DASM_ROUTINE(dasmMovemToReg);
	CPU68K_DASM_ROUTINE(dasmMoves);
	CPU68K_DASM_ROUTINE(dasmMovec);
	CPU68K_DASM_ROUTINE(dasmBcc8);
	CPU68K_DASM_ROUTINE(dasmBcc16);
	CPU68K_DASM_ROUTINE(dasmBcc32);
	CPU68K_DASM_ROUTINE(dasmBra8);
	CPU68K_DASM_ROUTINE(dasmBra16);
	CPU68K_DASM_ROUTINE(dasmBra32);
	CPU68K_DASM_ROUTINE(dasmDbcc);
	CPU68K_DASM_ROUTINE(dasmDbra);
	CPU68K_DASM_ROUTINE(dasmTrapcc);
	CPU68K_DASM_ROUTINE(dasmTrapccImm);
	CPU68K_DASM_ROUTINE(dasmTrap);
	CPU68K_DASM_ROUTINE(dasmNoOperand);
	CPU68K_DASM_ROUTINE(dasmLink);
	CPU68K_DASM_ROUTINE(dasmRtm);
	CPU68K_DASM_ROUTINE(dasmCallm);
	CPU68K_DASM_ROUTINE(dasmBitfield);
	CPU68K_DASM_ROUTINE(dasmBitfieldToReg);
	CPU68K_DASM_ROUTINE(dasmBitfieldFromReg);
	CPU68K_DASM_ROUTINE(dasmCas);
	CPU68K_DASM_ROUTINE(dasmCas2);
	CPU68K_DASM_ROUTINE(dasmChk2Cmp2);
	CPU68K_DASM_ROUTINE(dasmMull);
	CPU68K_DASM_ROUTINE(dasmDivl);
	CPU68K_DASM_ROUTINE(dasmPackUnpk);

	// F-line: coprocessor interface
	CPU68K_DASM_ROUTINE(dasmCpBcc16);
	CPU68K_DASM_ROUTINE(dasmCpBcc32);
	CPU68K_DASM_ROUTINE(dasmCpDbcc);
	CPU68K_DASM_ROUTINE(dasmCpGen);
	CPU68K_DASM_ROUTINE(dasmCpScc);
	CPU68K_DASM_ROUTINE(dasmCpTrapcc);
	CPU68K_DASM_ROUTINE(dasmCpTrapccImm);
	CPU68K_DASM_ROUTINE(dasmCpRestore);
	CPU68K_DASM_ROUTINE(dasmCpSave);

	// F-line: floating-point unit, PMMU, 68040
	CPU68K_DASM_ROUTINE(dasmFpu);
	CPU68K_DASM_ROUTINE(dasmPmmuGeneral);
	CPU68K_DASM_ROUTINE(dasmPmmuBcc16);
	CPU68K_DASM_ROUTINE(dasmPmmuBcc32);
	CPU68K_DASM_ROUTINE(dasmPmmuDbcc);
	CPU68K_DASM_ROUTINE(dasmCinv);
	CPU68K_DASM_ROUTINE(dasmCpush);
	CPU68K_DASM_ROUTINE(dasmPflush040);
	CPU68K_DASM_ROUTINE(dasmMove16PostInc);
	CPU68K_DASM_ROUTINE(dasmMove16RegAbs);
	CPU68K_DASM_ROUTINE(dasmMove16AbsReg);

#undef CPU68K_DASM_ROUTINE
} // namespace cpu68k
