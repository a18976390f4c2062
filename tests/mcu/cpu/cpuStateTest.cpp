/*
 * Checks the CPU state block through its accessors rather than by running instructions: the values
 * a model number writes, the way register numbers reach the banked stack pointers, and the
 * callbacks in place. The model tests and the null-callback test start from a zeroed CpuState, so
 * what they see comes from setCpuType or init. The register tests and the owner test take the
 * state of a FlatRamMc68k, which has already been set up. The exception cycle test reads the
 * shared tables directly.
 */
#include "flatRamMc68k.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace cpu68k;
using cpu68kTest::FlatRamMc68k;

namespace
{
	// One expected row per model. The column and exception members are indices into the shared
	// cycle tables, not cycle values.
	struct ModelCase
	{
		uint32_t model, cpuType, addressMask, srMask;
		CycleColumn column;
		ExceptionCycleTable exceptions;
		uint32_t hasPmmu;
		// The order must match the array in constantAt, since the two are compared by index alone.
		int32_t constants[9];
	};

	// Lays nine separate fields out as an array so that the test can loop over them. _i must be 0
	// to 8; it is not checked.
	int32_t constantAt(const CpuState& _c, int _i)
	{
		const int32_t v[9] = {_c.bccByteNotTakenCycles, _c.bccWordNotTakenCycles, _c.dbccBranchCycles,
							  _c.dbccExpiredCycles,		_c.sccRegTrueCycles,	  _c.movemWordCycleShift,
							  _c.movemLongCycleShift,	_c.shiftCountCycleShift,  _c.resetInstrCycles};
		return v[_i];
	}
} // namespace

TEST(CpuModels, SetCpuTypeWritesTheModelRow)
{
	const ModelCase cases[] = {
		{1, 0x001, 0x00FFFFFF, 0xA71F, column68000, exceptionTable68000, 0, {-2, 2, -2, 2, 2, 2, 3, 1, 132}},
		{2, 0x004, 0x00FFFFFF, 0xA71F, column68010, exceptionTable68010, 0, {-4, 0, 0, 6, 0, 2, 3, 1, 130}},
		{3, 0x008, 0x00FFFFFF, 0xF71F, column68020, exceptionTable68020, 0, {-2, 0, 0, 4, 0, 2, 2, 0, 518}},
		{4, 0x010, 0xFFFFFFFF, 0xF71F, column68020, exceptionTable68020, 0, {-2, 0, 0, 4, 0, 2, 2, 0, 518}},
		{5, 0x020, 0xFFFFFFFF, 0xF71F, column68040, exceptionTable68030, 0, {-2, 0, 0, 4, 0, 2, 2, 0, 518}},
		{6, 0x040, 0xFFFFFFFF, 0xF71F, column68040, exceptionTable68030, 1, {-2, 0, 0, 4, 0, 2, 2, 0, 518}},
		{7, 0x080, 0xFFFFFFFF, 0xF71F, column68040, exceptionTable68040, 0, {-2, 0, 0, 4, 0, 2, 2, 0, 518}},
		{8, 0x100, 0xFFFFFFFF, 0xF71F, column68040, exceptionTable68040, 1, {-2, 0, 0, 4, 0, 2, 2, 0, 518}},
		{9, 0x200, 0xFFFFFFFF, 0xF71F, column68040, exceptionTable68040, 1, {-2, 0, 0, 4, 0, 2, 2, 0, 518}},
		{10, 0x400, 0xFFFFFFFF, 0xA71F, column68010, exceptionTable68010, 0, {-4, 0, 0, 6, 0, 2, 3, 1, 130}},
	};
	for (const auto& c : cases)
	{
		// A new zeroed state for each row, so a field that one model fails to write cannot pass
		// with the value left by the row before.
		CpuState cpu{};
		setCpuType(cpu, c.model);
		SCOPED_TRACE(c.model);
		EXPECT_EQ(cpu.cpuType, c.cpuType);
		EXPECT_EQ(cpu.addressMask, c.addressMask);
		EXPECT_EQ(cpu.srMask, c.srMask);
		EXPECT_EQ(cpu.instrCycles, instrCycleTables[c.column]);
		// This compares addresses: the state has to point at the shared table, and a copy with
		// equal values would fail.
		EXPECT_EQ(cpu.exceptionCycles, exceptionCycleTables[c.exceptions].data());
		EXPECT_EQ(cpu.hasPmmu, c.hasPmmu);
		for (int i = 0; i < 9; ++i)
			EXPECT_EQ(constantAt(cpu, i), c.constants[i]) << "constant " << i;
	}
}

