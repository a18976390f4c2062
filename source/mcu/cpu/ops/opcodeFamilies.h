#pragma once

// The row sets of the instruction families, one per file under ops/.

#include "mcu/cpu/opcodeTable.h"

namespace cpu68k
{
	RowSpan rowsLineAF(); // ops/opsLineAF.cpp
	RowSpan rowsTrap();	  // ops/opsTrap.cpp
	RowSpan rowsReturn(); // ops/opsReturn.cpp
	RowSpan rowsSystem(); // ops/opsSystem.cpp
} // namespace cpu68k
