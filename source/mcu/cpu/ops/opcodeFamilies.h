#pragma once

// The row sets of the instruction families, one per file under ops/.

#include "mcu/cpu/opcodeTable.h"

namespace cpu68k
{
	RowSpan rowsLineAF(); // ops/opsLineAF.cpp
	RowSpan rowsTrap();	  // ops/opsTrap.cpp
	RowSpan rowsReturn(); // ops/opsReturn.cpp
	RowSpan rowsSystem(); // ops/opsSystem.cpp
	// ops/opsFpu.cpp
	RowSpan rowsFpu();
	// ops/opsCoprocessor.cpp
	RowSpan rowsCoprocessor();
	// ops/opsCoprocessor.cpp: the 68040 PFLUSHA row, a part of the "MOVE16, PFLUSH" family
	// (listed together with the MOVE16 row).
	RowSpan rowsPflush040();
} // namespace cpu68k
