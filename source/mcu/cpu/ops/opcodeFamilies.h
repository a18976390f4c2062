#pragma once

// The row sets of the instruction families, one per file under ops/.

#include "mcu/cpu/opcodeTable.h"

namespace cpu68k
{
	RowSpan rowsLineAF(); // ops/opsLineAF.cpp
	RowSpan rowsTrap();	  // ops/opsTrap.cpp
	RowSpan rowsReturn(); // ops/opsReturn.cpp
	RowSpan rowsSystem(); // ops/opsSystem.cpp

	RowSpan rowsAnd();		   // ops/opsLogical.cpp
	RowSpan rowsOr();		   // ops/opsLogical.cpp
	RowSpan rowsEor();		   // ops/opsLogical.cpp
	RowSpan rowsNot();		   // ops/opsLogical.cpp
	RowSpan rowsBit();		   // ops/opsBit.cpp
	RowSpan rowsTas();		   // ops/opsBit.cpp
	RowSpan rowsScc();		   // ops/opsScc.cpp
	RowSpan rowsShift();	   // ops/opsShift.cpp
	RowSpan rowsStatusMoves(); // ops/opsStatusMoves.cpp
} // namespace cpu68k