TEST(CpuModels, NumbersOutsideTheTableChangeNothing)
{
	CpuState cpu{};
	// A real model first, so the state holds non-zero values that a wrongly accepted number would
	// disturb.
	setCpuType(cpu, model68020);
	cpu.regs[3] = 0x1234;
	CpuState before = cpu;
	setCpuType(cpu, 0);
	// The valid numbers are 1 to 10, so 0 and 11 are the nearest ones on either side.
	setCpuType(cpu, 11);
	EXPECT_EQ(0, std::memcmp(&before, &cpu, sizeof(cpu)));
}

TEST(CpuModels, ExceptionCycleTablesPerModel)
{
	// vector: 68000, 68010, 68020 (the 68030 and 68040 tables hold the 68020 values)
	const uint8_t expected[][4] = {{0, 40, 40, 4},	 {2, 50, 126, 50}, {4, 34, 38, 20},	 {5, 38, 44, 38},  {6, 40, 44, 40},
								   {7, 34, 34, 20},	 {8, 34, 38, 34},  {9, 34, 38, 25},	 {10, 34, 4, 20},  {11, 34, 4, 20},
								   {15, 44, 44, 30}, {24, 44, 46, 30}, {31, 44, 46, 30}, {32, 34, 38, 20}, {47, 34, 38, 20},
								   {1, 4, 4, 4},	 {48, 4, 4, 4},	   {64, 4, 4, 4},	 {255, 4, 4, 4}};
	for (const auto& e : expected)
	{
		// The cast makes a failure print the vector as a number; a uint8_t would be streamed as a
		// character.
		EXPECT_EQ(exceptionCycleTables[exceptionTable68000][e[0]], e[1]) << int(e[0]);
		EXPECT_EQ(exceptionCycleTables[exceptionTable68010][e[0]], e[2]) << int(e[0]);
		EXPECT_EQ(exceptionCycleTables[exceptionTable68020][e[0]], e[3]) << int(e[0]);
		EXPECT_EQ(exceptionCycleTables[exceptionTable68030][e[0]], e[3]) << int(e[0]);
		EXPECT_EQ(exceptionCycleTables[exceptionTable68040][e[0]], e[3]) << int(e[0]);
	}
}

TEST(CpuRegisters, StackPointerNumbersFollowTheMode)
{
	FlatRamMc68k mc;
	auto& cpu = mc.cpu();
	cpu.stackBank[0] = 0x100;
	cpu.stackBank[4] = 0x400;
	cpu.stackBank[6] = 0x600;
	// A marker that no later check expects. The ISP still reading 0x400 after the first switch
	// shows that this value did not land in slot 4.
	cpu.regs[15] = 0x777;

	setSupervisorAndMaster(cpu, 0); // user: A7 is the USP
	// Written to A7 behind the bank's back, so the USP read below must come from the live register
	// and not from slot 0.
	cpu.regs[15] = 0x111;
	EXPECT_EQ(getReg(cpu, regUsp), 0x111u);
	EXPECT_EQ(getReg(cpu, regIsp), 0x400u);

	// The switch saves 0x111 to slot 0 and loads 0x400 from slot 4; the mode value is also the
	// slot index.
	setSupervisorAndMaster(cpu, 4); // supervisor, M clear: A7 is the ISP
	EXPECT_EQ(getReg(cpu, regIsp), cpu.regs[15]);
	EXPECT_EQ(getReg(cpu, regUsp), 0x111u);
	EXPECT_EQ(getReg(cpu, regMsp), 0x600u);

	setSupervisorAndMaster(cpu, 6); // M set: A7 is the MSP, the ISP sits in the bank
	EXPECT_EQ(getReg(cpu, regMsp), 0x600u);
	EXPECT_EQ(getReg(cpu, regIsp), cpu.stackBank[4]);
	EXPECT_EQ(getReg(cpu, regSp), 0x600u);

	// With the MSP active, a write to the ISP goes to its bank slot, while a write to the MSP must
	// reach A7 itself.
	setReg(cpu, regIsp, 0x4444);
	EXPECT_EQ(cpu.stackBank[4], 0x4444u);
	setReg(cpu, regMsp, 0x6666);
	EXPECT_EQ(cpu.regs[15], 0x6666u);
}

