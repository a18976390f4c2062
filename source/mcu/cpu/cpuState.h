#pragma once

// The processor record of the 68k core: the whole programmer-visible state, the model
// configuration, the running time slice, the callbacks and the owner. Every core operation and
// every opcode handler takes it by reference; the core keeps no per-instance state elsewhere.
// A record is used by its owner's thread only.

#include "mcu/cpu/softfloat/fpTypes.h"

#include <cstddef>
#include <cstdint>

namespace mc68k
{
	class Mc68k;
}

namespace cpu68k
{
	struct CpuState;

	// Model bits held in cpuType: exactly one is set. 0x002 belongs to no model.
	constexpr uint32_t cpuType68000 = 0x001;
	constexpr uint32_t cpuType68010 = 0x004;
	constexpr uint32_t cpuType68EC020 = 0x008;
	constexpr uint32_t cpuType68020 = 0x010;
	constexpr uint32_t cpuType68EC030 = 0x020;
	constexpr uint32_t cpuType68030 = 0x040;
	constexpr uint32_t cpuType68EC040 = 0x080;
	constexpr uint32_t cpuType68LC040 = 0x100;
	constexpr uint32_t cpuType68040 = 0x200;
	constexpr uint32_t cpuTypeScc68070 = 0x400;

	// Model classes, tested against cpuType by handlers and core operations. The SCC68070 is in
	// none of them.
	constexpr uint32_t models010Up = 0x3FC;
	constexpr uint32_t models020Up = 0x3F8;
	constexpr uint32_t models020Only = 0x018;
	constexpr uint32_t models040 = 0x380;
	constexpr uint32_t modelsWithFpu = 0x280;
	constexpr uint32_t modelsPre020 = 0x007;

	// Model numbers taken by setCpuType.
	enum CpuModel : uint32_t
	{
		model68000 = 1,
		model68010 = 2,
		model68EC020 = 3,
		model68020 = 4,
		model68EC030 = 5,
		model68030 = 6,
		model68EC040 = 7,
		model68LC040 = 8,
		model68040 = 9,
		modelScc68070 = 10,
	};

	// Callback slots. The interrupt acknowledge returns the vector to take: 0-255,
	// 0xFFFFFFFF for the autovector, 0xFFFFFFFE for the spurious interrupt, any other value to
	// abandon the interrupt. The illegal-instruction callback returns non-zero to suppress the
	// exception.
	using IntAckCallback = uint32_t (*)(CpuState& _cpu, uint32_t _level);
	using ResetInstrCallback = void (*)(CpuState& _cpu);
	using IllegalInstrCallback = int (*)(CpuState& _cpu, uint32_t _opcode);
	// The record carries ten callback slots in the order the owner's contract numbers them
	// (acknowledge 1st, RESET 3rd, illegal instruction 7th). The core invokes only those three;
	// the seven others hold a do-nothing default and are kept so that the slot numbering holds.
	using ReservedCallback = void (*)(CpuState& _cpu);

