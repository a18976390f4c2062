#pragma once

// Exception entry, stack frames and interrupts.
//
// The exceptions that exist: illegal instruction, zero divide, CHK, TRAPV and TRAPcc, privilege
// violation, line A, line F, format error, TRAP #0-15 and interrupts. Bus errors, address errors
// and trace exceptions are never raised: the owner's accesses cannot fail, alignment is never
// checked and the trace bits are only stored.
//
// An exception raised by an instruction costs exactly the exception's cycles: the entry adds the
// opcode's table cycles back, which the execution loop subtracts afterwards.

#include "mcu/cpu/cpuState.h"

#include <array>

namespace cpu68k
{
	// Vector numbers.
	enum Vector : uint32_t
	{
		vectorResetSp = 0,
		vectorResetPc = 1,
		vectorIllegal = 4,
		vectorZeroDivide = 5,
		vectorChk = 6,
		vectorTrapv = 7,
		vectorPrivilege = 8,
		vectorLineA = 10,
		vectorLineF = 11,
		vectorFormatError = 14,
		vectorUninitialisedInterrupt = 15,
		vectorSpurious = 24,
		vectorAutovectorBase = 24, // + level 1-7
		vectorTrapBase = 32,	   // + n for TRAP #n
	};

	// Acknowledge results with a meaning of their own.
	constexpr uint32_t intAckAutovector = 0xFFFFFFFF;
	constexpr uint32_t intAckSpurious = 0xFFFFFFFE;

	// 256-entry exception cycle tables by vector, one per model family; the 68030 and 68040
	// tables hold the 68020 values.
	enum ExceptionCycleTable : uint32_t
	{
		exceptionTable68000,
		exceptionTable68010,
		exceptionTable68020,
		exceptionTable68030,
		exceptionTable68040,
	};
	extern const std::array<std::array<uint8_t, 256>, 5> exceptionCycleTables;

	// Composes SR, clears the trace bits and enters supervisor state (MSP when M is set, else
	// ISP). Returns the SR from before.
	uint16_t initException(CpuState& _cpu);

	// Frames, pushed from the top. Format 0 is the 6-byte SR/PC frame on the 68000.
	void pushFrameFormat0(CpuState& _cpu, uint32_t _pc, uint32_t _sr, uint32_t _vector);
	void pushFrameFormat1(CpuState& _cpu, uint32_t _pc, uint32_t _sr, uint32_t _vector);
	// Format 2 also carries the instruction address (prevPc).
	void pushFrameFormat2(CpuState& _cpu, uint32_t _pc, uint32_t _sr, uint32_t _vector);

	// Instruction-raised exceptions. The frame's PC is the faulting instruction (prevPc) for
	// illegal, line A, line F and privilege; the next instruction (pc) for the others.
	void exceptionIllegal(CpuState& _cpu); // asks illegalInstrCallback first
	void exception1010(CpuState& _cpu);
	void exception1111(CpuState& _cpu);
	void exceptionPrivilege(CpuState& _cpu);
	void exceptionFormatError(CpuState& _cpu);
	void exceptionTrap(CpuState& _cpu, uint32_t _vector);
	// Zero divide (5), CHK/CHK2 (6), TRAPV/TRAPcc (7): format 2 from the 68EC020 on.
	void exceptionInstructionTrap(CpuState& _cpu, uint32_t _vector);

	// Takes an interrupt of the level (1-7): leaves STOP, asks intAckCallback for the vector,
	// builds the frame (plus a throwaway frame when M was set on 68EC020 and later), raises the
	// mask to the level and charges the exception cycles. A halted processor takes nothing.
	void takeInterrupt(CpuState& _cpu, uint32_t _level);
	// Takes level 7 once per rising edge (nmiPending), otherwise the pending level when it is
	// above the mask.
	void checkInterrupts(CpuState& _cpu);
} // namespace cpu68k