TEST(CpuRegisters, NumberedRegisters)
{
	FlatRamMc68k mc;
	auto& cpu = mc.cpu();
	setReg(cpu, regPc, 0x12345678);
	EXPECT_EQ(cpu.pc, 0x12345678u);
	setReg(cpu, 3, 0xCAFE);
	EXPECT_EQ(getReg(cpu, 3), 0xCAFEu);
	// The address registers follow the eight data registers in regs, so A2 is element 8 + 2 = 10.
	setReg(cpu, regA0 + 2, 0xBEEF);
	EXPECT_EQ(cpu.regs[10], 0xBEEFu);
	cpu.prevPc = 0x40;
	cpu.ir = 0x4E71;
	EXPECT_EQ(getReg(cpu, regPpc), 0x40u);
	EXPECT_EQ(getReg(cpu, regIr), 0x4E71u);
	EXPECT_EQ(getReg(cpu, regPrefetchAddress), 0u);
	EXPECT_EQ(getReg(cpu, regPrefetchData), 0u);
	EXPECT_EQ(getReg(cpu, 99), 0u);

	// Pairs of model number and reported number: 1 to 4 and 9 report themselves, the others report
	// 0.
	const std::pair<uint32_t, uint32_t> models[] = {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 0}, {6, 0}, {7, 0}, {8, 0}, {9, 9}, {10, 0}};
	for (const auto& m : models)
	{
		setCpuType(cpu, m.first);
		EXPECT_EQ(getReg(cpu, regCpuModel), m.second) << m.first;
	}
}

TEST(CpuCallbacks, NullInstallsTheDefaults)
{
	CpuState cpu{};
	init(cpu);
	// Non-zero beforehand, otherwise the check that the default acknowledge clears the level would
	// prove nothing.
	cpu.intLevel = 0x300;
	setIntAckCallback(cpu, nullptr);
	EXPECT_EQ(cpu.intAckCallback(cpu, 3), 0xFFFFFFFFu);
	EXPECT_EQ(cpu.intLevel, 0u);
	setIllegalInstrCallback(cpu, nullptr);
	EXPECT_EQ(cpu.illegalInstrCallback(cpu, 0x4AFC), 0);
	setResetInstrCallback(cpu, nullptr);
	EXPECT_EQ(cpu.resetInstrCallback, &defaultResetInstr);
}

TEST(CpuCallbacks, OwnerInstallsItsHooksOverTheDefaults)
{
	FlatRamMc68k mc;
	auto& cpu = mc.cpu();
	EXPECT_NE(cpu.intAckCallback, &defaultIntAck);
	EXPECT_NE(cpu.illegalInstrCallback, &defaultIllegalInstr);
	EXPECT_NE(cpu.resetInstrCallback, &defaultResetInstr);
	EXPECT_EQ(cpu.reservedCallback2, &defaultReservedCallback);
	EXPECT_EQ(cpu.reservedCallback10, &defaultReservedCallback);
	EXPECT_EQ(cpu.owner, &mc);
	EXPECT_EQ(cpu.cpuType, cpuType68020);
	// The context ends where owner begins, so the owner pointer and whatever is declared after it
	// stay outside. Moving that member changes the context size.
	EXPECT_EQ(contextSize(), offsetof(CpuState, owner));
}