	// Condition-code storage (lazy form): X is bit 8 of xFlag, N bit 7 of nFlag, Z is set when
	// notZFlag is 0, V bit 7 of vFlag, C bit 8 of cFlag. Other bits may hold anything.
	struct CpuState
	{
		uint32_t cpuType;
		uint32_t regs[16]; // D0-D7, A0-A7; A7 is the active stack pointer
		uint32_t prevPc;   // address of the instruction being executed
		uint32_t pc;
		uint32_t stackBank[7]; // inactive stack pointers: USP [0], ISP [4], MSP [6]
		uint32_t vbr;
		uint32_t sfc;
		uint32_t dfc;
		uint32_t cacr;
		uint32_t caar;
		uint32_t ir; // opcode word of the current instruction
		// FP0-FP7 and the floating-point control registers.
		Extended80 fpRegs[8];
		uint32_t fpiar;
		uint32_t fpsr;
		uint32_t fpcr;
		// Rounding mode (follows FPCR bits 5-4) and accrued flags of the floating-point arithmetic.
		FpState fpState;
		uint32_t t1Flag; // 0x8000 or 0
		uint32_t t0Flag; // 0x4000 or 0
		uint32_t sFlag;	 // 4 or 0
		uint32_t mFlag;	 // 2 or 0
		uint32_t xFlag;
		uint32_t nFlag;
		uint32_t notZFlag;
		uint32_t vFlag;
		uint32_t cFlag;
		uint32_t intMask;	  // I2-I0 shifted left by 8
		uint32_t intLevel;	  // pending level shifted left by 8, written by the owner
		uint32_t stopped;	  // bit 0: STOP executed; bit 1: halted
		uint32_t addressMask; // ANDed into every address before it reaches the owner
		uint32_t srMask;	  // SR bits that exist on the model
		uint32_t hasPmmu;
		uint32_t pmmuEnabled;
		uint32_t fpuNullState;
		uint32_t resetCyclesPending;
		int32_t bccByteNotTakenCycles;
		int32_t bccWordNotTakenCycles;
		int32_t dbccBranchCycles;
		int32_t dbccExpiredCycles;
		int32_t sccRegTrueCycles;
		int32_t movemWordCycleShift;
		int32_t movemLongCycleShift;
		int32_t shiftCountCycleShift;
		int32_t resetInstrCycles;
		uint32_t virqState; // bit n set while virtual interrupt line n is raised
		uint32_t nmiPending;
		uint64_t crp;
		uint64_t srp;
		uint32_t tc;
		uint16_t mmusr;
		const uint8_t* instrCycles;		// the model's 65536-entry cycle column, by opcode
		const uint8_t* exceptionCycles; // the model's 256-entry exception cycles, by vector
		int32_t initialCycles;			// budget of the running time slice
		int32_t remainingCycles;		// cycles left in it
		IntAckCallback intAckCallback;
		ReservedCallback reservedCallback2;
		ResetInstrCallback resetInstrCallback;
		ReservedCallback reservedCallback4;
		ReservedCallback reservedCallback5;
		ReservedCallback reservedCallback6;
		IllegalInstrCallback illegalInstrCallback;
		ReservedCallback reservedCallback8;
		ReservedCallback reservedCallback9;
		ReservedCallback reservedCallback10;
		mc68k::Mc68k* owner; // serves every memory access and instruction fetch
	};

	// Register numbers of getReg and setReg.
	enum RegisterNumber : uint32_t
	{
		regD0 = 0,
		regA0 = 8,
		regA7 = 15,
		regPc = 16,
		regSr = 17,
		regSp = 18,
		regUsp = 19,
		regIsp = 20,
		regMsp = 21,
		regSfc = 22,
		regDfc = 23,
		regVbr = 24,
		regCacr = 25,
		regCaar = 26,
		regPrefetchAddress = 27,
		regPrefetchData = 28,
		regPpc = 29,
		regIr = 30,
		regCpuModel = 31,
	};

	// Configuration. All run on the owner's thread; none allocates.

	// Writes cpuType, addressMask, srMask, the cycle tables, hasPmmu and the nine cycle constants
	// for model number 1-10; any other number changes nothing. Registers are not touched.
	void setCpuType(CpuState& _cpu, uint32_t _model);

	// Builds the process-wide dispatch tables once (thread-safe), then installs the default
	// callbacks.
	void init(CpuState& _cpu);

	// Store the function, or the default when given nullptr.
	void setIntAckCallback(CpuState& _cpu, IntAckCallback _callback);
	void setResetInstrCallback(CpuState& _cpu, ResetInstrCallback _callback);
	void setIllegalInstrCallback(CpuState& _cpu, IllegalInstrCallback _callback);

	// Defaults: acknowledge sets intLevel to 0 and returns the autovector; RESET does nothing;
	// illegal instruction returns 0 (take the exception).
	uint32_t defaultIntAck(CpuState& _cpu, uint32_t _level);
	void defaultResetInstr(CpuState& _cpu);
	int defaultIllegalInstr(CpuState& _cpu, uint32_t _opcode);
	void defaultReservedCallback(CpuState& _cpu);

	// Register access by number (table above); unknown numbers read 0 and write nothing.
	uint32_t getReg(const CpuState& _cpu, uint32_t _reg);
	void setReg(CpuState& _cpu, uint32_t _reg, uint32_t _value);

	// Bytes of the record without its owner reference, for saving and restoring the state.
	uint32_t contextSize();
} // namespace cpu68k
