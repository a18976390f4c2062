#pragma once

// The floating-point unit of the 68EC040 and 68040 (modelsWithFpu): the general instruction
// group (0xF200-0xF2FF), FSAVE and FRESTORE (0xF300-0xF3FF), its operand routines and data
// movement. It works on fpRegs, fpiar, fpsr, fpcr and fpuNullState of the record and computes
// with the software floating point, whose rounding mode and flags are the record's fpState.
//
// The unit raises no processor exception: arithmetic exceptions only accumulate in
// fpState.fpExceptionFlags (never copied into FPSR), and encodings or addressing modes it does not
// support are reported as one log line each, after which execution continues.
//
// All functions run on the thread that executes the core; none blocks or allocates apart from
// composing a log line. Cycles are subtracted from remainingCycles by the instructions themselves.

#include "mcu/cpu/cpuState.h"

namespace cpu68k
{
	// FPSR condition-code bits.
	constexpr uint32_t fpsrN = 1u << 27;
	constexpr uint32_t fpsrZ = 1u << 26;
	constexpr uint32_t fpsrI = 1u << 25;
	constexpr uint32_t fpsrNan = 1u << 24;

	// One diagnostic line of the unit, printf-style (the format's trailing newline is dropped),
	// through the log sink.
	void fpuLog(const char* _format, ...) __attribute__((format(printf, 1, 2)));

	// Stores FPCR; the rounding mode of the arithmetic follows bits 5-4.
	void setFpcr(CpuState& _cpu, uint32_t _value);

	// FPSR N, Z, I and NaN from a value; the other FPSR bits are kept.
	void setFpConditionCodes(CpuState& _cpu, Extended80 _value);
	// Predicate 0x00-0x3F against the FPSR condition codes: 1 when true. 0x20-0x3F are false and
	// logged.
	uint32_t testFpCondition(CpuState& _cpu, uint32_t _predicate);

	// The constant ROM of FMOVECR; offsets without a constant give +0.0 (and *_defined false).
	Extended80 fpConstantRom(uint32_t _offset, bool* _defined = nullptr);

	// ---- instructions ----
	// The general group (opcode in ir, pc behind the opcode word).
	void fpuOp0(CpuState& _cpu);
	// Register-to-register and memory-to-register operations, FMOVECR included.
	void fpgen_rm_reg(CpuState& _cpu, uint32_t _command);
	// FMOVE FPn to the effective address, in the format of command bits 12-10.
	void fmoveRegToEa(CpuState& _cpu, uint32_t _command);
	// FMOVEM of FP0-FP7.
	void fmovemData(CpuState& _cpu, uint32_t _command);
	// FSAVE and FRESTORE.
	void m68040_fpu_op1(CpuState& _cpu);
	// FPCR, FPSR, FPIAR to 0 (rounding to nearest), FP0-FP7 to a positive quiet NaN, null state.
	void resetFpu(CpuState& _cpu);

	// ---- operand routines ----
	// Effective address of opcode bits 5-0 (ir). Modes a routine does not support are logged;
	// reads of them return 0.
	uint32_t fpReadEa8(CpuState& _cpu);
	uint32_t fpReadEa16(CpuState& _cpu);
	uint32_t fpReadEa32(CpuState& _cpu);
	uint64_t fpReadEa64(CpuState& _cpu);
	// _di_address: the operand's address for the mode (d16,An), which the caller computes (it
	// fetches the displacement). Unsupported modes read +0.0.
	Extended80 fpReadEaExtended(CpuState& _cpu, uint32_t _di_address);
	// Packed decimal source operand; unsupported modes read +0.0.
	Extended80 fpReadEaPacked(CpuState& _cpu);
	void fpWriteEa8(CpuState& _cpu, uint32_t _value);
	void fpWriteEa16(CpuState& _cpu, uint32_t _value);
	void fpWriteEa32(CpuState& _cpu, uint32_t _value);
	void fpWriteEa64(CpuState& _cpu, uint64_t _value);
	void fpWriteEaExtended(CpuState& _cpu, uint32_t _di_address, Extended80 _value);
	// Packed decimal with k-factor _k.
	void fpWriteEaPacked(CpuState& _cpu, int32_t _k, Extended80 _value);

	// ---- memory layouts ----
	// Extended: signExp (16 bits), a zero word, mantissa high and low longs.
	Extended80 readExtended(CpuState& _cpu, uint32_t _addr);
	void writeExtended(CpuState& _cpu, uint32_t _addr, Extended80 _value);
	// Packed decimal, three longs; at most double precision. Independent of the process locale;
	// infinities and NaNs use the all-ones exponent field.
	Extended80 readPackedDecimal(CpuState& _cpu, uint32_t _addr);
	void writePackedDecimal(CpuState& _cpu, uint32_t _addr, int32_t _k, Extended80 _value);

	// The three longs of a packed operand and back (the memory-free halves of the two above).
	struct PackedDecimal
	{
		uint32_t longs[3];
	};
	Extended80 packedToExtended80(FpState& _st, const PackedDecimal& _p);
	PackedDecimal extended80ToPacked(FpState& _st, int32_t _k, Extended80 _value);
} // namespace cpu68k
