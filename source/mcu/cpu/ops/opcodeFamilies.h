#pragma once

// The row sets of the instruction families, one per file under ops/.

#include "mcu/cpu/opcodeTable.h"

namespace cpu68k
{
	RowSpan rowsLineAF(); // ops/opsLineAF.cpp
	RowSpan rowsTrap();	  // ops/opsTrap.cpp
	RowSpan rowsReturn(); // ops/opsReturn.cpp
	RowSpan rowsSystem(); // ops/opsSystem.cpp

	RowSpan rowsMultiply(); // ops/opsMultiply.cpp
	RowSpan rowsDivide();	// ops/opsDivide.cpp
	RowSpan rowsDecimal();	// ops/opsDecimal.cpp
	RowSpan rowsChk();		// ops/opsChk.cpp
	RowSpan rowsMovem();	// ops/opsMovem.cpp
	RowSpan rowsAddress();	// ops/opsAddress.cpp

	RowSpan rowsMove();		   // ops/opsMove.cpp
	RowSpan rowsMoveq();	   // ops/opsMove.cpp
	RowSpan rowsExtendSwap();  // ops/opsExtendSwap.cpp
	RowSpan rowsBranch();	   // ops/opsBranch.cpp
	RowSpan rowsDbcc();		   // ops/opsBranch.cpp
	RowSpan rowsJump();		   // ops/opsJump.cpp
	RowSpan rowsCallm();	   // ops/opsJump.cpp
	RowSpan rowsAdd();		   // ops/opsAddSub.cpp
	RowSpan rowsSub();		   // ops/opsAddSub.cpp
	RowSpan rowsCompare();	   // ops/opsCompare.cpp
	RowSpan rowsTst();		   // ops/opsCompare.cpp
	RowSpan rowsNegateClear(); // ops/opsNegateClear.cpp
	RowSpan rowsTableLookup(); // ops/opsTableLookup.cpp
	RowSpan rowsBitField();	   // ops/opsBitField.cpp
	RowSpan rowsCas();		   // ops/opsCas.cpp
	RowSpan rowsChk2Cmp2();	   // ops/opsChk2Cmp2.cpp
	RowSpan rowsMovecMoves();  // ops/opsMovecMoves.cpp
	RowSpan rowsMove16();	   // ops/opsMove16.cpp

	RowSpan rowsAnd();		   // ops/opsLogical.cpp
	RowSpan rowsOr();		   // ops/opsLogical.cpp
	RowSpan rowsEor();		   // ops/opsLogical.cpp
	RowSpan rowsBit();		   // ops/opsBit.cpp
	RowSpan rowsTas();		   // ops/opsBit.cpp
	RowSpan rowsScc();		   // ops/opsScc.cpp
	RowSpan rowsShift();	   // ops/opsShift.cpp
	RowSpan rowsStatusMoves(); // ops/opsStatusMoves.cpp
	// ops/opsFpu.cpp
	RowSpan rowsFpu();
	// ops/opsCoprocessor.cpp
	RowSpan rowsCoprocessor();
	// ops/opsCoprocessor.cpp: the 68040 PFLUSHA row (family "PFLUSH")
	RowSpan rowsPflush040();
} // namespace cpu68k
